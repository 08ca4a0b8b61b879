// The music the podcast wizard chooses for the pads: the twelve-file limit, the order, the button
// texts, and the files a folder offers.
#include "recorder/wizard/WizardMusic.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace recorder;

namespace {

// Builds count distinct paths, track0.wav up to track<count-1>.wav, so a test can go past the
// twelve-entry limit; files(13), for example, ends with track12.wav.
QStringList files(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("/music/track%1.wav").arg(i);
    return out;
}

TEST(WizardMusicList, HoldsTwelveFilesAtMostAndEachOnce)
{
    WizardMusicList list;
    EXPECT_TRUE(list.addAll(files(11)));
    EXPECT_TRUE(list.add("/music/track3.wav")) << "a file listed already is not an error";
    EXPECT_EQ(list.entries().size(), 11u);
    // track0 to track10 are already listed and are not errors, track11 takes the twelfth place and
    // track12 finds no room, so the call gives false but the list still ends with track11.
    EXPECT_FALSE(list.addAll(files(13)));
    ASSERT_EQ(list.entries().size(), 12u);
    EXPECT_EQ(list.entries().back().path, "/music/track11.wav");
    EXPECT_TRUE(list.full());
    EXPECT_FALSE(list.add("/music/another.wav"));
    EXPECT_EQ(list.entries().size(), 12u);
}

TEST(WizardMusicList, MovesRemovesAndKeepsItsOrderWithinBounds)
{
    WizardMusicList list;
    list.addAll(files(3));
    // Each move gives the entry's index afterwards; at either end, or with an index out of range,
    // the index given comes back unchanged and nothing moves.
    const struct {
        int (WizardMusicList::*move)(int);
        int from;
        int to;
    } moves[] = {{&WizardMusicList::moveUp, 0, 0},
                 {&WizardMusicList::moveDown, 2, 2},
                 {&WizardMusicList::moveDown, 0, 1},
                 {&WizardMusicList::moveUp, 2, 1},
                 {&WizardMusicList::moveUp, -1, -1},
                 {&WizardMusicList::moveDown, 7, 7}};
    for (const auto& m : moves)
        EXPECT_EQ((list.*m.move)(m.from), m.to) << m.from;
    // track0 went down one, then track2 up one: 1, 2, 0.
    QStringList order;
    for (const ChosenMusic& entry : list.entries())
        order << entry.path;
    EXPECT_EQ(order, QStringList({"/music/track1.wav", "/music/track2.wav", "/music/track0.wav"}));
    // remove(1) takes track2 out of 1, 2, 0; remove(9) is out of range and leaves the two entries
    // alone.
    list.remove(1);
    list.remove(9);
    EXPECT_EQ(list.entries().size(), 2u);
    list.removeAll();
    EXPECT_TRUE(list.empty());
}

TEST(WizardMusicList, ButtonTextsStartAsTheFileNameAndAnEmptyEditKeepsThem)
{
    WizardMusicList list;
    list.add("/music/Intro theme.mp3");
    EXPECT_EQ(list.entries()[0].text, "Intro theme.mp3");
    // The text is trimmed before it is kept; an index past the end gives false and changes
    // nothing.
    EXPECT_TRUE(list.assign(0, "  Intro  "));
    EXPECT_EQ(list.entries()[0].text, "Intro");
    EXPECT_TRUE(list.entries()[0].assigned);
    EXPECT_EQ(WizardMusicList::assignedText(list.entries()[0]), "Intro (Intro theme.mp3)");
    // revert clears only the assigned flag: the blank assign that follows still finds "Intro" as
    // the text to keep.
    list.revert(0);
    EXPECT_FALSE(list.entries()[0].assigned);
    EXPECT_TRUE(list.assign(0, "   "));
    EXPECT_EQ(list.entries()[0].text, "Intro");
    EXPECT_FALSE(list.assign(3, "x"));
}

TEST(WizardMusicList, AFolderOffersItsAudioFilesByName)
{
    const QString folder = testsupport::testFolder();
    // The files are left empty, and the names mix case and extension: .WAV counts, .ogg and .txt
    // do not, and a folder named e.wav is left out.
    for (const char* name : {"b.WAV", "a.mp3", "c.wma", "d.ogg", "notes.txt"})
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(folder).mkdir("e.wav"));
    EXPECT_EQ(musicFilesIn(folder), QStringList({"a.mp3", "b.WAV", "c.wma"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(musicFilesIn(folder + "/missing").isEmpty());
}

} // namespace
