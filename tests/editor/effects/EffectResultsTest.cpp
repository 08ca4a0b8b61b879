// Each of our shipped effects run as the editor runs it (its effect processing over a working file,
// block by block with the carry and the drain) on signals made here, in several formats, and judged
// by what the user gets rather than by another program: the property its description promises,
// every click of a click train where it was (within a millisecond), the length it keeps or makes,
// the audio outside the selection byte for byte, a one-frame selection, a selection that ends at
// the file's end, and an abort in the middle of the range.
#include "editor/effects/EffectProcessing.h"

#include "effects/description/ParameterBlock.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <vector>

using namespace wavefixtures;

namespace {

const QString kProgramFolder = QStringLiteral(VA_PROGRAM_FOLDER);

struct Format {
    int rate;
    int channels;
    int bits;
};

std::string nameOf(const Format& format)
{
    return std::to_string(format.rate) + " Hz " + std::to_string(format.bits) + "-bit " +
           (format.channels == 1 ? "mono" : "stereo");
}

const Format kFormats[] = {{44100, 2, 16}, {22050, 1, 16}, {44100, 1, 8}, {22050, 2, 24}};

// A signal: one value per frame, as a share of full scale, the same in every channel.
using Signal = std::vector<double>;

double step(int bits)
{
    return std::ldexp(1.0, 1 - bits);
}

QByteArray encode(const Signal& signal, const Format& format)
{
    const int size = format.bits / 8;
    QByteArray bytes(qsizetype(signal.size()) * format.channels * size, '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    const double full = std::ldexp(1.0, format.bits - 1);
    for (size_t frame = 0; frame < signal.size(); ++frame)
        for (int channel = 0; channel < format.channels; ++channel) {
            auto value = int64_t(std::clamp(std::round(signal[frame] * full), -full, full - 1));
            uint8_t* at = out + (frame * format.channels + channel) * size;
            if (format.bits == 8)
                value += 128;
            for (int i = 0; i < size; ++i)
                at[i] = uint8_t(uint64_t(value) >> (8 * i));
        }
    return bytes;
}

// The first channel of PCM bytes.
Signal decode(const QByteArray& bytes, const Format& format)
{
    const int size = format.bits / 8;
    const int frameBytes = size * format.channels;
    Signal signal;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
        double value = 0;
        if (format.bits == 8)
            value = (int(b[0]) - 128) / 128.0;
        else if (format.bits == 16)
            value = int16_t(b[0] | b[1] << 8) / 32768.0;
        else
            value = (int32_t(uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 24) >> 8) / 8388608.0;
        signal.push_back(value);
    }
    return signal;
}

// The format and samples of a WAV as its chunks state them: read here rather than by an outside
// tool, which would take longer than most effects on these few seconds.
WaveInfo readWave(const QString& path)
{
    const QByteArray file = testsupport::readFile(path);
    WaveInfo info;
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return info;
    const auto word = [&](qsizetype at, int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t(uint8_t(file[at + i])) << (8 * i);
        return value;
    };
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const uint32_t size = word(at + 4, 4);
        if (id == "fmt " && size >= 16) {
            info.channels = int(word(at + 10, 2));
            info.rate = int(word(at + 12, 4));
            info.bits = int(word(at + 22, 2));
        } else if (id == "data") {
            info.samples = file.mid(at + 8, qsizetype(size));
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return info;
}

Signal silence(int64_t frames)
{
    return Signal(size_t(frames), 0.0);
}

Signal sine(int64_t frames, int rate, double frequency, double level)
{
    Signal signal(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
        signal[size_t(i)] = level * std::sin(2 * std::numbers::pi * frequency * double(i) / rate);
    return signal;
}

Signal operator+(Signal a, const Signal& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

Signal noise(int64_t frames, double rms, uint32_t seed)
{
    // Uniform white noise: its RMS is its peak over the root of 3.
    Signal signal(static_cast<size_t>(frames));
    for (auto& value : signal) {
        seed = seed * 1664525u + 1013904223u;
        value = rms * std::sqrt(3.0) * (double(seed >> 8) / double(1u << 23) - 1);
    }
    return signal;
}

// Clicks of the level at irregular places 150 to 250 ms apart from `from` on, before `to`.
std::vector<int64_t> clickPlaces(int rate, int64_t from, int64_t to)
{
    std::vector<int64_t> places;
    uint32_t seed = 7;
    for (int64_t at = from; at < to;) {
        places.push_back(at);
        seed = seed * 1664525u + 1013904223u;
        at += rate * 3 / 20 + int64_t(seed >> 8) % (rate / 10);
    }
    return places;
}

double rms(const Signal& signal, int64_t from, int64_t to)
{
    double sum = 0;
    for (int64_t i = from; i < to; ++i)
        sum += signal[size_t(i)] * signal[size_t(i)];
    return std::sqrt(sum / double(std::max<int64_t>(1, to - from)));
}

double peak(const Signal& signal, int64_t from, int64_t to)
{
    double largest = 0;
    for (int64_t i = from; i < to; ++i)
        largest = std::max(largest, std::fabs(signal[size_t(i)]));
    return largest;
}

// The amplitude of the tone of that frequency over [from, to), through a Hann window.
double toneLevel(const Signal& signal, int64_t from, int64_t to, double frequency, int rate)
{
    double re = 0;
    double im = 0;
    double weights = 0;
    const double n = double(to - from);
    for (int64_t i = from; i < to; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i - from) / n);
        const double phase = 2 * std::numbers::pi * frequency * double(i) / rate;
        re += signal[size_t(i)] * w * std::cos(phase);
        im += signal[size_t(i)] * w * std::sin(phase);
        weights += w;
    }
    return 2 * std::hypot(re, im) / weights;
}

double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

// The frequency of the loudest tone between low and high Hz, to a tenth of a hertz.
double loudestTone(const Signal& signal, int64_t from, int64_t to, int rate, double low, double high)
{
    double best = low;
    double loudest = 0;
    for (double f = low; f <= high; f += 2) {
        const double level = toneLevel(signal, from, to, f, rate);
        if (level > loudest) {
            loudest = level;
            best = f;
        }
    }
    for (double f = best - 2; f <= best + 2; f += 0.1) {
        const double level = toneLevel(signal, from, to, f, rate);
        if (level > loudest) {
            loudest = level;
            best = f;
        }
    }
    return best;
}

// What an effect does to the length of the range.
enum class Length { Kept, RingsOn, Scaled };

// One of our effects with its settings, as the tables run it.
struct Effect {
    const char* name;           // how the tests call it
    const char* module;         // the dialog library is VX<module>UI.so
    std::vector<double> values; // the settings, in the order of its dialog
    Length length = Length::Kept;
    double ratio = 1;           // output frames per input frame, for Length::Scaled
    // A click comes out where it went in, within this many milliseconds. The stretcher that changes
    // the tempo and the pitch puts each sound on one of its analysis frames: at its extremes (an
    // octave down, half the tempo) its frames lie so far apart that a click may land 2.5 ms away.
    double clickMs = 1;
    // Not from the robot, which takes a click out: its frames give out their spectrum's magnitudes
    // with no phase, and a click's spectrum is all phase.
    bool keepsClicks = true;
};

const Effect kEffects[] = {
    {"Equalize", "Equalize", {0, 0, 6, 0, 0, 0, -4.5, 0, 0, 0}},
    {"Normalize", "Normalize", {-3}},
    {"Amplify", "Amplify", {-6.5}},
    {"Reverse", "Reverse", {}},
    {"FadeIn", "FadeIn", {1}},
    {"FadeOut", "FadeOut", {3}},
    {"Echo", "Echo", {120, 50, 80}, Length::RingsOn},
    {"Chorus", "Chorus", {40, 40, 0.25, 2}, Length::RingsOn},
    {"Flange", "Flange", {0, 3.5, 20, 0.5}},
    {"Mix", "Mix", {0, 40}},
    {"BassBoost", "BassBoost", {8, 150}},
    {"Compression", "Compression", {-24, 4, 20, 250, 3, -1}},
    {"NotchFilter", "NotchFilter", {660, 4}},
    {"Tempo", "TempoSpeed", {0, 25}, Length::Scaled, 1 / 1.25},
    {"SlowerTempo", "TempoSpeed", {0, -50}, Length::Scaled, 2, 2},
    {"Speed", "TempoSpeed", {1, -20}, Length::Scaled, 1 / 0.8},
    {"PitchDown", "PitchFrequency", {-12}, Length::Kept, 1, 2.5},
    {"PitchUp", "PitchFrequency", {7}},
    {"Deeper", "VoiceChanger", {0}},
    {"Higher", "VoiceChanger", {1}},
    {"Robot", "VoiceChanger", {2}, Length::Kept, 1, 1, false},
    {"Telephone", "VoiceChanger", {3}},
    {"SoundWarmer", "SoundWarmer", {5}},
    {"Reverb", "Reverb", {40, 60}, Length::RingsOn},
    // The click removal takes clicks out, as it should: the table below shows it.
    {"RecordCleaner", "RecordCleaner", {0, 20}},
};

// Named in the tests' listing and their failures.
void PrintTo(const Effect& e, std::ostream* os)
{
    *os << e.name;
}

const Effect& effect(const std::string& name)
{
    for (const Effect& e : kEffects)
        if (name == e.name)
            return e;
    throw std::invalid_argument(name);
}

class EffectResultsTest : public testing::Test {
protected:
    TEffectModule& module(const char* name)
    {
        auto found = loaded.find(name);
        if (found != loaded.end())
            return *found->second;
        const QString path = kProgramFolder + "/VX" + QString::fromLatin1(name) + "UI.so";
        EXPECT_EQ(modules.RegisterEffectPlugin(path, kProgramFolder), 0) << name;
        TEffectModule* registered = modules.modules().back().get();
        loaded[name] = registered;
        return *registered;
    }

    // The effect's settings in its parameter block, with the file to mix in.
    TEffectModule& set(const Effect& e, const QString& mixFile = {})
    {
        TEffectModule& m = module(e.module);
        auto& block = *static_cast<effects::ParameterBlock*>(m.parameters());
        block.layout = effects::kParameterLayout;
        std::copy(e.values.begin(), e.values.end(), block.values);
        const QByteArray file = mixFile.toUtf8();
        std::memset(block.file, 0, sizeof block.file);
        std::memcpy(block.file, file.constData(), size_t(file.size()));
        return m;
    }

    struct Result {
        int code = -1;
        Signal before;   // the working file
        Signal after;    // the output
        QByteArray head; // the bytes of the output before the range, and of the input
        QByteArray headBefore;
        QByteArray tail; // the bytes of the output after the range, and of the input
        QByteArray tailBefore;
        Signal range;    // the output's range
    };

    // Runs the effect over the frames [start, end) of the signal as a working file of the format.
    // The range's length in the output is the file's new length less the head and tail.
    Result run(const Effect& e, const Format& format, const Signal& signal, int64_t start, int64_t end,
               const QString& mixFile = {})
    {
        TEffectModule& m = set(e, mixFile);
        const WaveFormatEx wave = makePcmFormat(uint32_t(format.rate), uint16_t(format.bits), uint16_t(format.channels));
        const QByteArray samples = encode(signal, format);
        testsupport::writeFile(working, pcmWave(wave, samples));
        testsupport::writeFile(output, {});
        TJobRecord job(JobKind::Effect);
        Result result;
        result.code = DoEffectProcessing(EffectRun{&m, working, output, start, end}, job);
        if (result.code != 0)
            return result;
        const WaveInfo info = readWave(output);
        EXPECT_EQ(info.rate, format.rate);
        EXPECT_EQ(info.channels, format.channels);
        EXPECT_EQ(info.bits, format.bits);
        const int frameBytes = format.channels * format.bits / 8;
        const auto frames = int64_t(signal.size());
        result.before = signal;
        result.after = decode(info.samples, format);
        result.headBefore = samples.left(qsizetype(start * frameBytes));
        result.tailBefore = samples.mid(qsizetype(end * frameBytes));
        result.head = info.samples.left(result.headBefore.size());
        result.tail = info.samples.right(result.tailBefore.size());
        const int64_t rangeFrames = int64_t(result.after.size()) - (frames - end) - start;
        if (rangeFrames >= 0)
            result.range.assign(result.after.begin() + start, result.after.begin() + start + rangeFrames);
        return result;
    }

    // The frames outside the range byte for byte, and the range's length as the effect makes it.
    static void expectFrame(const Effect& e, const Result& result, int64_t rangeFrames)
    {
        ASSERT_EQ(result.code, 0);
        EXPECT_TRUE(result.head == result.headBefore) << "the audio before the selection changed";
        EXPECT_TRUE(result.tail == result.tailBefore) << "the audio after the selection changed";
        const auto made = int64_t(result.range.size());
        switch (e.length) {
        case Length::Kept: EXPECT_EQ(made, rangeFrames); break;
        case Length::Scaled: EXPECT_EQ(made, std::llround(double(rangeFrames) * e.ratio)); break;
        case Length::RingsOn: EXPECT_GE(made, rangeFrames); break;
        }
    }

    EffectModuleList modules;
    std::map<std::string, TEffectModule*> loaded;
    QString folder = testsupport::testFolder();
    QString working = folder + "/working.wav";
    QString output = folder + "/output.wav";
};

// A click train on silence over [start, end) of a file of frames frames.
std::vector<int64_t> addClicks(Signal& signal, int rate, int64_t start, int64_t end)
{
    // The first click lies a little into the range: a fade-in's gain starts at nothing.
    const std::vector<int64_t> clicks = clickPlaces(rate, start + rate / 10, end - rate / 10);
    for (const int64_t at : clicks)
        signal[size_t(at)] = 0.5;
    return clicks;
}

// Each click of the range [start, end) where it went in (Reverse: where the range turned around
// puts it; a change of tempo: its place scaled), within the effect's tolerance.
void expectClicksInPlace(const Effect& e, const Signal& range, const std::vector<int64_t>& clicks, int64_t start,
                         int64_t end, const Format& format)
{
    const int rate = format.rate;
    const auto search = int64_t(rate * 0.008);
    for (int64_t click : clicks) {
        const int64_t at = e.module == std::string("Reverse") ? end - 1 - click : click - start;
        const int64_t expected = std::llround(double(at) * e.ratio);
        int64_t where = -1;
        double loudest = 3 * step(format.bits);
        for (int64_t i = std::max<int64_t>(0, expected - search);
             i < std::min<int64_t>(int64_t(range.size()), expected + search); ++i)
            if (std::fabs(range[size_t(i)]) > loudest) {
                loudest = std::fabs(range[size_t(i)]);
                where = i;
            }
        EXPECT_NE(where, -1) << "the click at " << at << " is gone";
        if (where >= 0) {
            EXPECT_LE(std::abs(where - expected), e.clickMs * rate / 1000)
                << "the click at " << at << " came out at " << where;
        }
    }
}

} // namespace

// Clicks on silence through every effect in every format: each comes out where it went in (or at
// its place scaled by the change of tempo), within a millisecond; the selection keeps its length
// or changes it as the effect does; the audio around it stays as it was. In one format the
// selection ends at the file's end.
class EffectClicksTest : public EffectResultsTest, public testing::WithParamInterface<Effect> {};

INSTANTIATE_TEST_SUITE_P(Effects, EffectClicksTest, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

TEST_P(EffectClicksTest, EachClickStaysInPlace)
{
    const Effect& e = GetParam();
    for (const Format& format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const int rate = format.rate;
        const int64_t frames = rate * 6 / 5;
        const int64_t start = rate / 10;
        const int64_t end = &format == &kFormats[1] ? frames : frames - rate / 10;
        Signal signal = silence(frames);
        const std::vector<int64_t> clicks = addClicks(signal, rate, start, end);
        // The file mixed in is silence.
        const QString mixFile = folder + "/silence.wav";
        testsupport::writeFile(mixFile, pcmWave(makePcmFormat(uint32_t(rate), uint16_t(format.bits),
                                                              uint16_t(format.channels)),
                                                encode(silence(rate / 2), format)));
        const Result result = run(e, format, signal, start, end, mixFile);
        expectFrame(e, result, end - start);
        if (e.keepsClicks && !result.range.empty())
            expectClicksInPlace(e, result.range, clicks, start, end, format);
    }
}

namespace {

// A file of the signal: a tenth of a second of it before the range and after it.
struct Property {
    const char* what;
    Effect effect;
    double seconds; // the range's length
    std::function<Signal(int rate, int64_t frames)> signal;
    // Checks the output's range r (range-relative frames) against the input's range in.
    std::function<void(const Signal& in, const Signal& r, int rate, int bits)> check;
    const char* mixFile = nullptr; // a signal of the file mixed in, by name: "noise"
};

void PrintTo(const Property& p, std::ostream* os)
{
    *os << p.what;
}

// Within two steps of the format and the share of the value.
void expectNear(double value, double expected, double share, int bits, const char* what)
{
    EXPECT_NEAR(value, expected, std::fabs(expected) * share + 2 * step(bits)) << what;
}

// The click at `at`: checks the levels of the frames delays[i] after it against levels[i].
void expectCopies(const Signal& r, int64_t at, const std::vector<int64_t>& delays, const std::vector<double>& levels,
                  int bits)
{
    for (size_t i = 0; i < delays.size(); ++i) {
        ASSERT_LT(at + delays[i], int64_t(r.size()));
        expectNear(std::fabs(r[size_t(at + delays[i])]), levels[i], 0.02, bits,
                   ("the copy " + std::to_string(delays[i]) + " frames after the click").c_str());
    }
}

// The place of the loudest frame in [from, to).
int64_t loudestFrame(const Signal& r, int64_t from, int64_t to)
{
    int64_t where = from;
    for (int64_t i = from; i < to; ++i)
        if (std::fabs(r[size_t(i)]) > std::fabs(r[size_t(where)]))
            where = i;
    return where;
}

Signal clickAt(int64_t frames, int64_t at, double level)
{
    Signal signal = silence(frames);
    signal[size_t(at)] = level;
    return signal;
}

// The gain of a fade at x (0 to 1) of its way on each curve of the dialog.
double fadeCurve(int curve, double x)
{
    switch (curve) {
    case 0: return x;
    case 1: return std::clamp(1 + 0.2 * std::log10(x), 0.0, 1.0);
    case 2: return std::exp(-11.512925464970227 * (1 - x));
    default: return std::sin(x * std::numbers::pi / 2);
    }
}

// A fade over a steady level: it starts (in) or ends (out) at nothing, reaches the level at its
// other end and follows its curve on the way.
std::function<void(const Signal&, const Signal&, int, int)> fadeCheck(bool in, int curve)
{
    return [in, curve](const Signal& input, const Signal& r, int, int bits) {
        const auto n = int64_t(r.size());
        const double level = input[0];
        EXPECT_NEAR(r[size_t(in ? 0 : n - 1)], 0.0, 1e-4) << "the silent end";
        EXPECT_NEAR(r[size_t(in ? n - 1 : 0)], level, step(bits)) << "the full end";
        for (const double x : {0.25, 0.5, 0.75}) {
            const auto at = int64_t(x * double(n - 1));
            const double gain = fadeCurve(curve, double(at) / double(n - 1));
            expectNear(r[size_t(at)], level * (in ? gain : fadeCurve(curve, 1 - double(at) / double(n - 1))), 0.01,
                       bits, ("at " + std::to_string(x)).c_str());
        }
    };
}

// Steady noise lowered by that many dB, within 3 dB; where so little would be left that the format
// keeps nothing of it, nothing is left.
std::function<void(const Signal&, const Signal&, int, int)> noiseLowered(double decibelsAsked)
{
    return [decibelsAsked](const Signal& in, const Signal& r, int rate, int bits) {
        const auto from = int64_t(rate / 5);
        const auto n = int64_t(r.size());
        if (rms(in, from, n) * std::pow(10, -decibelsAsked / 20) < step(bits) / 2) {
            EXPECT_LT(rms(r, from, n), step(bits));
            return;
        }
        EXPECT_NEAR(decibels(rms(r, from, n) / rms(in, from, n)), -decibelsAsked, 3);
    };
}

double ms(int rate, double milliseconds)
{
    return milliseconds * rate / 1000;
}

const Property kProperties[] = {
    {"Normalize brings the peak to the level", effect("Normalize"), 0.4,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.3); },
     [](const Signal&, const Signal& r, int, int) { EXPECT_NEAR(decibels(peak(r, 0, int64_t(r.size()))), -3, 0.1); }},
    {"Amplify changes the level by its gain", effect("Amplify"), 0.4,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal& in, const Signal& r, int, int) {
         const auto n = int64_t(r.size());
         EXPECT_NEAR(decibels(rms(r, 0, n) / rms(in, 0, n)), -6.5, 0.1);
     }},
    {"Reverse turns the range around frame for frame", effect("Reverse"), 0.3,
     [](int, int64_t frames) { return noise(frames, 0.2, 3); },
     [](const Signal& in, const Signal& r, int, int) { EXPECT_EQ(r, Signal(in.rbegin(), in.rend())); }},
    {"Fade in, linear", {"FadeIn", "FadeIn", {0}}, 0.3, [](int, int64_t frames) { return Signal(size_t(frames), 0.5); },
     fadeCheck(true, 0)},
    {"Fade in, logarithmic", {"FadeIn", "FadeIn", {1}}, 0.3,
     [](int, int64_t frames) { return Signal(size_t(frames), 0.5); }, fadeCheck(true, 1)},
    {"Fade in, exponential", {"FadeIn", "FadeIn", {2}}, 0.3,
     [](int, int64_t frames) { return Signal(size_t(frames), 0.5); }, fadeCheck(true, 2)},
    {"Fade out, quarter sine", {"FadeOut", "FadeOut", {3}}, 0.3,
     [](int, int64_t frames) { return Signal(size_t(frames), 0.5); }, fadeCheck(false, 3)},
    {"Fade out, linear", {"FadeOut", "FadeOut", {0}}, 0.3,
     [](int, int64_t frames) { return Signal(size_t(frames), 0.5); }, fadeCheck(false, 0)},
    // 120 ms, 50 %, output 80 %: the audio at 0.8, then 0.4, 0.2, 0.1, ... until under -60 dB.
    {"Echo repeats on, each quieter by the decay", effect("Echo"), 0.4,
     [](int rate, int64_t frames) { return clickAt(frames, rate / 10 + rate / 20, 0.5); },
     [](const Signal& in, const Signal& r, int rate, int bits) {
         const auto at = int64_t(rate / 20);
         const auto spacing = std::llround(ms(rate, 120));
         std::vector<int64_t> delays;
         std::vector<double> levels;
         for (int repeat = 0; repeat <= 4; ++repeat) {
             delays.push_back(repeat * spacing);
             levels.push_back(0.5 * 0.8 * std::pow(0.5, repeat));
         }
         expectCopies(r, at, delays, levels, bits);
         // The tenth repeat is the last over -60 dB: the echo rings on until the range's last frame's.
         EXPECT_EQ(int64_t(r.size()), int64_t(in.size()) + 10 * spacing);
         // Nothing comes between the repeats.
         EXPECT_LT(peak(r, at + 1, at + spacing), 2 * step(bits));
     }},
    // 40 ms, depth 2 ms: the copy swings between 39 and 41 ms after the audio.
    {"Chorus adds its copy at its delay", effect("Chorus"), 0.4,
     [](int rate, int64_t frames) { return clickAt(frames, rate / 10 + rate / 20, 0.5); },
     [](const Signal&, const Signal& r, int rate, int bits) {
         const auto at = int64_t(rate / 20);
         const auto earliest = at + std::llround(ms(rate, 39 - 1));
         const auto latest = at + std::llround(ms(rate, 41 + 1));
         EXPECT_GT(peak(r, earliest, latest), 0.5 * 0.9 * 0.4 * 0.8);
         EXPECT_LT(peak(r, at + 1, earliest), 3 * step(bits)) << "a copy before the delay";
         EXPECT_LT(peak(r, latest, at + std::llround(ms(rate, 100))), 3 * step(bits)) << "a copy after the delay";
     }},
    {"Flange mixes in a copy within its delay and depth", {"Flange", "Flange", {10, 2, 0, 0.5}}, 0.4,
     [](int rate, int64_t frames) { return clickAt(frames, rate / 10 + rate / 20, 0.5); },
     [](const Signal&, const Signal& r, int rate, int bits) {
         const auto at = int64_t(rate / 20);
         const auto earliest = at + std::llround(ms(rate, 10 - 1));
         const auto latest = at + std::llround(ms(rate, 12 + 1));
         EXPECT_EQ(loudestFrame(r, at - 100, at + 100), at);
         EXPECT_GT(peak(r, earliest, latest), 0.1);
         EXPECT_LT(peak(r, at + 1, earliest), 3 * step(bits)) << "a copy before the delay";
     }},
    {"Mix adds the file from the selection's start, sample for sample", effect("Mix"), 0.5,
     [](int, int64_t frames) { return noise(frames, 0.1, 4); },
     [](const Signal& in, const Signal& r, int rate, int bits) {
         const Signal mixed = noise(int64_t(rate * 0.3), 0.2, 5);
         double worst = 0;
         for (size_t i = 0; i < r.size(); ++i)
             worst = std::max(worst, std::fabs(r[i] - in[i] - (i < mixed.size() ? 0.4 * mixed[i] : 0.0)));
         EXPECT_LE(worst, 1.5 * step(bits));
     },
     "noise"},
    {"Equalize sets each band's gain at its centre", effect("Equalize"), 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 125, 0.2) + sine(frames, rate, 2000, 0.2); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto from = int64_t(rate / 10);
         const auto n = int64_t(r.size());
         EXPECT_NEAR(decibels(toneLevel(r, from, n, 125, rate) / toneLevel(in, from, n, 125, rate)), 6, 0.3);
         EXPECT_NEAR(decibels(toneLevel(r, from, n, 2000, rate) / toneLevel(in, from, n, 2000, rate)), -4.5, 0.3);
     }},
    {"Notch takes its tone out and leaves the octave", effect("NotchFilter"), 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 660, 0.25) + sine(frames, rate, 1320, 0.25); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto from = int64_t(rate / 10);
         const auto n = int64_t(r.size());
         EXPECT_LT(decibels(toneLevel(r, from, n, 660, rate) / toneLevel(in, from, n, 660, rate)), -20);
         EXPECT_NEAR(decibels(toneLevel(r, from, n, 1320, rate) / toneLevel(in, from, n, 1320, rate)), 0, 1);
     }},
    {"Bass Boost raises a low tone and keeps a high one", effect("BassBoost"), 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 50, 0.1) + sine(frames, rate, 5000, 0.1); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto from = int64_t(rate / 10);
         const auto n = int64_t(r.size());
         EXPECT_GT(decibels(toneLevel(r, from, n, 50, rate) / toneLevel(in, from, n, 50, rate)), 6);
         EXPECT_NEAR(decibels(toneLevel(r, from, n, 5000, rate) / toneLevel(in, from, n, 5000, rate)), 0, 0.5);
     }},
    {"Sound Warmer raises the lows and softens the highs", effect("SoundWarmer"), 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 100, 0.1) + sine(frames, rate, 9000, 0.1); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto from = int64_t(rate / 10);
         const auto n = int64_t(r.size());
         EXPECT_GT(decibels(toneLevel(r, from, n, 100, rate) / toneLevel(in, from, n, 100, rate)), 2.5);
         EXPECT_LT(decibels(toneLevel(r, from, n, 9000, rate) / toneLevel(in, from, n, 9000, rate)), -1);
     }},
    {"Compression holds the peaks under the limit", {"Compression", "Compression", {-24, 4, 20, 250, 3, -3}}, 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.95); },
     [](const Signal&, const Signal& r, int, int bits) {
         EXPECT_LE(peak(r, 0, int64_t(r.size())), std::pow(10, -3 / 20.0) + step(bits));
     }},
    {"Tempo changes the length and keeps the pitch", effect("Tempo"), 0.6,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000), 440, 4);
     }},
    {"A slower tempo keeps the pitch", effect("SlowerTempo"), 0.4,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000), 440, 4);
     }},
    {"Speed takes the pitch along", effect("Speed"), 0.6,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000), 440 * 0.8, 3);
     }},
    {"Pitch down an octave", effect("PitchDown"), 0.6, [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000), 220, 2);
     }},
    {"Pitch up a fifth", effect("PitchUp"), 0.6, [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000),
                     440 * std::pow(2, 7 / 12.0), 6);
     }},
    {"A deeper voice", effect("Deeper"), 0.6, [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000), 440 * 0.75, 3);
     }},
    {"A higher voice", effect("Higher"), 0.6, [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal&, const Signal& r, int rate, int) {
         EXPECT_NEAR(loudestTone(r, rate / 10, int64_t(r.size()) - rate / 10, rate, 100, 2000), 440 * 1.33, 6);
     }},
    // The robot speaks on its buzz: its frames, a quarter of one apart, give out their spectrum's
    // magnitudes with one phase, and so repeat every 2.9 ms, whatever the voice.
    {"A robot's voice buzzes on one note", effect("Robot"), 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.5); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto period = std::llround(rate * 128.0 / 44100);
         const auto likeness = [&](const Signal& s) {
             double together = 0;
             double alone = 0;
             for (int64_t i = rate / 10; i + period < int64_t(s.size()); ++i) {
                 together += s[size_t(i)] * s[size_t(i + period)];
                 alone += s[size_t(i)] * s[size_t(i)];
             }
             return together / alone;
         };
         EXPECT_GT(likeness(r), 0.9);
         EXPECT_LT(likeness(in), 0);
     }},
    // And keeps the voice where it was: the middle of a tone burst's energy stays within a
    // millisecond.
    {"A robot's voice stays in place", effect("Robot"), 0.6,
     [](int rate, int64_t frames) {
         Signal signal = sine(frames, rate, 440, 0.5);
         const double middle = rate / 10.0 + rate * 0.3;
         for (int64_t i = 0; i < frames; ++i)
             signal[size_t(i)] *= std::exp(-std::pow((double(i) - middle) / (rate * 0.02), 2));
         return signal;
     },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto centre = [](const Signal& s) {
             double moment = 0;
             double energy = 0;
             for (size_t i = 0; i < s.size(); ++i) {
                 moment += double(i) * s[i] * s[i];
                 energy += s[i] * s[i];
             }
             return moment / energy;
         };
         EXPECT_NEAR(centre(r), centre(in), ms(rate, 1));
     }},
    {"A telephone's voice", effect("Telephone"), 0.5,
     [](int rate, int64_t frames) { return sine(frames, rate, 100, 0.2) + sine(frames, rate, 1000, 0.2); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto from = int64_t(rate / 10);
         const auto n = int64_t(r.size());
         EXPECT_LT(decibels(toneLevel(r, from, n, 100, rate) / toneLevel(in, from, n, 100, rate)), -10);
         EXPECT_NEAR(decibels(toneLevel(r, from, n, 1000, rate) / toneLevel(in, from, n, 1000, rate)), 0, 1);
     }},
    // Room 40 ms, 60 %: six reflections from 40 to 127 ms, each quieter, the audio at 0.72.
    {"Reverb's reflections die away", effect("Reverb"), 0.4,
     [](int rate, int64_t frames) { return clickAt(frames, rate / 10 + rate / 20, 0.5); },
     [](const Signal&, const Signal& r, int rate, int bits) {
         const auto at = int64_t(rate / 20);
         std::vector<int64_t> delays{0};
         std::vector<double> levels{0.5 * 0.8 * 0.9};
         const int delayMs[] = {40, 55, 68, 85, 104, 127};
         const double shares[] = {0.42, 0.36, 0.3, 0.24, 0.18, 0.12};
         for (int i = 0; i < 6; ++i) {
             delays.push_back(int64_t(ms(rate, delayMs[i])));
             levels.push_back(0.5 * 0.9 * shares[i]);
         }
         expectCopies(r, at, delays, levels, bits);
     }},
    {"The record cleaner lowers steady noise by 12 dB", {"RecordCleaner", "RecordCleaner", {1, 12}}, 0.6,
     [](int, int64_t frames) { return noise(frames, 0.0316, 6); }, noiseLowered(12)},
    {"The record cleaner lowers steady noise by 24 dB", {"RecordCleaner", "RecordCleaner", {1, 24}}, 0.6,
     [](int, int64_t frames) { return noise(frames, 0.0316, 7); }, noiseLowered(24)},
    {"The record cleaner keeps a tone over the noise", {"RecordCleaner", "RecordCleaner", {1, 12}}, 0.6,
     [](int rate, int64_t frames) { return sine(frames, rate, 440, 0.2) + noise(frames, 0.01, 12); },
     [](const Signal& in, const Signal& r, int rate, int) {
         const auto from = int64_t(rate / 5);
         const auto n = int64_t(r.size());
         EXPECT_NEAR(decibels(toneLevel(r, from, n, 440, rate) / toneLevel(in, from, n, 440, rate)), 0, 1);
         EXPECT_LT(decibels(toneLevel(r, from, n, 3000, rate) / toneLevel(in, from, n, 3000, rate)), -6);
     }},
    {"The record cleaner takes clicks out of a tone", {"RecordCleaner", "RecordCleaner", {1, 12}}, 1.0,
     [](int rate, int64_t frames) {
         Signal signal = sine(frames, rate, 440, 0.3);
         for (const int64_t at : clickPlaces(rate, rate / 5, frames - rate / 5))
             signal[size_t(at)] += 0.6;
         return signal;
     },
     [](const Signal&, const Signal& r, int rate, int) {
         const Signal clean = sine(int64_t(r.size()) + rate / 10, rate, 440, 0.3);
         const Signal tone(clean.begin() + rate / 10, clean.end());
         const auto n = int64_t(r.size());
         EXPECT_NEAR(decibels(rms(r, 0, n) / rms(tone, 0, n)), 0, 0.5);
         for (const int64_t at : clickPlaces(rate, rate / 5, n + rate / 10 - rate / 5)) {
             const int64_t place = at - rate / 10;
             double worst = 0;
             for (int64_t i = place - 20; i <= place + 20; ++i)
                 worst = std::max(worst, std::fabs(r[size_t(i)] - tone[size_t(i)]));
             EXPECT_LT(worst, 0.1) << "the click at " << place;
         }
     }},
};

} // namespace

