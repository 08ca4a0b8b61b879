#pragma once
// One run of an effect over a document's working file, on the job's worker: the audio before the
// range is copied unchanged into the output, the range passes block by block through the effect's
// engine, the audio after it is copied unchanged. The output is a complete WAV of the working
// file's format; making it the working file (with its undo step) is the caller's, on the GUI
// thread, once the worker has ended.

#include "editor/effects/EffectModules.h"

#include "common/JobRecord.h"

#include <QString>

#include <cstdint>

struct EffectRun {
    const TEffectModule* module = nullptr;
    QString workingFile;
    QString outputFile; // an empty file reserved for the output
    // The range in sample frames; start == end: the whole file.
    int64_t startFrame = 0;
    int64_t endFrame = 0;
};

// Runs the effect into run.outputFile, writing the job's progress and honouring its cancel
// request. Returns 0 or a message id (129 after a cancel). The engine's buffers are freed on every
// road.
int DoEffectProcessing(const EffectRun& run, TJobRecord& job);

// The run's own codes (message ids) beside the mapped effect codes.
namespace EffectRunCode {
inline constexpr int NoMemory = 104;
inline constexpr int NoData = 164;         // the working file holds no sample frames
inline constexpr int WriteFailed = 369;    // the output could not be written
inline constexpr int ApplyFailed = 391;    // the engine gave back more than it had room for, or stalled
inline constexpr int ReadFailed = 398;     // the working file or the output could not be opened or read
} // namespace EffectRunCode
