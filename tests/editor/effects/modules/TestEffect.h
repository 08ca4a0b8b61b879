#pragma once
// The parameter block of the test effect modules: the test sets how the engine and the dialog
// behave, and reads back what they were handed.

#include <cstdint>

namespace testeffect {

enum class Mode : int32_t {
    Identity = 0,     // gives back what it takes, as much as fits
    Half = 1,         // 16-bit samples halved
    Double = 2,       // every frame twice
    HalfTaker = 3,    // takes half the frames offered (the rest comes back as carry)
    Stall = 4,        // takes and gives nothing
    Tail = 5,         // as Identity, then tailFrames of silence once the range is taken
    Slow = 6,         // as Identity, 4096 bytes per call and a millisecond's pause
    Overflow = 7,     // claims to have made more than it had room for
};

struct Block {
    Mode mode;
    int32_t failCode;      // returned by ApplyEffect at call failAtCall (from 1)
    int32_t failAtCall;
    int32_t setParamsCode; // returned by SetEffectParams
    int32_t queryValue;    // QueryEffectInterface's value
    int32_t dialogCode;    // returned by ShowEffectDialog
    int32_t tailFrames;
    int32_t aborted;       // set by AbortEffectProcessing
    // What the calls were handed.
    int32_t dialogCalls;
    int32_t applyCalls;
    int32_t freeCalls;
    int32_t setCalls;
    uint8_t format[18];
    int64_t totalBytes;
    int64_t startByte;
    int64_t endByte;
    int64_t taken;
    int32_t tailLeft;
    char source[1024];
    char dialogEngine[256];
};

} // namespace testeffect
