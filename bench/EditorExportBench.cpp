// The editor's MP3 exports of an hour's 44.1 kHz stereo WAV at 128 kbit/s: through its MP3 export
// window in its "Save" mode, as File > Save of an MP3 document runs it, and as a batch of four
// documents whose first window the user starts (offscreen unless a platform was given); the
// encoder on a worker while the GUI thread keeps the window going. Against `lame -b 128` on the same
// WAV (once, and four times in a row for the batch), and beside it against lame with the settings
// our encoder uses (plain stereo, CRC, no ReplayGain analysis, an information tag). Goals: at most
// 1.1 times lame's time, and no GUI stall over 50 ms while it encodes.
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "editor/export/BatchExport.h"
#include "editor/export/WavToMP3Unit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBitRate = 128;
constexpr int kQuality = 3; // the encoder's high-quality preset
constexpr int kBatchDocuments = 4;
constexpr double kStallGoalMs = 50;

// The batch over four documents whose working file is the hour's WAV, through the editor's MP3
// export window; the first window is started as a user would, at 128 kbit/s.
class Batch : public BatchExportHost, public BatchExportWindows {
public:
    Batch(Mp3ExportWindow& window, const QString& wave)
        : m_window(window)
    {
        for (int i = 0; i < kBatchDocuments; ++i) {
            auto document = std::make_unique<TDocumentRecord>();
            document->documentFile = QStringLiteral("/episode%1.wav").arg(i + 1);
            document->workingFile = wave;
            document->waveFormat = makePcmFormat(44100, 16, 2);
            document->sourceKind = SourceKind::Wave;
            m_documents.append(std::move(document));
        }
    }
    DocumentList& documents() override { return m_documents; }
    void makeCurrent(int index) override { m_documents.setCurrent(index); }
    void editSongInfo(TDocumentRecord&) override { }
    void documentRenamed(TDocumentRecord&) override { }
    int prepareMp3(const QString& source, const QString& target, const editor::TID3v2* tag) override
    {
        return m_window.PrepareMp3Export(source, target, tag);
    }
    int showMp3(bool first, int bitRate, int* rateUsed) override
    {
        if (first)
            QTimer::singleShot(0, m_window.form(), [this] {
                TWaveToMP3ConversionForm* form = m_window.form();
                form->BitRateComboBox->setCurrentIndex(form->BitRateComboBox->findData(kBitRate));
                form->StartButton->click();
            });
        int cancelled = 0;
        const int outcome = m_window.ShowMp3ExportDialog(first ? "SaveAs" : "Save", cancelled, bitRate);
        *rateUsed = m_window.bitRateUsed();
        return outcome;
    }
    void startWmaBatch() override { }
    WmaOutcome exportWma(const QString&, const QString&) override { return {WmaOutcome::Kind::Failed, 0}; }

private:
    Mp3ExportWindow& m_window;
    DocumentList m_documents;
};

QStringList lameArguments(bool ourSettings, const QString& wave, const QString& mp3)
{
    QStringList arguments{"--quiet", "-b", QString::number(kBitRate)};
    if (ourSettings)
        arguments << "-q" << QString::number(kQuality) << "-m" << "s" << "--noreplaygain" << "-p";
    return arguments << wave << mp3;
}

