// What a drop on the recording window does, decided without the window.
#include "recorder/window/DroppedFile.h"

#include <gtest/gtest.h>

namespace {

using namespace recorder;

TEST(DroppedFileTest, OneFileDecidesTheDrop)
{
    // Each case pairs a drop with the action expected, and its name is printed if it fails.
    struct Case {
        const char* name;
        DroppedFiles drop;
        DropAction action;
    };
    // As the cases use them, a drop's fields are: file count, first path, is a folder, lands on a
    // pad, that pad plays, window busy. Busy wins even over two files. The encoder library or a
    // zip wins even on a pad. Extensions match in any case.
    const Case cases[] = {
        {"busy first", {1, "/m/a.mp3", false, true, false, true}, DropAction::Busy},
        {"busy, two files", {2, "/m/a.mp3", false, true, false, true}, DropAction::Busy},
        {"two files", {2, "/m/a.mp3", false, true, false, false}, DropAction::Ignore},
        {"nothing", {0, "", false, true, false, false}, DropAction::Ignore},
        {"a folder", {1, "/m/songs.wav", true, true, false, false}, DropAction::Ignore},
        {"mp3 on a free pad", {1, "/m/a.mp3", false, true, false, false}, DropAction::AssignPad},
        {"WAV in capitals", {1, "/m/A.WAV", false, true, false, false}, DropAction::AssignPad},
        {"wma", {1, "/m/a.wma", false, true, false, false}, DropAction::AssignPad},
        {"mp3 on a playing pad", {1, "/m/a.mp3", false, true, true, false}, DropAction::Ignore},
        {"mp3 off the pads", {1, "/m/a.mp3", false, false, false, false}, DropAction::Ignore},
        {"text anywhere", {1, "/m/notes.txt", false, false, false, false}, DropAction::NotConvertible},
        {"text on a pad", {1, "/m/notes.txt", false, true, false, false}, DropAction::NotConvertible},
        {"no extension", {1, "/m/readme", false, false, false, false}, DropAction::NotConvertible},
        {"the encoder", {1, "/m/liblame_enc.so", false, false, false, false}, DropAction::InstallEncoder},
        {"the encoder in capitals", {1, "/m/LIBLAME_ENC.SO", false, true, false, false}, DropAction::InstallEncoder},
        {"a zip", {1, "/m/encoder.ZIP", false, false, false, false}, DropAction::InstallEncoder},
    };
    // Every case runs even after one fails, since EXPECT_EQ does not stop the loop.
    for (const Case& c : cases)
        EXPECT_EQ(decideDrop(c.drop), c.action) << c.name;
}

} // namespace
