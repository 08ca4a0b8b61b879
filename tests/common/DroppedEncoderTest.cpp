// The encoder library dropped on a window, itself or in a zip archive (made by Python's zipfile):
// what is installed where, and the message id each outcome shows.
#include "common/DroppedEncoder.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Dropped files are placed in drops, and the library is expected in programFolder under the
// lower-case name held by installed. SetUp makes both folders and stops the test if it cannot.
class DroppedEncoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(programFolder));
        ASSERT_TRUE(QDir().mkpath(drops));
    }
    // A zip of the named entries, each of size bytes.
    QString zip(const QString& name, const QStringList& entries, int size = 3000)
    {
        QStringList described;
        for (const QString& entry : entries)
            described << QStringLiteral("{\"name\": \"%1\", \"size\": %2, \"seed\": 4}").arg(entry).arg(size);
        const QString description = drops + "/" + name + ".json";
        testsupport::writeFile(description, "{\"entries\": [" + described.join(", ").toUtf8() + "]}");
        const QString path = drops + "/" + name;
        // The archive is built by a Python script from the JSON description written next to it.
        const testsupport::ToolResult made = testsupport::runPythonScript("encode_make_zip.py", {path, description});
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return path;
    }

    QString programFolder = testsupport::testFolder() + "/bin";
    QString drops = testsupport::testFolder() + "/drops";
    QString installed = programFolder + "/liblame_enc.so";
};

TEST_F(DroppedEncoderTest, TheKindOfADroppedFileGoesByItsName)
{
    const struct {
        const char* name;
        DroppedFileKind kind;
    } cases[] = {{"/x/liblame_enc.so", DroppedFileKind::EncoderLibrary},
                 {"/x/LIBLAME_ENC.SO", DroppedFileKind::EncoderLibrary},
                 {"/x/lame.ZIP", DroppedFileKind::ZipArchive},
                 {"/x/liblame_enc.so.zip", DroppedFileKind::ZipArchive},
                 {"/x/take.wav", DroppedFileKind::Other},
                 {"/x/liblame_enc.so.1", DroppedFileKind::Other}};
    // The cases show the kind ignores case and goes by the last suffix only: ".so.zip" is an
    // archive, ".so.1" is Other.
    for (const auto& c : cases)
        EXPECT_EQ(droppedFileKind(c.name), c.kind) << c.name;
}

TEST_F(DroppedEncoderTest, TheLibraryItselfReplacesTheInstalledOne)
{
    testsupport::writeFile(installed, "old library");
    // A mixed-case name must still land under the lower-case installed name, with nothing else
    // left in the program folder.
    const QString dropped = drops + "/LibLame_Enc.so";
    testsupport::writeFile(dropped, QByteArray(5000, 'L'));
    EXPECT_EQ(installDroppedEncoder(dropped, programFolder), EncoderInstall::Installed);
    EXPECT_EQ(testsupport::readFile(installed), QByteArray(5000, 'L'));
    EXPECT_EQ(QDir(programFolder).entryList(QDir::Files), QStringList{"liblame_enc.so"}) << "a temporary file is left";
}

TEST_F(DroppedEncoderTest, AFolderThatCannotBeWrittenLeavesTheOldLibrary)
{
    testsupport::writeFile(installed, "old library");
    const QString dropped = drops + "/liblame_enc.so";
    testsupport::writeFile(dropped, "new library");
    // A missing install folder gives CopyFailed, and the library already in programFolder keeps
    // its old bytes.
    EXPECT_EQ(installDroppedEncoder(dropped, programFolder + "/missing"), EncoderInstall::CopyFailed);
    EXPECT_EQ(testsupport::readFile(installed), "old library");
}

TEST_F(DroppedEncoderTest, AZipIsUnpackedOrSaysWhatIsWrongWithIt)
{
    // The name ends in .zip, but the bytes are text, so the contents must be checked, not just the
    // name.
    const QString notZip = drops + "/notes.zip";
    testsupport::writeFile(notZip, "these are notes, not an archive");
    const struct {
        const char* what;
        QString archive;
        int expected;
    } cases[] = {
        {"the library in a folder of the archive", zip("lame.zip", {"lame/liblame_enc.so", "README"}),
         EncoderInstall::Installed},
        {"no library", zip("other.zip", {"README", "lame.exe"}), EncoderInstall::NoEncoderInZip},
        {"no zip at all", notZip, EncoderInstall::NotZip},
        {"a library that climbs out of the folder", zip("climb.zip", {"../liblame_enc.so"}),
         EncoderInstall::CannotExtract},
    };
    for (const auto& c : cases) {
        // Removed each round so the existence check reflects only this case's result.
        QFile::remove(installed);
        EXPECT_EQ(installDroppedEncoder(c.archive, programFolder), c.expected) << c.what;
        EXPECT_EQ(QFile::exists(installed), c.expected == EncoderInstall::Installed) << c.what;
        // This is the test folder, the parent of bin, where an entry named "../liblame_enc.so"
        // would land if the path were followed.
        EXPECT_FALSE(QFile::exists(testsupport::testFolder() + "/liblame_enc.so")) << c.what;
    }
}

} // namespace
