/*
 * Exercises DocumentList, the ordered set of open document records: how append picks ids, how
 * takeAt moves the current selection, and how records are found by id, file path and copy job. It
 * also covers the untitled-name counter and the helpers nameDocument, documentHint and
 * windowCaption. Each test builds a fresh list from records made by documentFor, so no state
 * passes between cases.
 */
#include "editor/documents/DocumentList.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Builds a record with only documentFile set and every other field at its default, then hands
// ownership to the list through append.
std::unique_ptr<TDocumentRecord> documentFor(const QString& file)
{
    auto document = std::make_unique<TDocumentRecord>();
    document->documentFile = file;
    return document;
}

} // namespace

// The expected id is the smallest one not in use that is at least the current count. For {2, {0,
// 0}, 0}, closing index 0 twice empties the list, so the count is 0 and id 0 is free again.
TEST(DocumentList, IdsAreTheSmallestFreeOnesNotBelowTheCount)
{
    // Documents made in order, then some closed (by index), then one more made: its id.
    struct Case {
        int made;
        std::vector<int> closed;
        int32_t nextId;
    };
    const Case cases[] = {
        {0, {}, 0},
        {1, {}, 1},
        {3, {}, 3},
        {3, {0}, 3},    // ids 1, 2 left: 2 is the count but taken, so 3
        {3, {2}, 2},    // ids 0, 1 left: 2 is free again
        {3, {1, 0}, 1}, // id 2 left: count 1, id 1 free
        {2, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        DocumentList list;
        for (int i = 0; i < c.made; ++i)
            list.append(documentFor(QStringLiteral("/a/%1.wav").arg(i)));
        for (int index : c.closed)
            ASSERT_TRUE(list.takeAt(index));
        // Labels failures by made * 100 + the number closed, so the case {3, {1, 0}, 1} reports
        // 302.
        SCOPED_TRACE(c.made * 100 + int(c.closed.size()));
        // freeId only predicts an id, so the id that append then assigns must match it, and the
        // new record must be last in the list.
        EXPECT_EQ(list.freeId(), c.nextId);
        EXPECT_EQ(list.append(documentFor("/a/new.wav")).id, c.nextId);
        EXPECT_EQ(list.indexOfId(c.nextId), list.lastIndex());
    }
}

// With three documents at indexes 0 to 2, removing one before the current index shifts it down by
// one ({2, 0, 1}), removing the current one leaves none selected, and removing one after it or
// outside the list leaves it as it was.
TEST(DocumentList, CurrentDocumentFollowsRemovals)
{
    struct Case {
        int current;
        int removed;
        int currentAfter;
    };
    const Case cases[] = {
        {DocumentList::kNoDocument, 1, DocumentList::kNoDocument},
        {0, 2, 0},
        {2, 0, 1},
        {1, 1, DocumentList::kNoDocument},
        {2, 2, DocumentList::kNoDocument},
        {1, 5, 1}, // outside the list: nothing removed
    };
    for (const Case& c : cases) {
        DocumentList list;
        for (int i = 0; i < 3; ++i)
            list.append(documentFor(QStringLiteral("/a/%1.wav").arg(i)));
        if (c.current != DocumentList::kNoDocument) {
            ASSERT_EQ(list.setCurrent(c.current), 0);
        }
        // Kept so the test can check that the same record stays current after the shift, not just
        // an index.
        const TDocumentRecord* wasCurrent = list.current();
        const bool removed = bool(list.takeAt(c.removed));
        SCOPED_TRACE(c.current * 10 + c.removed);
        // takeAt yields nothing for index 5, so only indexes below the count of three remove a
        // record.
        EXPECT_EQ(removed, c.removed < 3);
        EXPECT_EQ(list.count(), removed ? 2 : 3);
        EXPECT_EQ(list.currentIndex(), c.currentAfter);
        if (c.currentAfter != DocumentList::kNoDocument) {
            EXPECT_EQ(list.current(), wasCurrent);
        }
    }
}

// setCurrent refuses an index outside 0 to count - 1 with 143 and keeps the old selection.
// restoreCurrent with such an index leaves no document current instead, and at returns null past
// either end.
TEST(DocumentList, SelectingOutsideTheListIsRefusedWith143)
{
    DocumentList list;
    EXPECT_EQ(list.setCurrent(0), 143);
    list.append(documentFor("/a/a.wav"));
    list.append(documentFor("/a/b.wav"));
    ASSERT_EQ(list.setCurrent(1), 0);
    for (int index : {-1, 2, 1000}) {
        EXPECT_EQ(list.setCurrent(index), 143);
        EXPECT_EQ(list.currentIndex(), 1);
    }
    list.restoreCurrent(7);
    EXPECT_EQ(list.current(), nullptr);
    list.restoreCurrent(0);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.at(2), nullptr);
}

