// Fuzz target of the project file's reader: any bytes as a project file are read without a crash, a
// hang or a read past their end; a project that reads is whole (as many episodes as it counts) and
// its feed name is a plain file name.
#include "podcast/project/ProjectFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace podcast;

// One file, written again for every input: the reader reads files.
const QString& projectPath()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/project_fuzz-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("fuzz.pdi"));
    return path;
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each damaged input is logged; the lines would cost more than the reading.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("va.podcast.warning=false"));
        return true;
    }();
    Q_UNUSED(quiet);
    QFile file(projectPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("the project file cannot be written");
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    int version = 0;
    GetPDIVersion(projectPath(), version);
    PodcastRecord settings;
    QList<PodcastRecord> episodes;
    if (ReadPDIProject(projectPath(), settings, episodes) == PdiOk) {
        if (settings.TotalItems < 0 || episodes.size() != settings.TotalItems)
            fail("a project read with an episode count other than its number of episodes");
        if (!settings.FeedName.isEmpty() && !IsPlainFileName(settings.FeedName))
            fail("a project read with a feed name that is not a plain file name");
    }
    PodcastRecord episode;
    ReadPDIItem(projectPath(), 0, episode);
    ReadPDIItem(projectPath(), 1, episode);
    return 0;
}
