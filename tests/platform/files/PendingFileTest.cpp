/*
 * Tests a pending file that stands in for a target until commit. The caller writes to a hidden
 * path in the target's own folder, and commit puts that content in the target's place in either
 * durable or scratch mode, keeping an existing target's permissions. A pending file dropped or
 * discarded without commit leaves no file behind and the old target as it was. A symbolic link is
 * followed to the real file, and a target in a missing folder makes the object invalid with an
 * error text, after which commit fails.
 */
#include "platform/files/PendingFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using testsupport::readFile;
using testsupport::testFolder;
using testsupport::writeFile;

namespace {
// Hidden files are listed too, so a leftover temporary whose name begins with a dot, such as
// ".mix.mp3.", would show up in the comparison.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

TEST(PendingFile, ReplacesTheTargetOnlyOnCommitAndKeepsItsPermissions)
{
    using Durability = platform::PendingFile::Durability;
    // A scratch file takes the target's place another way than a durable one (a swap, then the
    // old file removed): the outcome must be the same.
    const struct {
        // Four cases: both commit modes, each over an existing target and onto a new name.
        const char* name;
        Durability durability;
        bool targetExists;
    } cases[] = {
        {"durable over a file", Durability::Durable, true},
        {"scratch over a file", Durability::Scratch, true},
        {"durable, new", Durability::Durable, false},
        {"scratch, new", Durability::Scratch, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = testFolder() + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + "/mix.mp3";
        if (c.targetExists) {
            writeFile(target, "old");
            // The old target is given mode 0640, so the check below can show that the committed
            // file has that same mode.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        }
        {
            platform::PendingFile pending(target);
            ASSERT_TRUE(pending.isValid());
            EXPECT_EQ(QFileInfo(pending.path()).absolutePath(), folder);
            // The temporary lives beside the target under a hidden name built from the target's
            // name.
            EXPECT_TRUE(QFileInfo(pending.path()).fileName().startsWith(".mix.mp3."));
            writeFile(pending.path(), "new content");
            EXPECT_EQ(QFileInfo::exists(target), c.targetExists); // nothing changes before the commit
            // Commit runs inside the scope, so the checks after it see the state once the
            // destructor has also run.
            ASSERT_TRUE(pending.commit(c.durability));
        }
        EXPECT_EQ(readFile(target), "new content");
        if (c.targetExists) {
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
        // Exactly one entry is left, so neither the temporary nor, in the scratch swap, the
        // replaced old file is left in the folder.
        EXPECT_EQ(folderEntries(folder), QStringList{"mix.mp3"});
    }
}

TEST(PendingFile, AnUncommittedFileLeavesNoTraceAndTheOldFileUntouched)
{
    const QString folder = testFolder();
    const QString target = folder + "/take.wav";
    writeFile(target, "keep me");
    {
        platform::PendingFile pending(target);
        writeFile(pending.path(), "half written");
    }
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_EQ(folderEntries(folder), QStringList{"take.wav"});

    const QString fresh = folder + "/new.wav";
    {
        platform::PendingFile pending(fresh);
        writeFile(pending.path(), "x");
        pending.discard();
        // Commit after discard has nothing to commit and returns false.
        EXPECT_FALSE(pending.commit());
    }
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST(PendingFile, ALinkIsFollowedToTheRealFile)
{
    const QString folder = testFolder();
    QDir().mkpath(folder + "/real");
    writeFile(folder + "/real/a.wav", "old");
    ASSERT_TRUE(QFile::link(folder + "/real/a.wav", folder + "/link.wav"));
    platform::PendingFile pending(folder + "/link.wav");
    ASSERT_TRUE(pending.isValid());
    writeFile(pending.path(), "new");
    ASSERT_TRUE(pending.commit());
    // The link stays a link, and only the file it points to gets the new content.
    EXPECT_TRUE(QFileInfo(folder + "/link.wav").isSymLink());
    EXPECT_EQ(readFile(folder + "/real/a.wav"), "new");
}

TEST(PendingFile, AMissingFolderIsInvalidWithAReason)
{
    platform::PendingFile pending(testFolder() + "/no/such/out.wav");
    EXPECT_FALSE(pending.isValid());
    // An invalid pending file carries a non-empty reason, and commit on it returns false.
    EXPECT_FALSE(pending.errorText().isEmpty());
    EXPECT_FALSE(pending.commit());
}
