/*
 * Holds the checks made before publishing as a static table of predicate and result pairs, which
 * FailingUploadChecks walks in order. The table's order is the order the caller sees: all five
 * Stop rows come before the nine Question rows, as the header's contract requires. BuildUploadList
 * and DeliveredEpisodes do not use the table. Both follow the convention that an empty audio path
 * means the audio is already on the server.
 */
#include "podcast/upload/UploadChecks.h"

#include <initializer_list>

namespace podcast {

namespace {

// fails is a captureless lambda converted to a plain function pointer. check is copied into the
// result whenever fails returns true.
struct CheckRow {
    bool (*fails)(const PodcastRecord&);
    UploadCheck check;
};

// Field names from literals (a braced pair of literals would be read as a range of characters).
QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

bool iTunes(const PodcastRecord& record)
{
    // True only when PodcastType is 1. It gates the feed owner, owner email and category
    // questions, and whether the feed artwork is sent.
    return record.PodcastType == 1;
}

const QList<CheckRow>& checkTable()
{
    // The table is built once, on the first call, as a function-local static. A record missing
    // both FeedName and FeedFilePath gets two Stop entries with the same id and page; the caller
    // shows only the first. Question rows carry id 0 and their own text. A null Categories counts
    // the same as an empty one.
    static const QList<CheckRow> table{
        {[](const PodcastRecord& r) { return r.FTPAddress.isEmpty(); },
         {UploadCheck::Stop, 1010, {}, XvqPage::HostSelection, names({"FTPAddressRO", "FTPAddressEdit"})}},
        {[](const PodcastRecord& r) { return r.LoginName.isEmpty(); },
         {UploadCheck::Stop, 1009, {}, XvqPage::HostSelection, names({"LoginNameRO", "UserNameRO", "LoginNameEdit"})}},
        // An episode published before is sent without its audio, which is on the server.
        {[](const PodcastRecord& r) { return r.AudioFilePath.isEmpty() && !IsPublishedWithoutAudio(r); },
         {UploadCheck::Stop, 1011, {}, XvqPage::AudioFile, names({"AudioFilePathEdit"})}},
        {[](const PodcastRecord& r) { return r.FeedName.isEmpty(); },
         {UploadCheck::Stop, 1012, {}, XvqPage::FeedInfo, names({"FeedNameEdit"})}},
        {[](const PodcastRecord& r) { return r.FeedFilePath.isEmpty(); },
         {UploadCheck::Stop, 1012, {}, XvqPage::FeedInfo, names({"FeedNameEdit"})}},
        {[](const PodcastRecord& r) { return r.Password.isEmpty(); },
         {UploadCheck::Question, 0, "No Password given for FTP Host. Do you want to continue?", XvqPage::HostSelection,
          names({"PasswordEdit"})}},
        {[](const PodcastRecord& r) { return r.ItemTitle.isEmpty(); },
         {UploadCheck::Question, 0, "Title not given for Podcast Episode. Do you want to continue?",
          XvqPage::PodcastItemInfo, names({"PodcastTitleEdit", "ItemTitleEdit"})}},
        {[](const PodcastRecord& r) { return r.ItemDescription.isEmpty(); },
         {UploadCheck::Question, 0, "Description not given for Podcast Episode. Do you want to continue?",
          XvqPage::PodcastItemInfo, names({"DescriptionMemo", "ItemDescriptionMemo"})}},
        {[](const PodcastRecord& r) { return r.FeedTitle.isEmpty(); },
         {UploadCheck::Question, 0, "Title not given for Podcast Feed. Do you want to continue?", XvqPage::FeedInfo,
          names({"FeedTitleEdit"})}},
        {[](const PodcastRecord& r) { return r.FeedDescription.isEmpty(); },
         {UploadCheck::Question, 0, "Description not given for Podcast Feed. Do you want to continue?",
          XvqPage::FeedInfo, names({"FeedDescriptionMemo"})}},
        {[](const PodcastRecord& r) { return iTunes(r) && r.FeedOwner.isEmpty(); },
         {UploadCheck::Question, 0,
          "Owner name not given for Podcast Feed iTunes Information. Do you want to continue?",
          XvqPage::FeediTunesInfo, names({"SeriesOwnerNameEdit", "FeedOwnerEdit"})}},
        {[](const PodcastRecord& r) { return iTunes(r) && r.FeedOwnerEmail.isEmpty(); },
         {UploadCheck::Question, 0,
          "Owner email id not given for Podcast Feed iTunes Information. Do you want to continue?",
          XvqPage::FeediTunesInfo, names({"EmailEdit", "FeedOwnerEmailEdit"})}},
        {[](const PodcastRecord& r) { return iTunes(r) && (!r.Categories || r.Categories->isEmpty()); },
         {UploadCheck::Question, 0,
          "Podcast category and sub-category not given for Podcast Feed iTunes Information. Do you want to "
          "continue?",
          XvqPage::FeediTunesInfo, names({"SeriesCategoryButton"})}},
        {[](const PodcastRecord& r) { return r.PortNo == 0; },
         {UploadCheck::Question, 0, "Port Number not given for remote host. Do you want to continue",
          XvqPage::FTPInfo, names({"PortNoEdit", "PortEdit"})}},
    };
    // The reference stays valid for the program's lifetime, because the table is static.
    return table;
}

} // namespace

QList<UploadCheck> FailingUploadChecks(const PodcastRecord& record)
{
    // Every failing row is collected, not just the first. For example, a record with an empty
    // password and port 0 gets two Questions, the password one first.
    QList<UploadCheck> failing;
    for (const CheckRow& row : checkTable()) {
        if (row.fails(record))
            failing.append(row.check);
    }
    return failing;
}

QStringList BuildUploadList(const QStringList& chosenAudio, const PodcastRecord& record)
{
    QStringList files;
    // Empty entries are dropped but order is kept: chosen {"a.mp3", "", "b.mp3"} gives "a.mp3",
    // "b.mp3".
    for (const QString& audio : chosenAudio) {
        if (!audio.isEmpty())
            files.append(audio);
    }
    if (!record.FeedFilePath.isEmpty())
        files.append(record.FeedFilePath);
    if (!record.HTMLFilePath.isEmpty())
        files.append(record.HTMLFilePath);
    // For example, with feed "f.xml", no page, artwork "art.jpg" and PodcastType 2, the list gets
    // "f.xml" but no artwork.
    if (iTunes(record) && !record.FeedImagePath.isEmpty())
        files.append(record.FeedImagePath);
    return files;
}

QStringList DeliveredEpisodes(const QStringList& episodes, const QStringList& audioPaths,
                              const QStringList& delivered)
{
    QStringList result;
    // The two lists are paired by index only up to the shorter one; extra entries in the longer
    // list are ignored. For example, episodes {E1, E2, E3}, audio {"a", "", "c"} and delivered
    // {"a"} give {E1, E2}. contains is an exact, case-sensitive match on the local path.
    for (qsizetype index = 0; index < episodes.size() && index < audioPaths.size(); ++index) {
        // No audio to send: it is on the server already.
        if (audioPaths[index].isEmpty() || delivered.contains(audioPaths[index]))
            result.append(episodes[index]);
    }
    return result;
}

} // namespace podcast
