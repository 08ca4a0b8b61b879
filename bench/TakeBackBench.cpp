// Taking back a one-hour track that the editor has changed, as the recording window meets it
// (shown offscreen unless a platform was chosen) on the virtual sound backend: the voice and music
// tracks are both an hour long, the voice track is handed to the editor (a stand-in that starts at
// once), and the "editor" saves a changed hour over the voice track's working WAV as it does, written
// beside it and renamed onto its name. Timed from that rename until the window has the track back:
// the watcher's notice, the "File edited." box (answered at once), the track read again, the two
// tracks brought to one length, the voice track's peaks built and both displays shown again.
// References in the same run: cp of the hour-long file into the same folder, plus our peak build
// of it alone; medians of three rounds. Goals: the take-back within 1.5 times that reference, and no
// GUI stall of 50 ms or more while it runs (the largest of the rounds).
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/base/ProgramFolder.h"
#include "platform/wave/WaveUtil.h"
#include "recorder/window/LiveOverdubbing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <cstdio>
#include <thread>
#include <memory>
#include <vector>

namespace {

using namespace recorder;

constexpr int kRounds = bench::kRounds;
constexpr double kRatioGoal = 1.5;
constexpr double kStallGoalMs = 50;

// Set by the window's log line that ends a take-back.
bool g_takenBack = false;
QtMessageHandler g_previousHandler = nullptr;

void watchLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("is back in the recording window")))
        g_takenBack = true;
    else if (type != QtInfoMsg && type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, text);
}

class TakeBackWindow {
public:
    // The editor "starts" at once; without messaging the window does not wait for its window
    // beyond this.
    explicit TakeBackWindow(const QString& temp)
        : m_rig(temp, platform::IDOK, [](platform::audio::VirtualBackend&, RecordingWindowServices& services) {
            services.startProgram = [](const QString&, const QStringList&) { return true; };
            services.editorLaunchLimit = std::chrono::milliseconds(50);
        })
    {
    }

    bool import(TrackSide side, const QString& file) { return m_rig.import(side, file); }
    QString workingWave(TrackSide side) const { return m_rig.window().trackRoads().track(side)->workingPath; }
    // Gives the voice track to the editor; true once its watcher locked the window.
    bool handVoiceOver()
    {
        TLiveOvedubbingForm& window = m_rig.window();
        window.EditVoiceTrackClick();
        QElapsedTimer waited;
        waited.start();
        while (!window.editorHandOver().locked() && !waited.hasExpired(5000))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return window.editorHandOver().locked();
    }
    QStringList boxes() const { return m_rig.boxes(); }

private:
    bench::RecordingWindowRig m_rig;
};

struct Round {
    double seconds = -1;
    bench::Stall stall;
    QString error;
};

