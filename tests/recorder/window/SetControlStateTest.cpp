// The recording window's control states. Each row of the table below is written out by hand from
// the window's documented behaviour, control by control, and the code's rows are compared with it
// by name; the scenarios then run whole roads (load, record, play, stop) on the control panel.
#include "recorder/window/SetControlState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace recorder;

namespace {

// The groups, as documented.
const std::string kZoom = " ViewZoomInMenu ViewZoomOutMenu ViewZoomToExtentsMenu ZoomInButton ZoomOutButton"
                          " ZoomToExtentsButton ";
// Each group string starts and ends with a space, so joining groups with + never glues two names
// together. words() splits on any whitespace, so the doubled spaces that joining leaves are
// harmless.
const std::string kAllPlaybackMenus = " PlaybackVoiceTrackMenu PlaybackMixedTrackMenu PlaybackMusicTrackMenu"
                                      " PlaybackPauseMenu PlaybackStopMenu PlaybackSkipToStartMenu"
                                      " PlaybackSkipToEndMenu PlaybackRewindMenu PlaybackFastForwardMenu ";
// Both pads appear only on disabled lists in this table. The three recording rows enable
// CurrentMusicTrackPlaybackCoolButton alone and never StopAllTracksCoolButton.
const std::string kPads = " CurrentMusicTrackPlaybackCoolButton StopAllTracksCoolButton ";
// The open and launch group is enabled by the VoiceTrack, BothTracks, VoiceWithoutMusic and
// MusicWithoutVoice rows and by every stopped row through stoppedBase. It is disabled by every
// Playing row through playingDisabled and by all three recording rows, the same split
// OpenGroupFollowsItsNote checks.
const std::string kNote1 = " FileOpenMenu OpenVoiceTrack OpenMusicTrack FileLaunchEditorMenu OpenConversationMenu"
                           " RecordVoIPConversation OpenInEditor WelcomeScreen LaunchXVQOption UploadButton ";
// Every recording row disables these controls. Each row then adds its own record buttons,
// LoadMusicList and kNote1 on top.
const std::string kNote2Disabled = " FileNewMenu FilePreferencesMenu FileMixDownToNewFileMenu FileSaveMusicTrackMenu"
                                   " FileSaveVoiceTrackMenu FileCloseMenu" + kZoom +
                                   " PlaybackVoiceTrackMenu PlaybackMixedTrackMenu PlaybackMusicTrackMenu"
                                   " PlaybackSkipToStartMenu PlaybackSkipToEndMenu PreRecordedPlayBtn MixedPlayBtn"
                                   " RecordingPlayBtn SkipToStartBtn SkipToEndBtn ReMixButton MixDownToNewFileButton"
                                   " SaveMusicTrackButton SaveVoiceTrackButton EditMusicTrackCoolButton"
                                   " EditMusicTrackMenu EditVoiceTrackCoolButton EditVoiceTrackMenu EffectsTreeView ";

// One expected row for one state and context pair. Every part is written in the notation render()
// produces, so each check compares sets and the order of names never matters.
struct Expected {
    ControlState state;
    // Passed straight to controlStateRow. Rows whose state ignores the context still carry one.
    ControlStateContext context;
    // Compared as a plain string. "state N" means the row first runs the state whose integer value
    // is N, and "layout N" means it first runs layout N.
    std::string first;    // "state N", "layout N" or empty
    std::string enabled;  // objectNames
    std::string disabled;
    // Read by others(). A name followed by readOnly, editable or down is one entry, while
    // Name=value and applyFader are single words. A caption sits in double quotes right after its
    // name and may contain spaces.
    std::string other;    // PositionMaskEdit readOnly|editable, Name=value, Name"caption", Name down, applyFader
};

// The flags follow the order describe() prints them: voice track, music track, voice recording,
// music recording, remix playback. The last three default to false, so most rows only name the
// tracks.
ControlStateContext ctx(bool voice, bool music, bool voiceRec = false, bool musicRec = false, bool remix = false)
{
    return {voice, music, voiceRec, musicRec, remix};
}

// Fragments shared by several rows are built once here. Changing one fragment changes the
// expectation of every row that adds it.
std::vector<Expected> expectedTable()
{
    // NoTrack disables saving, closing, zoom, every playback menu and button, fades, edits, the
    // pads and the position track bar.
    const std::string state1Disabled =
        " FileMixDownToNewFileMenu MixDownToNewFileButton FileSaveMusicTrackMenu SaveMusicTrackButton"
        " FileSaveVoiceTrackMenu SaveVoiceTrackButton FileCloseMenu" + kZoom + kAllPlaybackMenus +
        " PreRecordedPlayBtn MixedPlayBtn RecordingPlayBtn PauseBtn StopBtn SkipToStartBtn SkipToEndBtn RewindBtn"
        " ForwardBtn FadeInMenu FadeOutMenu EditVoiceTrackCoolButton EditVoiceTrackMenu EditMusicTrackCoolButton"
        " EditMusicTrackMenu EditMixTrackCoolButton EditMixedTrackMenu" + kPads + " CurrentPositionTrackBar";
    // Every Playing row disables this list. The plain rows add RecordingRightVolumeTrackBar and
    // the remix row adds the skips instead, so the fader stays enabled only while a remix plays.
    const std::string playingDisabled =
        " FileNewMenu FileCloseMenu FilePreferencesMenu PlaybackVoiceTrackMenu PreRecordedPlayBtn"
        " StartStopRecordingButton VoiceRecordButton MusicRecordButton ReMixButton EditMusicTrackCoolButton"
        " EditMusicTrackMenu EditVoiceTrackCoolButton EditVoiceTrackMenu" + kPads + " CurrentPositionTrackBar" + kNote1;
    // Only the plain Playing rows enable pause, rewind and fast-forward; the remix row enables
    // Stop and nothing else.
    const std::string playingTransport = " PlaybackPauseMenu PlaybackFastForwardMenu PlaybackRewindMenu PauseBtn"
                                         " RewindBtn ForwardBtn ";
    // BothTracks enables mix-down and both saves. Playing rows that have a music track disable
    // them again.
    const std::string musicFiles = " FileMixDownToNewFileMenu MixDownToNewFileButton FileSaveMusicTrackMenu"
                                   " FileSaveVoiceTrackMenu SaveMusicTrackButton SaveVoiceTrackButton ";
    // Only the remix Playing row disables the skips; the plain rows leave them as the previous row
    // set them.
    const std::string skips = " PlaybackSkipToStartMenu PlaybackSkipToEndMenu SkipToStartBtn SkipToEndBtn ";
    // Every PlaybackStopped row enables this base, whatever the context. The per-context groups
    // below are added on top of it.
    const std::string stoppedBase = " FileNewMenu FileCloseMenu FilePreferencesMenu PlaybackVoiceTrackMenu"
                                    " PlaybackSkipToEndMenu PlaybackSkipToStartMenu SkipToStartBtn SkipToEndBtn"
                                    " CurrentPositionTrackBar RecordingRightVolumeTrackBar OpenConversationMenu" +
                                    kNote1;
    // Added to a stopped row only when neither recording flag is set. If either flag is set, these
    // buttons keep whatever state the previous row left them in.
    const std::string recordButtons = " StartStopRecordingButton VoiceRecordButton MusicRecordButton ReMixButton ";
    // voiceItems join the stopped rows that have a voice track, and musicItems those with a music
    // track. mixItems join only the row that has both.
    const std::string voiceItems = " PreRecordedPlayBtn EditVoiceTrackCoolButton EditVoiceTrackMenu"
                                   " SaveVoiceTrackButton FileSaveVoiceTrackMenu ";
    const std::string musicItems = " FileSaveMusicTrackMenu SaveMusicTrackButton EditMusicTrackCoolButton"
                                   " EditMusicTrackMenu ";
    const std::string mixItems = " FileMixDownToNewFileMenu MixDownToNewFileButton MixedPlayBtn ";
    // Every stopped row disables the stop and transport controls and the pads, independent of
    // context.
    const std::string stoppedDisabled = " PlaybackPauseMenu PlaybackStopMenu PlaybackFastForwardMenu"
                                        " PlaybackRewindMenu PauseBtn StopBtn RewindBtn ForwardBtn" + kPads;
    // In every stopped row the fader is set to 0 and applied, and the position field becomes
    // editable.
    const std::string stoppedOther = "RecordingRightVolumeTrackBar=0 applyFader PositionMaskEdit editable";

    // Playing and PlaybackStopped get one row per context their rows distinguish. Every other
    // state has a single row, because RowsThatDoNotDependOnTheWindowIgnoreIt checks that its row
    // ignores the context.
    return {
        {ControlState::NoTrack, ctx(false, false), "",
         "FileNewMenu FilePreferencesMenu FileExitMenu ViewPositionDisplaysMenu ViewSetColorsMenu"
         " StartStopRecordingButton VoiceRecordButton MusicRecordButton RecSourceButton ReMixButton"
         " EffectsTreeView LoadMusicList",
         state1Disabled,
         "PositionMaskEdit readOnly PreRecordedWaveDisplay\"Voice Track Space.\""
         " RecordingWaveDisplay\"Music Track Space.\" RecordingRightVolumeTrackBar=0 applyFader"},
        {ControlState::VoiceTrack, ctx(true, false), "state 1",
         "FileCloseMenu" + kZoom + "PlaybackVoiceTrackMenu PlaybackSkipToStartMenu PlaybackSkipToEndMenu"
         " PreRecordedPlayBtn SkipToStartBtn SkipToEndBtn EditVoiceTrackCoolButton EditVoiceTrackMenu"
         " CurrentPositionTrackBar EffectsTreeView LoadMusicList" + kNote1,
         "FadeInMenu FadeOutMenu" + kPads + "EditMusicTrackCoolButton EditMusicTrackMenu",
         "PositionMaskEdit editable"},
        {ControlState::BothTracks, ctx(true, true), "layout 2",
         musicFiles + "PlaybackMixedTrackMenu PlaybackMusicTrackMenu MixedPlayBtn RecordingPlayBtn"
         " EditMusicTrackCoolButton EditMusicTrackMenu EditVoiceTrackCoolButton EditVoiceTrackMenu FadeInMenu"
         " FadeOutMenu VoiceRecordButton MusicRecordButton ReMixButton EffectsTreeView LoadMusicList" + kNote1,
         kPads + "PauseRecordingButton", ""},
        // playing: with or without the music track, a plain or a re-mix playback
        {ControlState::Playing, ctx(true, false), "", "PlaybackStopMenu StopBtn" + playingTransport,
         playingDisabled + " RecordingRightVolumeTrackBar", "PositionMaskEdit editable"},
        {ControlState::Playing, ctx(true, true), "", "PlaybackStopMenu StopBtn" + playingTransport,
         playingDisabled + " RecordingRightVolumeTrackBar" + musicFiles, "PositionMaskEdit editable"},
        {ControlState::Playing, ctx(true, true, false, false, true), "", "PlaybackStopMenu StopBtn",
         playingDisabled + musicFiles + skips, "PositionMaskEdit editable"},
        {ControlState::Playing, ctx(false, true), "", "PlaybackStopMenu StopBtn" + playingTransport,
         playingDisabled + " RecordingRightVolumeTrackBar" + musicFiles, "PositionMaskEdit editable"},
        // stopped: each combination of tracks, and a library still recording
        {ControlState::PlaybackStopped, ctx(false, false), "", stoppedBase + recordButtons, stoppedDisabled,
         stoppedOther},
        {ControlState::PlaybackStopped, ctx(true, false), "", stoppedBase + recordButtons + voiceItems,
         stoppedDisabled, stoppedOther},
        {ControlState::PlaybackStopped, ctx(false, true), "", stoppedBase + recordButtons + musicItems,
         stoppedDisabled, stoppedOther},
        {ControlState::PlaybackStopped, ctx(true, true), "",
         stoppedBase + recordButtons + voiceItems + musicItems + mixItems, stoppedDisabled, stoppedOther},
        {ControlState::PlaybackStopped, ctx(true, true, true, false), "",
         stoppedBase + voiceItems + musicItems + mixItems, stoppedDisabled, stoppedOther},
        {ControlState::PlaybackStopped, ctx(true, true, false, true), "",
         stoppedBase + voiceItems + musicItems + mixItems, stoppedDisabled, stoppedOther},
        {ControlState::RecordingBoth, ctx(false, false), "",
         "PauseRecordingButton CurrentMusicTrackPlaybackCoolButton",
         kNote2Disabled + "VoiceRecordButton MusicRecordButton LoadMusicList" + kNote1,
         "PositionMaskEdit readOnly StartStopRecordingButton down StartStopRecordingButton\"Stop Record\""
         " VoiceVolumeSlider=0 MusicVolumeSlider=0"},
        {ControlState::VoiceWithoutMusic, ctx(true, false), "layout 2",
         "FileSaveVoiceTrackMenu SaveVoiceTrackButton PlaybackVoiceTrackMenu PreRecordedPlayBtn"
         " EditVoiceTrackCoolButton EditVoiceTrackMenu FadeInMenu FadeOutMenu VoiceRecordButton MusicRecordButton"
         " ReMixButton EffectsTreeView LoadMusicList" + kNote1,
         kPads + "PauseRecordingButton", ""},
        {ControlState::MusicWithoutVoice, ctx(false, true), "layout 14",
         "FileNewMenu FileSaveMusicTrackMenu SaveMusicTrackButton FileCloseMenu FilePreferencesMenu FileExitMenu" +
             kZoom + "PlaybackMusicTrackMenu PlaybackSkipToStartMenu PlaybackSkipToEndMenu RecordingPlayBtn"
             " SkipToStartBtn SkipToEndBtn EditMusicTrackCoolButton EditMusicTrackMenu FadeInMenu FadeOutMenu"
             " VoiceRecordButton MusicRecordButton ReMixButton CurrentPositionTrackBar EffectsTreeView"
             " LoadMusicList" + kNote1,
         kPads + "PauseRecordingButton", "PositionMaskEdit editable"},
        {ControlState::RecordingMusic, ctx(true, false), "", "CurrentMusicTrackPlaybackCoolButton",
         kNote2Disabled + "VoiceRecordButton LoadMusicList" + kNote1, "PositionMaskEdit readOnly MusicVolumeSlider=0"},
        {ControlState::RecordingVoice, ctx(false, true), "", "CurrentMusicTrackPlaybackCoolButton",
         kNote2Disabled + "MusicRecordButton LoadMusicList" + kNote1, "PositionMaskEdit readOnly VoiceVolumeSlider=0"},
    };
}

// Splits on whitespace into a set, so "A  B A" gives {A, B}. An empty string gives an empty set,
// which is how a row that enables or disables nothing is written.
std::set<std::string> words(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.insert(w);
    return out;
}

// A row as the same notation as the expected table; a control switched both ways in one row is
// reported, so that the order of its changes never decides a state.
struct Rendered {
    std::string first;
    std::set<std::string> enabled, disabled, other;
    // Controls that land in both enabled and disabled. A name listed twice in the same direction
    // collapses in the set and is not reported here.
    std::set<std::string> switchedBothWays;
};

// Each change adds an entry only for the fields it sets, so one change that sets both enabled and
// value yields two entries in two different sets.
Rendered render(const ControlStateRow& row)
{
    Rendered r;
    // firstState takes precedence when both are set, so at most one of them is shown. firstLayout
    // is tested as a number, so layout 0 reads as no layout at all.
    if (row.firstState)
        r.first = "state " + std::to_string(int(*row.firstState));
    else if (row.firstLayout)
        r.first = "layout " + std::to_string(row.firstLayout);
    if (row.applyFader)
        r.other.insert("applyFader");
    for (const auto& [control, change] : row.changes) {
        const std::string name(controlName(control));
        // An unset enabled puts the control on neither list, meaning the row leaves its enabled
        // flag as it was.
        if (change.enabled)
            (*change.enabled ? r.enabled : r.disabled).insert(name);
        if (change.readOnly)
            r.other.insert(name + (*change.readOnly ? " readOnly" : " editable"));
        if (change.down)
            r.other.insert(name + (*change.down ? " down" : " up"));
        // The caption is quoted right after the name, e.g. StartStopRecordingButton"Stop Record",
        // which is the form others() rebuilds from the table.
        if (change.caption)
            r.other.insert(name + "\"" + change.caption->toStdString() + "\"");
        // A value of 0 on RecordingRightVolumeTrackBar becomes "RecordingRightVolumeTrackBar=0".
        if (change.value)
            r.other.insert(name + "=" + std::to_string(*change.value));
    }
    for (const std::string& name : r.enabled) {
        if (r.disabled.count(name))
            r.switchedBothWays.insert(name);
    }
    return r;
}

// Splits the "other" notation, where a name and its effect are two words.
std::set<std::string> others(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        // Single-word entries are kept as they are: applyFader and any Name=value such as
        // "VoiceVolumeSlider=0".
        if (w == "applyFader" || w.find('=') != std::string::npos) {
            out.insert(w);
            continue;
        }
        // A quote opens a caption. Words are appended with one space each until the text holds two
        // quotes, so PreRecordedWaveDisplay"Voice, Track and Space." become
        // PreRecordedWaveDisplay"Voice Track Space.".
        if (const auto quote = w.find('"'); quote != std::string::npos) {
            std::string caption = w;
            while (std::count(caption.begin(), caption.end(), '"') < 2) {
                std::string more;
                in >> more;
                caption += " " + more;
            }
            out.insert(caption);
            continue;
        }
        // Otherwise the word is a control name and the next word is its effect, so
        // "StartStopRecordingButton down" becomes one entry, matching render().
        std::string effect;
        in >> effect;
        out.insert(w + " " + effect);
    }
    return out;
}

