/*
 * Checks the helpers that prepare a document's temporary workspace. ReservedFiles and
 * reserveWorkspaceNames create empty, uniquely named working, undo and redo files, and they delete
 * those files and any peak cache of them unless release() hands them over. sourceKindOf,
 * workspaceBytesNeeded, checkTempSpace and freeBytesOnDrive decide whether a source fits in the
 * temp folder. discardFile and FileSetAside remove or park files, deleting on workers that
 * waitForDiscardedFiles joins, with notes kept in the temp journal meanwhile. The folder counts
 * asserted assume testFolder() starts empty for each test.
 */
#include "editor/documents/WorkspaceFiles.h"

#include "common/Util.h"
#include "platform/files/TempJournal.h"

#include "tests/support/PrivateMount.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <limits>

using testsupport::testFolder;

namespace {

// Lists plain files, hidden ones included, so a hidden leftover still fails the emptiness checks;
// subfolders are not counted.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(WorkspaceFiles, NamesAreReservedEmptyWithThePrefixInAnyFolder)
{
    // Folder names with spaces and non-ASCII characters check that reservation works whatever the
    // folder path looks like.
    const QStringList folderNames = {"plain", "with spaces", "Temp ü 日本"};
    for (const QString& name : folderNames) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = testFolder() + "/" + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        ReservedFiles names(folder);
        TDocumentRecord document;
        // A return of 0 means all three names were reserved; each must then exist at zero bytes,
        // sit directly in the folder and carry the qel32 prefix and the .tmp suffix.
        ASSERT_EQ(reserveWorkspaceNames(names, document), 0);
        const QStringList paths = {document.workingFile, document.undoFile, document.redoFile};
        for (const QString& path : paths) {
            const QFileInfo info(path);
            EXPECT_TRUE(info.exists());
            EXPECT_EQ(info.size(), 0);
            EXPECT_EQ(info.absolutePath(), QDir(folder).absolutePath());
            EXPECT_TRUE(info.fileName().startsWith("qel32"));
            EXPECT_TRUE(info.fileName().endsWith(".tmp"));
        }
        // Three distinct paths: the working, undo and redo files never share a name.
        EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 3);
        // After release() the files stay on disk when names goes out of scope.
        names.release();
    }
}

TEST(WorkspaceFiles, ThousandNamesAreUnique)
{
    const QString folder = testFolder();
    ReservedFiles names(folder);
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(names.reserve());
    EXPECT_EQ(seen.size(), 1000);
    EXPECT_FALSE(seen.contains(QString()));
    EXPECT_EQ(filesIn(folder).size(), 1000);
}

TEST(WorkspaceFiles, NamesNotHandedToADocumentAreDeleted)
{
    const QString folder = testFolder();
    {
        ReservedFiles names(folder);
        TDocumentRecord document;
        ASSERT_EQ(reserveWorkspaceNames(names, document), 0);
        EXPECT_EQ(filesIn(folder).size(), 3);
        // A display that showed the working file before the open failed left its peak cache.
        QFile cache(GetPeakFileName(document.workingFile, folder));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        EXPECT_EQ(filesIn(folder).size(), 4);
    }
    // Without release(), leaving the scope deletes all four files.
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(", ").toStdString();

    TDocumentRecord kept;
    {
        ReservedFiles names(folder);
        ASSERT_EQ(reserveWorkspaceNames(names, kept), 0);
        // Once released, the three files outlive the ReservedFiles and belong to kept.
        names.release();
    }
    EXPECT_EQ(filesIn(folder).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(kept.workingFile));
}

// A folder on a read-only disk (a read-only mount, which root cannot write either) among them.
TEST(WorkspaceFiles, AMissingOrReadOnlyFolderGivesNoNames)
{
    const QString readOnly = testFolder() + "/read-only";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    testsupport::PrivateMount mount;
    VA_MOUNT_OR_SKIP(mount.readOnly(readOnly));
    // A missing subfolder, a missing path under /proc, /proc itself and the read-only mount all
    // make creating a file fail.
    const QStringList folders = {testFolder() + "/gone", QString("/proc/nope"), QString("/proc"), readOnly};
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        ReservedFiles names(folder);
        TDocumentRecord document;
        // Every failing folder yields kNoTempName, leaves the record's working file empty and puts
        // a message in error().
        EXPECT_EQ(reserveWorkspaceNames(names, document), kNoTempName);
        EXPECT_TRUE(document.workingFile.isEmpty());
        EXPECT_FALSE(names.error().isEmpty());
    }
}

TEST(WorkspaceFiles, SourceKindFollowsTheExtension)
{
    struct Case {
        const char* path;
        SourceKind kind;
    };
    // Only the last suffix counts, compared without case: "b.mp3.wav" is a Wave, a folder named
    // "a.mp3" does not make its file an Mp3, and no suffix, an empty path or ".tmp" all fall back
    // to Wave. "/a/.mp3" counts as Mp3 although the suffix is the whole name.
    const Case cases[] = {
        {"/a/b.wav", SourceKind::Wave},   {"/a/b.MP3", SourceKind::Mp3},       {"/a/b.Wma", SourceKind::Wma},
        {"/a/b.mp3.wav", SourceKind::Wave}, {"/a/mp3", SourceKind::Wave},      {"/a.mp3/b", SourceKind::Wave},
        {"/a/b.tmp", SourceKind::Wave},   {"/a/ü 日本.mp3", SourceKind::Mp3}, {"", SourceKind::Wave},
        {"/a/.mp3", SourceKind::Mp3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sourceKindOf(QString::fromUtf8(c.path)), c.kind);
    }
}

