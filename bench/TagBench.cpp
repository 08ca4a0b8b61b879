// The editor's ID3v2 tag written into a 100 MB MP3. A tag that does not fit the old one's room
// makes a new file (the tag, then the audio copied after it, flushed, renamed over the old file),
// against, in the same run, cp of the file followed by sync of the copy; goal: within 1.5 times of
// that. A tag that fits is written over the old one in place; goal: under 10 ms.
#include "bench/BenchSupport.h"
#include "editor/tags/ID3v2.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kRuns = bench::kRounds;
constexpr int kInPlaceRuns = 20;
constexpr int64_t kFileBytes = int64_t(100) * 1000 * 1000;

const QString kWork = bench::workFolder();

// A 100 MB MP3: a lame-made piece of ten seconds repeated (MPEG frames follow one another), made
// once and kept.
QString bigMp3()
{
    const QString path = kWork + "/tag-100mb.mp3";
    if (QFileInfo(path).size() >= kFileBytes)
        return path;
    const QString wave = bench::soxWave("tag-piece", 10, {"sine", "440"});
    const QString piece = kWork + "/tag-piece.mp3";
    if (wave.isEmpty() || !bench::runQuietly("lame", {"--quiet", "-b", "128", wave, piece}))
        return {};
    QFile in(piece);
    QFile out(path + ".part");
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    const QByteArray bytes = in.readAll();
    for (int64_t written = 0; written < kFileBytes; written += bytes.size()) {
        if (out.write(bytes) != bytes.size())
            return {};
    }
    out.close();
    return QFile::rename(path + ".part", path) ? path : QString();
}

// A copy of the file with an ID3v2 tag of 4,096 bytes in front (a title and padding), as our
// writer gives an untagged file.
bool taggedCopy(const QString& input, const QString& output)
{
    QFile::remove(output);
    editor::TID3v2 tag;
    tag.SetTitle("old title");
    return QFile::copy(input, output) && tag.SaveToFile(output);
}

editor::TID3v2 newTag(int titleLength)
{
    editor::TID3v2 tag;
    tag.SetTitle(QString(titleLength, 't'));
    tag.SetArtist("An artist");
    tag.SetAlbum("An album");
    tag.SetTrack(3);
    tag.SetComment("A comment");
    return tag;
}

// The median of runs, each begun with nothing left to write back; prepare is not timed.
double medianOf(int runs, const std::function<bool()>& prepare, const std::function<bool()>& work)
{
    bool prepared = true;
    const double seconds = bench::medianSeconds([&] { return prepared && work(); }, runs, [&] {
        prepared = prepare();
        ::sync();
    });
    return prepared ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Goals verdicts("tag_bench");
    const QString rewriteGoal = QStringLiteral("tag past the room, to cp and sync of the file");
    const QString inPlaceGoal = QStringLiteral("tag within the room, written in place");
    const QString input = bigMp3();
    if (input.isEmpty()) {
        verdicts.failed(rewriteGoal, "the input could not be made with sox and lame");
        verdicts.failed(inPlaceGoal, "the input could not be made with sox and lame");
        return verdicts.exitCode();
    }
    bench::warmPageCache({input});
    const QString copy = kWork + "/tag-cp.mp3";
    const QString target = kWork + "/tag-target.mp3";

    const double cpSync = medianOf(
        kRuns, [&] { return !QFile::exists(copy) || QFile::remove(copy); },
        [&] { return bench::runQuietly("cp", {input, copy}) && bench::runQuietly("sync", {copy}); });
    // The old tag's room is 4,096 bytes; the new one needs more, so the file is written anew.
    const double rewrite = medianOf(kRuns, [&] { return taggedCopy(input, target); },
                                  [&] { return newTag(5000).SaveToFile(target); });
    const bool rewritten = QFileInfo(target).size() > QFileInfo(input).size() + 4096;
    // The new tag fits the old one's room: the file keeps its length.
    double inPlace = -1;
    if (taggedCopy(input, target))
        inPlace = medianOf(kInPlaceRuns, [] { return true; }, [&] { return newTag(200).SaveToFile(target); });
    const bool keptInPlace = QFileInfo(target).size() == QFileInfo(input).size() + 4096;
    QFile::remove(copy);
    QFile::remove(target);
    if (cpSync < 0 || rewrite < 0 || inPlace < 0 || !rewritten || !keptInPlace) {
        verdicts.failed(rewriteGoal, "a run failed");
        verdicts.failed(inPlaceGoal, "a run failed");
        return verdicts.exitCode();
    }

    std::printf("ID3v2 tags written into a %.0f MB MP3, median of %d runs (in place: of %d):\n",
                double(QFileInfo(input).size()) / 1e6, kRuns, kInPlaceRuns);
    std::printf("  cp of the file, then sync of the copy   %7.3f s\n", cpSync);
    std::printf("  our tag past the room (file rewritten)  %7.3f s\n", rewrite);
    std::printf("  our tag within the room (in place)      %7.3f ms\n", inPlace * 1000);
    verdicts.atMost(rewriteGoal, rewrite / cpSync, 1.5, "x");
    verdicts.atMost(inPlaceGoal, inPlace * 1000, 10, "ms");
    return verdicts.exitCode();
}
