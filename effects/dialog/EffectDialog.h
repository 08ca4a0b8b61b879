#pragma once
// The settings dialog of one of our effects, made from its description: a control per setting
// (a number box, a list, or a file with its Browse button), filled from the parameter block and
// written back to it on OK.

#include "effects/description/EffectDescription.h"
#include "effects/description/ParameterBlock.h"

#include "platform/wave/WaveFormat.h"

class QWidget;

namespace effects {

// Shows the dialog modally over owner for a document of the format: true when the user confirmed
// (the block then holds the settings), false on Cancel.
bool showEffectDialog(const EffectDescription& effect, ParameterBlock& block, const WaveFormatEx& format,
                      QWidget* owner);

} // namespace effects
