/*
 * Implements the preferences both programs share, over a SettingsStore key, an AudioEngine and the
 * message boxes. Loading reads each value through read(), which keeps the default on any failed
 * read and records in m_unreadable the names whose read failed in the store. The load steps fill
 * m_tempFolder and the two DeviceChoice members, and checkTempFolder and applyToEngine then work
 * from that state. The window's OK goes through the accept methods, which call chosen() for what
 * they take. Saving writes every value except those still in m_unreadable, so a stored value that
 * could not be read is left as it is.
 */
#include "common/PreferencesCore.h"

#include "common/Log.h"
#include "common/Util.h"
#include "platform/ui/Messages.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileRemoval.h"
#include "platform/files/TempName.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

PreferencesCore::PreferencesCore(QString settingsKey, QString productName, platform::SettingsStore& store,
                                 platform::audio::AudioEngine& engine, const platform::Messages& messages,
                                 ErrorCodeMap playerMap)
    : m_settingsKey(std::move(settingsKey))
    , m_productName(std::move(productName))
    , m_store(store)
    , m_engine(engine)
    , m_messages(messages)
    , m_playerMap(playerMap)
    , m_input(DeviceDirection::Input, engine)
    , m_output(DeviceDirection::Output, engine)
{
    // Seeds the folder state with the system's folder, so GetTempPath has a folder even before any
    // load.
    m_tempFolder.reset(GetDefaultTempPath());
}

QString PreferencesCore::GetTempPath()
{
    return m_tempFolder.fieldOrDefault(GetDefaultTempPath());
}

QString PreferencesCore::GetDefaultTempPath()
{
    QString folder = QDir::tempPath();
    // Paths are built by appending file names, so "/tmp" becomes "/tmp/".
    AddTrailingBackslash(folder);
    return folder;
}

QString PreferencesCore::browseFolder(const QString& fieldText) const
{
    // The trimmed text is both the browser's starting folder and the result on cancel, so a
    // cancelled browse still strips blanks typed around the path.
    const QString start = fieldText.trimmed();
    const std::optional<QString> chosen =
        m_messages.interaction().chooseFolder(QStringLiteral("Select Folder for Temp Files"), start);
    return chosen ? *chosen : start;
}

bool PreferencesCore::isUsableFolder(const QString& folder)
{
    // Empty text is refused before QFileInfo is asked, and a path naming a file rather than a
    // folder fails isDir.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The folder's mode bits do not tell for a read-only file system, nor for root: a file is made
    // (noted in the journal first, as every temporary file) and removed again.
    const QString probe = platform::createTempFile(folder, QStringLiteral(".va-probe-"));
    // An empty name means no file could be made there, which is taken as not writable.
    if (probe.isEmpty())
        return false;
    // The answer rests only on the probe having been made; how the removal ends is not checked.
    platform::removeFileInBackground(probe);
    return true;
}

bool PreferencesCore::openKey()
{
    // createKey is only tried when the key is missing.
    if (m_store.keyExists(m_settingsKey) || m_store.createKey(m_settingsKey))
        return true;
    qCWarning(lcCommon) << "cannot open or create the settings key" << m_settingsKey;
    m_messages.ShowErrorMessage(185);
    return false;
}

template <typename T, typename Read>
bool PreferencesCore::read(const char* name, T& value, Read readValue)
{
    const QString valueName = QString::fromLatin1(name);
    const platform::SettingsRead<T> result = readValue(valueName);
    if (result.ok()) {
        value = result.value;
        return true;
    }
    // A missing value or one of another type is not recorded, so saving writes the default over
    // it; only a store failure protects the stored value.
    if (result.status == platform::SettingsReadStatus::Failed) {
        qCWarning(lcCommon) << "cannot read the setting" << valueName << "of" << m_settingsKey
                            << "; its default is used and the stored value kept";
        m_unreadable.insert(valueName);
    }
    return false;
}

bool PreferencesCore::readString(const char* name, QString& value)
{
    // The three readers differ only in the store call the lambda makes; the lambda captures this
    // by reference and runs at once inside read().
    return read(name, value, [&](const QString& n) { return m_store.readString(m_settingsKey, n); });
}

bool PreferencesCore::readInteger(const char* name, int32_t& value)
{
    return read(name, value, [&](const QString& n) { return m_store.readInteger(m_settingsKey, n); });
}

bool PreferencesCore::readBool(const char* name, bool& value)
{
    return read(name, value, [&](const QString& n) { return m_store.readBool(m_settingsKey, n); });
}

bool PreferencesCore::loadTempFolderAndSwitch()
{
    QString folder;
    // Both reads run before the results are combined, so the switch is read even when the folder's
    // read failed.
    const bool folderRead = readString(PreferenceValue::TempPath, folder);
    // An empty folder, whether missing or unreadable, becomes the system's; cleanPath turns
    // "/data//tmp/../work/" into "/data/work", and the next line adds the "/" back.
    folder = folder.isEmpty() ? GetDefaultTempPath() : QDir::cleanPath(folder);
    AddTrailingBackslash(folder);
    m_tempFolder.reset(folder);
    const bool switchRead = readBool(PreferenceValue::AlwaysTestLevels, m_alwaysTestLevels);
    return folderRead && switchRead;
}

