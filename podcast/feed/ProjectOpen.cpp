/*
 * Turns a path into a project ready to use. A feed gets an imported project beside it, a link file
 * becomes a project imported from the feed it names, and a version 2 project is rewritten in the
 * current layout. Each rewrite goes through replaceWhole, which builds into a sibling named with
 * "Tmp" in place of the last three characters and renames that over the target only when the build
 * succeeds. openProjectFile picks the route from the version GetPDIVersion reports. writeConverted
 * fills the new file from the old project's settings, then from its feed's items or from its
 * single stored episode.
 */
#include "podcast/feed/ProjectOpen.h"

#include "platform/settings/TextDecoding.h"
#include "podcast/feed/FeedProject.h"
#include "podcast/feed/FeedReader.h"
#include "podcast/Log.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/project/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace podcast {

namespace {

// A link file is a few bytes; anything larger is not one.
constexpr qint64 kMaxLinkFileSize = 64 * 1024;

// Replaces the last three characters, whatever they are, not the extension: "show.pdi" becomes
// "show.Tmp" and "show.xml" becomes "show.pdi". A path shorter than three characters is replaced
// whole.
QString withLastThreeReplaced(const QString& path, const QString& replacement)
{
    return path.chopped(qMin<qsizetype>(3, path.size())) + replacement;
}

// Builds a new version of target under its ".Tmp" sibling and renames it over target only when
// the build succeeded; a failure removes the half-built file and leaves target as it was.
int replaceWhole(const QString& target, const std::function<int(const QString& newPath)>& build)
{
    const QString newPath = withLastThreeReplaced(target, QStringLiteral("Tmp"));
    // A file left by an earlier attempt would be merged into, not replaced.
    if (QFileInfo::exists(newPath) && !QFile::remove(newPath)) {
        qCWarning(lcPodcast) << "cannot remove the stale" << newPath;
        return PdiCannotCreate;
    }
    // build writes the complete new file at newPath and returns a PdiResult; any result other than
    // PdiOk discards the partial file before it can reach target.
    const int result = build(newPath);
    if (result != PdiOk) {
        QFile::remove(newPath);
        return result;
    }
    // If the rename fails, the built file is removed as well, so neither a Tmp sibling nor a
    // changed target is left behind.
    if (std::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(lcPodcast) << "cannot put" << newPath << "in place of" << target;
        QFile::remove(newPath);
        return PdiCannotCreate;
    }
    return PdiOk;
}

// The feed named by a link file's "[Feed File]=path" line; empty when there is none.
QString linkedFeedPath(const QString& linkPath)
{
    QByteArray bytes;
    // A link file that cannot be read as a regular file, or is larger than kMaxLinkFileSize, names
    // no feed, and openLinkFile then reports PdiCannotOpen.
    if (readRegularFile(linkPath, kMaxLinkFileSize, bytes) != RegularFileRead::Ok)
        return {};
    const QString text = platform::decodeUtf8OrWindows1252(bytes);
    static const QString name = QStringLiteral("[Feed File]");
    // Lines are split on LF only; trimmed() drops a trailing CR, so CRLF files read the same. The
    // key matches in any case and blanks may surround "=", so "[feed file] = show.xml" gives
    // "show.xml". The first matching line with "=" wins.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(name, Qt::CaseInsensitive))
            continue;
        const QString rest = line.mid(name.size()).trimmed();
        if (rest.startsWith(QLatin1Char('=')))
            return rest.mid(1).trimmed();
    }
    return {};
}

int openLinkFile(const QString& linkPath)
{
    const QString feedPath = linkedFeedPath(linkPath);
    if (feedPath.isEmpty() || !QFileInfo(feedPath).isFile()) {
        qCWarning(lcPodcast) << "link file" << linkPath << "names no existing feed:" << feedPath;
        return PdiCannotOpen;
    }
    // The link file's own path receives the imported project, so the caller goes on using the same
    // path.
    return replaceWhole(linkPath, [&feedPath](const QString& newPath) { return ImportFeedToPDI(feedPath, newPath); });
}

int openProjectFile(const QString& projectPath)
{
    int version = 2;
    if (const int result = GetPDIVersion(projectPath, version); result != PdiOk)
        return result;
    // Version 1 is a link file and version 2 the older layout; any other version is taken as
    // current and opened unchanged.
    if (version == 1)
        return openLinkFile(projectPath);
    if (version == 2)
        return ConvertVersion2Project(projectPath);
    return PdiOk;
}

int writeConverted(const QString& oldPath, const QString& newPath)
{
    PodcastRecord record;
    if (const int result = ReadPDISettings(oldPath, record); result != PdiOk)
        return result;
    QString feedPath;
    if (const int result = ReadPDIFeedPath(oldPath, feedPath); result != PdiOk)
        return result;
    Feed feed;
    // A missing feed and one that cannot be read both leave feed empty, so the project's own
    // stored episode is used instead.
    if (!feedPath.isEmpty() && QFileInfo(feedPath).isFile() && readFeedFile(feedPath, feed) != FeedReadResult::Ok) {
        qCWarning(lcPodcast) << "feed" << feedPath << "of" << oldPath << "cannot be read; its episode is taken from the project";
        feed = {};
    }
    const int count = int(feed.items.size());
    // With zero or one feed item, the old file's episode 0 is written as the only episode.
    if (count <= 1) {
        if (const int result = ReadPDIItem(oldPath, 0, record); result != PdiOk)
            return result;
        record.TotalItems = 1;
        return WritePDIProject(newPath, record, 1);
    }
    record.TotalItems = count;
    if (const int result = WritePDISettings(newPath, record); result != PdiOk)
        return result;
    // Episodes are written in reverse feed order: with 3 items, episodes 1, 2 and 3 take items 2,
    // 1 and 0.
    for (int episode = 1; episode <= count; ++episode) {
        ReadFeedItem(feed, feedPath, count - episode, record);
        if (const int result = WritePDIItem(newPath, record, episode); result != PdiOk)
            return result;
    }
    return PdiOk;
}

} // namespace

int ConvertVersion2Project(const QString& path)
{
    return replaceWhole(path, [&path](const QString& newPath) { return writeConverted(path, newPath); });
}

OpenedProject OpenProjectOrFeed(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcPodcast) << "project or feed" << path << "does not exist";
        return {PdiCannotOpen, {}};
    }
    // Any suffix other than "xml" (in any case) is treated as a project and opened at its own
    // path.
    if (QFileInfo(path).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        return {openProjectFile(path), path};

    const QString projectPath = withLastThreeReplaced(path, QStringLiteral("pdi"));
    // An existing project beside the feed is opened, and converted if it is old, rather than
    // imported again.
    if (QFileInfo(projectPath).isFile())
        return {openProjectFile(projectPath), projectPath};
    const int result =
        replaceWhole(projectPath, [&path](const QString& newPath) { return ImportFeedToPDI(path, newPath); });
    return {result, projectPath};
}

} // namespace podcast
