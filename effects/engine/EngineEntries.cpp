// The entries of an engine library, for the effect its catalog file describes.
#include "effects/EffectInterface.h"
#include "effects/engine/EffectEngine.h"

// The macro gives each entry C linkage, so the library exports it under its plain name, and
// default visibility, so it stays exported when the rest of the library is built with hidden
// symbols.
#define VA_EFFECT_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// The editor's opaque parameters pointer is read as the effect's ParameterBlock; nothing checks
// its type, so the caller must hand over a block of that kind.
effects::ParameterBlock& blockOf(void* parameters)
{
    return *static_cast<effects::ParameterBlock*>(parameters);
}

} // namespace

// Each entry turns a null pointer it would dereference into InvalidParameter before passing on to
// the engine, together with the effect that the catalog describes.
VA_EFFECT_ENTRY int32_t QueryEffectInterface(void* parameters, int32_t* value)
{
    if (!parameters || !value)
        return EffectCode::InvalidParameter;
    return effects::queryEffectInterface(effects::effectDescription(), blockOf(parameters), *value);
}

VA_EFFECT_ENTRY int32_t SetEffectParams(void* parameters, const void* waveFormat18, const char* sourcePath,
                                        int64_t totalBytes, int64_t startByte, int64_t endByte, int32_t blockSize)
{
    if (!parameters)
        return EffectCode::InvalidParameter;
    return effects::setEffectParams(effects::effectDescription(), blockOf(parameters), waveFormat18, sourcePath,
                                    totalBytes, startByte, endByte, blockSize);
}

// Only the parameter block and the two counts are checked here; input and output go on as they
// are, unchecked.
VA_EFFECT_ENTRY int32_t ApplyEffect(const void* input, void* output, int32_t* outputCount, int32_t* inputCount,
                                    void* parameters)
{
    if (!parameters || !outputCount || !inputCount)
        return EffectCode::InvalidParameter;
    return effects::applyEffect(blockOf(parameters), input, output, *outputCount, *inputCount);
}

VA_EFFECT_ENTRY int32_t AbortEffectProcessing(void* parameters)
{
    if (!parameters)
        return EffectCode::InvalidParameter;
    return effects::abortEffectProcessing(blockOf(parameters));
}

VA_EFFECT_ENTRY int32_t FreeEffectBuffers(void* parameters)
{
    if (!parameters)
        return EffectCode::InvalidParameter;
    return effects::freeEffectBuffers(blockOf(parameters));
}

// The entries keep the interface's shapes.
[[maybe_unused]] static constexpr QueryEffectInterfaceFunction kQueryShape = &QueryEffectInterface;
// Each constant converts an entry to the interface's function pointer type, so an entry whose
// signature drifts stops the build; none of them is used at run time.
[[maybe_unused]] static constexpr SetEffectParamsFunction kSetShape = &SetEffectParams;
[[maybe_unused]] static constexpr ApplyEffectFunction kApplyShape = &ApplyEffect;
[[maybe_unused]] static constexpr AbortEffectProcessingFunction kAbortShape = &AbortEffectProcessing;
[[maybe_unused]] static constexpr FreeEffectBuffersFunction kFreeShape = &FreeEffectBuffers;
