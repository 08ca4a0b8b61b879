/*
 * Support code for the benchmarks: running outside tools, making and caching sox inputs, timing,
 * measuring GUI stalls, mounting test file systems and judging goals. Inputs are made once in the
 * work folder and reused while their size matches. doing() writes a shared name that each
 * StallMeter tick reads, so a stall can be tied to the step that caused it. Goals prints every
 * verdict at once, appends it to a verdicts file when one is named, and counts misses for the exit
 * code.
 */
#include "bench/BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;
// The size of a canonical WAV header, used with the frame size to predict a finished file's exact
// byte count.
constexpr int kHeaderBytes = 44;
// The stall meter's tick: short against the stalls it looks for.
constexpr int kStallTickMs = 5;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Figures to three significant digits or so, without an exponent; a small miss keeps two.
QString figureText(double figure)
{
    // Shown digits shrink as the figure grows: 123.456 gives "123", 12.34 gives "12.3", 1.234
    // gives "1.23", and 0.004 gives "0.004" instead of rounding to "0.00".
    const double size = std::abs(figure);
    if (size > 0 && size < 0.01)
        return QString::number(figure, 'g', 2);
    return QString::number(figure, 'f', size >= 100 ? 0 : size >= 10 ? 1 : 2);
}

QString withUnit(double figure, const QString& unit)
{
    return figureText(figure) + " " + unit;
}

// What the GUI thread does now, as the road last named it.
QString& currentDoing()
{
    // A function-local static shared by doing() and every StallMeter, so all meters see the same
    // name.
    static QString what;
    return what;
}

// What ran from one tick to the next: the name at both ends, once when it did not change.
QString doingBetween(const QString& before, const QString& after)
{
    // Examples: "cut" then "cut" gives "cut", "" then "cut" gives "cut", "cut" then "" gives
    // "cut", and "open" then "cut" gives "open then cut".
    if (before == after)
        return after;
    if (before.isEmpty())
        return after;
    return after.isEmpty() ? before : before + " then " + after;
}

// CPUs as ranges: 0 1 2 3 6 gives "0-3,6".
QString cpuRanges(const cpu_set_t& cpus)
{
    QStringList ranges;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &cpus))
            continue;
        int last = cpu;
        // Extends the run while the next CPU is also set; setting cpu to last below makes the
        // outer loop resume after the run.
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &cpus))
            ++last;
        ranges << (last == cpu ? QString::number(cpu) : QStringLiteral("%1-%2").arg(cpu).arg(last));
        cpu = last;
    }
    return ranges.join(',');
}

} // namespace

QString workFolder()
{
    return QStringLiteral(VA_BENCH_WORK);
}

bool runQuietly(const QString& program, const QStringList& arguments, const QString& output)
{
    QProcess process;
    process.setStandardOutputFile(output);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // waitForFinished(-1) waits with no time limit. A program that cannot start, crashes or exits
    // non-zero gives false.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString soxWave(const QString& name, double seconds, const QStringList& synth)
{
    QDir().mkpath(workFolder());
    const QString path = workFolder() + "/" + name;
    // The exact size sox should produce; it is the cache key. For 2.5 s: 110250 frames of 4 bytes
    // plus 44 header bytes gives 441044 bytes.
    const qint64 expectedSize = kHeaderBytes + qint64(seconds * kRate) * kFrameBytes;
    // Any size but the exact one, including a missing file, makes the file again.
    if (QFileInfo(path).size() == expectedSize)
        return path;
    std::printf("making %s (once)...\n", qPrintable(path));
    std::fflush(stdout);
    // sox writes to a side name, so path only ever holds a file that sox finished and whose size
    // matched.
    const QString partial = path + ".part.wav";
    const QStringList arguments{"-n", "-r", QString::number(kRate), "-b", "16", "-c", "2", partial, "synth",
                                QString::number(seconds)};
    if (!runQuietly(QStringLiteral(VA_SOX), arguments + synth) || QFileInfo(partial).size() != expectedSize) {
        QFile::remove(partial);
        return {};
    }
    // The stale file at path is removed first, because QFile::rename does not replace an existing
    // file.
    QFile::remove(path);
    QFile::rename(partial, path);
    return path;
}

QString hourWave()
{
    return soxWave(QStringLiteral("hour-44k-16bit-stereo.wav"), 3600, {"sine", "50-8000", "pinknoise", "vol", "0.9"});
}

void warmPageCache(const QStringList& paths)
{
    // cat reads every file through to the null device; its result is ignored because a cold cache
    // only slows the runs.
    runQuietly(QStringLiteral("cat"), paths);
}

bool flushFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // The descriptor is closed even when fsync fails, and ok reports either failure.
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

int coresGiven()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // When the affinity cannot be read, every online CPU is counted, with at least 1.
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return CPU_COUNT(&cpus);
}

double medianSeconds(const std::function<bool()>& work, int rounds, const std::function<void()>& prepare)
{
    std::vector<double> runs;
    for (int round = 0; round < rounds; ++round) {
        // prepare runs before the clock starts, so its cost never enters the median.
        if (prepare)
            prepare();
        const double seconds = timed(work);
        // One failed run ends the series, so no median is taken over fewer runs than asked.
        if (seconds < 0)
            return -1;
        runs.push_back(seconds);
    }
    return median(runs);
}