// indexOfFile compares paths after resolving ".", ".." and doubled slashes, but keeps letter case
// and accents as they are, so "take one.wav", ".WAV" and the unaccented spelling name other files.
TEST(DocumentList, DocumentsAreFoundByTheirFileAsLinuxNamesThem)
{
    const QString folder = testsupport::testFolder();
    const QString spaced = folder + "/my takes/Take One.wav";
    const QString accented = folder + "/Aufnahme über Ü — 日本.wav";
    DocumentList list;
    list.append(documentFor(spaced));
    list.append(documentFor(accented));
    list.append(documentFor("/a/Untitled1.wav"));

    struct Case {
        QString path;
        int index;
    };
    const Case cases[] = {
        {spaced, 0},
        {folder + "/my takes/../my takes/./Take One.wav", 0},
        {folder + "//my takes/Take One.wav", 0},
        {folder + "/my takes/take one.wav", DocumentList::kNoDocument}, // another file on Linux
        {folder + "/my takes/Take One.WAV", DocumentList::kNoDocument},
        {accented, 1},
        {folder + "/Aufnahme uber U — 日本.wav", DocumentList::kNoDocument},
        {"/a/Untitled1.wav", 2},
        {"", DocumentList::kNoDocument},
        {"/a", DocumentList::kNoDocument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(list.indexOfFile(c.path), c.index);
    }
    // A relative path names the file of the working folder.
    ASSERT_TRUE(QDir::setCurrent(folder));
    EXPECT_EQ(list.indexOfFile("my takes/Take One.wav"), 0);
}

// append returns the stored record, so its copy job id can be set in place; only the first
// document gets one.
TEST(DocumentList, CopyJobsFindTheirDocument)
{
    DocumentList list;
    list.append(documentFor("/a/a.wav")).copyJobId = 7;
    list.append(documentFor("/a/b.wav"));
    EXPECT_EQ(list.indexOfCopyJob(7), 0);
    EXPECT_EQ(list.indexOfCopyJob(8), DocumentList::kNoDocument);
    // A document without a copy job answers to no job, not to the id 0.
    EXPECT_EQ(list.indexOfCopyJob(0), DocumentList::kNoDocument);
}

// nextUntitledName only reads the counter and returns Untitled<counter + 1>.wav, countUntitled
// advances it, and takeAt never winds it back. Traced: 0 gives Untitled1, one count gives
// Untitled2, and a second count gives Untitled3 even after that document is closed, leaving the
// counter at 2.
TEST(DocumentList, UntitledNamesCountUpAndAreNotReused)
{
    DocumentList list;
    EXPECT_EQ(list.nextUntitledName(), "Untitled1.wav");
    list.countUntitled();
    EXPECT_EQ(list.nextUntitledName(), "Untitled2.wav");
    list.append(documentFor(list.nextUntitledName()));
    list.countUntitled();
    ASSERT_TRUE(list.takeAt(0));
    EXPECT_EQ(list.nextUntitledName(), "Untitled3.wav");
    EXPECT_EQ(list.untitledCounter(), 2);
}

// nameDocument sets displayName. For a music or voice track whose slot in RememberedTracks is
// empty, it fills that slot and names the document for its role; a track whose slot is taken is
// named like a normal file. documentHint gives the full path for named files and the role name for
// tracks.
TEST(DocumentList, DisplayNamesHintsAndCaptions)
{
    struct Case {
        const char* file;
        TrackRole role;
        RememberedTracks before;
        const char* name;
        const char* hint;
        RememberedTracks after;
    };
    const Case cases[] = {
        {"/home/u/My Show/ép 1.wav", TrackRole::Normal, {}, "ép 1.wav", "/home/u/My Show/ép 1.wav", {}},
        {"/t/LOD1.tmp", TrackRole::Music, {}, "Music Track", "Music Track", {"/t/LOD1.tmp", ""}},
        {"/t/LOD2.tmp", TrackRole::Voice, {}, "Voice Track", "Voice Track", {"", "/t/LOD2.tmp"}},
        // The voice track while the music track is open: named for its own role.
        {"/t/LOD2.tmp", TrackRole::Voice, {"/t/LOD1.tmp", ""}, "Voice Track", "Voice Track",
         {"/t/LOD1.tmp", "/t/LOD2.tmp"}},
        // A second music track while one is remembered: a plain file name.
        {"/t/LOD3.tmp", TrackRole::Music, {"/t/LOD1.tmp", ""}, "LOD3.tmp", "/t/LOD3.tmp", {"/t/LOD1.tmp", ""}},
        {"Untitled4.wav", TrackRole::Normal, {}, "Untitled4.wav", "Untitled4.wav", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TDocumentRecord document;
        document.documentFile = QString::fromUtf8(c.file);
        RememberedTracks tracks = c.before;
        nameDocument(document, c.role, tracks);
        EXPECT_EQ(document.displayName, QString::fromUtf8(c.name));
        EXPECT_EQ(documentHint(document), QString::fromUtf8(c.hint));
        EXPECT_EQ(tracks.musicTrackFile, c.after.musicTrackFile);
        EXPECT_EQ(tracks.voiceTrackFile, c.after.voiceTrackFile);
        // An untitled document is never read-only, so a titled save state is set before the
        // read-only caption is checked.
        document.saveState = SaveState::Unchanged;
        document.workspaceState = WorkspaceState::Ready;
        // The caption is a fixed prefix, a colon and the display name, with " (Read Only)" added
        // in the read-only workspace state; with no document it is the prefix alone.
        EXPECT_EQ(windowCaption(&document), "Vexal Audio Zuq Editor: " + QString::fromUtf8(c.name));
        document.workspaceState = WorkspaceState::ReadOnly;
        EXPECT_EQ(windowCaption(&document), "Vexal Audio Zuq Editor: " + QString::fromUtf8(c.name) + " (Read Only)");
    }
    // A file that happens to be called like a track is still named by its path in the hint.
    TDocumentRecord odd;
    odd.documentFile = "/x/Music Track";
    RememberedTracks none;
    nameDocument(odd, TrackRole::Normal, none);
    EXPECT_EQ(documentHint(odd), "/x/Music Track");
    EXPECT_EQ(windowCaption(nullptr), "Vexal Audio Zuq Editor");
}
