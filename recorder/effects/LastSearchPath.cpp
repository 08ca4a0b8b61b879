/*
 * Remembers a search folder under a settings key and asks the user for one. The read and write
 * helpers store one named value under the key given. chooseSearchFolder runs its steps in order:
 * read the value, drop and report a remembered folder that is gone, offer one that exists, then
 * open the browser. It never writes the store; the caller stores the answer.
 */
#include "recorder/effects/LastSearchPath.h"

#include "recorder/Log.h"

#include "platform/settings/SettingsStore.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace recorder {

namespace {

// The same value name is used under every key, so each key holds exactly one remembered folder.
const char kValueName[] = "LASTSEARCHPATH";
// Used only for the gone-folder notice; the reuse question is shown with an empty caption.
const char kNoticeCaption[] = "Vexal Audio";

// Where the browser opens without a remembered folder: the user's music folder, else home.
QString browseStart()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The music location can be empty or missing on disk, so both checks come before home is used.
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

} // namespace

QString effectRootKey()
{
    return QStringLiteral("\\CLSID\\{AA2E9DF0-898A-4bcb-BE4B-0BFCA0E6D525}");
}

QString wizardSearchKey()
{
    return QStringLiteral("\\CLSID\\{CA708CFC-D0E1-4ebe-B035-4CEC783EAFB1}");
}

QString readLastSearchPath(const platform::SettingsStore& store, const QString& key)
{
    const auto read = store.readString(key, QString::fromLatin1(kValueName));
    // A failed read gives an empty string, the same as a value that holds an empty string.
    return read.ok() ? read.value : QString();
}

bool writeLastSearchPath(platform::SettingsStore& store, const QString& key, const QString& folder)
{
    // createKey runs only when the key is missing, and writeString runs only once the key exists.
    if ((store.keyExists(key) || store.createKey(key)) && store.writeString(key, QString::fromLatin1(kValueName), folder))
        return true;
    qCWarning(lcRecorder) << "cannot remember the search folder" << folder << "under" << key;
    return false;
}

SearchFolderQuestions effectRootQuestions()
{
    return {effectRootKey(), QStringLiteral("Do you want to load the last set directory?\n"),
            QStringLiteral("Select effects folder"),
            QStringLiteral("Last set directory does not exist. Please select another directory.")};
}

SearchFolderQuestions wizardSearchQuestions()
{
    return {wizardSearchKey(), QStringLiteral("Do you want to load the last set directory ?\n"),
            QStringLiteral("Where are your Tracks?"), QString()};
}

std::optional<QString> chooseSearchFolder(const platform::SettingsStore& store, const platform::Messages& messages,
                                          const SearchFolderQuestions& questions)
{
    QString folder = readLastSearchPath(store, questions.key);
    // A separate check is needed because an empty read cannot tell a missing value from a stored
    // empty one; only a stored value leads to a notice.
    const bool stored = store.valueExists(questions.key, QString::fromLatin1(kValueName));
    if (stored && (folder.isEmpty() || !QFileInfo(folder).isDir())) {
        // A stored empty folder shows emptyGone: the effects text, or nothing for the wizard,
        // whose emptyGone is empty. A stored folder that is missing always gets the notice with
        // its path.
        const QString notice = folder.isEmpty()
            ? questions.emptyGone
            : QStringLiteral("Last set directory %1 does not exist. Please select another directory.").arg(folder);
        if (!notice.isEmpty())
            messages.ShowMessageBox(notice, QString::fromLatin1(kNoticeCaption),
                                    platform::MB_OK | platform::MB_ICONINFORMATION);
        // Cleared so the folder is not offered and the browser opens at browseStart.
        folder.clear();
    }
    if (!folder.isEmpty()) {
        switch (messages.ShowMessageBox(questions.askToReuse + folder, {},
                                        platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
        case platform::IDYES:
            return folder;
        case platform::IDNO:
            break;
        // Cancel and any other answer, such as closing the box, end the choice.
        default:
            return std::nullopt;
        }
    }
    const std::optional<QString> chosen =
        messages.interaction().chooseFolder(questions.browseTitle, folder.isEmpty() ? browseStart() : folder);
    // A browse that returns an empty path counts as a cancel.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace recorder
