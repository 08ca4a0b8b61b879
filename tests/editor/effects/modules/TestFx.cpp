// The engine library of the host's tests: it behaves as its parameter block says (TestEffect.h).
#include "tests/editor/effects/modules/TestEffect.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

// A scripted effect engine whose every entry point works on the caller's Block. SetEffectParams
// must come first: it records the format, source and byte range and resets taken, tailLeft, the
// call count and the abort flag. ApplyEffect then moves whole frames from input to output as
// Block::mode says and reports in the two counts how much it took and made. AbortEffectProcessing
// only raises a flag that later ApplyEffect calls see, and the shared counters go through
// atomic_ref so they can be touched from more than one thread.
#define ENTRY extern "C" __attribute__((visibility("default")))

using testeffect::Block;
using testeffect::Mode;

namespace {

Block& blockOf(void* parameters)
{
    return *static_cast<Block*>(parameters);
}

int frameBytes(const Block& block)
{
    // Bytes 12 and 13 of the copied format, read as a little-endian 16-bit value, serve as the
    // frame size in bytes; for example, 4 and 0 give 4.
    return block.format[12] | block.format[13] << 8;
}

} // namespace

ENTRY int32_t QueryEffectInterface(void* parameters, int32_t* value)
{
    *value = blockOf(parameters).queryValue;
    return 0;
}

ENTRY int32_t SetEffectParams(void* parameters, const void* format, const char* source, int64_t total,
                              int64_t start, int64_t end, int32_t)
{
    Block& block = blockOf(parameters);
    ++block.setCalls;
    std::memcpy(block.format, format, sizeof block.format);
    std::strncpy(block.source, source ? source : "", sizeof block.source - 1);
    block.totalBytes = total;
    block.startByte = start;
    block.endByte = end;
    block.taken = 0;
    block.tailLeft = block.tailFrames;
    std::atomic_ref<int32_t>(block.applyCalls).store(0);
    std::atomic_ref<int32_t>(block.aborted).store(0);
    return block.setParamsCode;
}

ENTRY int32_t ApplyEffect(const void* input, void* output, int32_t* outputCount, int32_t* inputCount,
                          void* parameters)
{
    Block& block = blockOf(parameters);
    // fetch_add returns the old count, so calls are numbered from 1, and a failing call still
    // counts.
    const int32_t call = std::atomic_ref<int32_t>(block.applyCalls).fetch_add(1) + 1;
    if (block.failAtCall == call)
        return block.failCode;
    // An abort is only seen after the scripted failure check, so failAtCall wins over it.
    if (std::atomic_ref<int32_t>(block.aborted).load())
        return 2;
    const int align = frameBytes(block);
    const auto* in = static_cast<const uint8_t*>(input);
    auto* out = static_cast<uint8_t*>(output);
    const int32_t room = *outputCount;
    int32_t offered = *inputCount;
    int32_t take = 0;
    int32_t made = 0;
    switch (block.mode) {
    case Mode::Stall:
        break;
    case Mode::Double:
        // Half the room bounds the take because each frame is written twice: with offered 1000,
        // room 1200 and align 4, it takes 600 and makes 1200.
        take = std::min(offered, room / 2) / align * align;
        for (int32_t at = 0; at < take; at += align) {
            std::memcpy(out + 2 * at, in + at, size_t(align));
            std::memcpy(out + 2 * at + align, in + at, size_t(align));
        }
        made = 2 * take;
        break;
    case Mode::HalfTaker:
        // With offered 1000, room 1200 and align 4, this takes 500; when less than two frames fit,
        // the fallback takes a single whole frame.
        take = std::min(offered, room) / align / 2 * align;
        if (take == 0)
            take = std::min(offered, room) / align * align;
        std::memcpy(out, in, size_t(take));
        made = take;
        break;
    case Mode::Slow:
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        offered = std::min(offered, 4096);
        [[fallthrough]];
    case Mode::Identity:
    case Mode::Half:
    case Mode::Tail:
    case Mode::Overflow:
        take = std::min(offered, room) / align * align;
        std::memcpy(out, in, size_t(take));
        if (block.mode == Mode::Half)
            for (int32_t at = 0; at + 1 < take; at += 2) {
                const auto value = int16_t(out[at] | out[at + 1] << 8);
                // Division truncates toward zero, so -3 becomes -1.
                const auto half = int16_t(value / 2);
                out[at] = uint8_t(half);
                out[at + 1] = uint8_t(uint16_t(half) >> 8);
            }
        made = take;
        if (block.mode == Mode::Overflow)
            made = room + 1;
        break;
    }
    block.taken += take;
    // Silence starts only once the whole range is taken and a call takes nothing: with tailLeft
    // 1000, room 2048 and align 4, it gives 512 frames and leaves 488.
    if (block.mode == Mode::Tail && block.taken == block.endByte - block.startByte && take == 0 && block.tailLeft > 0) {
        const int32_t frames = std::min(block.tailLeft, room / align);
        std::memset(out, 0, size_t(frames) * size_t(align));
        made = frames * align;
        block.tailLeft -= frames;
    }
    *outputCount = made;
    *inputCount = take;
    return 0;
}

ENTRY int32_t AbortEffectProcessing(void* parameters)
{
    std::atomic_ref<int32_t>(blockOf(parameters).aborted).store(1);
    return 0;
}

ENTRY int32_t FreeEffectBuffers(void* parameters)
{
    ++blockOf(parameters).freeCalls;
    return 0;
}
