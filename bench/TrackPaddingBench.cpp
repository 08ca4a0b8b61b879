// The silence the recording window writes to bring two tracks to one length, on a one-hour track,
// as a user meets it in the window (shown offscreen unless a platform was chosen) on the virtual
// sound backend, whose clock the benchmark runs on:
// - a one-minute Voice take over a one-hour music track: its stop pads the take with 59 minutes of
//   silence (about 620 MB) to the music's length, then shows both tracks again;
// - a one-minute Music take at a caret 59 minutes into a one-hour music track, over a one-hour
//   voice track: its stop puts the take after 59 minutes of silence, where it was heard;
// - a one-minute voice file imported beside a one-hour music track: the import pads it.
// The one-hour tracks are loaded before each road is measured, and the disk's dirty pages are
// written out (sync) before each timed write, so that no run pays for an earlier one's writes.
// Figures, three rounds: the longest time the GUI thread was kept from its event loop while the
// silence was written (from the moment the progress window showed the padding's caption until it
// closed), judged; beside it the longest stall of the whole road and its time. References in the
// same run, their medians of three: dd writing as many zero bytes into the same folder, and the
// padding of the first road done by itself on the GUI thread, as the window wrote it before it
// became a job (that time is how long the window stood still). Goal: no stall of 50 ms or more
// while the silence is written, the median of the rounds.
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "controls/Waveform.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/wave/WaveUtil.h"
#include "recorder/takes/RecordingControls.h"
#include "recorder/window/LiveOverdubbing.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace recorder;

constexpr uint32_t kRate = 44100;
constexpr int64_t kFrameBytes = 4;
constexpr int64_t kTakeFrames = 60 * int64_t(kRate);
constexpr int64_t kLateCaret = 59 * 60 * int64_t(kRate);
constexpr int64_t kStepFrames = kRate / 20; // the clock runs on as the position timer would see it
constexpr int kRounds = bench::kRounds;
constexpr double kStallGoalMs = 50;

// The progress window's captions while the window writes silence: the padding to one length, and
// the silence (then the paste) that puts a take at a late caret.
const QStringList kPaddingCaptions{QStringLiteral("Equalizing Track Lengths..."), QStringLiteral("Inserting Recording")};

void writeDirtyPagesOut()
{
    bench::runQuietly(QStringLiteral("sync"), {});
}

// The longest stall while the progress window shows one of the padding's captions.
class PaddingStalls : public QObject {
public:
    explicit PaddingStalls(QWidget& progressWindow) { progressWindow.installEventFilter(this); }

    double longestMs() const { return m_longestMs; }
    // How often the progress window showed a padding's caption.
    int spans() const { return m_spans; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && kPaddingCaptions.contains(window->windowTitle())) {
            bench::doing(window->windowTitle());
            m_meter.emplace();
            ++m_spans;
        } else if (event->type() == QEvent::Hide && m_meter) {
            m_longestMs = std::max(m_longestMs, m_meter->longestMs());
            m_meter.reset();
            bench::doing(QStringLiteral("the road after the silence"));
        }
        return false;
    }

private:
    std::optional<bench::StallMeter> m_meter;
    double m_longestMs = 0;
    int m_spans = 0;
};

// The window on the virtual backend with the services the program gives it; every question is
// answered No (the save questions before a take over a changed track), and what it says is kept.
class PaddingWindow {
public:
    explicit PaddingWindow(const QString& temp)
        : m_rig(temp, platform::IDNO, [](platform::audio::VirtualBackend& backend, RecordingWindowServices&) {
            backend.setInputSine(440, 0.5);
            backend.setKeepAudio(false);
        })
        , m_window(m_rig.window())
    {
    }