// lame's time for `times` runs in a row on the WAV, the median of bench::kRounds; -1 when one failed.
double lameSeconds(bool ourSettings, const QString& wave, int times)
{
    const QString mp3 = bench::workFolder() + "/exported-by-lame.mp3";
    const double seconds = bench::medianSeconds([&] {
        for (int i = 0; i < times; ++i)
            if (!bench::runQuietly("lame", lameArguments(ourSettings, wave, mp3)))
                return false;
        return true;
    });
    QFile::remove(mp3);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Goals goals("editor_export_bench");
    const QString single = QStringLiteral("the editor's MP3 export of an hour through its window, to lame -b %1")
                               .arg(kBitRate);
    const QString batch = QStringLiteral("the editor's batch MP3 export of %1 such documents, to %1 lame -b %2 runs")
                              .arg(kBatchDocuments)
                              .arg(kBitRate);
    const QString wave = bench::hourWave();
    if (wave.isEmpty()) {
        goals.failed(single, "the input could not be made with sox");
        return goals.exitCode();
    }
    std::printf("input: %s (%.0f minutes), %d kbit/s\n", qPrintable(wave),
                double(QFileInfo(wave).size() - 44) / (44100.0 * 4 * 60), kBitRate);
    std::fflush(stdout);
    bench::warmPageCache({wave});

    bench::EditorServicesRig rig(platform::IDOK);
    bench::AnsweringInteraction& ui = rig.ui();
    const platform::Messages& messages = rig.messages();
    bench::NoUrls urls;
    Mp3ExportWindow window(messages, rig.settings(), urls, nullptr);
    const QString ours = bench::workFolder() + "/exported-by-the-editor.mp3";

    // The save of an MP3 document: the window starts by itself at the document's rate. Each case
    // runs bench::kRounds times; the medians are judged, and the longest stall of all rounds.
    std::vector<double> exports;
    bench::Stall stall;
    for (int round = 1; round <= bench::kRounds; ++round) {
        if (window.PrepareMp3Export(wave, ours) != 0) {
            goals.failed(single, "the window could not be prepared: " + ui.boxes.join(" / "));
            return goals.exitCode();
        }
        int outcome = -1;
        bench::doing(QStringLiteral("the MP3 export"));
        bench::StallMeter stalls;
        const double exported = bench::timed([&] {
            int cancelled = 0;
            outcome = window.ShowMp3ExportDialog(QStringLiteral("Save"), cancelled, kBitRate);
            return outcome == 0;
        });
        const bench::Stall roundStall = stalls.longest();
        QFile::remove(ours);
        if (exported < 0) {
            goals.failed(single, QStringLiteral("the export failed with %1: %2").arg(outcome).arg(ui.boxes.join(" / ")));
            return goals.exitCode();
        }
        bench::printRound(round, QStringLiteral("the export %1 s, longest stall %2")
                                     .arg(QString::number(exported, 'f', 2), bench::stallText(roundStall)));
        exports.push_back(exported);
        stall = bench::longer(stall, roundStall);
    }
    const double exported = bench::median(exports);
    const double lame = lameSeconds(false, wave, 1);
    const double lameLikeOurs = lameSeconds(true, wave, 1);
    if (lame < 0 || lameLikeOurs < 0) {
        goals.failed(single, "lame failed");
        return goals.exitCode();
    }
    std::printf("medians of %d rounds; the longest stall of all rounds:\n", bench::kRounds);
    std::printf("lame -b %d:                                  %7.2f s\n", kBitRate, lame);
    std::printf("lame with our settings (-q %d -m s ... -t):    %7.2f s\n", kQuality, lameLikeOurs);
    std::printf("the editor's window in its Save mode:          %7.2f s  (longest stall %s)\n", exported,
                qPrintable(bench::stallText(stall)));
    goals.atMost(single, exported / lame, 1.1, "x");
    goals.likeForLike("lame with our settings", exported / lameLikeOurs);
    goals.atMost("longest GUI stall while the window encodes", stall.ms, kStallGoalMs, "ms");

    // The batch: four documents into one folder.
    const QString folder = bench::workFolder() + "/batch";
    std::vector<double> batches;
    bench::Stall batchStall;
    for (int round = 1; round <= bench::kRounds; ++round) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Batch documents(window, wave);
        BatchExport run(documents, documents, {messages, [](const QString&) { return int64_t(-1); }});
        bench::doing(QStringLiteral("the batch export"));
        bench::StallMeter stalls;
        const double batched = bench::timed([&] {
            run.run({folder, BatchFormat::Mp3, false, true});
            return run.written().size() == kBatchDocuments;
        });
        const bench::Stall roundStall = stalls.longest();
        QDir(folder).removeRecursively();
        if (batched < 0) {
            goals.failed(batch, "the batch did not write every MP3: " + ui.boxes.join(" / "));
            return goals.exitCode();
        }
        bench::printRound(round, QStringLiteral("the batch %1 s, longest stall %2")
                                     .arg(QString::number(batched, 'f', 2), bench::stallText(roundStall)));
        batches.push_back(batched);
        batchStall = bench::longer(batchStall, roundStall);
    }
    const double batched = bench::median(batches);
    const double lameFour = lameSeconds(false, wave, kBatchDocuments);
    const double lameFourLikeOurs = lameSeconds(true, wave, kBatchDocuments);
    std::printf("medians of %d rounds; the longest stall of all rounds:\n", bench::kRounds);
    std::printf("%d lame -b %d runs in a row:                   %7.2f s\n", kBatchDocuments, kBitRate, lameFour);
    std::printf("%d lame runs with our settings:                %7.2f s\n", kBatchDocuments, lameFourLikeOurs);
    std::printf("the editor's batch of %d:                      %7.2f s  (longest stall %s)\n", kBatchDocuments,
                batched, qPrintable(bench::stallText(batchStall)));
    goals.atMost(batch, batched / lameFour, 1.1, "x");
    goals.likeForLike("lame with our settings", batched / lameFourLikeOurs);
    goals.atMost("longest GUI stall while the batch encodes", batchStall.ms, kStallGoalMs, "ms");
    return goals.exitCode();
}
