#pragma once
// The folder a search for audio files starts from, remembered in the settings store as
// "LASTSEARCHPATH" (the sound-effects tree and the podcast wizard each keep their own), and the
// questions that choose it: the remembered folder when the user takes it, else one the user browses
// to.

#include <QString>

#include <optional>

namespace platform {
class Messages;
class SettingsStore;
}

namespace recorder {

// The keys of the sound-effects tree's folder and of the podcast wizard's music folder.
QString effectRootKey();
QString wizardSearchKey();

QString readLastSearchPath(const platform::SettingsStore& store, const QString& key);
// Creates the key when it is missing; false (logged) when the store refused.
bool writeLastSearchPath(platform::SettingsStore& store, const QString& key, const QString& folder);

struct SearchFolderQuestions {
    QString key;         // where the folder is remembered
    QString askToReuse;  // the question put before the remembered folder
    QString browseTitle; // the folder browser's title
    // The notice for a remembered folder that is gone when it is empty too (else nothing is said).
    QString emptyGone;
};

// The sound-effects tree's and the wizard's questions.
SearchFolderQuestions effectRootQuestions();
SearchFolderQuestions wizardSearchQuestions();

// Asks for the folder: a remembered folder that is gone is reported and forgotten; one that is
// there is offered (Yes takes it, No browses, Cancel ends); without one the browser opens. None when
// the user cancelled or browsed to nothing. The folder is not stored here.
std::optional<QString> chooseSearchFolder(const platform::SettingsStore& store, const platform::Messages& messages,
                                          const SearchFolderQuestions& questions);

} // namespace recorder
