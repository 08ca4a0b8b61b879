/*
 * Loads, saves and accepts the editor's own preferences on top of the shared ones handled by
 * PreferencesCore. The rip folder is kept twice: m_ripField is the folder in use, which
 * GetRipFolder may replace by the default, and m_ripStored is the text read from or last chosen
 * for the store. This lets a save write back a stored folder that is gone today. load runs once
 * before use, and accept saves at once.
 */
#include "common/EditorPreferences.h"

#include "common/Log.h"
#include "common/Util.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

EditorPreferences::EditorPreferences(platform::SettingsStore& store, platform::audio::AudioEngine& engine,
                                     const platform::Messages& messages, ErrorCodeMap playerMap)
    : PreferencesCore(QString::fromLatin1(kEditorSettingsKey), QStringLiteral("ZuqEditor"), store, engine, messages,
                      playerMap)
{
}

int EditorPreferences::load()
{
    // The key's state is kept but every value is still read, so defaults are set up; 185 is
    // returned only at the end.
    const bool keyOpen = openKey();
    bool allRead = loadTempFolderAndSwitch();

    QString rip;
    // An unreadable or empty rip folder counts as not all read and leaves both fields empty, so
    // GetRipFolder later falls back to the default.
    if (readString(PreferenceValue::RipFolder, rip) && !rip.isEmpty()) {
        rip = QDir::cleanPath(rip);
        AddTrailingBackslash(rip);
    } else {
        allRead = false;
        rip.clear();
    }
    m_ripStored = rip;
    // The read comes before "&& allRead", so every value is read even after an earlier failure.
    allRead = readBool(PreferenceValue::SongInfoDialog, m_showSongInfoDialog) && allRead;
    allRead = readBool(PreferenceValue::CheckForUpdate, m_checkForUpdate) && allRead;
    allRead = loadDevices() && allRead;

    checkTempFolder();
    // The field gets the stored text before GetRipFolder may swap it for the default, while
    // m_ripStored keeps what was stored.
    m_ripField = rip;
    GetRipFolder();
    applyToEngine();
    if (!keyOpen)
        return 185;
    return allRead ? 0 : 186;
}

int EditorPreferences::save()
{
    if (!openKey())
        return 185;
    bool ok = saveShared();
    // With nothing stored, the field, by now possibly the default, is written instead.
    const QString rip = m_ripStored.isEmpty() ? m_ripField : m_ripStored;
    if (!rip.isEmpty())
        ok = writeString(PreferenceValue::RipFolder, rip) && ok;
    ok = writeBool(PreferenceValue::SongInfoDialog, m_showSongInfoDialog) && ok;
    ok = writeBool(PreferenceValue::CheckForUpdate, m_checkForUpdate) && ok;
    return finishSave(ok);
}

bool EditorPreferences::accept(const EditorPreferencesChoice& choice)
{
    // An unusable folder still goes through acceptTempFolder, and the window stays open.
    if (!isUsableFolder(choice.tempFolder)) {
        acceptTempFolder(choice.tempFolder);
        return false;
    }
    QString rip = choice.ripFolder.trimmed();
    if (!rip.isEmpty()) {
        // Relative text is made absolute and cleaned before it is compared with the field.
        rip = QDir::cleanPath(QFileInfo(rip).absoluteFilePath());
        AddTrailingBackslash(rip);
    }
    // An unchanged folder passes even if it is gone. Cleared text passes only when the field is
    // empty too, because an empty path is never a directory and gives 180.
    if (rip != m_ripField && !QFileInfo(rip).isDir()) {
        messages().ShowErrorMessage(180);
        return false;
    }
    acceptTempFolder(choice.tempFolder);
    acceptSwitch(choice.alwaysTestLevels);
    SetShowSongInfoDialog(choice.showSongInfoDialog);
    m_ripField = rip;
    m_ripStored = rip;
    chosen(PreferenceValue::RipFolder);
    acceptDevices(choice.inputPosition, choice.outputPosition);
    // The result of save is ignored, so accept gives true even when writing failed.
    save();
    return true;
}

QString EditorPreferences::GetRipFolder()
{
    if (m_ripField.isEmpty() || !QFileInfo(m_ripField).isDir()) {
        if (!m_ripField.isEmpty())
            qCInfo(lcCommon) << "the rip folder" << m_ripField << "does not exist; its default is used";
        // Only the field takes the default; m_ripStored still holds the folder the user chose.
        m_ripField = GetDefaultRipFolder();
    }
    return m_ripField;
}

QString EditorPreferences::GetDefaultRipFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // When the music folder is unknown or cannot be made, the documents folder is used without
    // being made.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcCommon) << "no music folder" << folder << "; ripped music goes to the documents folder";
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    AddTrailingBackslash(folder);
    return folder;
}

bool EditorPreferences::GetShowSongInfoDialog()
{
    // The store is read on each call because the dialog writes this switch itself.
    readBool(PreferenceValue::SongInfoDialog, m_showSongInfoDialog);
    return m_showSongInfoDialog;
}

void EditorPreferences::SetShowSongInfoDialog(bool show)
{
    m_showSongInfoDialog = show;
    chosen(PreferenceValue::SongInfoDialog);
}
