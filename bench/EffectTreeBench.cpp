// Filling the recording window's sound-effects tree from a folder of 20,000 audio files (40
// subfolders of 500), as "Locate Music" does it: the scan window shown modally, the walk on its
// worker, the tree shown (offscreen unless a platform was chosen) and filled while the walk runs.
// Timed from the window's start until the first entries are in the tree and until the tree is full,
// with the GUI thread's longest stall meanwhile. Reference in the same run: find listing the same
// folder. Medians of three rounds, the folder's entries in the page cache. Goals: the first entries
// within a second, and no GUI stall of 50 ms or more (the largest of the rounds).
#include "bench/BenchSupport.h"
#include "platform/settings/MemorySettingsStore.h"
#include "recorder/effects/EffectsTreeView.h"
#include "recorder/effects/SetEffectRoot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace recorder;

constexpr int kRounds = bench::kRounds;
constexpr int kFolders = 40;
constexpr int kFilesPerFolder = 500;
constexpr double kFirstGoalSeconds = 1;
constexpr double kStallGoalMs = 50;

// The folder of sound effects, made once and kept.
QString effectsFolder()
{
    const QString root = bench::workFolder() + "/effects-20000";
    const QString done = root + "/.complete";
    if (QFile::exists(done))
        return root;
    QDir(root).removeRecursively();
    const char* extensions[] = {"wav", "mp3", "wma"};
    for (int f = 0; f < kFolders; ++f) {
        const QString sub = QStringLiteral("%1/Effects %2").arg(root).arg(f, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(sub))
            return {};
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile file(QStringLiteral("%1/Effect %2.%3").arg(sub).arg(i).arg(QLatin1String(extensions[i % 3])));
            if (!file.open(QIODevice::WriteOnly))
                return {};
        }
    }
    QFile(done).open(QIODevice::WriteOnly);
    return root;
}

struct Round {
    double first = -1;
    double full = -1;
    bench::Stall stall;
    int entries = 0;
};

Round fill(const QString& folder)
{
    QWidget window;
    window.resize(300, 600);
    auto* tree = new EffectsTreeView(&window);
    tree->resize(window.size());
    window.show();
    platform::MemorySettingsStore store;
    Round round;
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, tree, [&] {
        if (round.first < 0 && !tree->paths().isEmpty())
            round.first = bench::secondsSince(start);
    });
    bench::doing(QStringLiteral("the tree's fill"));
    bench::StallMeter stalls;
    TSetEffectRootForm form(*tree, store, folder, &window);
    form.exec();
    round.full = bench::secondsSince(start);
    round.stall = stalls.longest();
    bench::doing({});
    round.entries = int(tree->paths().size());
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Goals goals("effect_tree_bench");
    const QString folder = effectsFolder();
    if (folder.isEmpty()) {
        goals.failed("effects tree", "the folder of 20,000 files could not be made");
        return goals.exitCode();
    }
    constexpr int expected = kFolders * (kFilesPerFolder + 1);
    bench::runQuietly(QStringLiteral("find"), {folder}); // the folder's entries into the cache
    std::printf("input: %s, %d folders of %d audio files; %d cores given; shown on the %s platform\n",
                qPrintable(folder), kFolders, kFilesPerFolder, bench::coresGiven(),
                qPrintable(QGuiApplication::platformName()));

    std::vector<double> finds, firsts, fulls;
    bench::Stall worstStall;
    for (int r = 1; r <= kRounds; ++r) {
        const double find = bench::timed([&] { return bench::runQuietly(QStringLiteral("find"), {folder}); });
        const Round round = fill(folder);
        if (find < 0 || round.entries != expected) {
            goals.failed("effects tree", QStringLiteral("find failed or the tree holds %1 of %2 entries")
                                             .arg(round.entries)
                                             .arg(expected));
            return goals.exitCode();
        }
        bench::printRound(r, QStringLiteral("first entries %1 s, tree full %2 s (%3 entries), longest GUI stall %4; "
                                            "find %5 s")
                                 .arg(QString::number(round.first, 'f', 3), QString::number(round.full, 'f', 3))
                                 .arg(round.entries)
                                 .arg(bench::stallText(round.stall), QString::number(find, 'f', 3)));
        finds.push_back(find);
        firsts.push_back(round.first);
        fulls.push_back(round.full);
        worstStall = bench::longer(worstStall, round.stall);
    }
    std::printf("%d rounds, medians: first entries %.3f s, tree full %.3f s; find %.3f s (%.1fx)\n", kRounds,
                bench::median(firsts), bench::median(fulls), bench::median(finds),
                bench::median(fulls) / bench::median(finds));
    goals.atMost(QStringLiteral("first entries of 20,000 files in the tree, median of %1 rounds").arg(kRounds),
                 bench::median(firsts), kFirstGoalSeconds, "s");
    goals.atMost(QStringLiteral("longest GUI stall while the tree fills, the largest of %1 rounds").arg(kRounds),
                 worstStall.ms, kStallGoalMs, "ms");
    return goals.exitCode();
}