// Each property that an effect's description promises, measured on its result in every format.
class EffectPropertiesTest : public EffectResultsTest, public testing::WithParamInterface<Property> {};

INSTANTIATE_TEST_SUITE_P(Properties, EffectPropertiesTest, testing::ValuesIn(kProperties),
                         [](const testing::TestParamInfo<Property>& info) {
                             return std::string(info.param.effect.name) + "_" + std::to_string(info.index);
                         });

TEST_P(EffectPropertiesTest, EachEffectDoesWhatItsDescriptionSays)
{
    const Property& p = GetParam();
    SCOPED_TRACE(p.what);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const int rate = format.rate;
        const auto rangeFrames = int64_t(p.seconds * rate);
        const int64_t start = rate / 10;
        const int64_t end = start + rangeFrames;
        const Signal signal = p.signal(rate, end + rate / 10);
        QString mixFile;
        if (p.mixFile) {
            mixFile = folder + "/mixed.wav";
            testsupport::writeFile(mixFile, pcmWave(makePcmFormat(uint32_t(rate), uint16_t(format.bits),
                                                                  uint16_t(format.channels)),
                                                    encode(noise(int64_t(rate * 0.3), 0.2, 5), format)));
        }
        const Result result = run(p.effect, format, signal, start, end, mixFile);
        expectFrame(p.effect, result, rangeFrames);
        if (result.range.empty())
            continue;
        // The input as the file held it, quantized to the format.
        const Signal stored = decode(encode(Signal(signal.begin() + start, signal.begin() + end), format), format);
        p.check(stored, result.range, rate, format.bits);
    }
}

