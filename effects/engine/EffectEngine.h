#pragma once
// The engine of one of our effect modules: the five entries of the engine library, run for the
// effect described by the library's catalog file. SetEffectParams measures what the effect needs
// of the selection, builds the effect's filter graph for the settings in the parameter block and
// measures the graph's delay where it has one; ApplyEffect passes the blocks the editor hands over
// through it (GraphStream) and gives back what it makes, the delay taken off and the length cut to
// what the effect makes of the range, holding back input while earlier output is still waiting to
// go out, so what it keeps stays about one block whatever the effect does to the length.

#include "effects/description/EffectDescription.h"
#include "effects/description/ParameterBlock.h"

#include <cstdint>

namespace effects {

int32_t queryEffectInterface(const EffectDescription& effect, ParameterBlock& block, int32_t& value);
int32_t setEffectParams(const EffectDescription& effect, ParameterBlock& block, const void* waveFormat18,
                        const char* sourcePath, int64_t totalBytes, int64_t startByte, int64_t endByte,
                        int32_t blockSize);
int32_t applyEffect(ParameterBlock& block, const void* input, void* output, int32_t& outputCount,
                    int32_t& inputCount);
int32_t abortEffectProcessing(ParameterBlock& block);
int32_t freeEffectBuffers(ParameterBlock& block);

} // namespace effects