TEST(WorkspaceFiles, RoomNeededForTheWorkingCopy)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        SourceKind kind;
        int64_t size;
        int64_t bitsPerSecond;
        int64_t needed;
    };
    // A Wave needs its own size; a compressed source needs size × 1'411'200 / bitsPerSecond,
    // rounded down: 10'000'000 bytes at 128'000 give 110'250'000, 1 byte at 320'000 gives 4.41, so
    // 4, and 3 GiB at 128'000 gives 35'514'010'828. A rate of 0 or below counts as 128'000, a size
    // of 0 or below needs 0, a result beyond int64 clamps to kMax, and kMax bytes at kMax still
    // yield exactly 1'411'200.
    const Case cases[] = {
        {SourceKind::Wave, 123'456, 0, 123'456},
        {SourceKind::Wave, 3LL << 30, 128'000, 3LL << 30},
        {SourceKind::Mp3, 10'000'000, 128'000, 110'250'000},
        {SourceKind::Mp3, 3LL << 30, 128'000, 35'514'010'828}, // a 3 GiB source: no 32-bit wrap
        {SourceKind::Mp3, 10'000'000, 0, 110'250'000},          // unknown rate: 128 kbit/s assumed
        {SourceKind::Mp3, 10'000'000, -5, 110'250'000},
        {SourceKind::Wma, 1'000'000, 64'000, 22'050'000},
        {SourceKind::Wma, 1'000'000, 1'411'200, 1'000'000},
        {SourceKind::Mp3, 1, 320'000, 4},
        {SourceKind::Mp3, 0, 128'000, 0},
        {SourceKind::Mp3, -1, 128'000, 0},
        {SourceKind::Mp3, kMax, 1, kMax}, // clamped, not wrapped
        {SourceKind::Mp3, kMax, kMax, 1'411'200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " @ " + std::to_string(c.bitsPerSecond));
        EXPECT_EQ(workspaceBytesNeeded(c.kind, c.size, c.bitsPerSecond), c.needed);
    }
}

TEST(WorkspaceFiles, TempSpaceCheck)
{
    struct Case {
        int64_t needed;
        int64_t freeBytes;
        int result;
    };
    // Needed equal to free passes and one byte short returns 104; a free count of -1, meaning
    // unknown, lets the open go ahead.
    const Case cases[] = {
        {110'250'000, 110'250'000, 0}, {110'250'000, 110'249'999, 104}, {0, 0, 0},
        {5, -1, 0}, // unknown free space: the copy itself reports a full disk
        {1LL << 40, 1LL << 39, 104},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkTempSpace(c.needed, c.freeBytes), c.result) << c.needed << " " << c.freeBytes;

    // A missing folder has no drive to query and reports -1, the value checkTempSpace lets
    // through.
    EXPECT_GT(freeBytesOnDrive(testFolder()), 0);
    EXPECT_EQ(freeBytesOnDrive(testFolder() + "/gone"), -1);
}

// A large file of the workspace leaves its name at once and is deleted on a worker; one set aside
// comes back with restore() or goes when its keeper ends; empty and missing files stay as they are.
// What waits for the worker is noted in the journal of temporary files until it is deleted.
TEST(WorkspaceFiles, FilesDiscardedOrSetAsideLeaveNothingBehind)
{
    const QString folder = testFolder() + "/discard";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString journal = testFolder() + "/journal";
    // Notes for files awaiting a worker go to this folder so the test can check it empties; it is
    // set back to empty at the end.
    platform::setTempJournalFolder(journal);
    const QString big = folder + "/qel32big.tmp";
    testsupport::writeFile(big, QByteArray(1 << 20, 'x'));
    // The 1 MiB file is gone from its path as soon as discardFile returns, even though deletion
    // runs on a worker.
    EXPECT_TRUE(discardFile(big));
    EXPECT_FALSE(QFile::exists(big));
    // A missing file and an empty path both count as success.
    EXPECT_TRUE(discardFile(folder + "/missing.tmp"));
    EXPECT_TRUE(discardFile({}));
    const QString empty = folder + "/qel32empty.tmp";
    testsupport::writeFile(empty, {});
    EXPECT_TRUE(discardFile(empty));
    EXPECT_FALSE(QFile::exists(empty));

    const QString undo = folder + "/qel32undo.tmp";
    testsupport::writeFile(undo, "the undo state");
    {
        // Constructing the FileSetAside moves the file off its path; restore() puts it back with
        // its content, as the read after the block shows.
        FileSetAside aside(undo);
        EXPECT_FALSE(QFile::exists(undo));
        EXPECT_TRUE(aside.restore());
    }
    EXPECT_EQ(testsupport::readFile(undo), "the undo state");
    {
        // Without restore(), the parked copy goes when aside is destroyed, which the final
        // emptiness check confirms.
        const FileSetAside aside(undo);
        EXPECT_FALSE(QFile::exists(undo));
    }
    {
        // A missing file leaves nothing to set aside, and an empty one is left in place, so it has
        // to be removed by hand afterwards.
        const FileSetAside nothing(undo); // missing now: nothing to set aside
        testsupport::writeFile(folder + "/qel32none.tmp", {});
        const FileSetAside empty(folder + "/qel32none.tmp");
        EXPECT_TRUE(QFile::exists(folder + "/qel32none.tmp"));
    }
    QFile::remove(folder + "/qel32none.tmp");
    // The workers have deleted what was handed to them, and dropped its notes.
    waitForDiscardedFiles();
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(' ').toStdString();
    // Subfolders and system entries count as notes as well.
    const QStringList notes = QDir(journal).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(notes.isEmpty()) << notes.join(' ').toStdString();
    platform::setTempJournalFolder({});
}
