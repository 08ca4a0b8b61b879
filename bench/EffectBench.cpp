// Our effects on a one-hour 44.1 kHz 16-bit stereo WAV through the editor's main window (offscreen
// unless a platform was chosen): the file opened, then Normalize, Echo, Equalize and Tempo each
// chosen from the Effects menu with its dialog answered, over the whole file, until the window
// shows the new audio (the peaks built again); Undo between them. Reference in the same run, on
// the same file read from the page cache: `ffmpeg -i in.wav -af <the same filters> out.wav`
// followed by a flush of out.wav. Goals: each effect within 1.1 times its reference, and the GUI
// thread never kept from its event loop for more than 50 ms while an effect runs. The effect's
// output, a working file of the editor, is not flushed; the reference without its flush stands
// beside each goal. Three rounds; the medians are compared, and the longest stall of all rounds.
// Each round's line places its longest stall against the spans of the progress window (the effect
// on its worker, then the peaks built again), so that a stall while the GUI thread only waits can
// be told from one of its own work.
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "controls/ProgressBar.h"
#include "controls/Waveform.h"
#include "editor/window/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = bench::kRounds;
constexpr double kEffectGoal = 1.1;
constexpr double kStallGoalMs = 50;
constexpr int kTimeoutMs = 600'000;

struct Effect {
    const char* caption;
    std::map<QString, double> settings;
    // The same filters for ffmpeg; peak: the file's peak as a share of full scale.
    std::function<std::string(double peak)> graph;
};

std::string shortest(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The largest magnitude of the WAV's 16-bit samples, as a share of full scale.
double peakOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    file.seek(44); // the benchmark's inputs are sox's: a 44-byte header
    int largest = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        const auto* samples = reinterpret_cast<const int16_t*>(block.constData());
        for (qsizetype i = 0; i < block.size() / 2; ++i)
            largest = std::max(largest, std::abs(int(samples[i])));
    }
    return largest / 32768.0;
}

// Serves the event loop until condition holds; false when it did not in time.
bool waitFor(const std::function<bool()>& condition)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, [&loop] { loop.exit(1); });
    look.start(1);
    return loop.exec() == 0;
}

// Answers the next effect dialog with the settings and OK, from inside its exec().
void answerDialog(const std::map<QString, double>& settings)
{
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, settings] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("EffectDialog"))
            return;
        timer->stop();
        timer->deleteLater();
        for (const auto& [name, value] : settings)
            if (auto* box = dialog->findChild<QDoubleSpinBox*>(name))
                box->setValue(value);
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OkButton")))
            ok->click();
    });
    timer->start();
}

// When the progress window showed and hid under each caption, in seconds since start(), to place
// the longest stall in the road.
class ProgressSpans : public QObject {
public:
    explicit ProgressSpans(QWidget& window) { window.installEventFilter(this); }
    void start()
    {
        m_start = std::chrono::steady_clock::now();
        m_text.clear();
    }
    const QString& text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QString title = static_cast<QWidget*>(watched)->windowTitle();
        if (event->type() == QEvent::Show) {
            m_text += QStringLiteral("%1 \"%2\"").arg(bench::secondsSince(m_start), 0, 'f', 2).arg(title);
            bench::doing(title);
        } else if (event->type() == QEvent::Hide) {
            m_text += QStringLiteral(" to %1; ").arg(bench::secondsSince(m_start), 0, 'f', 2);
            bench::doing("after \"" + title + "\"");
        }
        return false;
    }