QString machineText()
{
    QString load = QStringLiteral("unknown");
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly)) {
        // /proc/loadavg starts with the 1-, 5- and 15-minute averages, separated by spaces; only
        // those three fields are kept.
        const QList<QByteArray> fields = loadAverage.readAll().split(' ');
        if (fields.size() >= 3)
            load = QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2]);
    }
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Gives, for example, "CPUs 0-3, 4 of 6", or only the online count when the affinity cannot be
    // read.
    const QString given = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                              ? QStringLiteral("CPUs %1, %2 of %3").arg(cpuRanges(cpus)).arg(CPU_COUNT(&cpus)).arg(online)
                              : QStringLiteral("%1 CPUs").arg(online);
    return QStringLiteral("load average %1; %2").arg(load, given);
}

void printRound(int round, const QString& text)
{
    std::printf("round %d: %s\n", round, qPrintable(text));
    std::fflush(stdout);
}

void doing(const QString& what)
{
    currentDoing() = what;
}

Stall longer(const Stall& a, const Stall& b)
{
    return b.ms > a.ms ? b : a;
}

QString stallPlace(const Stall& stall)
{
    QString text = QStringLiteral("ending %1 s in").arg(QString::number(stall.endedSeconds, 'f', 3));
    if (!stall.doing.isEmpty())
        text += QStringLiteral(", during \"%1\"").arg(stall.doing);
    return text;
}

QString stallText(const Stall& stall)
{
    return QStringLiteral("%1 ms (%2 ms of it on the CPU), %3")
        .arg(QString::number(stall.ms, 'f', 1), QString::number(stall.busyMs, 'f', 1), stallPlace(stall));
}

QString fileSystemOf(const QString& path)
{
    const QByteArray type = QStorageInfo(path).fileSystemType();
    return type.isEmpty() ? QStringLiteral("unknown") : QString::fromLatin1(type);
}

LoopMount::LoopMount(const QString& type, qint64 bytes)
{
    // The search lists sbin folders, because mkfs tools often live outside a normal user's PATH.
    const QString mkfs = QStandardPaths::findExecutable("mkfs." + type, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    // Each check that fails leaves m_mounted false with a reason, and stops before anything is
    // created.
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting an image needs root");
        return;
    }
    if (mkfs.isEmpty()) {
        m_whyNot = QStringLiteral("mkfs.%1 is not installed").arg(type);
        return;
    }
    QDir().mkpath(workFolder());
    // Both paths are set before anything is made, so the destructor removes the image and folder
    // after any later failure.
    m_image = workFolder() + "/" + type + ".img";
    m_folder = workFolder() + "/" + type + "-mount";
    // A leftover image from an earlier run is removed first, so every mount starts on a fresh file
    // system.
    QFile::remove(m_image);
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
        m_whyNot = QStringLiteral("the image %1 could not be made").arg(m_image);
        return;
    }
    image.close();
    QDir().mkpath(m_folder);
    if (!runQuietly(mkfs, {"-q", "-f", m_image})) {
        m_whyNot = QStringLiteral("mkfs.%1 failed on the image").arg(type);
        return;
    }
    if (!runQuietly(QStringLiteral("mount"), {"-t", type, "-o", "loop", m_image, m_folder})) {
        m_whyNot = QStringLiteral("this machine lets no process mount a loop image here");
        return;
    }
    m_mounted = true;
}

LoopMount::~LoopMount()
{
    // Unmounts only what this object mounted. rmdir removes the folder only when it is empty,
    // which it is after the unmount.
    if (m_mounted)
        runQuietly(QStringLiteral("umount"), {m_folder});
    if (!m_folder.isEmpty())
        QDir().rmdir(m_folder);
    if (!m_image.isEmpty())
        QFile::remove(m_image);
}

namespace {

// The CPU time the calling thread has used, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, so time spent in other threads of
    // the process is left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

} // namespace

StallMeter::StallMeter()
    : m_start(std::chrono::steady_clock::now()), m_last(m_start), m_lastCpuMs(threadCpuMs()),
      m_doingAtLastTick(currentDoing())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is the connection's context, so the lambda runs on the timer's thread and stops
    // firing once m_timer is destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        const QString& now = currentDoing();
        const double cpu = threadCpuMs();
        // Each gap is measured from the end of the previous tick. For a 5 ms interval, a tick 80
        // ms after the last records an 80 ms stall that ended at this tick.
        if (const double gap = msSince(m_last); gap > m_longestMs) {
            m_longestMs = gap;
            // Only the GUI thread's own CPU time within this gap is kept, which separates time
            // spent busy from time spent waiting for a CPU.
            m_longestBusyMs = cpu - m_lastCpuMs;
            m_longestEndedSeconds = secondsSince(m_start);
            m_longestDoing = doingBetween(m_doingAtLastTick, now);
        }
        m_doingAtLastTick = now;
        m_last = std::chrono::steady_clock::now();
        m_lastCpuMs = cpu;
    });
    m_timer.start(kStallTickMs);
}

