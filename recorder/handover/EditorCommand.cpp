/*
 * Builds the editor's program path and its argument list, one item per argument, so a file name
 * needs no quoting.
 */
#include "recorder/handover/EditorCommand.h"

#include "platform/base/ProgramFolder.h"

namespace recorder {

QString trackSwitchText(TrackSwitch trackSwitch)
{
    switch (trackSwitch) {
    case TrackSwitch::Voice:
        return QStringLiteral("/VoiceTrack");
    case TrackSwitch::Music:
        return QStringLiteral("/MusicTrack");
    case TrackSwitch::Normal:
        break;
    }
    // Normal, and any value outside the enum, both give the normal-track switch.
    return QStringLiteral("/NormalTrack");
}

QStringList editorArguments(const QString& file, TrackSwitch trackSwitch)
{
    return {file, QStringLiteral("/NoSplash"), trackSwitchText(trackSwitch)};
}

QString editorProgramPath()
{
    return platform::programFile(QStringLiteral("ZuqEditor"));
}

} // namespace recorder