    QWidget& progressWindow() { return m_rig.progressWindow(); }
    // Through Import Voice (Music) Track, as a user does it.
    bool import(TrackSide side, const QString& file) { return m_rig.import(side, file); }
    // Presses the Voice or Music button and runs the clock on by the take's length; false when no
    // take runs.
    bool recordOverdub(OverdubSide side)
    {
        pressRecordButton(side);
        if (!m_window.recording().overdub().running())
            return false;
        for (int64_t done = 0; done < kTakeFrames; done += kStepFrames) {
            m_rig.backend().advance(kStepFrames);
            QCoreApplication::processEvents();
        }
        return true;
    }
    void stopOverdub(OverdubSide side) { pressRecordButton(side); }
    void pressRecordButton(OverdubSide side)
    {
        side == OverdubSide::Voice ? m_window.recording().VoiceRecordButtonClick()
                                   : m_window.recording().MusicRecordButtonClick();
    }
    bool overdubRunning() const { return m_window.recording().overdub().running(); }
    void setMusicCaret(int64_t frame)
    {
        m_window.findChild<controls::TQzv32WaveDisplay*>(QString::fromLatin1(controlName(Control::RecordingWaveDisplay)))
            ->setCaretPositionBySamples(uint32_t(frame));
    }
    // Frames of a track's working WAV; -1 when it cannot be read.
    int64_t frames(TrackSide side) const
    {
        const std::optional<TrackRecord>& track = m_window.trackRoads().track(side);
        uint32_t count = 0;
        return track && ReadWaveFormat(track->workingPath, &count, nullptr) == 0 ? int64_t(count) : -1;
    }
    // What the window said besides the save questions it was answered No to.
    QStringList complaints() const
    {
        QStringList said;
        for (const QString& box : m_rig.boxes()) {
            if (!box.startsWith(QLatin1String("Do you want to save the already recorded")))
                said << box;
        }
        return said;
    }

private:
    bench::RecordingWindowRig m_rig;
    TLiveOvedubbingForm& m_window;
};

struct Road {
    double seconds = -1;
    double paddingStallMs = 0; // while the silence was written
    bench::Stall roadStall;    // over the whole road
    QString error;             // empty when the road ended with both tracks of one length
};

// Times the step that writes the silence, with the stall meters running; then checks the tracks.
Road measure(PaddingWindow& window, int64_t hourFrames, const std::function<void()>& step)
{
    Road road;
    writeDirtyPagesOut();
    PaddingStalls padding(window.progressWindow());
    bench::doing(QStringLiteral("the road before the silence"));
    bench::StallMeter stalls;
    road.seconds = bench::timed([&] {
        step();
        return true;
    });
    road.roadStall = stalls.longest();
    bench::doing({});
    road.paddingStallMs = padding.longestMs();
    const int64_t voice = window.frames(TrackSide::Voice);
    const int64_t music = window.frames(TrackSide::Music);
    if (window.overdubRunning())
        road.error = "the take did not stop";
    else if (padding.spans() == 0)
        road.error = "no silence was written under the progress window";
    else if (voice != music || voice < hourFrames)
        road.error = QStringLiteral("the tracks have %1 and %2 frames, not one length of at least %3")
                         .arg(voice)
                         .arg(music)
                         .arg(hourFrames);
    else if (!window.complaints().isEmpty())
        road.error = "the window said: " + window.complaints().join(" / ");
    return road;
}

Road failedRoad(const QString& why)
{
    Road road;
    road.error = why;
    return road;
}

Road voiceTakeOverMusic(const QString& temp, const QString& hour, int64_t hourFrames)
{
    PaddingWindow window(temp);
    if (!window.import(TrackSide::Music, hour) || !window.recordOverdub(OverdubSide::Voice))
        return failedRoad("the music track did not load or the take did not start");
    return measure(window, hourFrames, [&] { window.stopOverdub(OverdubSide::Voice); });
}

Road musicTakeAtLateCaret(const QString& temp, const QString& hour, int64_t hourFrames)
{
    PaddingWindow window(temp);
    if (!window.import(TrackSide::Voice, hour) || !window.import(TrackSide::Music, hour))
        return failedRoad("the tracks did not load");
    window.setMusicCaret(kLateCaret);
    if (!window.recordOverdub(OverdubSide::Music))
        return failedRoad("the take did not start");
    return measure(window, hourFrames, [&] { window.stopOverdub(OverdubSide::Music); });
}

