/*
 * Turns a read project into chooser rows, and turns ticked rows back into episode numbers and
 * audio paths.
 */
#include "podcast/upload/ItemsUploadRules.h"

#include "podcast/project/ProjectFile.h"

#include <algorithm>

namespace podcast {

int ReadUploadChoiceRows(const QString& projectPath, QList<UploadChoiceRow>& rows)
{
    // The rows are cleared first, so any failure below returns with no rows.
    rows.clear();
    PodcastRecord record;
    QList<PodcastRecord> episodes;
    if (const int result = ReadPDIProject(projectPath, record, episodes); result != PdiOk)
        return result;
    rows.reserve(episodes.size());
    for (const PodcastRecord& episode : std::as_const(episodes))
        rows << UploadChoiceRow{episode.AudioFilePath, episode.ItemTitle, episode.ItemDescription, !episode.ItemUploaded,
                                IsPublishedWithoutAudio(episode)};
    return PdiOk;
}

QString EpisodeNumberText(int episode)
{
    // This is the same numbering as the section names: 7 gives "07" and 123 gives "123".
    return QStringLiteral("%1").arg(episode, 2, 10, QLatin1Char('0'));
}

bool AnyUploadChosen(const QList<UploadChoiceRow>& rows)
{
    // An empty list gives false.
    return std::any_of(rows.begin(), rows.end(), [](const UploadChoiceRow& row) { return row.ticked; });
}

void AppendChosenEpisodes(const QList<UploadChoiceRow>& rows, QStringList& numbers, QStringList& audioPaths)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].ticked)
            continue;
        // Row i is episode i+1, because ReadPDIProject gives episodes 1 to TotalItems in order.
        // The lists are appended to, not replaced.
        numbers << EpisodeNumberText(int(i + 1));
        audioPaths << (rows[i].audioOnServer ? QString() : rows[i].audioPath);
    }
}

} // namespace podcast
