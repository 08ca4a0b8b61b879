/*
 * Decides, for each control state of the recording window, which controls are enabled, read-only,
 * pressed, captioned or set to a value, and stores that in a table of control values.
 * controlStateRow builds a list of changes through RowBuilder, and each change touches one field
 * of one control. ControlPanel::setControlState first applies any state a row names as its base,
 * then the row itself. Later changes override earlier ones, and fields that no change touches keep
 * their previous value. controlName and controlByName translate between controls and names through
 * one table indexed by the enum.
 */
#include "recorder/window/SetControlState.h"

#include <initializer_list>

namespace recorder {

namespace {

using enum Control;

// The names must follow the Control enum's order, because both lookups treat a name's position as
// the enum value. A name out of place would be reported for the wrong control.
constexpr std::array<std::string_view, kControlCount> kNames = {
    "FileNewMenu",
    "FileCloseMenu",
    "FileSaveVoiceTrackMenu",
    "FileSaveMusicTrackMenu",
    "FileMixDownToNewFileMenu",
    "FilePreferencesMenu",
    "FileExitMenu",
    "FileOpenMenu",
    "OpenVoiceTrack",
    "OpenMusicTrack",
    "FileLaunchEditorMenu",
    "OpenConversationMenu",
    "RecordVoIPConversation",
    "OpenInEditor",
    "WelcomeScreen",
    "LaunchXVQOption",
    "UploadButton",
    "ViewZoomInMenu",
    "ViewZoomOutMenu",
    "ViewZoomToExtentsMenu",
    "ViewPositionDisplaysMenu",
    "ViewSetColorsMenu",
    "PlaybackVoiceTrackMenu",
    "PlaybackMixedTrackMenu",
    "PlaybackMusicTrackMenu",
    "PlaybackPauseMenu",
    "PlaybackStopMenu",
    "PlaybackSkipToStartMenu",
    "PlaybackSkipToEndMenu",
    "PlaybackRewindMenu",
    "PlaybackFastForwardMenu",
    "FadeInMenu",
    "FadeOutMenu",
    "EditVoiceTrackMenu",
    "EditMusicTrackMenu",
    "EditMixedTrackMenu",
    "EditVoiceTrackCoolButton",
    "EditMusicTrackCoolButton",
    "EditMixTrackCoolButton",
    "SaveVoiceTrackButton",
    "SaveMusicTrackButton",
    "MixDownToNewFileButton",
    "ZoomInButton",
    "ZoomOutButton",
    "ZoomToExtentsButton",
    "PreRecordedPlayBtn",
    "RecordingPlayBtn",
    "MixedPlayBtn",
    "PauseBtn",
    "StopBtn",
    "SkipToStartBtn",
    "SkipToEndBtn",
    "RewindBtn",
    "ForwardBtn",
    "StartStopRecordingButton",
    "VoiceRecordButton",
    "MusicRecordButton",
    "PauseRecordingButton",
    "RecSourceButton",
    "ReMixButton",
    "CurrentMusicTrackPlaybackCoolButton",
    "StopAllTracksCoolButton",
    "LoadMusicList",
    "EffectsTreeView",
    "CurrentPositionTrackBar",
    "PositionMaskEdit",
    "RecordingRightVolumeTrackBar",
    "VoiceVolumeSlider",
    "MusicVolumeSlider",
    "PreRecordedWaveDisplay",
    "RecordingWaveDisplay",
};

using Group = std::initializer_list<Control>;

// The three zoom menu items together with their three buttons.
constexpr Group kZoom = {ViewZoomInMenu, ViewZoomOutMenu, ViewZoomToExtentsMenu,
                         ZoomInButton,   ZoomOutButton,   ZoomToExtentsButton};

// All nine playback menu items; only the NoTrack state switches them as one group.
constexpr Group kPlaybackMenus = {PlaybackVoiceTrackMenu,  PlaybackMixedTrackMenu, PlaybackMusicTrackMenu,
                                  PlaybackPauseMenu,       PlaybackStopMenu,       PlaybackSkipToStartMenu,
                                  PlaybackSkipToEndMenu,   PlaybackRewindMenu,     PlaybackFastForwardMenu};

// The two pad buttons. Each non-recording state disables them, and a recording enables only the
// first.
constexpr Group kPads = {CurrentMusicTrackPlaybackCoolButton, StopAllTracksCoolButton};

// Everything that opens, imports or hands over a file: enabled with a track, disabled while sound
// plays or is recorded.
constexpr Group kOpenGroup = {FileOpenMenu, OpenVoiceTrack, OpenMusicTrack, FileLaunchEditorMenu,
                              OpenConversationMenu, RecordVoIPConversation, OpenInEditor,
                              WelcomeScreen, LaunchXVQOption, UploadButton};

// What no recording may touch: the files, the tracks' playback and edits, the zoom and the effects.
constexpr Group kRecordingGroup = {
    FileNewMenu, FilePreferencesMenu, FileMixDownToNewFileMenu, FileSaveMusicTrackMenu, FileSaveVoiceTrackMenu,
    FileCloseMenu, ViewZoomInMenu, ViewZoomOutMenu, ViewZoomToExtentsMenu, ZoomInButton, ZoomOutButton,
    ZoomToExtentsButton, PlaybackVoiceTrackMenu, PlaybackMixedTrackMenu, PlaybackMusicTrackMenu,
    PlaybackSkipToStartMenu, PlaybackSkipToEndMenu, PreRecordedPlayBtn, MixedPlayBtn, RecordingPlayBtn,
    SkipToStartBtn, SkipToEndBtn, ReMixButton, MixDownToNewFileButton, SaveMusicTrackButton,
    SaveVoiceTrackButton, EditMusicTrackCoolButton, EditMusicTrackMenu, EditVoiceTrackCoolButton,
    EditVoiceTrackMenu, EffectsTreeView};

// Accumulates a ControlStateRow. Each call appends one change per control with only one field set,
// and returns the builder so that calls chain. The order of the calls is the order apply follows,
// so a later change to the same control wins.
class RowBuilder {
public:
    // When "when" is false, nothing is appended. The controls then keep whatever earlier states
    // gave them; they do not take the opposite setting.
    RowBuilder& enable(Group controls, bool when = true) { return setEnabled(controls, true, when); }
    RowBuilder& disable(Group controls, bool when = true) { return setEnabled(controls, false, when); }
    // The read-only flag is set only on the position edit, the one control these rows make
    // read-only.
    RowBuilder& readOnly(bool value)
    {
        ControlChange change;
        change.readOnly = value;
        row.changes.emplace_back(PositionMaskEdit, change);
        return *this;
    }
    RowBuilder& value(Control control, int value)
    {
        ControlChange change;
        change.value = value;
        row.changes.emplace_back(control, change);
        return *this;
    }
    RowBuilder& caption(Control control, const QString& text)
    {
        ControlChange change;
        change.caption = text;
        row.changes.emplace_back(control, change);
        return *this;
    }
    // Marks a button as held down and gives it its caption in the same change.
    RowBuilder& pressed(Control control, const QString& text)
    {
        ControlChange change;
        change.down = true;
        change.caption = text;
        row.changes.emplace_back(control, change);
        return *this;
    }

