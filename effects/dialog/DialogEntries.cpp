// The entries of a dialog library, for the effect its catalog file describes.
#include "effects/EffectInterface.h"
#include "effects/description/EffectDescription.h"
#include "effects/description/ParameterBlock.h"
#include "effects/dialog/EffectDialog.h"

#include <algorithm>
#include <cstring>

// The entries get C names and default visibility so that the editor can look them up by name in
// the library.
#define VA_EFFECT_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kThirdText[] = "Vexal Audio Zuq Editor effect module, on FFmpeg's audio filters";

void copyText(const char* text, char* target)
{
    // A longer text is cut to kEffectTextSize - 1 bytes so that the terminator still fits in the
    // caller's buffer.
    const size_t length = std::min(std::strlen(text), size_t(kEffectTextSize - 1));
    std::memcpy(target, text, length);
    target[length] = '\0';
}

} // namespace

VA_EFFECT_ENTRY int32_t EffectInterfaceVersion()
{
    return kEffectInterfaceVersion;
}

VA_EFFECT_ENTRY int32_t GetEffectInfo(char* name, char* secondText, char* thirdText, char* engineName,
                                      int32_t* parameterBlockSize)
{
    // Any null out-pointer refuses the call before anything is written.
    if (!name || !secondText || !thirdText || !engineName || !parameterBlockSize)
        return EffectCode::InvalidParameter;
    const effects::EffectDescription& effect = effects::effectDescription();
    copyText(effect.name, name);
    copyText(effect.description, secondText);
    copyText(kThirdText, thirdText);
    copyText(effect.engine, engineName);
    *parameterBlockSize = int32_t(sizeof(effects::ParameterBlock));
    return EffectCode::Ok;
}

VA_EFFECT_ENTRY int32_t ShowEffectDialog(QWidget* mainWindow, QWidget* owner, const char* engineName,
                                         uint32_t format0, uint32_t format1, uint32_t format2, uint32_t format3,
                                         uint16_t format4, void* parameters)
{
    if (!parameters || !engineName)
        return EffectCode::InvalidParameter;
    const effects::EffectDescription& effect = effects::effectDescription();
    // The engine named must be this dialog's own: its parameter block is laid out for it.
    if (std::strcmp(engineName, effect.engine) != 0)
        return EffectCode::IncompatibleVersion;
    uint8_t bytes[kWaveFormatSize];
    const uint32_t words[4] = {format0, format1, format2, format3};
    // The format's first 16 bytes arrive as four words, lowest byte first: format0 = 0x00020001
    // gives the bytes 01 00 02 00.
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            bytes[4 * word + byte] = uint8_t(words[word] >> (8 * byte));
    // The last two bytes come from the 16-bit word, again low byte first.
    bytes[16] = uint8_t(format4);
    bytes[17] = uint8_t(format4 >> 8);
    const WaveFormatEx format = parseWaveFormat(bytes, kWaveFormatSize);
    auto& block = *static_cast<effects::ParameterBlock*>(parameters);
    // The owner is preferred as the dialog's parent, with the main window used when it is null; OK
    // maps to Ok and anything else to Cancelled.
    return effects::showEffectDialog(effect, block, format, owner ? owner : mainWindow) ? EffectCode::Ok
                                                                                      : EffectCode::Cancelled;
}

// These initialisations stop the build if an entry's signature no longer matches the
// function-pointer types the interface declares.
[[maybe_unused]] static constexpr GetEffectInfoFunction kInfoShape = &GetEffectInfo;
[[maybe_unused]] static constexpr ShowEffectDialogFunction kDialogShape = &ShowEffectDialog;
[[maybe_unused]] static constexpr EffectInterfaceVersionFunction kVersionShape = &EffectInterfaceVersion;
