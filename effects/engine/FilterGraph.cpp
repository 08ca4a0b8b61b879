/*
 * Builds and runs one FFmpeg filter graph over interleaved PCM bytes, with helpers that read and
 * write single samples of those formats. open() must come first: it makes one or two abuffer
 * sources and an abuffersink pinned to the input's sample format, rate and layout, parses the
 * effect's description between them and configures the graph. push() wraps bytes in an AVFrame
 * stamped with a running timestamp per input, finish() ends an input, and pull() empties the sink
 * into a byte vector. 24-bit samples are widened to 32 bits on the way in and narrowed back on the
 * way out; other widths are copied as they are.
 */
#include "effects/engine/FilterGraph.h"

#include "effects/description/Log.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace effects {

namespace {

// Maps a sample width to FFmpeg's packed format; any width other than 8, 16, 24 or 32 gives NONE,
// which makes open() refuse.
AVSampleFormat graphFormat(int bits)
{
    switch (bits) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 24: // carried as 32-bit samples with the low byte zero
    case 32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

} // namespace

double sampleValue(const uint8_t* bytes, int bits)
{
    switch (bits) {
    // 8-bit samples are unsigned around 128, so byte 0xFF gives 127/128 and byte 0x00 gives -1.0.
    case 8: return (int(bytes[0]) - 128) / 128.0;
    case 16: return int16_t(bytes[0] | bytes[1] << 8) / 32768.0;
    case 24:
        // The three bytes go into the top of a 32-bit word and the signed shift right by 8
        // sign-extends them: bytes 00 00 80 give 0x80000000 >> 8 = -8388608, which is -1.0.
        return double(int32_t(uint32_t(bytes[0]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 24) >> 8) /
               8388608.0;
    case 32:
        return double(int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                              uint32_t(bytes[3]) << 24)) /
               2147483648.0;
    default: return 0;
    }
}

void setSample(uint8_t* bytes, int bits, double value)
{
    // full is 2^(bits-1). For 16 bits, value 1.0 gives 32768, which is clamped to 32767, and 0.5
    // gives 16384.
    const double full = std::ldexp(1.0, bits - 1);
    const auto sample = int64_t(std::clamp(std::round(value * full), -full, full - 1));
    if (bits == 8) {
        bytes[0] = uint8_t(sample + 128);
        return;
    }
    // Wider formats are written low byte first from the two's-complement sample, so 24 bits writes
    // only its three low bytes.
    for (int i = 0; i < bits / 8; ++i)
        bytes[i] = uint8_t(uint64_t(sample) >> (8 * i));
}

// Two channels, for example, give FFmpeg's default "stereo". The layout is uninitialised after use
// so that it frees whatever it holds.
std::string layoutName(int channels)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char name[128] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    av_channel_layout_uninit(&layout);
    return name;
}

