#pragma once
// The pad pages of the podcast wizard without widgets: the "Music To Be Used" list (at most twelve
// files, in pad order) with the button text of each, the restore choice of the last-used pads, and
// what the wizard leaves the recording window at Finish.

#include "platform/wave/WaveFormat.h"
#include "recorder/pads/MusicPads.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace recorder {

// The ".mp3", ".wav" and ".wma" files of a folder (names only, in name order).
QStringList musicFilesIn(const QString& folder);

struct ChosenMusic {
    QString path;
    QString text;          // the button text, at first the file name without its folder
    bool assigned = false; // its text was confirmed with "Assign"
};

class WizardMusicList {
public:
    static constexpr int kLimit = kPadSlots;

    const std::vector<ChosenMusic>& entries() const { return m_entries; }
    bool full() const { return int(m_entries.size()) >= kLimit; }
    bool empty() const { return m_entries.empty(); }

    // Adds a file at the end; false when the list holds twelve already. A file listed already is
    // not listed twice (true).
    bool add(const QString& path);
    // Adds the files in order until the list is full; false when some were left out.
    bool addAll(const QStringList& paths);
    void remove(int index);
    void removeAll() { m_entries.clear(); }
    // Moves an entry one place; the new index, or index when it could not move.
    int moveUp(int index);
    int moveDown(int index);
    // "Assign": an edited text that is not empty replaces the entry's; the entry counts as assigned.
    bool assign(int index, const QString& text);
    // "Revert": the entry goes back to the unassigned ones, keeping its text.
    void revert(int index);
    // How the assigned list shows an entry: the text, a blank and the file name in parentheses.
    static QString assignedText(const ChosenMusic& entry);

private:
    std::vector<ChosenMusic> m_entries;
};

// What becomes of the pads at Finish.
enum class WizardPads {
    Keep,    // no music chosen: the pads stay as they are
    Restore, // the last-used pads of the checked slots come back, the others are freed
    Assign,  // the chosen files go to F1, F2, ... with their texts, the other pads are freed
};

struct PodcastWizardResult {
    WaveFormatEx format;
    WizardPads pads = WizardPads::Keep;
    std::array<bool, kPadSlots> restore{}; // by slot, for Restore
    std::vector<ChosenMusic> files;        // in pad order, for Assign
};

// The recording window's side of Finish, after the new format is set: the pads restored or
// assigned as the wizard says.
void applyWizardPads(MusicPads& pads, const PodcastWizardResult& result);

} // namespace recorder
