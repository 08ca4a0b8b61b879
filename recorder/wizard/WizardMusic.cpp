/*
 * Keeps the wizard's music choice as a plain ordered list of at most kPadSlots entries, each with
 * a path, a button text and an assigned flag. The Locate page adds, removes and reorders entries,
 * and the Button Text page marks them assigned or reverted. Both pages address entries by index
 * into this one list. applyWizardPads then turns a finished PodcastWizardResult into a call on
 * MusicPads.
 */
#include "recorder/wizard/WizardMusic.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

QStringList musicFilesIn(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.mp3"), QStringLiteral("*.wav"), QStringLiteral("*.wma")});
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Only the file names are returned, sorted by name ignoring case; callers join them with the
    // folder themselves.
    return dir.entryList();
}

bool WizardMusicList::add(const QString& path)
{
    // The duplicate check runs before the limit, so adding a path that is already listed succeeds
    // even when the list is full.
    for (const ChosenMusic& entry : m_entries) {
        if (entry.path == path)
            return true;
    }
    if (full())
        return false;
    m_entries.push_back({path, QFileInfo(path).fileName(), false});
    return true;
}

bool WizardMusicList::addAll(const QStringList& paths)
{
    // This stops at the first refusal. With 10 entries and 4 new paths, two are added, the third
    // fails, the fourth is never tried, and the result is false.
    for (const QString& path : paths) {
        if (!add(path))
            return false;
    }
    return true;
}

void WizardMusicList::remove(int index)
{
    // An index of -1 (no selection) or any index past the end is ignored.
    if (index >= 0 && index < int(m_entries.size()))
        m_entries.erase(m_entries.begin() + index);
}

int WizardMusicList::moveUp(int index)
{
    // Index 0 or an out-of-range index cannot move and is returned unchanged, so a caller can
    // select the result either way.
    if (index <= 0 || index >= int(m_entries.size()))
        return index;
    std::swap(m_entries[std::size_t(index)], m_entries[std::size_t(index - 1)]);
    return index - 1;
}

int WizardMusicList::moveDown(int index)
{
    if (index < 0 || index + 1 >= int(m_entries.size()))
        return index;
    std::swap(m_entries[std::size_t(index)], m_entries[std::size_t(index + 1)]);
    return index + 1;
}

bool WizardMusicList::assign(int index, const QString& text)
{
    if (index < 0 || index >= int(m_entries.size()))
        return false;
    ChosenMusic& entry = m_entries[std::size_t(index)];
    // A text that is blank or only spaces keeps the existing text but still marks the entry as
    // assigned.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        entry.text = trimmed;
    entry.assigned = true;
    return true;
}

void WizardMusicList::revert(int index)
{
    if (index >= 0 && index < int(m_entries.size()))
        m_entries[std::size_t(index)].assigned = false;
}

QString WizardMusicList::assignedText(const ChosenMusic& entry)
{
    // For example, text "Intro" and path "/music/intro.mp3" give "Intro (intro.mp3)".
    return QStringLiteral("%1 (%2)").arg(entry.text, QFileInfo(entry.path).fileName());
}

void applyWizardPads(MusicPads& pads, const PodcastWizardResult& result)
{
    switch (result.pads) {
    case WizardPads::Keep:
        return;
    case WizardPads::Restore:
        pads.RestoreLastUsedPadFiles(result.restore);
        return;
    case WizardPads::Assign: {
        std::array<QString, kPadSlots> paths;
        std::array<QString, kPadSlots> captions;
        // Files fill the slots from the first one on. Slots beyond the file count keep empty
        // QStrings for both path and caption.
        for (std::size_t slot = 0; slot < paths.size() && slot < result.files.size(); ++slot) {
            paths[slot] = result.files[slot].path;
            captions[slot] = result.files[slot].text;
        }
        pads.assignFirstPage(paths, captions);
        return;
    }
    }
}

} // namespace recorder