// Builds the SCOPED_TRACE text, so a failure names the state's integer and the five flags. The
// flags print as 0 or 1 because the stream has no boolalpha set.
std::string describe(const Expected& e)
{
    std::ostringstream s;
    s << "state " << int(e.state) << " voice " << e.context.voiceTrack << " music " << e.context.musicTrack
      << " voiceRec " << e.context.voiceRecording << " musicRec " << e.context.musicRecording << " remix "
      << e.context.remixPlayback;
    return s.str();
}

// For each table row, the code's row must match first, enabled, disabled and other exactly, and
// must switch no control both ways.
TEST(SetControlState, EveryRowMatchesTheDocumentedTable)
{
    std::set<ControlState> covered;
    for (const Expected& e : expectedTable()) {
        SCOPED_TRACE(describe(e));
        covered.insert(e.state);
        const Rendered r = render(controlStateRow(e.state, e.context));
        EXPECT_EQ(r.first, e.first);
        EXPECT_EQ(r.enabled, words(e.enabled));
        EXPECT_EQ(r.disabled, words(e.disabled));
        EXPECT_EQ(r.other, others(e.other));
        // gtest builds the streamed message only when the check fails, which is exactly when the
        // set has an element for begin() to point at.
        EXPECT_TRUE(r.switchedBothWays.empty()) << *r.switchedBothWays.begin();
    }
    // covered holds distinct states, so this asks that every state in kControlStates has at least
    // one table row.
    EXPECT_EQ(covered.size(), kControlStates.size());
}

