// The rules of the song information and WAV-to-MP3 dialogs without their windows: what the fields
// take from a record and give back, and which encoders, rates and preset the MP3 dialog offers.
#include "recorder/export/ID3InfoRules.h"
#include "common/WavToMp3Rules.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace recorder;
using platform::codecs::emptySongInfo;
using platform::codecs::setSongInfoText;
using platform::codecs::songInfoText;

namespace {

// The genre table is read by index: 148 names, a few pinned exactly as stored (including the
// trailing space of entry 141), and "Podcast" absent, so that genre can only come in as free text.
TEST(ID3InfoRules, GenreList)
{
    const QStringList& names = id3GenreNames();
    ASSERT_EQ(names.size(), 148);
    const std::pair<int, const char*> named[] = {
        {0, "Blues"}, {12, "Other"}, {13, "Pop"}, {67, "Psychadelic"}, {141, "Christian Rock "}, {147, "Synthpop"},
    };
    for (const auto& [index, name] : named)
        EXPECT_EQ(names[index], QString::fromLatin1(name)) << index;
    EXPECT_EQ(names.indexOf("Podcast"), -1);
}

TEST(ID3InfoRules, FieldsFromRecord)
{
    // Per case: the genre as stored, the track as stored, the genre the dialog shows, that genre's
    // table index (-1 when it only matches as free text) and the track it shows.
    const struct {
        const char* genre;
        const char* track;
        const char* shownGenre;
        int genreIndex;
        int shownTrack;
    } cases[] = {
        {"Other", "7", "Other", 12, 7},
        {"My Show", "", "My Show", -1, 1},
        {"", "3/12", "Podcast", -1, 3},
        {"Christian Rock", "x", "Christian Rock", -1, 1},
        {"Christian Rock ", "100", "Christian Rock ", 141, 100},
    };
    // A genre matches the table only character for character, so "Christian Rock" without its
    // trailing space is -1 while entry 141 keeps its space. An empty genre shows as "Podcast". A
    // track that gives no number ("" or "x") shows as 1, and "3/12" shows as 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.genre);
        TID3InfoRecord record = emptySongInfo();
        // A title beyond Latin-1 must come back unchanged, while genre and track stay within
        // Latin-1.
        setSongInfoText(record.title, QString::fromUtf8("Folge 1 — Größe"));
        setSongInfoText(record.genre, QString::fromLatin1(c.genre));
        setSongInfoText(record.track, QString::fromLatin1(c.track));
        const ID3InfoFields fields = fieldsFromRecord(&record, 2026);
        EXPECT_EQ(fields.title, QString::fromUtf8("Folge 1 — Größe"));
        EXPECT_EQ(fields.year, QString()); // the record's, even when empty
        EXPECT_EQ(fields.genre, QString::fromLatin1(c.shownGenre));
        EXPECT_EQ(genreIndexOf(fields.genre), c.genreIndex);
        EXPECT_EQ(fields.track, c.shownTrack);
    }
    // Without a record the dialog starts from defaults: the first table genre, the year argument
    // as text, track 1 and an empty title.
    const ID3InfoFields fresh = fieldsFromRecord(nullptr, 2026);
    EXPECT_EQ(fresh.genre, "Blues");
    EXPECT_EQ(fresh.year, "2026");
    EXPECT_EQ(fresh.track, 1);
    EXPECT_TRUE(fresh.title.isEmpty());
}