Round takeBack(const QString& temp, const QString& hour, const QString& edited)
{
    Round round;
    TakeBackWindow window(temp);
    if (!window.import(TrackSide::Voice, hour) || !window.import(TrackSide::Music, hour) || !window.handVoiceOver()) {
        round.error = "the tracks did not load or the voice track was not handed over";
        return round;
    }
    const QString working = window.workingWave(TrackSide::Voice);
    const QString beside = working + ".save";
    if (!QFile::copy(edited, beside)) {
        round.error = "the edited file could not be put beside the working WAV";
        return round;
    }
    bench::runQuietly(QStringLiteral("sync"), {});
    // What the window still had to do after the hand-over (painting the tracks) is done first.
    QElapsedTimer settling;
    settling.start();
    while (!settling.hasExpired(1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    g_takenBack = false;
    bench::doing(QStringLiteral("take-back"));
    bench::StallMeter stalls;
    const auto start = std::chrono::steady_clock::now();
    // The editor's save, from another thread as it comes from another process: dropping the old
    // hour-long file takes the file system a while, which is the editor's time, not the window's.
    std::atomic<int> renamed{-1};
    std::thread save([&] {
        renamed.store(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(working).constData()));
    });
    QElapsedTimer waited;
    waited.start();
    while (!g_takenBack && !waited.hasExpired(600000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    round.seconds = bench::secondsSince(start);
    round.stall = stalls.longest();
    bench::doing({});
    save.join();
    if (renamed.load() != 0) {
        round.error = "the edited file could not be renamed onto the working WAV";
        return round;
    }
    if (!g_takenBack)
        round.error = "the window did not take the track back";
    else if (!window.boxes().filter(QStringLiteral("has been changed")).size())
        round.error = "the window did not say that the track was changed";
    else if (bench::runQuietly(QStringLiteral("cmp"), {"-s", working, edited}) == false)
        round.error = "the voice track's working WAV is not the edited file";
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("va.recorder.info=true"));
    g_previousHandler = qInstallMessageHandler(watchLog);
    bench::Goals goals("take_back_bench");
    const QString hour = bench::hourWave();
    // The edit: the same hour, with the channels' signals swapped.
    const QString edited = bench::soxWave(QStringLiteral("hour-edited-44k-16bit-stereo.wav"), 3600,
                                          {"pinknoise", "sine", "100-8000"});
    uint32_t hourFrames = 0;
    if (hour.isEmpty() || edited.isEmpty() || ReadWaveFormat(hour, &hourFrames, nullptr) != 0) {
        goals.failed("take-back", "the inputs could not be made with sox");
        return goals.exitCode();
    }
    // The editor's program is looked for beside the recorder's.
    const QString programs = bench::workFolder() + "/take-back-programs";
    QDir().mkpath(programs);
    QFile editor(programs + "/ZuqEditor");
    editor.open(QIODevice::WriteOnly);
    editor.close();
    const platform::ProgramFolderOverride folder(programs);
    const QString temp = bench::workFolder() + "/take-back-temp/";
    bench::warmPageCache({hour, edited});
    std::printf("input: %s and the edited %s (%.0f MB each, %u frames), read from the page cache; %d cores given; "
                "the window is shown on the %s platform\n",
                qPrintable(hour), qPrintable(QFileInfo(edited).fileName()), double(QFileInfo(hour).size()) / 1e6,
                hourFrames, bench::coresGiven(), qPrintable(QGuiApplication::platformName()));

    std::vector<double> copies, peaks, takes;
    bench::Stall worstStall;
    for (int round = 1; round <= kRounds; ++round) {
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
        bench::runQuietly(QStringLiteral("sync"), {});
        const double cp = bench::timed([&] { return bench::runQuietly("cp", {edited, temp + "copy.wav"}); });
        QFile::remove(temp + "copy.wav");
        const double peak = bench::peakBuildSeconds(edited);
        const Round taken = takeBack(temp, hour, edited);
        QDir(temp).removeRecursively();
        if (cp < 0 || peak < 0 || !taken.error.isEmpty()) {
            goals.failed("take-back", taken.error.isEmpty() ? QStringLiteral("a reference run failed") : taken.error);
            return goals.exitCode();
        }
        bench::printRound(round, QStringLiteral("take-back %1 s (longest GUI stall %2); cp %3 s, our peak build %4 s")
                                     .arg(QString::number(taken.seconds, 'f', 3), bench::stallText(taken.stall),
                                          QString::number(cp, 'f', 3), QString::number(peak, 'f', 3)));
        copies.push_back(cp);
        peaks.push_back(peak);
        takes.push_back(taken.seconds);
        worstStall = bench::longer(worstStall, taken.stall);
    }
    const double reference = bench::median(copies) + bench::median(peaks);
    std::printf("%d rounds, medians: take-back %.3f s; reference cp %.3f s + peak build %.3f s = %.3f s\n", kRounds,
                bench::median(takes), bench::median(copies), bench::median(peaks), reference);
    goals.atMost(QStringLiteral("take-back of an edited one-hour track against cp of the file plus our peak build, "
                                "median of %1 rounds")
                     .arg(kRounds),
                 bench::median(takes) / reference, kRatioGoal, "x");
    goals.atMost(QStringLiteral("longest GUI stall while the track is taken back, the largest of %1 rounds (%2)")
                     .arg(kRounds)
                     .arg(bench::stallPlace(worstStall)),
                 worstStall.ms, kStallGoalMs, "ms");
    return goals.exitCode();
}