Stall StallMeter::longest() const
{
    // A gap still open when this is read can be the longest. For example, a 200 ms step that has
    // just returned before the next tick ran is still reported.
    if (msSince(m_last) > m_longestMs)
        return {msSince(m_last), secondsSince(m_start), doingBetween(m_doingAtLastTick, currentDoing()),
                threadCpuMs() - m_lastCpuMs};
    return {m_longestMs, m_longestEndedSeconds, m_longestDoing, m_longestBusyMs};
}

double StallMeter::longestMs() const
{
    // Like longest(), this counts the gap still open since the last tick.
    return std::max(m_longestMs, msSince(m_last));
}

double StallMeter::longestEndedSeconds() const
{
    return msSince(m_last) > m_longestMs ? secondsSince(m_start) : m_longestEndedSeconds;
}

double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const size_t middle = figures.size() / 2;
    // {3, 1, 2} sorts to 1 2 3 and gives 2; {4, 1, 3, 2} sorts to 1 2 3 4 and gives (2 + 3) / 2 =
    // 2.5.
    return figures.size() % 2 == 1 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

Goals::Goals(QString benchmark)
    : m_benchmark(std::move(benchmark))
{
    std::printf("%s on a machine with %s\n", qPrintable(m_benchmark), qPrintable(machineText()));
    std::fflush(stdout);
}

void Goals::atMost(const QString& goal, double figure, double limit, const QString& unit)
{
    judge(goal, figure, limit, unit, Sense::AtMost);
}

void Goals::atLeast(const QString& goal, double figure, double limit, const QString& unit)
{
    judge(goal, figure, limit, unit, Sense::AtLeast);
}

void Goals::judge(const QString& goal, double figure, double limit, const QString& unit, Sense sense)
{
    // The limit, unit and sense are kept as the last goal's, for a later likeForLike() call.
    // Before any judged goal, that call compares against 0 with the at-most sense.
    m_limit = limit;
    m_unit = unit;
    m_sense = sense;
    bool met = false;
    const QString verdict = verdictText(figure, met);
    if (!met)
        ++m_missed;
    record(met ? "met" : "MISSED", QStringLiteral("%1: %2").arg(goal, verdict));
}

QString Goals::verdictText(double figure, bool& met) const
{
    met = m_sense == Sense::AtMost ? figure <= m_limit : figure >= m_limit;
    QString shown = withUnit(figure, m_unit);
    // For example, limit 1 x and figure 0.998 both print "1.00 x", so the figure is shown as
    // "0.9980 x" and the miss as 0.002 x (0.2%).
    if (!met && shown == withUnit(m_limit, m_unit)) // a miss too small for the usual digits
        shown = QString::number(figure, 'f', 4) + " " + m_unit;
    QString text = QStringLiteral("%1 (%2 %3)")
                       .arg(shown, m_sense == Sense::AtMost ? "at most" : "at least", withUnit(m_limit, m_unit));
    if (!met) {
        const double by = std::abs(figure - m_limit);
        text += QStringLiteral(", missed by %1").arg(withUnit(by, m_unit));
        // A limit of 0 (no drift at all) has no share to miss it by.
        if (m_limit != 0) {
            const double percent = 100 * by / m_limit;
            // Below 1% a decimal is kept, so a small miss does not show as "0%".
            text += QStringLiteral(" (%1%)").arg(QString::number(percent, 'f', percent < 1 ? 1 : 0));
        }
    }
    return text;
}

void Goals::likeForLike(const QString& reference, double figure)
{
    bool met = false;
    const QString verdict = verdictText(figure, met);
    // Nothing touches m_missed here, so the like-for-like result never changes the exit code.
    record("", QStringLiteral("  like for like, against %1: %2%3").arg(reference, verdict, met ? ", met" : ""));
}

void Goals::notJudged(const QString& goal, double figure, const QString& unit, const QString& why)
{
    record("not judged", QStringLiteral("%1: %2 (%3)").arg(goal, withUnit(figure, unit), why));
}

void Goals::failed(const QString& goal, const QString& why)
{
    // A goal that could not be measured counts as a miss, so the exit code is 1.
    ++m_missed;
    record("MISSED", QStringLiteral("%1: not measured, %2").arg(goal, why));
}

void Goals::record(const QString& verdict, const QString& text)
{
    // Pads "MISSED:" and the other verdicts to 12 characters, so the goal texts line up; an empty
    // verdict gives blank padding.
    const QString label = (verdict.isEmpty() ? QString() : verdict + ":").leftJustified(12);
    std::printf("GOAL %s %s\n", qPrintable(label), qPrintable(text));
    std::fflush(stdout);
    const QString path = qEnvironmentVariable("VA_BENCH_VERDICTS");
    if (path.isEmpty())
        return;
    QFile file(path);
    // The verdicts file is opened per record and appended to, so the lines of several benchmark
    // processes add up in one file.
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QStringLiteral("%1 %2 %3\n").arg(label, m_benchmark.leftJustified(17), text).toUtf8());
}

} // namespace bench
