// A dialog library for the host's tests; what it says of itself comes from compile definitions,
// so one file makes each of the variants the registration must refuse.
#include "tests/editor/effects/modules/TestEffect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

class QWidget;

// What a variant leaves undefined is the complete module's.
#ifndef TEST_VERSION
#define TEST_VERSION 1
#endif
#ifndef TEST_NAME
#define TEST_NAME "Stereo Echo Deluxe"
#endif
#ifndef TEST_SECOND
#define TEST_SECOND "echoes"
#endif
#ifndef TEST_ENGINE
#define TEST_ENGINE "VXTestFx.so"
#endif
#ifndef TEST_BLOCK_SIZE
#define TEST_BLOCK_SIZE 2048
#endif
#ifndef TEST_INFO_CODE
#define TEST_INFO_CODE 0
#endif

#define ENTRY extern "C" __attribute__((visibility("default")))

namespace {

void put(char* target, const char* text)
{
    std::strncpy(target, text, 255);
    target[255] = '\0';
}

} // namespace

ENTRY int32_t EffectInterfaceVersion()
{
    return TEST_VERSION;
}

ENTRY int32_t GetEffectInfo(char* name, char* secondText, char* thirdText, char* engineName, int32_t* size)
{
    put(name, TEST_NAME);
    put(secondText, TEST_SECOND);
    put(thirdText, "test module");
    put(engineName, TEST_ENGINE);
    *size = TEST_BLOCK_SIZE;
    return TEST_INFO_CODE;
}

#ifndef TEST_NO_DIALOG
ENTRY int32_t ShowEffectDialog(QWidget*, QWidget*, const char* engineName, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint16_t, void* parameters)
{
    auto* block = static_cast<testeffect::Block*>(parameters);
    ++block->dialogCalls;
    // A window test sets the engine's behaviour here: "mode failing-code failing-call".
    if (const char* behaviour = std::getenv("VA_TEST_EFFECT")) {
        int mode = 0;
        std::sscanf(behaviour, "%d %d %d", &mode, &block->failCode, &block->failAtCall);
        block->mode = testeffect::Mode(mode);
    }
    put(block->dialogEngine, engineName);
    return block->dialogCode;
}
#endif