// Selections of a few frames: one frame for every effect, and the short ones a tempo change
// shortened to nothing: each as long as the effect makes it, the audio around it as it was.
TEST_F(EffectResultsTest, SelectionsOfAFewFrames)
{
    const Format format = kFormats[0];
    const Signal signal = noise(format.rate / 5, 0.2, 8);
    const QString mixFile = folder + "/mixed.wav";
    testsupport::writeFile(mixFile, pcmWave(makePcmFormat(uint32_t(format.rate), uint16_t(format.bits),
                                                          uint16_t(format.channels)),
                                            encode(noise(100, 0.2, 9), format)));
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        expectFrame(e, run(e, format, signal, 1000, 1001, mixFile), 1);
    }
    const Effect fastest{"FastestTempo", "TempoSpeed", {0, 100}, Length::Scaled, 0.5};
    const Effect fastestSpeed{"FastestSpeed", "TempoSpeed", {1, 100}, Length::Scaled, 0.5};
    for (const Effect& e : {effect("SlowerTempo"), fastest, fastestSpeed}) {
        for (const int64_t frames : {9, 50, 100, 690}) {
            SCOPED_TRACE(std::string(e.name) + " on " + std::to_string(frames) + " frames");
            expectFrame(e, run(e, format, signal, 1000, 1000 + frames), frames);
        }
    }
}

