// An engine library without ApplyEffect, which the registration refuses.
#include <cstdint>

#define ENTRY extern "C" __attribute__((visibility("default")))

ENTRY int32_t QueryEffectInterface(void*, int32_t*) { return 0; }
ENTRY int32_t SetEffectParams(void*, const void*, const char*, int64_t, int64_t, int64_t, int32_t) { return 0; }
ENTRY int32_t AbortEffectProcessing(void*) { return 0; }
ENTRY int32_t FreeEffectBuffers(void*) { return 0; }
