// The rules of the WMA export window without its widgets.
#include "common/WmaExportRules.h"

#include "common/EditorMessages.h"

#include "platform/codecs/Ostrefa.h"

#include <gtest/gtest.h>

namespace {

TEST(WmaExportRules, FormatChoice)
{
    // Each case traces chooseWmaFormat: when the stored rate equals the source rate and an index
    // is stored, that index is clamped into 0..count-1 (-3 gives 0, 9 gives 5); otherwise the last
    // format, count-1, is chosen, and no formats gives -1.
    const struct {
        const char* what;
        std::optional<int32_t> rate, index;
        uint32_t sourceRate;
        int count, chosen;
    } cases[] = {
        {"the stored rate is the source's", 44100, 2, 44100, 6, 2},
        {"a negative stored index", 44100, -3, 44100, 6, 0},
        {"an index past the list", 44100, 9, 44100, 6, 5},
        {"a new rate", 22050, 1, 44100, 6, 5},
        {"no stored rate", std::nullopt, 1, 44100, 6, 5},
        {"no stored index", 44100, std::nullopt, 44100, 6, 5},
        {"no formats", 44100, 1, 44100, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseWmaFormat(c.rate, c.index, c.sourceRate, c.count), c.chosen) << c.what;
}

TEST(WmaExportRules, MessagesAndNames)
{
    namespace WmaCode = platform::codecs::WmaCode;
    // Ok and the unlisted code 5 both map to 0, meaning no message is shown.
    const std::pair<int, int> messages[] = {
        {WmaCode::Ok, 0},
        {WmaCode::FormatNotSupported, WmaExportMessage::FormatNotSupported},
        {WmaCode::CodecNotAvailable, WmaExportMessage::CodecNotAvailable},
        {WmaCode::NoFormat, WmaExportMessage::NoFormat},
        {WmaCode::FileInUse, WmaExportMessage::FileInUse},
        {WmaCode::WriteError, WmaExportMessage::WriteError},
        {WmaCode::CannotLoad, WmaExportMessage::CannotLoad},
        {5, 0},
    };
    for (const auto& [code, id] : messages)
        EXPECT_EQ(wmaErrorMessageId(code), id) << code;

    // The extension matches in any case but only as the final suffix, so ".wma.wav" and an empty
    // name are rejected.
    const std::pair<const char*, bool> names[] = {{"/a/show.wma", true}, {"/a/show.WMA", true},
                                                  {"/a/show.mp3", false}, {"/a/show.wma.wav", false}, {"", false}};
    for (const auto& [name, ok] : names)
        EXPECT_EQ(isWmaFileName(QString::fromLatin1(name)), ok) << name;
    // A name with another extension keeps it and gets ".wma" appended rather than replaced.
    EXPECT_EQ(withWmaExtension("/a/show.mp3"), "/a/show.mp3.wma");
    // A ".wma" ending in any case is left as it is, without a second extension.
    EXPECT_EQ(withWmaExtension("/a/show.Wma"), "/a/show.Wma");
}

// The editor's ids for the encoder's codes, each with its text in the editor's table; 11 (a file
// too large) has one in the single export only.
TEST(WmaExportRules, EditorMessages)
{
    // Each row gives a code with its expected id in the single export and in the batch export; 0
    // means no message.
    const struct {
        int code;
        int single;
        int batch;
    } rows[] = {{0, 0, 0},     {2, 482, 482}, {3, 485, 485}, {4, 486, 486}, {5, 0, 0},
                {6, 483, 483}, {7, 484, 484}, {8, 487, 487}, {11, 495, 0}, {12, 0, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(editorWmaErrorMessageId(row.code, true), row.single) << row.code;
        EXPECT_EQ(editorWmaErrorMessageId(row.code, false), row.batch) << row.code;
        // Only nonzero ids are looked up, since 0 has no text in the table.
        if (row.single)
            EXPECT_FALSE(editorStringTable().text(row.single).isEmpty()) << row.single;
    }
    EXPECT_FALSE(editorStringTable().text(EditorWmaMessage::NoEncoder).isEmpty());
}

} // namespace
