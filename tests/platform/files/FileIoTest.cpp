// Why a folder takes no file, told from the real causes: a read-only file system (a read-only bind
// mount of this test process alone) and a folder the user may not write in (asked as an
// unprivileged user, since root may write anywhere); any other cause gives no text.
#include "platform/files/FileIo.h"

#include "tests/support/PrivateMount.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::testFolder;

TEST(WriteRefusal, NamesTheFolderOfAReadOnlyDiskOrOfMissingPermission)
{
    const QString folder = testFolder();
    const QString readOnly = folder + "/read-only";
    const QString locked = folder + "/locked";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QDir().mkpath(locked));
    testsupport::writeFile(folder + "/file", "x");

    EXPECT_EQ(platform::writeRefusal(folder + "/song.wav"), QString()) << "a folder that takes files";
    EXPECT_EQ(platform::writeRefusal(folder + "/gone/song.wav"), QString()) << "a missing folder is another failure";
    EXPECT_EQ(platform::writeRefusal(folder + "/file/song.wav"), QString()) << "a file is no folder";

    testsupport::PrivateMount mount;
    VA_MOUNT_OR_SKIP(mount.readOnly(readOnly));
    const QString refusal = platform::writeRefusal(readOnly + "/song.wav");
    EXPECT_TRUE(refusal.contains("read-only")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(readOnly)) << refusal.toStdString();

    // The locked folder can be reached by anyone and written by root only.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0755), 0);
    ASSERT_TRUE(testsupport::reachableByOthers(locked));
    const QByteArray expected = QStringLiteral("You do not have permission to save files in the folder %1.")
                                    .arg(locked)
                                    .toUtf8();
    const int told = testsupport::runAsUnprivilegedUser(
        [&] { return platform::writeRefusal(locked + "/song.wav").toUtf8().contains(expected) ? 1 : 0; });
    EXPECT_EQ(told, 1);
}