namespace {

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

FilterGraph::~FilterGraph()
{
    // Both calls accept null pointers, so the destructor also runs after an open() that failed
    // part way; freeing the graph frees the sources and the sink it owns as well.
    av_frame_free(&m_frame);
    avfilter_graph_free(&m_graph);
}

bool FilterGraph::open(const std::string& description, const PcmFormat& format, int inputs)
{
    m_format = format;
    const AVSampleFormat sampleFormat = graphFormat(format.bits);
    // Refuses before anything is allocated; inputs is held to 1 or 2 because m_sources has two
    // slots.
    if (sampleFormat == AV_SAMPLE_FMT_NONE || format.channels <= 0 || format.sampleRate == 0 || inputs < 1 ||
        inputs > 2)
        return false;
    m_graph = avfilter_graph_alloc();
    m_frame = av_frame_alloc();
    if (!m_graph || !m_frame)
        return false;
    // One thread: the effect runs on the editor's worker already.
    m_graph->nb_threads = 1;

    const std::string layout = layoutName(format.channels);
    // A time base of one sample makes each pts a frame count: 44100 Hz 16-bit stereo gives
    // "time_base=1/44100:sample_rate=44100:sample_fmt=s16:channel_layout=stereo".
    const std::string arguments = "time_base=1/" + std::to_string(format.sampleRate) +
                                  ":sample_rate=" + std::to_string(format.sampleRate) +
                                  ":sample_fmt=" + av_get_sample_fmt_name(sampleFormat) + ":channel_layout=" + layout;
    // These are the labels a description uses for its inputs, [in] and [mix].
    const char* names[2] = {"in", "mix"};
    for (int i = 0; i < inputs; ++i) {
        if (const int code = avfilter_graph_create_filter(&m_sources[i], avfilter_get_by_name("abuffer"), names[i],
                                                          arguments.c_str(), nullptr, m_graph);
            code < 0) {
            qCWarning(lcEffects) << "effect: no buffer source:" << errorText(code);
            return false;
        }
    }
    if (const int code = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                                      nullptr, m_graph);
        code < 0)
        return false;
    // Limiting the sink to the input's format, rate and layout makes avfilter_graph_config put
    // converters after filters that work in another format.
    const AVSampleFormat formats[] = {sampleFormat, AV_SAMPLE_FMT_NONE};
    const int rates[] = {int(format.sampleRate), -1};
    if (av_opt_set_int_list(m_sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
        av_opt_set_int_list(m_sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN) < 0 ||
        av_opt_set(m_sink, "ch_layouts", layout.c_str(), AV_OPT_SEARCH_CHILDREN) < 0)
        return false;

    // The graph's open ends: its inputs are fed by the sources, its output feeds the sink.
    AVFilterInOut* outputs = nullptr;
    // The list is built back to front so that it runs "in" then "mix".
    for (int i = inputs - 1; i >= 0; --i) {
        AVFilterInOut* source = avfilter_inout_alloc();
        if (!source) {
            avfilter_inout_free(&outputs);
            return false;
        }
        source->name = av_strdup(names[i]);
        source->filter_ctx = m_sources[i];
        source->pad_idx = 0;
        source->next = outputs;
        outputs = source;
    }
    AVFilterInOut* sinkEnd = avfilter_inout_alloc();
    if (!sinkEnd) {
        avfilter_inout_free(&outputs);
        return false;
    }
    sinkEnd->name = av_strdup("out");
    sinkEnd->filter_ctx = m_sink;
    sinkEnd->pad_idx = 0;
    sinkEnd->next = nullptr;
    // sinkEnd links the description's unlabelled output to "out". Whatever the parse leaves in
    // either list is freed afterwards, whether it succeeds or not.
    const int parsed = avfilter_graph_parse_ptr(m_graph, description.c_str(), &sinkEnd, &outputs, nullptr);
    avfilter_inout_free(&sinkEnd);
    avfilter_inout_free(&outputs);
    if (parsed < 0) {
        qCWarning(lcEffects) << "effect: the graph" << description.c_str() << "is refused:" << errorText(parsed);
        return false;
    }
    if (const int code = avfilter_graph_config(m_graph, nullptr); code < 0) {
        qCWarning(lcEffects) << "effect: the graph" << description.c_str() << "cannot be set up:" << errorText(code);
        return false;
    }
    return true;
}

bool FilterGraph::push(int input, const uint8_t* bytes, int64_t frames)
{
    // Refuses an input that was never opened, and any frame count that does not fit the int of
    // nb_samples.
    if (input < 0 || input > 1 || !m_sources[input] || frames <= 0 || frames > INT32_MAX)
        return false;
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return false;
    frame->nb_samples = int(frames);
    frame->format = graphFormat(m_format.bits);
    frame->sample_rate = int(m_format.sampleRate);
    av_channel_layout_default(&frame->ch_layout, m_format.channels);
    // Each input's pts carries on from its last push, so after two pieces of 1024 frames the third
    // starts at pts 2048.
    frame->pts = m_pts[input];
    frame->time_base = AVRational{1, int(m_format.sampleRate)};
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return false;
    }
    // Packed audio keeps every channel interleaved in data[0]; samples counts values over all
    // channels.
    const size_t samples = size_t(frames) * size_t(m_format.channels);
    if (m_format.bits == 24) {
        auto* out = reinterpret_cast<int32_t*>(frame->data[0]);
        for (size_t i = 0; i < samples; ++i) {
            const uint8_t* in = bytes + 3 * i;
            out[i] = int32_t(uint32_t(in[0]) << 8 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 24);
        }
    } else {
        std::memcpy(frame->data[0], bytes, samples * size_t(m_format.bits / 8));
    }
    m_pts[input] += frames;
    // The source takes over the frame's references, so only the empty shell is freed here,
    // whatever the result.
    const int code = av_buffersrc_add_frame(m_sources[input], frame);
    av_frame_free(&frame);
    if (code < 0)
        qCWarning(lcEffects) << "effect: the graph takes no more samples:" << errorText(code);
    return code >= 0;
}

bool FilterGraph::finish(int input)
{
    if (input < 0 || input > 1 || !m_sources[input])
        return false;
    // A null frame marks the end of that input.
    return av_buffersrc_add_frame(m_sources[input], nullptr) >= 0;
}

bool FilterGraph::pull(std::vector<uint8_t>& output, bool& ended, size_t limit)
{
    ended = false;
    // The limit is checked only between sink frames, so output can run past it by up to one frame
    // of the graph's.
    while (output.size() < limit) {
        const int code = av_buffersink_get_frame(m_sink, m_frame);
        // EAGAIN means the graph needs more input before it gives anything else; this is a
        // success, and ended stays false.
        if (code == AVERROR(EAGAIN))
            return true;
        if (code == AVERROR_EOF) {
            ended = true;
            return true;
        }
        if (code < 0) {
            qCWarning(lcEffects) << "effect: the graph failed:" << errorText(code);
            return false;
        }
        const size_t samples = size_t(m_frame->nb_samples) * size_t(m_format.channels);
        const size_t start = output.size();
        if (m_format.bits == 24) {
            output.resize(start + 3 * samples);
            const auto* in = reinterpret_cast<const int32_t*>(m_frame->data[0]);
            for (size_t i = 0; i < samples; ++i) {
                const auto value = uint32_t(in[i]);
                // Narrowing keeps the top three bytes, dropping the low byte that widening left at
                // zero.
                output[start + 3 * i] = uint8_t(value >> 8);
                output[start + 3 * i + 1] = uint8_t(value >> 16);
                output[start + 3 * i + 2] = uint8_t(value >> 24);
            }
        } else {
            const size_t bytes = samples * size_t(m_format.bits / 8);
            output.resize(start + bytes);
            std::memcpy(output.data() + start, m_frame->data[0], bytes);
        }
        // Unreferencing empties m_frame so the next get_frame can fill it again.
        av_frame_unref(m_frame);
    }
    return true;
}

} // namespace effects