// An abort in the middle of the range, as the progress window's Cancel asks for it: the engine's
// next call answers that it was cancelled, its buffers go, and the document's file is as it was.
TEST_F(EffectResultsTest, AnAbortStopsEveryEffectMidRange)
{
    const Format format = kFormats[0];
    const WaveFormatEx wave = makePcmFormat(uint32_t(format.rate), uint16_t(format.bits), uint16_t(format.channels));
    // Seven seconds: more than one block.
    const QByteArray samples = encode(noise(format.rate * 7, 0.2, 10), format);
    testsupport::writeFile(working, pcmWave(wave, samples));
    const QString mixFile = folder + "/mixed.wav";
    testsupport::writeFile(mixFile, pcmWave(wave, encode(noise(format.rate, 0.2, 11), format)));
    const QByteArray original = testsupport::hashOf(working);
    uint8_t formatBytes[kWaveFormatSize];
    serializeWaveFormat(wave, formatBytes);
    const QByteArray source = QFile::encodeName(working);
    std::vector<char> output(kEffectBlockSize);
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        TEffectModule& m = set(e, mixFile);
        int32_t asks = 0;
        ASSERT_EQ(m.QueryEffectInterface(m.parameters(), &asks), 0);
        ASSERT_EQ(m.SetEffectParams(m.parameters(), formatBytes, asks > 0 ? source.constData() : "", samples.size(), 0,
                                    samples.size(), kEffectBlockSize),
                  0);
        int32_t produced = kEffectBlockSize;
        int32_t consumed = kEffectBlockSize;
        EXPECT_EQ(m.ApplyEffect(samples.constData(), output.data(), &produced, &consumed, m.parameters()), 0);
        EXPECT_GT(consumed, 0);
        EXPECT_EQ(m.AbortEffectProcessing(m.parameters()), 0);
        const int32_t left = int32_t(std::min<qsizetype>(samples.size() - consumed, kEffectBlockSize));
        produced = kEffectBlockSize;
        int32_t offered = left;
        EXPECT_EQ(m.ApplyEffect(samples.constData() + consumed, output.data(), &produced, &offered, m.parameters()),
                  EffectCode::Cancelled);
        EXPECT_EQ(m.FreeEffectBuffers(m.parameters()), 0);
        EXPECT_EQ(testsupport::hashOf(working), original);
    }
}

