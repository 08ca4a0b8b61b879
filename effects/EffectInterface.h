#pragma once
// The interface between the editor and its effect modules. An effect is a pair of shared libraries
// in the program folder: a dialog library, whose file name matches kEffectDialogPattern, describes
// the effect and shows its settings dialog; it names an engine library, which processes the audio
// handed to it in blocks. The editor loads the dialog library by its full path and the engine by its
// name in the program folder, and calls the entries below as C functions. Every entry returns an
// effect code (EffectCode); 0 is success.
//
// The parameter block belongs to the editor: it is allocated zero-filled with the size that
// GetEffectInfo gives, kept between runs (so a dialog shows the settings of the last run), and
// passed to every engine call and to the dialog. What it holds is the module's own business.
//
// Threads: GetEffectInfo and ShowEffectDialog run on the GUI thread; the engine's calls on one
// worker thread, except AbortEffectProcessing, which the GUI thread calls while the worker runs.

#include <cstdint>

class QWidget;

// The dialog libraries' file names, matched without regard to case ("VX*UI*.DLL" before).
inline constexpr char kEffectDialogPattern[] = "VX*UI*.so";

// The version of this interface. A dialog library exports EffectInterfaceVersion returning the
// version it was built for; the editor registers only modules built for its own.
inline constexpr int32_t kEffectInterfaceVersion = 1;

// The size of the text buffers that GetEffectInfo fills (each zero-terminated, UTF-8).
inline constexpr int kEffectTextSize = 256;

// The block size the editor hands to SetEffectParams: no ApplyEffect call gets more input bytes, or
// room for more output bytes, than this.
inline constexpr int32_t kEffectBlockSize = 1048576;

namespace EffectCode {
inline constexpr int32_t Ok = 0;
inline constexpr int32_t Done = 1;
inline constexpr int32_t Cancelled = 2;
inline constexpr int32_t InvalidParameter = 3;
inline constexpr int32_t IncompatibleVersion = 4;
inline constexpr int32_t FormatsDiffer = 6; // a file mixed in is not of the document's format
inline constexpr int32_t NoMemory = 257;
inline constexpr int32_t FileNotFound = 258;
inline constexpr int32_t DialogFailed = 260;
inline constexpr int32_t ApplyFailed = 261;
inline constexpr int32_t AbortFailed = 265;
inline constexpr int32_t ReadFailed = 268;
inline constexpr int32_t StereoOnly = 269;
inline constexpr int32_t FloatingPoint = 4107;
} // namespace EffectCode

extern "C" {

// The dialog library.
//
// name, second and third texts, and the engine library's file name (each kEffectTextSize bytes),
// and the size of the parameter block.
using GetEffectInfoFunction = int32_t (*)(char* name, char* secondText, char* thirdText, char* engineName,
                                          int32_t* parameterBlockSize);
// The settings dialog, modal over owner (given twice, as main window and owner). The document's
// 18-byte wave format record comes by value as four 32-bit words and one 16-bit word, in the order
// of its bytes (little-endian). 0 when the user confirmed (the settings are in the parameter
// block), Cancelled when not.
using ShowEffectDialogFunction = int32_t (*)(QWidget* mainWindow, QWidget* owner, const char* engineName,
                                             uint32_t format0, uint32_t format1, uint32_t format2, uint32_t format3,
                                             uint16_t format4, void* parameters);
// kEffectInterfaceVersion of the interface the library was built for.
using EffectInterfaceVersionFunction = int32_t (*)();

// The engine library.
//
// value > 0: the engine reads the selection from the source file that SetEffectParams names
// (an effect that needs the whole selection before its first output); 0: it needs no source.
using QueryEffectInterfaceFunction = int32_t (*)(void* parameters, int32_t* value);
// Prepares a run over the bytes [startByte, endByte) of the sample data of the file (totalBytes
// long) whose format is given; sourcePath is the file when QueryEffectInterface asked for it, else
// empty. blockSize is kEffectBlockSize.
using SetEffectParamsFunction = int32_t (*)(void* parameters, const void* waveFormat18, const char* sourcePath,
                                            int64_t totalBytes, int64_t startByte, int64_t endByte,
                                            int32_t blockSize);
// Takes up to *inputCount bytes of the range from input and writes up to *outputCount bytes to
// output; on return *inputCount holds the bytes it consumed and *outputCount the bytes it produced.
// The editor hands the bytes not consumed back at the front of the next call's input. Once every
// byte of the range has been consumed, the engine gives out what it still holds; a call that
// produces nothing then ends the range.
using ApplyEffectFunction = int32_t (*)(const void* input, void* output, int32_t* outputCount, int32_t* inputCount,
                                        void* parameters);
// Asks a run to stop: its next ApplyEffect returns Cancelled. Safe while ApplyEffect runs.
using AbortEffectProcessingFunction = int32_t (*)(void* parameters);
// Ends a run and frees what SetEffectParams and ApplyEffect made; the settings stay.
using FreeEffectBuffersFunction = int32_t (*)(void* parameters);

} // extern "C"