    // The row is public so that a state can replace it whole or set its firstState, firstLayout
    // and applyFader fields directly.
    ControlStateRow row;

private:
    RowBuilder& setEnabled(Group controls, bool enabled, bool when)
    {
        if (!when)
            return *this;
        for (const Control control : controls) {
            ControlChange change;
            change.enabled = enabled;
            row.changes.emplace_back(control, change);
        }
        return *this;
    }
};

// A recording disables the recording group and leaves only the pad playback and the stop of the
// take it makes.
ControlStateRow recordingRow(Group alsoDisabled)
{
    RowBuilder b;
    b.disable(kRecordingGroup).readOnly(true).enable({CurrentMusicTrackPlaybackCoolButton});
    // alsoDisabled names the record buttons that do not stop this take. That is the voice button
    // while music records, the music button while voice records, and both when the start/stop
    // button runs the take.
    b.disable(alsoDisabled).disable({LoadMusicList}).disable(kOpenGroup);
    return b.row;
}

} // namespace

// There is no range check, so the control must be a valid enum value below kControlCount.
std::string_view controlName(Control control)
{
    return kNames[std::size_t(control)];
}

// Searches the names one by one; a name that is not in the table gives no control.
std::optional<Control> controlByName(std::string_view name)
{
    for (int i = 0; i < kControlCount; ++i) {
        if (kNames[std::size_t(i)] == name)
            return Control(i);
    }
    return std::nullopt;
}

// Maps a row's firstLayout to the state applied beneath it. Only 2 maps, to VoiceTrack, and every
// other value gives no state.
std::optional<ControlState> layoutControlState(int layoutType)
{
    if (layoutType == 2)
        return ControlState::VoiceTrack;
    return std::nullopt;
}

// Builds the row for one state alone. A state that builds on another names that state in
// firstState or firstLayout, and setControlState applies it first.
ControlStateRow controlStateRow(ControlState state, const ControlStateContext& c)
{
    RowBuilder b;
    switch (state) {
    // The base state. It enables the file, preferences, recording and effects controls and
    // disables whatever needs a track. It also sets the wave displays' placeholder captions,
    // zeroes the fader slider and asks for the fader to be applied.
    case ControlState::NoTrack:
        b.enable({FileNewMenu, FilePreferencesMenu, FileExitMenu, ViewPositionDisplaysMenu, ViewSetColorsMenu,
                  StartStopRecordingButton, VoiceRecordButton, MusicRecordButton, RecSourceButton, ReMixButton,
                  EffectsTreeView, LoadMusicList});
        b.disable({FileMixDownToNewFileMenu, MixDownToNewFileButton, FileSaveMusicTrackMenu, SaveMusicTrackButton,
                   FileSaveVoiceTrackMenu, SaveVoiceTrackButton, FileCloseMenu});
        b.disable(kZoom).disable(kPlaybackMenus);
        b.disable({PreRecordedPlayBtn, MixedPlayBtn, RecordingPlayBtn, PauseBtn, StopBtn, SkipToStartBtn,
                   SkipToEndBtn, RewindBtn, ForwardBtn, FadeInMenu, FadeOutMenu, EditVoiceTrackCoolButton,
                   EditVoiceTrackMenu, EditMusicTrackCoolButton, EditMusicTrackMenu, EditMixTrackCoolButton,
                   EditMixedTrackMenu});
        b.disable(kPads).disable({CurrentPositionTrackBar});
        b.readOnly(true)
            .caption(PreRecordedWaveDisplay, QStringLiteral("Voice Track Space."))
            .caption(RecordingWaveDisplay, QStringLiteral("Music Track Space."))
            .value(RecordingRightVolumeTrackBar, 0);
        b.row.applyFader = true;
        break;
    case ControlState::VoiceTrack:
        // Since NoTrack is applied first, only what a loaded voice track changes is listed here.
        b.row.firstState = ControlState::NoTrack;
        b.enable({FileCloseMenu}).enable(kZoom);
        b.enable({PlaybackVoiceTrackMenu, PlaybackSkipToStartMenu, PlaybackSkipToEndMenu, PreRecordedPlayBtn,
                  SkipToStartBtn, SkipToEndBtn, EditVoiceTrackCoolButton, EditVoiceTrackMenu, CurrentPositionTrackBar,
                  EffectsTreeView, LoadMusicList});
        b.enable(kOpenGroup);
        b.disable({FadeInMenu, FadeOutMenu}).disable(kPads).disable({EditMusicTrackCoolButton, EditMusicTrackMenu});
        b.readOnly(false);
        break;
    case ControlState::BothTracks:
        // Layout 2 brings in VoiceTrack, which brings in NoTrack. The order applied is therefore
        // NoTrack, then VoiceTrack, then this row.
        b.row.firstLayout = 2;
        b.enable({FileMixDownToNewFileMenu, MixDownToNewFileButton, FileSaveMusicTrackMenu, FileSaveVoiceTrackMenu,
                  SaveMusicTrackButton, SaveVoiceTrackButton, PlaybackMixedTrackMenu, PlaybackMusicTrackMenu,
                  MixedPlayBtn, RecordingPlayBtn, EditMusicTrackCoolButton, EditMusicTrackMenu,
                  EditVoiceTrackCoolButton, EditVoiceTrackMenu, FadeInMenu, FadeOutMenu, VoiceRecordButton,
                  MusicRecordButton, ReMixButton, EffectsTreeView, LoadMusicList});
        b.enable(kOpenGroup);
        b.disable(kPads).disable({PauseRecordingButton});
        break;
    case ControlState::Playing:
        // Playing has no base state: it changes only the controls listed, and every other control
        // keeps what the state before playback gave it.
        b.enable({PlaybackStopMenu, StopBtn});
        // With remixPlayback the pause and seek controls are not enabled, and the skip controls
        // further down are disabled.
        b.enable({PlaybackPauseMenu, PlaybackFastForwardMenu, PlaybackRewindMenu, PauseBtn, RewindBtn, ForwardBtn},
                 !c.remixPlayback);
        b.disable({FileNewMenu, FileCloseMenu, FilePreferencesMenu, PlaybackVoiceTrackMenu, PreRecordedPlayBtn,
                   StartStopRecordingButton, VoiceRecordButton, MusicRecordButton, ReMixButton,
                   EditMusicTrackCoolButton, EditMusicTrackMenu, EditVoiceTrackCoolButton, EditVoiceTrackMenu});
        b.disable(kPads).disable({CurrentPositionTrackBar});
        // The Mix button's playback records the fader's moves: the fader stays live then.
        b.disable({RecordingRightVolumeTrackBar}, !c.remixPlayback);
        // The save and mix items are disabled only when a music track is loaded; otherwise they
        // keep their earlier setting.
        b.disable({FileMixDownToNewFileMenu, MixDownToNewFileButton, FileSaveMusicTrackMenu, SaveMusicTrackButton,
                   FileSaveVoiceTrackMenu, SaveVoiceTrackButton},
                  c.musicTrack);
        b.disable(kOpenGroup);
        b.disable({PlaybackSkipToStartMenu, PlaybackSkipToEndMenu, SkipToStartBtn, SkipToEndBtn}, c.remixPlayback);
        b.readOnly(false);
        break;
    case ControlState::PlaybackStopped: {
        // Re-enables what Playing disabled, each group only as far as the context allows, and
        // disables the pause, stop, rewind and forward controls.
        b.enable({FileNewMenu, FileCloseMenu, FilePreferencesMenu, PlaybackVoiceTrackMenu, PlaybackSkipToEndMenu,
                  PlaybackSkipToStartMenu, SkipToStartBtn, SkipToEndBtn, CurrentPositionTrackBar,
                  RecordingRightVolumeTrackBar, OpenConversationMenu});
        b.enable(kOpenGroup);
        // While a voice or music recording is flagged, the record and remix buttons are left as
        // they were rather than disabled.
        b.enable({StartStopRecordingButton, VoiceRecordButton, MusicRecordButton, ReMixButton},
                 !c.voiceRecording && !c.musicRecording);
        b.enable({PreRecordedPlayBtn, EditVoiceTrackCoolButton, EditVoiceTrackMenu, SaveVoiceTrackButton,
                  FileSaveVoiceTrackMenu},
                 c.voiceTrack);
        b.enable({FileSaveMusicTrackMenu, SaveMusicTrackButton, EditMusicTrackCoolButton, EditMusicTrackMenu},
                 c.musicTrack);
        // Mixing down and mixed playback need both tracks.
        b.enable({FileMixDownToNewFileMenu, MixDownToNewFileButton, MixedPlayBtn}, c.voiceTrack && c.musicTrack);
        b.disable({PlaybackPauseMenu, PlaybackStopMenu, PlaybackFastForwardMenu, PlaybackRewindMenu, PauseBtn,
                   StopBtn, RewindBtn, ForwardBtn});
        b.disable(kPads);
        // As in NoTrack, the fader slider goes back to zero and the row asks for the fader to be
        // applied.
        b.value(RecordingRightVolumeTrackBar, 0).readOnly(false);
        b.row.applyFader = true;
        break;
    }
    case ControlState::RecordingBoth:
        // The recording row replaces the still empty row. The pause button, the pressed Stop
        // Record caption and the zeroed volume sliders are added after it.
        b.row = recordingRow({VoiceRecordButton, MusicRecordButton});
        b.enable({PauseRecordingButton});
        b.pressed(StartStopRecordingButton, QStringLiteral("Stop Record"));
        b.value(VoiceVolumeSlider, 0).value(MusicVolumeSlider, 0);
        break;
    case ControlState::VoiceWithoutMusic:
        // Like BothTracks, this state is laid over VoiceTrack and NoTrack, but it enables only the
        // voice side's save, playback and edit controls.
        b.row.firstLayout = 2;
        b.enable({FileSaveVoiceTrackMenu, SaveVoiceTrackButton, PlaybackVoiceTrackMenu, PreRecordedPlayBtn,
                  EditVoiceTrackCoolButton, EditVoiceTrackMenu, FadeInMenu, FadeOutMenu, VoiceRecordButton,
                  MusicRecordButton, ReMixButton, EffectsTreeView, LoadMusicList});
        b.enable(kOpenGroup);
        b.disable(kPads).disable({PauseRecordingButton});
        break;
    case ControlState::MusicWithoutVoice:
        // Layout 14 maps to no state, so this row is applied alone over whatever state came before
        // it.
        b.row.firstLayout = 14;
        b.enable({FileNewMenu, FileSaveMusicTrackMenu, SaveMusicTrackButton, FileCloseMenu, FilePreferencesMenu,
                  FileExitMenu});
        b.enable(kZoom);
        b.enable({PlaybackMusicTrackMenu, PlaybackSkipToStartMenu, PlaybackSkipToEndMenu, RecordingPlayBtn,
                  SkipToStartBtn, SkipToEndBtn, EditMusicTrackCoolButton, EditMusicTrackMenu, FadeInMenu,
                  FadeOutMenu, VoiceRecordButton, MusicRecordButton, ReMixButton, CurrentPositionTrackBar,
                  EffectsTreeView, LoadMusicList});
        b.enable(kOpenGroup);
        b.disable(kPads).disable({PauseRecordingButton});
        b.readOnly(false);
        break;
    case ControlState::RecordingMusic:
        // In each single-track recording, only the volume slider of the track being recorded is
        // zeroed.
        b.row = recordingRow({VoiceRecordButton});
        b.value(MusicVolumeSlider, 0);
        break;
    case ControlState::RecordingVoice:
        b.row = recordingRow({MusicRecordButton});
        b.value(VoiceVolumeSlider, 0);
        break;
    }
    return b.row;
}

void ControlPanel::apply(const ControlStateRow& row)
{
    // Copies into the control's stored value only the fields a change sets. Changes are taken in
    // order, so when a control is changed twice the last change wins.
    for (const auto& [control, change] : row.changes) {
        ControlValue& v = m_values[std::size_t(control)];
        if (change.enabled)
            v.enabled = *change.enabled;
        if (change.readOnly)
            v.readOnly = *change.readOnly;
        if (change.down)
            v.down = *change.down;
        if (change.caption)
            v.caption = *change.caption;
        if (change.value)
            v.value = *change.value;
    }
}

// The base states get the same context as the requested state. For example, in BothTracks the
// FadeInMenu is disabled by NoTrack, disabled again by VoiceTrack, and finally enabled by
// BothTracks' own row, which is applied last.
void ControlPanel::setControlState(ControlState state, const ControlStateContext& context)
{
    const ControlStateRow row = controlStateRow(state, context);
    if (row.firstState)
        setControlState(*row.firstState, context);
    if (const auto layoutState = layoutControlState(row.firstLayout))
        setControlState(*layoutState, context);
    apply(row);
}

} // namespace recorder