TEST(ID3InfoRules, RecordFromFieldsTrimsAndCuts)
{
    // Tracks 0 to 100 pass, and the neighbours -1 and 101 are refused.
    const std::pair<int, bool> tracks[] = {{-1, false}, {0, true}, {100, true}, {101, false}};
    for (const auto& [track, valid] : tracks)
        EXPECT_EQ(trackNumberValid(track), valid) << track;

    // Going back to the record, title and genre are trimmed, so the genre loses the trailing space
    // that made it entry 141; track 0 is written as the text "0".
    ID3InfoFields fields;
    fields.title = "  Talk  ";
    fields.genre = "Christian Rock ";
    fields.track = 0;
    fields.year = "2026";
    // 130 two-byte characters: the 259 bytes of the field end on a whole character.
    fields.artist = QString(130, QChar(0x00e9));
    TID3InfoRecord record = emptySongInfo();
    recordFromFields(fields, record);
    EXPECT_EQ(songInfoText(record.title), "Talk");
    EXPECT_EQ(songInfoText(record.genre), "Christian Rock");
    EXPECT_EQ(songInfoText(record.track), "0");
    EXPECT_EQ(songInfoText(record.year), "2026");
    // 130 é take 260 bytes, one too many; dropping the last whole character leaves 129, which is
    // 258 bytes.
    EXPECT_EQ(songInfoText(record.artist), QString(129, QChar(0x00e9)));
}

TEST(WavToMp3Rules, CodecChoices)
{
    // upTo(h) accepts 32 to h kbit/s inclusive; none refuses every rate.
    const auto upTo = [](int highest) { return [highest](int kbps) { return kbps >= 32 && kbps <= highest; }; };
    const auto none = [](int) { return false; };
    // warned: the editor's quality warning (one encoder alone, nothing above 56 kbit/s).
    const struct {
        const char* what;
        bool lame;
        std::function<bool(int)> lameAccepts, codecAccepts;
        QStringList names;
        int lameCount, codecCount, shownLame;
        bool warned;
    } cases[] = {
        {"44.1 kHz stereo, LAME only", true, upTo(320), none, {kLameCodecName}, 14, 0, 8, false},
        {"22.05 kHz, LAME only", true, upTo(160), none, {kLameCodecName}, 10, 0, 8, false},
        {"8 kHz, tops out below 128", true, upTo(64), none, {kLameCodecName}, 5, 0, 4, false},
        {"LAME up to 56", true, upTo(56), none, {kLameCodecName}, 4, 0, 3, true},
        {"both, each up to 56", true, upTo(56), upTo(56), {kLameCodecName, kSystemCodecName}, 4, 4, 3, false},
        {"both", true, upTo(320), upTo(128), {kLameCodecName, kSystemCodecName}, 14, 9, 8, false},
        {"the system codec alone", false, upTo(320), upTo(96), {kSystemCodecName}, 0, 7, -1, false},
        {"the system codec alone up to 48", false, upTo(320), upTo(48), {kSystemCodecName}, 0, 3, -1, true},
        {"neither", false, upTo(320), none, {}, 0, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Mp3CodecChoices choices = buildMp3CodecChoices(c.lame, c.lameAccepts, c.codecAccepts);
        EXPECT_EQ(choices.codecNames, c.names);
        EXPECT_EQ(choices.lameRates.size(), c.lameCount);
        EXPECT_EQ(choices.codecRates.size(), c.codecCount);
        EXPECT_EQ(shownRateIndex(choices.lameRates), c.shownLame);
        // The addresses show that the lookup hands back the list held inside choices; the
        // upper-case name also resolves to the LAME list.
        EXPECT_EQ(&ratesOfCodec(choices, "LAME ENCODER"), &choices.lameRates);
        EXPECT_EQ(&ratesOfCodec(choices, kSystemCodecName), &choices.codecRates);
        EXPECT_EQ(showsQualityWarning(choices), c.warned);
    }
}

TEST(WavToMp3Rules, SaveModeCodec)
{
    // With no stored codec, save mode falls back to LAME when it is present and to an empty name
    // otherwise; a stored name is kept as it is.
    EXPECT_EQ(saveModeCodec({}, true), kLameCodecName);
    EXPECT_EQ(saveModeCodec({}, false), QString());
    EXPECT_EQ(saveModeCodec(kSystemCodecName, true), kSystemCodecName);
}

} // namespace
