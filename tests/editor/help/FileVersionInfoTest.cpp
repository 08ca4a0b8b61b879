// The versions of the program files: the suite's version stamp read from a real executable (this
// test, stamped by the build), versions taken from shared libraries' names, damaged and foreign
// files without a version, and the listing of a program folder with subfolders and a link loop.
#include "editor/help/FileVersionInfo.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <elf.h>

#include <cstring>

using testsupport::writeFile;

namespace {

const QString kBuildVersion =
    QStringLiteral("%1.%2.%3").arg(VA_VERSION_MAJOR).arg(VA_VERSION_MINOR).arg(VA_VERSION_PATCH);

QByteArray ownExecutable()
{
    QFile self(QStringLiteral("/proc/self/exe"));
    EXPECT_TRUE(self.open(QIODevice::ReadOnly));
    return self.readAll();
}

void writeExecutable(const QString& path, const QByteArray& bytes)
{
    writeFile(path, bytes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// This executable's ELF header with one field changed.
QByteArray withHeader(const QByteArray& elf, void (*change)(Elf64_Ehdr&))
{
    Elf64_Ehdr header;
    std::memcpy(&header, elf.constData(), sizeof header);
    change(header);
    QByteArray changed = elf;
    std::memcpy(changed.data(), &header, sizeof header);
    return changed;
}

} // namespace

TEST(FileVersionInfo, ReadsTheBuildsStampAndLibraryNames)
{
    const QString folder = testsupport::testFolder();
    const QByteArray elf = ownExecutable();
    ASSERT_GT(elf.size(), 4096);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString version; // empty: none
    };
    const std::vector<Case> cases = {
        {"stamped", elf, kBuildVersion},
        {"libtool.so.2.5.3.17", QByteArray("not an ELF file"), "2.5.3"},
        {"libshort.so.4", QByteArray("x"), "4.0.0"},
        {"libbig.so.70000", QByteArray("x"), {}},
        {"plain.so", QByteArray("x"), {}},
        {"cut short", elf.left(200), {}},
        {"sections beyond the end", withHeader(elf, [](Elf64_Ehdr& h) { h.e_shoff = 0x7fffffffffffULL; }), {}},
        {"too many sections", withHeader(elf, [](Elf64_Ehdr& h) { h.e_shnum = 0xffff; }), {}},
        {"names outside the table", withHeader(elf, [](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; }), {}},
        {"foreign section size", withHeader(elf, [](Elf64_Ehdr& h) { h.e_shentsize = 12; }), {}},
        {"empty", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        writeExecutable(path, c.bytes);
        TFileVersionInfo info;
        EXPECT_EQ(info.ReadVersion(path), !c.version.isEmpty());
        EXPECT_EQ(info.versionText(), c.version);
    }

    TFileVersionInfo info;
    ASSERT_TRUE(info.ReadVersion(folder + "/libtool.so.2.5.3.17"));
    EXPECT_EQ(info.major(), 2);
    EXPECT_EQ(info.minor(), 5);
    EXPECT_EQ(info.release(), 3);
    EXPECT_EQ(info.build(), 17);
    // A failed read clears what an earlier one found.
    EXPECT_FALSE(info.ReadVersion(folder + "/missing"));
    EXPECT_EQ(info.versionText(), QString());
    EXPECT_EQ(info.major(), 0);
    EXPECT_EQ(info.build(), 0);
}

// A program folder with a subfolder holding a library, files that are no program files, and a link
// that leads back up the tree: the list goes into the subfolder where it stands, does not follow
// the link, and leaves the current folder as it was.
TEST(FileVersionInfo, ListsTheProgramFilesOfAFolderTree)
{
    const QString folder = testsupport::testFolder() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder + "/effects"));
    writeExecutable(folder + "/ZuqEditor", ownExecutable());
    writeExecutable(folder + "/run.sh", "#!/bin/sh\n");
    writeFile(folder + "/readme.txt", "text");
    writeFile(folder + "/liblame_enc.so", "no stamp");
    writeFile(folder + "/effects/libVXEchoUI.so.1.2.3", "x");
    writeFile(folder + "/effects/notes.html", "x");
    ASSERT_TRUE(QFile::link(folder, folder + "/effects/loop"));
    const QString before = QDir::currentPath();

    const QList<FileVersionItem> items = ListFileVersions(folder);
    EXPECT_EQ(items, (QList<FileVersionItem>{{"ZuqEditor", kBuildVersion},
                                             {"libVXEchoUI.so.1.2.3", "1.2.3"},
                                             {"liblame_enc.so", "No version found."}}));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(fileVersionsText(items),
              "\r\nZuqEditor\t" + kBuildVersion + "\r\nlibVXEchoUI.so.1.2.3\t1.2.3\r\nliblame_enc.so\tNo version found.");
    EXPECT_TRUE(ListFileVersions(folder + "/missing").isEmpty());
}
