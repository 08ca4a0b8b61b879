#pragma once
// What one of our effect modules is: its name and texts, the engine library that goes with its
// dialog library, the settings its dialog asks for, and the FFmpeg filter graph that its engine runs
// for those settings. Each effect describes itself in one file of effects/catalog/, which is built
// into both libraries of its pair; the dialog and the engine read the settings from the parameter
// block (ParameterBlock.h).

#include <cstdint>
#include <string>
#include <vector>

namespace effects {

enum class ParameterKind {
    Number, // a value between minimum and maximum
    Choice, // the index of one of choices
    File,   // a WAV file (the block's file text)
};

struct EffectParameter {
    // The objectName of the dialog's control, and its label (with its accelerator).
    const char* name;
    const char* label;
    ParameterKind kind = ParameterKind::Number;
    double minimum = 0;
    double maximum = 0;
    double initial = 0;
    int decimals = 0;
    const char* unit = "";
    std::vector<const char*> choices = {};
};

// What the engine knows of the audio when it builds the graph.
struct GraphContext {
    uint32_t sampleRate = 0;
    int channels = 0;
    std::string layout; // FFmpeg's name of the channels' layout ("mono", "stereo", ...)
    int64_t rangeFrames = 0; // the frames the effect runs over
    // The selection's peak as a share of full scale (0 to 1), for effects that ask for it.
    double peak = 0;
    // The level of the selection's steady noise, as the RMS share of full scale of a white noise as
    // loud in each band (0: none found), for effects that ask for it.
    double noise = 0;
};

// How the engine treats the audio.
enum class EngineMode {
    // The range passes through the graph block by block.
    Stream,
    // The graph runs over the range read from the source file from its end backwards, one block at
    // a time (the input blocks are taken and dropped).
    Backwards,
};

// What the effect does to the length of the audio. Whatever it does, the engine takes off the delay
// of the graph's filters, so that the audio stays where it was.
enum class Length {
    // Exactly as many frames as it was given.
    Kept,
    // The frames given, then the tail that the filters give out after the end (an echo dying away).
    RingsOn,
    // The frames given times ratio(values), rounded.
    Scaled,
};

struct EffectDescription {
    const char* name;        // the effect's name, which its menu caption is made from
    const char* description; // the second text
    const char* engine;      // the engine library's file name
    std::vector<EffectParameter> parameters;
    EngineMode mode = EngineMode::Stream;
    // The engine measures the selection's peak in the source file before the run.
    bool needsPeak = false;
    // The engine measures the level of the selection's steady noise in the source file before the run.
    bool needsNoise = false;
    // The File parameter names a WAV that the graph takes as its second input, labelled [mix]; the
    // first is [in].
    bool mixesFile = false;
    // The filter graph for the settings (values in the order of parameters): a chain from [in] to the
    // output, or, with mixesFile, a graph with the inputs [in] and [mix].
    std::string (*graph)(const std::vector<double>& values, const GraphContext& context) = nullptr;
    // The dialog's caption where the name is not fit to show (null: the name).
    const char* title = nullptr;
    Length length = Length::Kept;
    // For Length::RingsOn: the frames that ring on after the range at most (null: all the filters
    // give out).
    int64_t (*ringOn)(const std::vector<double>& values, const GraphContext& context) = nullptr;
    // Output frames per input frame, for Length::Scaled.
    double (*ratio)(const std::vector<double>& values, const GraphContext& context) = nullptr;
    // Where the graph moves the audio by an amount that no setting states (a pitch shifter's
    // analysis, a denoiser's frame): the graph whose delay the engine measures on the format before
    // the run, with clicks, and takes off. That is the effect's own graph, or the part of it that
    // delays where the rest would take the clicks out. Null: the graph keeps the audio in place.
    std::string (*delayProbe)(const std::vector<double>& values, const GraphContext& context) = nullptr;
};

// The effect of this library (defined by its catalog file).
const EffectDescription& effectDescription();

// A number as the filter graph reads it: the shortest text that reads back as the same double.
std::string number(double value);

// The time stretcher and pitch shifter of the effects that change the tempo or the pitch, as the
// graph for audio of the sample rate: the tempo and the pitch scaled by the factors given. Its
// settings keep a tone's pitch exact; it places each sound on its analysis frames, so that a click
// comes out up to a millisecond either side of the stretcher's mean delay (at an octave down or
// half the tempo, whose frames lie furthest apart, up to two and a half).
std::string stretcherGraph(double tempo, double pitch, uint32_t sampleRate);

} // namespace effects
