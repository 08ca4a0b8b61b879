/*
 * Parses argument lists into EditorCommandLine. readCommandLine sets flags for the exact switches
 * and keeps every other non-empty argument as a file. readArgumentBlock feeds it a received
 * block's slots. absoluteArguments uses the same switch test to leave switches alone while making
 * file paths absolute.
 */
#include "editor/start/CommandLine.h"

#include <QDir>

#include <algorithm>

TrackRole EditorCommandLine::role() const
{
    // Music is checked first, then voice. normalTrack is not consulted, since Normal is the result
    // anyway.
    if (musicTrack)
        return TrackRole::Music;
    if (voiceTrack)
        return TrackRole::Voice;
    return TrackRole::Normal;
}

namespace {

bool isBurn(const QString& argument)
{
    return argument.compare(QLatin1String(kBurnSwitch), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isEditorSwitch(const QString& argument)
{
    for (const char* word : {kNoSplashSwitch, kMusicTrackSwitch, kVoiceTrackSwitch, kNormalTrackSwitch, kUnsavedSwitch})
        if (argument == QLatin1String(word))
            return true;
    return isBurn(argument);
}

EditorCommandLine readCommandLine(const QStringList& arguments)
{
    EditorCommandLine line;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (argument == QLatin1String(kMusicTrackSwitch))
            line.musicTrack = true;
        else if (argument == QLatin1String(kVoiceTrackSwitch))
            line.voiceTrack = true;
        else if (argument == QLatin1String(kNormalTrackSwitch))
            line.normalTrack = true;
        else if (argument == QLatin1String(kUnsavedSwitch))
            line.unsaved = true;
        else if (!isEditorSwitch(argument))
            line.files << argument;
    }
    // "/NoSplash" does not stand in the hand-over block, so the first argument is the first other one.
    const auto first = std::find_if(arguments.begin(), arguments.end(),
                                    [](const QString& argument) { return argument != QLatin1String(kNoSplashSwitch); });
    // For example, "/NoSplash /burn a.wav" burns and drops a.wav, while "a.wav /Burn" opens a.wav.
    line.burn = first != arguments.end() && isBurn(*first);
    if (line.burn)
        line.files.clear();
    return line;
}

EditorCommandLine readArgumentBlock(const platform::TArgumentBlock& block)
{
    QStringList arguments;
    for (int i = 0; i < int(block.count()); ++i)
        arguments << block.slot(i);
    return readCommandLine(arguments);
}

QStringList absoluteArguments(const QStringList& arguments, const QString& workingFolder)
{
    QStringList result;
    const QDir folder(workingFolder);
    for (const QString& argument : arguments)
        result << (argument.isEmpty() || isEditorSwitch(argument) ? argument
                                                                  : QDir::cleanPath(folder.absoluteFilePath(argument)));
    return result;
}
