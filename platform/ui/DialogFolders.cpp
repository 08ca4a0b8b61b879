/*
 * Picks the folder a file or folder dialog opens in, and records where accepted dialogs ended.
 * chooseStartFolder applies the order requested, last used, Music, home, and returns the first one
 * that exists as an absolute path. DialogFolders feeds it from a map of last folders per kind,
 * which remember fills and startFolder reads. A request's kind falls back to its filter text, so
 * startFolder and remember find the same entry only when given matching requests.
 */
#include "platform/ui/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString chooseStartFolder(const QString& requested, const QString& lastUsed, const QString& music,
                          const QString& home)
{
    // Empty entries are skipped before QFileInfo is asked, so a kind with no last folder, or a
    // cleared Music folder, falls through to the next candidate.
    for (const QString& folder : {requested, lastUsed, music, home})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir(folder).absolutePath();
    return {};
}

DialogFolders::DialogFolders(QString music, QString home)
    : m_music(std::move(music))
    , m_home(std::move(home))
{
}

QString DialogFolders::kindOf(const FileDialogRequest& request)
{
    return request.kind.isEmpty() ? request.filter : request.kind;
}

QString DialogFolders::startFolder(const FileDialogRequest& request) const
{
    return startFolder(kindOf(request), request.initialFolder);
}

QString DialogFolders::startFolder(const QString& kind, const QString& requested) const
{
    // QStandardPaths gives the home folder for Music when the user has none of that name; the
    // home folder follows anyway, so only a Music folder of its own counts.
    const QString home = m_home.isEmpty() ? QDir::homePath() : m_home;
    QString music = m_music.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation) : m_music;
    if (QDir(music) == QDir(home))
        music.clear();
    return chooseStartFolder(requested, m_lastUsed.value(kind), music, home);
}

void DialogFolders::remember(const FileDialogRequest& request, const FileDialogResult& result)
{
    // Only the first file's folder is kept; a cancelled dialog or one with no files leaves the
    // kind's last folder as it was.
    if (result.accepted && !result.files.isEmpty())
        remember(kindOf(request), QFileInfo(result.files.constFirst()).absolutePath());
}

void DialogFolders::remember(const QString& kind, const QString& chosenFolder)
{
    // An existing entry for the kind is replaced, so the latest accepted folder wins.
    if (!chosenFolder.isEmpty())
        m_lastUsed.insert(kind, chosenFolder);
}

} // namespace platform