private:
    std::chrono::steady_clock::time_point m_start;
    QString m_text;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Goals goals("effect_bench");
    const QString wave = bench::hourWave();
    if (wave.isEmpty()) {
        goals.failed("effects", "the input could not be made with sox");
        return goals.exitCode();
    }
    const QString temp = bench::workFolder() + "/effect-temp";
    QDir(temp).removeRecursively();
    QDir().mkpath(temp);
    const QString tempFolder = temp + "/";
    bench::warmPageCache({wave});
    const double peak = peakOf(wave);

    const std::vector<Effect> effects{
        {"&Normalize...", {{"LevelEdit", -1}},
         [](double p) { return "volume=" + shortest(std::pow(10.0, -1.0 / 20.0) / p); }},
        // 300 ms, 40 %, 90 %: eight repeats over -60 dB, made by four stages.
        {"&Echo...", {},
         [](double) {
             return std::string("aformat=sample_fmts=fltp,aecho=1:1:300:0.4,aecho=1:1:600:0.16,aecho=1:1:1200:0.0256,"
                                "aecho=1:0.9:2400:0.00065536");
         }},
        {"E&Qualize...", {{"Band3Edit", 6}, {"Band7Edit", -4.5}},
         [](double) { return std::string("equalizer=f=125:t=o:w=1:g=6,equalizer=f=2000:t=o:w=1:g=-4.5"); }},
        {"Tempo/Spee&d Changer...", {{"ChangeEdit", 10}},
         [](double) { return std::string("rubberband=tempo=1.1:pitch=1:transients=mixed:pitchq=quality"); }},
    };

    bench::EditorWindowRig rig(tempFolder);
    bench::AnsweringInteraction& ui = rig.ui();
    controls::TProgressBarForm& progress = rig.progress();
    ProgressSpans spans(progress);
    TMainForm window(rig.services());
    progress.setMainWindow(&window);
    window.show();

    const auto current = [&] { return window.workspace().documents().current(); };
    ui.nextFile = wave;
    window.findChild<QAction*>("FileOpenMenu")->trigger();
    if (!waitFor([&] { return !ui.boxes.isEmpty() || (current() && current()->isWorkspaceReady()); }) ||
        !ui.boxes.isEmpty()) {
        goals.failed("effects", "the hour could not be opened");
        return goals.exitCode();
    }
    auto* menu = window.findChild<QMenu*>("EffectsMenu");
    const QString reference = temp + "/ffmpeg.wav";
    std::printf("input: %s (%.0f MB), read from the page cache; %d cores given\n", qPrintable(wave),
                double(QFileInfo(wave).size()) / 1e6, bench::coresGiven());
    struct Figures {
        std::vector<double> ffmpeg, ffmpegFlushed, ours;
        bench::Stall stall;
        QString failure;
    };
    std::vector<Figures> figures(effects.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t e = 0; e < effects.size(); ++e) {
            const Effect& effect = effects[e];
            Figures& figure = figures[e];
            QAction* item = nullptr;
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (action->text() == QLatin1String(effect.caption))
                    item = action;
            if (!item) {
                figure.failure = QStringLiteral("the Effects menu has no such item");
                continue;
            }
            const QStringList arguments{"-hide_banner", "-loglevel", "error", "-y", "-i", wave, "-af",
                                        QString::fromStdString(effect.graph(peak)), reference};
            const double ffmpeg = bench::timed([&] { return bench::runQuietly("ffmpeg", arguments); });
            QFile::remove(reference);
            const double ffmpegFlushed =
                bench::timed([&] { return bench::runQuietly("ffmpeg", arguments) && bench::flushFile(reference); });
            QFile::remove(reference);

            const qint64 size = QFileInfo(current()->workingFile).size();
            answerDialog(effect.settings);
            bench::doing(QString::fromLatin1(effect.caption));
            bench::StallMeter stalls;
            spans.start();
            const double ours = bench::timed([&] {
                item->trigger();
                // Done: the old audio is the undo state now.
                return ui.boxes.isEmpty() && QFileInfo(current()->undoFile).size() == size;
            });
            const bench::Stall stall = stalls.longest();
            bench::doing({});
            figure.stall = bench::longer(figure.stall, stall);
            bench::printRound(round + 1, QStringLiteral("%1 ffmpeg %2 s (with the flush %3 s), ours %4 s, longest "
                                                        "stall %5\n  progress window: %6")
                                             .arg(QString::fromLatin1(effect.caption),
                                                  QString::number(ffmpeg, 'f', 3),
                                                  QString::number(ffmpegFlushed, 'f', 3), QString::number(ours, 'f', 3),
                                                  bench::stallText(stall), spans.text()));
            if (ours < 0 || ffmpeg < 0 || ffmpegFlushed < 0) {
                figure.failure = ui.boxes.isEmpty() ? QStringLiteral("a run failed") : ui.boxes.join(' ');
                ui.boxes.clear();
            }
            figure.ffmpeg.push_back(ffmpeg);
            figure.ffmpegFlushed.push_back(ffmpegFlushed);
            figure.ours.push_back(ours);
            window.findChild<QAction*>("EditUndoMenu")->trigger();
        }
    }
    std::printf("%d rounds, medians; the longest stall of all rounds:\n", kRounds);
    for (size_t e = 0; e < effects.size(); ++e) {
        const Figures& figure = figures[e];
        const QString name = QString::fromLatin1(effects[e].caption).remove('&').remove("...");
        if (!figure.failure.isEmpty()) {
            goals.failed(name, figure.failure);
            continue;
        }
        const double ffmpeg = bench::median(figure.ffmpeg);
        const double ffmpegFlushed = bench::median(figure.ffmpegFlushed);
        const double ours = bench::median(figure.ours);
        std::printf("  %-22s ffmpeg %7.3f s (with the flush %7.3f s)  ours %7.3f s  longest stall %s\n",
                    qPrintable(name), ffmpeg, ffmpegFlushed, ours, qPrintable(bench::stallText(figure.stall)));
        goals.atMost(name + ", to ffmpeg followed by a flush", ours / ffmpegFlushed, kEffectGoal, "x");
        goals.likeForLike("ffmpeg without the flush", ours / ffmpeg);
        goals.atMost(name + ": longest GUI stall", figure.stall.ms, kStallGoalMs, "ms");
    }
    QDir(temp).removeRecursively();
    return goals.exitCode();
}