// Each listed state must give the same enabled, disabled and other sets for an all-false and an
// all-true context; first is not compared. Playing and PlaybackStopped are left out because their
// table rows differ by context.
TEST(SetControlState, RowsThatDoNotDependOnTheWindowIgnoreIt)
{
    const ControlStateContext contexts[] = {ctx(false, false), ctx(true, true, true, true, true)};
    for (const ControlState state : {ControlState::NoTrack, ControlState::VoiceTrack, ControlState::BothTracks,
                                     ControlState::RecordingBoth, ControlState::VoiceWithoutMusic,
                                     ControlState::MusicWithoutVoice, ControlState::RecordingMusic,
                                     ControlState::RecordingVoice}) {
        SCOPED_TRACE(int(state));
        const Rendered a = render(controlStateRow(state, contexts[0]));
        const Rendered b = render(controlStateRow(state, contexts[1]));
        EXPECT_EQ(a.enabled, b.enabled);
        EXPECT_EQ(a.disabled, b.disabled);
        EXPECT_EQ(a.other, b.other);
    }
}

// Every state is run with ctx(true, true), and each kNote1 name must land on the expected side.
// The table test already rules out a name also appearing on the opposite side.
TEST(SetControlState, OpenGroupFollowsItsNote)
{
    const std::set<std::string> group = words(kNote1);
    const struct {
        ControlState state;
        bool enabled;
    } cases[] = {
        {ControlState::VoiceTrack, true},       {ControlState::BothTracks, true},
        {ControlState::VoiceWithoutMusic, true}, {ControlState::MusicWithoutVoice, true},
        {ControlState::Playing, false},         {ControlState::RecordingBoth, false},
        {ControlState::RecordingMusic, false},  {ControlState::RecordingVoice, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        const Rendered r = render(controlStateRow(c.state, ctx(true, true)));
        const std::set<std::string>& side = c.enabled ? r.enabled : r.disabled;
        for (const std::string& name : group)
            EXPECT_TRUE(side.count(name)) << name;
    }
}

// Walks Control(0) to Control(kControlCount - 1). Each name must be non-empty, unused by an
// earlier control, and map back to the same control through controlByName.
TEST(SetControlState, NamesAreUniqueAndFindTheirControl)
{
    std::set<std::string_view> seen;
    for (int i = 0; i < kControlCount; ++i) {
        const Control control = Control(i);
        const std::string_view name = controlName(control);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_EQ(controlByName(name), control) << name;
    }
    EXPECT_EQ(controlByName("NoSuchControl"), std::nullopt);
    EXPECT_EQ(controlName(Control::PositionMaskEdit), "PositionMaskEdit");
    EXPECT_EQ(controlName(Control::StartStopRecordingButton), "StartStopRecordingButton");
}

// Only layout 2 maps to a state here. MusicWithoutVoice's row starts with layout 14, yet that
// layout runs no state, and neither does 0.
TEST(SetControlState, OnlyLayoutTwoRunsAState)
{
    EXPECT_EQ(layoutControlState(2), ControlState::VoiceTrack);
    EXPECT_EQ(layoutControlState(14), std::nullopt);
    EXPECT_EQ(layoutControlState(0), std::nullopt);
}

// Whole roads on the panel: the state each control ends in after a series of states.
struct Scenario {
    const char* name;
    // The steps run in order on one panel, so each later row overwrites only the controls it
    // lists.
    std::vector<std::pair<ControlState, ControlStateContext>> steps;
    std::map<std::string, bool> enabled; // objectName -> expected enabled
    // How an expected string is read is decided in the loop below. readOnly and editable compare
    // the readOnly flag, and "down" requires down. A leading '=' is parsed as an integer for
    // value, and anything else is the caption without quotes.
    std::map<std::string, std::string> other; // objectName -> "readOnly", "editable", "down", "=N", caption
};

TEST(SetControlState, ScenariosEndWithTheControlsTheUserExpects)
{
    // Several expectations come from rows run earlier. In the first scenario, the caption and =0
    // can only come from the NoTrack row, because VoiceWithoutMusic's row has no other entries and
    // VoiceTrack's only makes the position field editable. In the second, MixedPlayBtn stays
    // enabled because the plain Playing row does not list it.
    const Scenario scenarios[] = {
        {"voice track loaded: 13 runs layout 2, which runs 2, which runs 1 first",
         {{ControlState::VoiceWithoutMusic, ctx(true, false)}},
         {{"FadeInMenu", true}, {"PreRecordedPlayBtn", true}, {"MixedPlayBtn", false}, {"RecordingPlayBtn", false},
          {"CurrentPositionTrackBar", true}, {"FileCloseMenu", true}, {"ZoomInButton", true},
          {"EditMusicTrackCoolButton", false}, {"StopAllTracksCoolButton", false}, {"UploadButton", true},
          {"FileMixDownToNewFileMenu", false}, {"StartStopRecordingButton", true}},
         {{"PositionMaskEdit", "editable"}, {"RecordingRightVolumeTrackBar", "=0"},
          {"PreRecordedWaveDisplay", "Voice Track Space."}}},
        {"both tracks, then a plain playback",
         {{ControlState::BothTracks, ctx(true, true)}, {ControlState::Playing, ctx(true, true)}},
         {{"PauseBtn", true}, {"RewindBtn", true}, {"StopBtn", true}, {"StartStopRecordingButton", false},
          {"RecordingRightVolumeTrackBar", false}, {"MixDownToNewFileButton", false}, {"MixedPlayBtn", true},
          {"SkipToEndBtn", true}, {"OpenVoiceTrack", false}, {"CurrentPositionTrackBar", false}},
         {{"PositionMaskEdit", "editable"}}},
        {"both tracks, then the Mix button's playback keeps the fader and drops the skips",
         {{ControlState::BothTracks, ctx(true, true)}, {ControlState::Playing, ctx(true, true, false, false, true)}},
         {{"RecordingRightVolumeTrackBar", true}, {"SkipToStartBtn", false}, {"PlaybackSkipToEndMenu", false},
          {"PauseBtn", false}, {"StopBtn", true}},
         {}},
        {"playback stopped while the music-track library records keeps recording off",
         {{ControlState::BothTracks, ctx(true, true)}, {ControlState::Playing, ctx(true, true)},
          {ControlState::PlaybackStopped, ctx(true, true, false, true)}},
         {{"VoiceRecordButton", false}, {"ReMixButton", false}, {"MixedPlayBtn", true}, {"PauseBtn", false},
          {"RecordingRightVolumeTrackBar", true}, {"OpenMusicTrack", true}},
         {{"RecordingRightVolumeTrackBar", "=0"}}},
        {"voice and music recording over an empty window",
         {{ControlState::NoTrack, ctx(false, false)}, {ControlState::RecordingBoth, ctx(false, false)}},
         {{"PauseRecordingButton", true}, {"CurrentMusicTrackPlaybackCoolButton", true},
          {"StartStopRecordingButton", true}, {"VoiceRecordButton", false}, {"FileNewMenu", false},
          {"EffectsTreeView", false}, {"LoadMusicList", false}, {"FileExitMenu", true}},
         {{"PositionMaskEdit", "readOnly"}, {"StartStopRecordingButton", "down"},
          {"VoiceVolumeSlider", "=0"}, {"MusicVolumeSlider", "=0"}}},
        {"voice recording over a music track",
         {{ControlState::MusicWithoutVoice, ctx(false, true)}, {ControlState::RecordingVoice, ctx(false, true)}},
         {{"MusicRecordButton", false}, {"VoiceRecordButton", true}, {"RecordingPlayBtn", false},
          {"CurrentMusicTrackPlaybackCoolButton", true}, {"StopAllTracksCoolButton", false}},
         {{"PositionMaskEdit", "readOnly"}}},
    };
    // In the fourth scenario, VoiceRecordButton and ReMixButton stay off because musicRecording
    // makes the stopped row skip recordButtons, leaving the Playing step's disabling in place.
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // A new panel for each scenario, so no control state carries over from the previous one.
        ControlPanel panel;
        for (const auto& [state, context] : s.steps)
            panel.setControlState(state, context);
        for (const auto& [name, enabled] : s.enabled) {
            const auto control = controlByName(name);
            // ASSERT returns from the whole test body, so one misspelled name also skips every
            // scenario after it.
            ASSERT_TRUE(control) << name;
            EXPECT_EQ(panel[*control].enabled, enabled) << name;
        }
        for (const auto& [name, expected] : s.other) {
            const auto control = controlByName(name);
            ASSERT_TRUE(control) << name;
            const ControlValue& v = panel[*control];
            if (expected == "readOnly" || expected == "editable")
                EXPECT_EQ(v.readOnly, expected == "readOnly") << name;
            else if (expected == "down")
                EXPECT_TRUE(v.down) << name;
            else if (expected.front() == '=')
                EXPECT_EQ(v.value, std::stoi(expected.substr(1))) << name;
            else
                EXPECT_EQ(v.caption.toStdString(), expected) << name;
        }
    }
}

// RecordingMusic's row lists neither StopBtn nor FileExitMenu. Both must therefore equal their
// values after the Playing step in every field ControlValue compares, not only enabled.
TEST(SetControlState, ARecordingStateKeepsWhatItsRowDoesNotList)
{
    ControlPanel panel;
    panel.setControlState(ControlState::BothTracks, ctx(true, true));
    panel.setControlState(ControlState::Playing, ctx(true, true));
    const ControlValue stopBefore = panel[Control::StopBtn];
    const ControlValue exitBefore = panel[Control::FileExitMenu];
    panel.setControlState(ControlState::RecordingMusic, ctx(true, true));
    EXPECT_EQ(panel[Control::StopBtn], stopBefore);
    EXPECT_EQ(panel[Control::FileExitMenu], exitBefore);
}

} // namespace
