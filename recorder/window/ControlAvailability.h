#pragma once
// Controls of the recording window that a track handed to the editor keeps off, whatever the
// control states say; the state table itself stays as it is.
#include "recorder/window/SetControlState.h"

namespace recorder {

// The record and play controls and the Playback menu's track items, off while the editor has a
// track.
bool lockedByEditor(Control control);

} // namespace recorder
