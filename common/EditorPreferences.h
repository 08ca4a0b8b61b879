#pragma once
// The editor's preferences, kept under "\Software\Vexal Audio\Zuq Editor\Settings": the shared
// ones (temporary folder, level test, devices) plus the folder for ripped music and the switches
// of the song-information dialog and of the update check. Made and loaded at program start and
// saved at program end; other parts of the editor read them through the accessors, on the GUI
// thread (GetTempPath and GetDefaultTempPath from any thread).

#include "common/PreferencesCore.h"

#include <QString>

inline constexpr char kEditorSettingsKey[] = "\\Software\\Vexal Audio\\Zuq Editor\\Settings";

namespace PreferenceValue {
inline constexpr char RipFolder[] = "Rip To Music Library Path";
inline constexpr char SongInfoDialog[] = "Song Info Dialog";
inline constexpr char CheckForUpdate[] = "Check For Update";
} // namespace PreferenceValue

// What the window hands over on OK.
struct EditorPreferencesChoice {
    QString tempFolder; // the fields' texts
    QString ripFolder;
    bool alwaysTestLevels = false;
    bool showSongInfoDialog = true;
    int inputPosition = -1; // the chosen entry of inputDevices().entries(); -1: none
    int outputPosition = -1;
};

class EditorPreferences : public PreferencesCore {
public:
    // messages are the editor's and playerMap its player code map; store, engine and messages must
    // outlive the preferences.
    EditorPreferences(platform::SettingsStore& store, platform::audio::AudioEngine& engine,
                      const platform::Messages& messages, ErrorCodeMap playerMap);

    // Reads the settings (each unreadable value gives its default), tells about a temporary folder
    // that is gone (441), replaces a rip folder that is gone by its default, gives the engine the
    // temporary folder and builds the device lists. 0 when every value was read; 186 when one was
    // missing or unreadable; 185 when the key could not be opened (shown).
    int load();
    // Writes the settings. 0, or the id of the message shown: 185 the key cannot be opened, 187 a
    // value could not be written.
    int save();

    // The window's OK: false (the window stays open, 180 shown) when the temporary folder cannot be
    // used, or when the rip folder was changed to one that does not exist. Otherwise the choice is
    // taken (421 when the temporary folder changed: it is used from the next start), the devices
    // are selected in the engine and the settings are saved, so that what reads them from the store
    // meanwhile finds them.
    bool accept(const EditorPreferencesChoice& choice);

    // The rip folder's field; when that folder does not exist, it is first reset to its default.
    // The stored folder stays until the user chooses another one (a drive that is not mounted
    // today may be back tomorrow).
    QString GetRipFolder();
    // The user's music folder (made when missing), else the documents folder, ending with "/".
    static QString GetDefaultRipFolder();
    // As stored: the song-information dialog writes the switch to the store itself.
    bool GetShowSongInfoDialog();
    // The song-information dialog's "Do not show" box.
    void SetShowSongInfoDialog(bool show);
    bool GetCheckForUpdate() const { return m_checkForUpdate; }

    static QString helpFile() { return QStringLiteral("ZuqEditor.chm"); }
    static constexpr int kHelpContext = 16;

private:
    QString m_ripField;  // what GetRipFolder returns
    QString m_ripStored; // what a save writes; empty: the field
    bool m_showSongInfoDialog = true;
    bool m_checkForUpdate = true;
};