Road minuteImportedBesideHour(const QString& temp, const QString& hour, const QString& minute, int64_t hourFrames)
{
    PaddingWindow window(temp);
    if (!window.import(TrackSide::Music, hour))
        return failedRoad("the music track did not load");
    return measure(window, hourFrames, [&] { window.import(TrackSide::Voice, minute); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Goals goals("track_padding_bench");
    const QString hour = bench::hourWave();
    const QString minute = bench::soxWave(QStringLiteral("minute-44k-16bit-stereo.wav"), 60, {"sine", "300"});
    uint32_t hourFrames = 0;
    if (hour.isEmpty() || minute.isEmpty() || ReadWaveFormat(hour, &hourFrames, nullptr) != 0) {
        goals.failed("padding", "the inputs could not be made with sox");
        return goals.exitCode();
    }
    const QString temp = bench::workFolder() + "/track-padding-temp/";
    const int64_t padBytes = (int64_t(hourFrames) - kTakeFrames) * kFrameBytes;
    bench::warmPageCache({hour, minute});
    std::printf("input: %s (%.0f MB, %u frames), read from the page cache; %d cores given; the window is shown on the "
                "%s platform\n",
                qPrintable(hour), double(QFileInfo(hour).size()) / 1e6, hourFrames, bench::coresGiven(),
                qPrintable(QGuiApplication::platformName()));

    // The references, as many rounds: dd writing the padding's bytes, and the padding alone on the
    // GUI thread.
    std::vector<double> dds, alones;
    for (int round = 0; round < kRounds; ++round) {
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
        const QString zeros = temp + "zeros.bin";
        writeDirtyPagesOut();
        const double dd = bench::timed([&] {
            return bench::runQuietly("dd", {"if=/dev/zero", "of=" + zeros, "bs=1M", "iflag=count_bytes",
                                            "count=" + QString::number(padBytes)});
        });
        QFile::remove(zeros);
        const QString take = temp + "take.wav";
        const bool made = CreateEmptyWaveFile(take, kRate, 16, 2) == 0
                          && AppendSilenceToWave(take, kTakeFrames * kFrameBytes, false);
        writeDirtyPagesOut();
        const double alone = made ? bench::timed([&] { return AppendSilenceToWave(take, padBytes, false); }) : -1;
        QDir(temp).removeRecursively();
        if (dd < 0 || alone < 0) {
            goals.failed("padding", "a reference run failed");
            return goals.exitCode();
        }
        dds.push_back(dd);
        alones.push_back(alone);
    }

    const QString names[] = {"a minute's Voice take over the hour's music, stopped",
                             "a minute's Music take at 59:00 of the hour, stopped",
                             "a minute's voice file imported beside the hour's music"};
    std::vector<double> paddingStalls[3];
    bench::Stall roadStalls[3];
    double roadSeconds[3] = {};
    for (int round = 1; round <= kRounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            QDir().mkpath(temp);
            const Road road = i == 0   ? voiceTakeOverMusic(temp, hour, hourFrames)
                              : i == 1 ? musicTakeAtLateCaret(temp, hour, hourFrames)
                                       : minuteImportedBesideHour(temp, hour, minute, hourFrames);
            QDir(temp).removeRecursively();
            if (!road.error.isEmpty()) {
                goals.failed("longest GUI stall while the silence is written: " + names[i], road.error);
                return goals.exitCode();
            }
            bench::printRound(round, QStringLiteral("%1: %2 s; longest stall while the silence was written %3 ms, "
                                                    "over the whole road %4")
                                         .arg(names[i], QString::number(road.seconds, 'f', 3),
                                              QString::number(road.paddingStallMs, 'f', 1),
                                              bench::stallText(road.roadStall)));
            paddingStalls[i].push_back(road.paddingStallMs);
            roadStalls[i] = bench::longer(roadStalls[i], road.roadStall);
            roadSeconds[i] = std::max(roadSeconds[i], road.seconds);
        }
    }

    std::printf("%d rounds, medians; references, after the dirty pages were written out:\n", kRounds);
    std::printf("  dd writing the padding's %.0f MB of zeros          %7.3f s\n", double(padBytes) / 1e6,
                bench::median(dds));
    std::printf("  the padding alone on the GUI thread, as before     %7.3f s  (the window stood still that long)\n",
                bench::median(alones));
    for (int i = 0; i < 3; ++i) {
        goals.atMost(QStringLiteral("longest GUI stall while the silence is written, median of %1 rounds: %2")
                         .arg(kRounds)
                         .arg(names[i]),
                     bench::median(paddingStalls[i]), kStallGoalMs, "ms");
        goals.notJudged("longest GUI stall over the whole road: " + names[i], roadStalls[i].ms, "ms",
                        QStringLiteral("the largest of the rounds (%2), the longest road %1 s; after the silence the "
                                       "window shows the tracks again, and the display of the unchanged hour-long "
                                       "track reads its peak cache on the GUI thread")
                            .arg(QString::number(roadSeconds[i], 'f', 3), bench::stallPlace(roadStalls[i])));
    }
    return goals.exitCode();
}
