/*
 * Holds the welcome window's decisions that need no widgets: mapping a key to a road, building the
 * two open-file requests, centring a frame on an area, and reading a received argument block for
 * its file and its upload switch. Only chosenAudioFile touches the file system, and it also logs.
 */
#include "recorder/welcome/ProactiveRules.h"
#include "recorder/start/RecorderStart.h"

#include "recorder/Log.h"

#include <QFileInfo>

#include <algorithm>

namespace recorder {

WelcomeRoad roadForKey(int key)
{
    switch (key) {
    case Qt::Key_R:
        return WelcomeRoad::RecordNew;
    case Qt::Key_O:
        return WelcomeRoad::OpenExisting;
    case Qt::Key_A:
        return WelcomeRoad::FromAudioFile;
    default:
        return WelcomeRoad::None;
    }
}

namespace {

// Open dialogs of these roads: the file must exist. The chosen file is only read (the recorder
// works on copies), so a read-only file is as good as any.
platform::FileDialogRequest openRequest(const QString& title, const QString& filter)
{
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.fileMustExist = true;
    return request;
}

} // namespace

platform::FileDialogRequest audioFileRequest()
{
    platform::FileDialogRequest request =
        openRequest(QStringLiteral("Select Audio File"),
                    QStringLiteral("MP3 Files (*.mp3)|*.mp3|Wave Files (*.wav)|*.wav|WMA Files (*.WMA)|*.wma"));
    // Tags the request with the platform's audio-file kind; the podcast request leaves the kind
    // unset.
    request.kind = QString::fromLatin1(platform::kAudioFileKind);
    return request;
}

platform::FileDialogRequest podcastFileRequest()
{
    return openRequest(QStringLiteral("Select Podcast File"),
                       QStringLiteral("PDI Files (*.pdi) | *.pdi|XML Files (*.xml) | *.XML"));
}

QPoint centredTopLeft(const QRect& available, const QSize& frameSize)
{
    // A window larger than the area keeps its title bar on the screen.
    return {available.x() + std::max(0, (available.width() - frameSize.width()) / 2),
            available.y() + std::max(0, (available.height() - frameSize.height()) / 2)};
}

QString chosenAudioFile(const platform::TArgumentBlock& block)
{
    QString chosen;
    // A count of 0 reads nothing and returns empty; any larger count reads slot 0 only.
    const int read = int(std::min<uint32_t>(block.count(), 1));
    for (int i = 0; i < read; ++i) {
        const QString path = block.slot(i);
        // An empty slot is skipped silently. A path that is not an existing regular file is logged
        // and leaves the result empty.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            chosen = path;
        else if (!path.isEmpty())
            qCInfo(lcRecorder).noquote() << "the handed-over file does not exist:" << path;
    }
    return chosen;
}

bool uploadAsked(const platform::TArgumentBlock& block)
{
    const int read = int(std::min<uint32_t>(block.count(), platform::kArgumentSlotCount));
    // Starts at slot 1, after the file's slot. The claimed count is capped at the slot array's
    // size, so a larger count never reads past it.
    for (int i = 1; i < read; ++i)
        if (block.slot(i) == QLatin1String(kUploadPodcastSwitch))
            return true;
    return false;
}

} // namespace recorder
