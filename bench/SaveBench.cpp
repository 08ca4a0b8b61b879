// File > Save of an edited one-hour 44.1 kHz 16-bit stereo WAV document over its file, as the editor
// runs it (the new file written beside the old one under the progress window, flushed, renamed
// over it), against `cp` of the working file over a copy of the document file followed by `sync`
// of that copy, in the same run. Goal: the save takes at most 1.5 times the copy and its flush.
// The longest stall of the event loop during the saves is printed too.
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "editor/save/DocumentSave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = bench::kRounds;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Goals goals("save_bench");
    const QString goal = QStringLiteral("Saving an edited one-hour WAV over its file, to cp + sync of it");
    const QString working = bench::hourWave();
    if (working.isEmpty()) {
        goals.failed(goal, "the input could not be made with sox");
        return goals.exitCode();
    }
    const QString folder = bench::workFolder() + "/save";
    QDir().mkpath(folder);
    const QString documentFile = folder + "/episode.wav";
    const QString copy = folder + "/episode-by-cp.wav";
    if (!bench::runQuietly("cp", {working, documentFile}) || !bench::runQuietly("cp", {working, copy})) {
        goals.failed(goal, "the document file could not be made");
        return goals.exitCode();
    }
    std::printf("input: %s (%.0f MB)\n", qPrintable(working), double(QFileInfo(working).size()) / 1e6);
    std::fflush(stdout);
    bench::warmPageCache({working});

    bench::EditorServicesRig rig;
    DocumentSaver saver({rig.messages(), rig.settings(), rig.runner(), [] { return QDir::homePath(); },
                         [](TDocumentRecord&) { return true; }});

    std::vector<double> saves, references;
    bench::Stall stall;
    QString failure;
    for (int round = 0; round < kRounds && failure.isEmpty(); ++round) {
        const double reference = bench::timed(
            [&] { return bench::runQuietly("cp", {working, copy}) && bench::runQuietly("sync", {copy}); });
        TDocumentRecord document;
        document.documentFile = documentFile;
        document.workingFile = working;
        document.sourceKind = SourceKind::Wave;
        document.saveState = SaveState::Modified;
        bench::doing(QStringLiteral("the save"));
        bench::StallMeter stalls;
        const double save = bench::timed([&] { return saver.save(document, SaveMode::Save) == 0; });
        const bench::Stall saveStall = stalls.longest();
        bench::doing({});
        stall = bench::longer(stall, saveStall);
        if (reference < 0 || save < 0) {
            failure = reference < 0 ? QStringLiteral("cp or sync failed") : QStringLiteral("the save failed");
            break;
        }
        references.push_back(reference);
        saves.push_back(save);
        bench::printRound(round + 1, QStringLiteral("save %1 s (longest stall %2), cp + sync %3 s")
                                         .arg(QString::number(save, 'f', 2), bench::stallText(saveStall),
                                              QString::number(reference, 'f', 2)));
    }
    QFile::remove(copy);
    QFile::remove(documentFile);
    if (!failure.isEmpty()) {
        goals.failed(goal, failure);
        return goals.exitCode();
    }
    const double save = bench::median(saves);
    const double reference = bench::median(references);
    std::printf("cp + sync (median of %d): %7.2f s\n", kRounds, reference);
    std::printf("save (median of %d):      %7.2f s\n", kRounds, save);
    std::printf("longest stall of the event loop during the saves: %s\n", qPrintable(bench::stallText(stall)));
    goals.atMost(goal, save / reference, 1.5, "x");
    return goals.exitCode();
}