bool PreferencesCore::loadDevices()
{
    // -1 stays when the index cannot be read: it stands for no stored choice, which deviceIndex
    // turns into the engine's preferred device.
    int32_t input = -1;
    int32_t output = -1;
    QString inputName;
    QString outputName;
    const bool inputRead = readInteger(PreferenceValue::InputDevice, input);
    const bool outputRead = readInteger(PreferenceValue::OutputDevice, output);
    // The names' results do not count toward the return value, but a name whose read failed still
    // goes into m_unreadable.
    readString(PreferenceValue::InputDeviceName, inputName);
    readString(PreferenceValue::OutputDeviceName, outputName);
    m_input.setStored(inputRead ? input : -1, inputName);
    m_output.setStored(outputRead ? output : -1, outputName);
    return inputRead && outputRead;
}

void PreferencesCore::checkTempFolder()
{
    const QString folder = m_tempFolder.current();
    if (isUsableFolder(folder))
        return;
    const QString system = GetDefaultTempPath();
    qCWarning(lcCommon) << "the temporary folder" << folder << "does not exist or cannot be written to; using"
                        << system;
    // Message 441 gets the product name and the folder used instead.
    m_messages.ShowErrorMessage(441, {m_productName, system});
    // The stored folder stays as it is until the user chooses another one: a drive that is not
    // mounted today may be back tomorrow.
    m_tempFolder.fallBack(system);
}

void PreferencesCore::applyToEngine()
{
    ShowMappedError(m_messages, m_engine.SetTempPath(m_tempFolder.current()), m_playerMap);
    m_input.build(m_messages, m_playerMap);
    m_output.build(m_messages, m_playerMap);
}

bool PreferencesCore::write(const char* name, const platform::SettingsValue& value)
{
    const QString valueName = QString::fromLatin1(name);
    // A protected value counts as written, so it never makes saving fail and never triggers 187.
    if (m_unreadable.contains(valueName)) {
        qCInfo(lcCommon) << "the setting" << valueName << "was not read and not changed; left as stored";
        return true;
    }
    if (m_store.writeValue(m_settingsKey, valueName, value))
        return true;
    qCWarning(lcCommon) << "cannot write the setting" << valueName << "of" << m_settingsKey;
    return false;
}

bool PreferencesCore::writeString(const char* name, const QString& value)
{
    return write(name, value);
}

bool PreferencesCore::writeInteger(const char* name, int32_t value)
{
    // Integers and bools are both stored as qint32; a bool becomes 1 or 0.
    return write(name, qint32(value));
}

bool PreferencesCore::writeBool(const char* name, bool value)
{
    return write(name, qint32(value ? 1 : 0));
}

bool PreferencesCore::saveShared()
{
    // Every value is tried, whatever failed before it.
    bool ok = writeString(PreferenceValue::TempPath, m_tempFolder.folderToSave());
    // The write comes first in each "&&" so it runs even after an earlier failure; "ok && write"
    // would skip every write after the first failure.
    ok = writeBool(PreferenceValue::AlwaysTestLevels, m_alwaysTestLevels) && ok;
    ok = writeInteger(PreferenceValue::InputDevice, m_input.storedIndex()) && ok;
    ok = writeInteger(PreferenceValue::OutputDevice, m_output.storedIndex()) && ok;
    ok = writeString(PreferenceValue::InputDeviceName, m_input.storedName()) && ok;
    ok = writeString(PreferenceValue::OutputDeviceName, m_output.storedName()) && ok;
    return ok;
}

int PreferencesCore::finishSave(bool allWritten)
{
    // One message for the whole save, however many writes failed.
    if (allWritten)
        return 0;
    m_messages.ShowErrorMessage(187);
    return 187;
}

bool PreferencesCore::acceptTempFolder(const QString& text)
{
    if (!isUsableFolder(text)) {
        m_messages.ShowErrorMessage(180);
        return false;
    }
    // A relative text is made absolute against the process's working folder, then cleaned and
    // given its trailing "/".
    QString folder = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
    AddTrailingBackslash(folder);
    // Marked as chosen before the comparison, so the folder is saved even when it equals the
    // current one and its stored value was unreadable.
    chosen(PreferenceValue::TempPath);
    if (m_tempFolder.choose(folder))
        m_messages.ShowMessageById(421, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
    return true;
}

void PreferencesCore::acceptSwitch(bool alwaysTestLevels)
{
    m_alwaysTestLevels = alwaysTestLevels;
    chosen(PreferenceValue::AlwaysTestLevels);
}

void PreferencesCore::acceptDevices(int inputPosition, int outputPosition)
{
    // A negative position, as a list with no selection gives, leaves that device and its
    // unreadable mark untouched.
    if (inputPosition >= 0) {
        m_input.choose(inputPosition, m_messages, m_playerMap);
        chosen(PreferenceValue::InputDevice);
        chosen(PreferenceValue::InputDeviceName);
    }
    if (outputPosition >= 0) {
        m_output.choose(outputPosition, m_messages, m_playerMap);
        chosen(PreferenceValue::OutputDevice);
        chosen(PreferenceValue::OutputDeviceName);
    }
}