// A selection longer than a block (5 s of 24-bit stereo, 6-byte frames that the block cuts) through
// the effects that hold audio back or ring on: the blocks join up, each click in place.
TEST_F(EffectResultsTest, ALongSelectionPassesBlockAfterBlock)
{
    const Format format{44100, 2, 24};
    const int rate = format.rate;
    const int64_t frames = rate * 11 / 2;
    const int64_t start = rate / 4;
    const int64_t end = frames - rate / 4;
    Signal signal = silence(frames);
    const std::vector<int64_t> clicks = addClicks(signal, rate, start, end);
    for (const char* name : {"PitchDown", "Higher", "Tempo", "Echo", "Compression", "RecordCleaner"}) {
        SCOPED_TRACE(name);
        const Effect& e = effect(name);
        const Result result = run(e, format, signal, start, end);
        expectFrame(e, result, end - start);
        expectClicksInPlace(e, result.range, clicks, start, end, format);
    }
}

// Settings between the steps a filter takes are rounded to them, not refused: a noise reduction
// under the denoiser's least step is none, one over it is that step.
TEST_F(EffectResultsTest, SettingsBetweenAFiltersStepsAreRounded)
{
    const Format format = kFormats[0];
    const Signal signal = noise(format.rate / 2, 0.05, 13);
    for (const double reduction : {0.004, 0.006}) {
        SCOPED_TRACE(reduction);
        const Effect cleaner{"RecordCleaner", "RecordCleaner", {0, reduction}};
        const Result result = run(cleaner, format, signal, 1000, 20000);
        ASSERT_EQ(result.code, 0);
        expectFrame(cleaner, result, 19000);
        EXPECT_NEAR(decibels(rms(result.range, 2000, 18000) / rms(signal, 3000, 19000)), 0, 0.1);
    }
}
