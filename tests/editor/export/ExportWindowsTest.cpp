// The editor's export windows offscreen, with the editor's rules: the MP3 window of the saves and
// its settings, the WMA export of a document and of a WMA document's save, the batch dialog, and
// whole batches over several documents through the commands; every file written is read back by
// ffprobe and mutagen, and the windows are kept as screenshots.
#include "editor/export/BatchProcessParamSelectionUnit.h"
#include "editor/export/ExportCommands.h"

#include "common/EditorMessages.h"
#include "common/EditorPreferences.h"
#include "platform/base/ProgramFolder.h"
#include "platform/codecs/Kestrune.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "tests/editor/tags/Id3TestSupport.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/recorder/SaveWindowsSupport.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using savewindows::saveScreenshot;
using savewindows::whenModal;
using testsupport::ScriptedInteraction;

namespace {

double durationOf(const QJsonObject& probe)
{
    return probe["format"].toObject()["duration"].toString().toDouble();
}

class NoViews : public WorkspaceHost, public SourceDecoder {
public:
    int closeDocumentAt(int) override { return 0; }
    void trackRefused(TrackRole) override { }
    int createViews(TDocumentRecord&, const QString&) override { return 0; }
    void discardViews(TDocumentRecord&) override { }
    int startWorkspaceCopy(TDocumentRecord&) override { return 0; }
    void releaseWorkspaceCopy(TDocumentRecord&) override { }
    void cancelWorkspaceCopy(TDocumentRecord&) override { }
    void addRecentFile(const QString&) override { }
    int64_t bitsPerSecond(const QString&, SourceKind) override { return 0; }
    int convert(const QString&, SourceKind, const QString&) override { return 129; }
};

class Host : public ExportCommandsHost {
public:
    bool busy() const override { return isBusy; }
    void setBusy(bool on) override { isBusy = on; }
    bool recording() const override { return false; }
    void stopPlayback() override { }
    bool readyForEditing(TDocumentRecord&) override { return true; }
    void reportWorkspace(const WorkspaceResult&) override { }
    void showCurrentDocument() override { }
    void documentRenamed(const TDocumentRecord& document) override { renamed << document.displayName; }
    bool isBusy = false;
    QStringList renamed;
};

class ExportWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_EQ(platform::codecs::FindLAMEEncoder(platform::programFolder()), 0);
    }
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    // A document whose working file is a 44.1 kHz stereo tone of the length given.
    TDocumentRecord& addDocument(const QString& name, double seconds)
    {
        auto document = std::make_unique<TDocumentRecord>();
        document->documentFile = folder + "/" + name;
        document->displayName = name;
        document->workingFile =
            codecfixtures::soxTone(folder + "/work-" + name + ".wav", seconds, 44100, 2, {"-b", "16"});
        document->waveFormat = makePcmFormat(44100, 16, 2);
        document->saveState = SaveState::Modified;
        document->sourceKind = SourceKind::Wave;
        TDocumentRecord& added = workspace.documents().append(std::move(document));
        workspace.documents().setCurrent(0);
        return added;
    }

    platform::ProgramFolderOverride programFolder{QStringLiteral(VA_PROGRAM_BIN)};
    QString folder = testsupport::testFolder();
    QString out = folder + "/out";
    ScriptedInteraction ui;
    platform::Messages messages = makeEditorMessages(ui);
    platform::MemorySettingsStore settings;
    savewindows::RecordedUrls urls;
    NoViews views;
    Workspace workspace{views, views, [this] { return folder; }};
    Host host;
    ExportCommands commands{host, workspace, [this] {
                                ExportCommandsServices services{messages, settings, urls};
                                services.tempFolder = [this] { return folder; };
                                services.currentYear = [] { return 2026; };
                                return services;
                            }()};
};

// Save As: the user picks the encoder and rate; the MP3 carries the tag; the choice is kept in the
// editor's settings and the next window takes it. Save: at the document's rate, without a click.
TEST_F(ExportWindowsTest, Mp3WindowOfTheSaves)
{
    const QString wav = codecfixtures::soxTone(folder + "/work.wav", 2.0, 44100, 2, {"-b", "16"});
    editor::TID3v2 tag;
    tag.SetTitle(QStringLiteral("Ночной эфир"));
    Mp3ExportRequest request{wav, out + "/show.mp3", SaveMode::SaveAs, 0, &tag};
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        auto& form = static_cast<TWaveToMP3ConversionForm&>(window);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vexal Audio Zuq Editor MP3 Conversion"));
        EXPECT_EQ(form.CodecNamesComboBox->count(), 1);
        EXPECT_EQ(form.CodecNamesComboBox->currentText(), QStringLiteral("Lame Encoder"));
        // The first rate the wrapper takes at 44.1 kHz: nothing of 24 kbit/s and less.
        EXPECT_EQ(form.BitRateComboBox->itemData(0).toInt(), 32);
        EXPECT_FALSE(form.WarningMessage->isVisible());
        form.BitRateComboBox->setCurrentIndex(form.BitRateComboBox->findData(160));
        saveScreenshot(form, QStringLiteral("editor-mp3-export-save-as"));
        QTest::mouseClick(form.StartButton, Qt::LeftButton);
    });
    int32_t rate = 0;
    ASSERT_EQ(commands.exportMp3(request, &rate), 0);
    EXPECT_EQ(rate, 160);
    QJsonObject probe = codecfixtures::ffprobe(request.target);
    EXPECT_EQ(probe["stream"].toObject()["bit_rate"].toString(), QStringLiteral("160000"));
    // The encoder's information frame makes decoders give exactly the WAV's frames (16-bit stereo).
    EXPECT_EQ(codecfixtures::ffmpegDecode(request.target).size() / 4, 2 * 44100);
    const QJsonObject tags = id3test::readWithMutagen(request.target);
    EXPECT_EQ(id3test::frameOf(tags, "TIT2")["text"].toArray().first().toString(), QStringLiteral("Ночной эфир"));
    const QString key = QString::fromLatin1(kEditorSettingsKey);
    EXPECT_EQ(settings.readInteger(key, "MP3 Export BitRate").value, 160);
    EXPECT_EQ(settings.readString(key, "MP3 Export Codec").value, QStringLiteral("Lame Encoder"));

    // The next Save As offers the choice kept.
    request.target = out + "/again.mp3";
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        auto& form = static_cast<TWaveToMP3ConversionForm&>(window);
        EXPECT_EQ(form.BitRateComboBox->currentData().toInt(), 160);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(commands.exportMp3(request, &rate), 129);
    EXPECT_FALSE(QFile::exists(request.target));

    // Save at the document's 64 kbit/s starts by itself, over the old file.
    request.mode = SaveMode::Save;
    request.documentBitRate = 64;
    request.target = out + "/show.mp3";
    ASSERT_EQ(commands.exportMp3(request, &rate), 0);
    EXPECT_EQ(rate, 64);
    probe = codecfixtures::ffprobe(request.target);
    EXPECT_EQ(probe["stream"].toObject()["bit_rate"].toString(), QStringLiteral("64000"));
    EXPECT_EQ(codecfixtures::folderEntries(out), QStringList({"show.mp3"}));
}

// What the editor's MP3 window does without its encoder, with only poor rates, with a rate it
// cannot keep, and with a failing encoder.
TEST_F(ExportWindowsTest, Mp3WindowRefusalsAndFailures)
{
    const QString wav = codecfixtures::soxTone(folder + "/work.wav", 0.5, 44100, 2, {"-b", "16"});
    const auto window = [&](std::function<void(Mp3EncoderCalls&)> change) {
        return std::make_unique<Mp3ExportWindow>(messages, settings, urls, nullptr,
                                                 [change](std::optional<editor::TID3v2> tag) {
                                                     Mp3EncoderCalls calls = editorMp3EncoderCalls(std::move(tag));
                                                     change(calls);
                                                     return calls;
                                                 });
    };

    // No encoder: the MP3 component is offered and its page opened on Yes.
    auto none = window([](Mp3EncoderCalls& calls) { calls.lamePresent = [] { return false; }; });
    ui.expectMessageBox(platform::IDYES, "does not have the suitable component required to use MP3 functionality");
    EXPECT_EQ(none->PrepareMp3Export(wav, out + "/x.mp3"), -1);
    ASSERT_EQ(urls.urls.size(), 1);

    // One encoder with nothing above 56 kbit/s: the quality warning shows.
    auto poor = window([](Mp3EncoderCalls& calls) {
        calls.lameRateSupported = [](const QString&, int kbps, bool* supported) {
            *supported = kbps >= 32 && kbps <= 56;
            return 0;
        };
    });
    ASSERT_EQ(poor->PrepareMp3Export(wav, out + "/poor.mp3"), 0);
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        auto& form = static_cast<TWaveToMP3ConversionForm&>(window);
        EXPECT_TRUE(form.WarningMessage->isVisible());
        EXPECT_TRUE(form.WarningImage->isVisible());
        saveScreenshot(form, QStringLiteral("editor-mp3-export-quality-warning"));
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    int cancelled = 0;
    EXPECT_NE(poor->ShowMp3ExportDialog("SaveAs", cancelled, 0), 0);
    EXPECT_EQ(cancelled, 1);

    // Save with a rate the encoder does not take: the choice opens for the user.
    ASSERT_EQ(poor->PrepareMp3Export(wav, out + "/poor.mp3"), 0);
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        auto& form = static_cast<TWaveToMP3ConversionForm&>(window);
        EXPECT_TRUE(form.BitRateComboBox->isEnabled());
        EXPECT_TRUE(form.StartButton->isEnabled());
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_NE(poor->ShowMp3ExportDialog("Save", cancelled, 128), 0);
    EXPECT_EQ(cancelled, 1);

    // A full disk: its message, the window closes, nothing is claimed written.
    auto full = window([](Mp3EncoderCalls& calls) {
        calls.lameEncode = [](const QString&, const QString&, int, Mp3EncodeWords*) { return int(kMp3WriteFailed); };
    });
    ASSERT_EQ(full->PrepareMp3Export(wav, out + "/full.mp3"), 0);
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        QTest::mouseClick(static_cast<TWaveToMP3ConversionForm&>(window).StartButton, Qt::LeftButton);
    });
    ui.expectMessageBox(platform::IDOK, "not enough free space on your save location");
    EXPECT_EQ(full->ShowMp3ExportDialog("SaveAs", cancelled, 0), int(kMp3WriteFailed));
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(codecfixtures::folderEntries(out).isEmpty());

    // A source the encoder cannot read: the editor's words, naming the encoder.
    auto notPcm = window([](Mp3EncoderCalls& calls) {
        calls.lameEncode = [](const QString&, const QString&, int, Mp3EncodeWords*) { return int(LameCode::NotPcm); };
    });
    ASSERT_EQ(notPcm->PrepareMp3Export(wav, out + "/odd.mp3"), 0);
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        QTest::mouseClick(static_cast<TWaveToMP3ConversionForm&>(window).StartButton, Qt::LeftButton);
    });
    ui.expectMessageBox(platform::IDOK, "File Format not Supported by Lame Encoder.");
    EXPECT_EQ(notPcm->ShowMp3ExportDialog("SaveAs", cancelled, 0), int(LameCode::NotPcm));
    EXPECT_EQ(ui.prompts().back().flags, platform::MB_OK | platform::MB_ICONERROR);
}

// Cancel while the MP3 is being written: the window says the process was aborted, as a warning
// (the user's own choice, no error), and the user's MP3 of that name stays as it was, with no part
// of the new one beside it. Cancel before Start closes the window without a word.
TEST_F(ExportWindowsTest, Mp3CancelledWhileEncodingIsToldAndLeavesNoPart)
{
    const QString wav = codecfixtures::soxTone(folder + "/work.wav", 2.0, 44100, 2, {"-b", "16"});
    testsupport::writeFile(out + "/show.mp3", "the user's");
    std::atomic<bool> encoding{false};
    // The editor's own encoder, started once the user has asked it to stop: it meets the cancel at
    // its first block, with its output file already made.
    Mp3ExportWindow window(messages, settings, urls, nullptr, [&encoding](std::optional<editor::TID3v2> tag) {
        Mp3EncoderCalls calls = editorMp3EncoderCalls(std::move(tag));
        calls.lameEncode = [&encoding, encode = calls.lameEncode](const QString& source, const QString& target,
                                                                  int kbps, Mp3EncodeWords* words) {
            encoding = true;
            while (!words->abort.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return encode(source, target, kbps, words);
        };
        return calls;
    });

    ASSERT_EQ(window.PrepareMp3Export(wav, out + "/show.mp3"), 0);
    whenModal("WaveToMP3ConversionForm", [&encoding](QWidget& shown) {
        auto& form = static_cast<TWaveToMP3ConversionForm&>(shown);
        QTest::mouseClick(form.StartButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return encoding.load(); }, 5000));
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    ui.expectMessageBox(platform::IDOK, "Warning: User has aborted the process.");
    int cancelled = 0;
    EXPECT_EQ(window.ShowMp3ExportDialog("SaveAs", cancelled, 0), 129);
    EXPECT_EQ(cancelled, 1);
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
    EXPECT_EQ(testsupport::readFile(out + "/show.mp3"), QByteArray("the user's"));
    EXPECT_EQ(codecfixtures::folderEntries(out), QStringList({"show.mp3"}));

    ASSERT_EQ(window.PrepareMp3Export(wav, out + "/show.mp3"), 0);
    whenModal("WaveToMP3ConversionForm", [](QWidget& shown) {
        QTest::mouseClick(static_cast<TWaveToMP3ConversionForm&>(shown).CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(window.ShowMp3ExportDialog("SaveAs", cancelled, 0), 129);
    EXPECT_EQ(ui.prompts().size(), 1u) << "nothing told for a window closed before Start";
}

// A disk that fills while the MP3 is written: the window tells it and closes; an MP3 of that name
// the user had stays as it was, and no part of the new one is left.
TEST_F(ExportWindowsTest, Mp3ExportOnAFullDisk)
{
    const QString wav = codecfixtures::soxTone(folder + "/work.wav", 3.0, 44100, 2, {"-b", "16"});
    testsupport::writeFile(out + "/show.mp3", "the user's");
    Mp3ExportRequest request{wav, out + "/show.mp3", SaveMode::Save, 320, nullptr};
    ui.expectMessageBox(platform::IDOK, "not enough free space on your save location");
    int32_t rate = 0;
    {
        // 320 kbit/s for three seconds takes about 120 kB.
        const wavefixtures::FileSizeLimit full(60'000);
        EXPECT_EQ(commands.exportMp3(request, &rate), 129);
    }
    EXPECT_EQ(testsupport::readFile(out + "/show.mp3"), QByteArray("the user's"));
    EXPECT_EQ(codecfixtures::folderEntries(out), QStringList({"show.mp3"}));
}

// An MP3 into a folder on a read-only disk (a read-only mount, which root cannot write either) names
// the folder rather than blaming another application; nothing is written.
TEST_F(ExportWindowsTest, Mp3IntoAReadOnlyFolderNamesIt)
{
    const QString wav = codecfixtures::soxTone(folder + "/work.wav", 1.0, 44100, 2, {"-b", "16"});
    const QString readOnly = out + "/read-only";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    testsupport::PrivateMount mount;
    VA_MOUNT_OR_SKIP(mount.readOnly(readOnly));
    Mp3ExportRequest request{wav, readOnly + "/show.mp3", SaveMode::Save, 128, nullptr};
    ui.expectMessageBox(platform::IDOK, "The folder " + readOnly + " is on a read-only disk");
    int32_t rate = 0;
    EXPECT_EQ(commands.exportMp3(request, &rate), 129);
    EXPECT_TRUE(ui.allConsumed());
    EXPECT_TRUE(QDir(readOnly).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// File > Export > To WMA: a name typed without extension gets ".wma"; an existing file is asked
// about; the WMA is read back by ffprobe; the document itself is not marked saved.
TEST_F(ExportWindowsTest, WmaExportOfADocument)
{
    TDocumentRecord& document = addDocument("talk.wav", 1.5);
    testsupport::writeFile(out + "/taken.wma", "the user's");
    whenModal("WMAExportForm", [this](QWidget& window) {
        auto& form = static_cast<TWMAExportForm&>(window);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Export Sound to WMA"));
        EXPECT_TRUE(form.exportFileNameEdit->text().isEmpty());
        EXPECT_TRUE(form.BrowseButton->isEnabled());
        // An empty name is refused.
        ui.expectMessageBox(platform::IDOK, "Enter File Name to export!");
        QTest::mouseClick(form.ExportButton, Qt::LeftButton);
        // A name that exists: No picks another through the save dialog, here cancelled.
        form.exportFileNameEdit->setText(out + "/taken");
        ui.expectMessageBox(platform::IDNO, "taken.wma already exists.");
        ui.expectSaveFile({}, "Choose an Output Filename");
        QTest::mouseClick(form.ExportButton, Qt::LeftButton);
        form.exportFileNameEdit->setText(out + "/talk");
        saveScreenshot(form, QStringLiteral("editor-wma-export"));
        ui.expectMessageBox(platform::IDOK, "Exported to file " + out + "/talk.wma Successfully!");
        QTest::mouseClick(form.ExportButton, Qt::LeftButton);
    });
    commands.exportToWma();
    const QJsonObject probe = codecfixtures::ffprobe(out + "/talk.wma");
    EXPECT_EQ(probe["format"].toObject()["format_name"].toString(), QStringLiteral("asf"));
    EXPECT_TRUE(probe["stream"].toObject()["codec_name"].toString().startsWith("wmav"));
    EXPECT_NEAR(durationOf(probe), 1.5, 0.1);
    EXPECT_EQ(testsupport::readFile(out + "/taken.wma"), QByteArray("the user's"));
    EXPECT_EQ(document.saveState, SaveState::Modified);
    EXPECT_FALSE(host.isBusy);
}

// The editor's window while the library runs: it cannot be closed; a failure is told and the
// window stays for another try; Cancel says the conversion was aborted. Nothing is written.
TEST_F(ExportWindowsTest, WmaWindowWhileRunning)
{
    using savewindows::HeldWmaLibrary;
    const QString wave = codecfixtures::soxTone(folder + "/work.wav", 0.5, 44100, 2, {"-b", "16"});
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failed" : "cancelled");
        HeldWmaLibrary* held = nullptr;
        TWMAExportForm form(
            messages, settings, urls,
            [&] {
                auto library = std::make_unique<HeldWmaLibrary>(platform::codecs::WmaState::Failed,
                                                                platform::codecs::WmaCode::FileInUse);
                held = library.get();
                return library;
            },
            nullptr, WmaExportProgram::Editor);
        whenModal("WMAExportForm", [&](QWidget&) {
            form.SetExportFileName(out + "/held");
            QTest::mouseClick(form.ExportButton, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.ProgressBar1->value() == 30; }));
            ui.expectMessageBox(platform::IDOK, "Conversion Process is active. You can not close!");
            QTest::keyClick(&form, Qt::Key_Escape);
            EXPECT_TRUE(form.isVisible());
            if (fails) {
                ui.expectMessageBox(platform::IDOK, "File is in use by some other application");
                held->end();
                ASSERT_TRUE(QTest::qWaitFor([&] { return form.ExportButton->isEnabled(); }));
                EXPECT_TRUE(form.isVisible());
            } else {
                ui.expectMessageBox(platform::IDOK, "Conversion Process Aborted!");
            }
            QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        });
        bool cancelled = false;
        EXPECT_EQ(form.ExportFile(wave, {}, cancelled), fails ? 483 : 0);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(codecfixtures::folderEntries(out).isEmpty());
    }
}

// The save of a WMA document writes its working file over the WMA with the file's own encoder and
// format; a file the decoder cannot read is told as copy protected; without the WMA library the
// codec is offered.
TEST_F(ExportWindowsTest, WmaDocumentSave)
{
    TDocumentRecord& document = addDocument("song.wma", 1.0);
    document.sourceKind = SourceKind::Wma;
    document.documentFile =
        codecfixtures::ffmpegTone(out + "/song.wma", 3.0, 22050, 1, {"-c:a", "wmav1", "-b:a", "32k"});
    whenModal("WMAExportForm", [](QWidget& window) {
        auto& form = static_cast<TWMAExportForm&>(window);
        EXPECT_EQ(form.encoderCombo->currentText(), QStringLiteral("WMA Version 1"));
        EXPECT_FALSE(form.BrowseButton->isEnabled());
        QTest::mouseClick(form.ExportButton, Qt::LeftButton);
    });
    ui.expectMessageBox(platform::IDOK, "Successfully!");
    EXPECT_TRUE(commands.exportDocumentToWma(document));
    const QJsonObject probe = codecfixtures::ffprobe(document.documentFile);
    EXPECT_EQ(probe["stream"].toObject()["codec_name"].toString(), QStringLiteral("wmav1"));
    EXPECT_NEAR(durationOf(probe), 1.0, 0.15);

    testsupport::writeFile(document.documentFile, "not audio");
    ui.expectMessageBox(platform::IDOK, "Warning: Cannot open file. The file has Copy protection");
    EXPECT_FALSE(commands.exportDocumentToWma(document));
}

// The batch dialog: an empty folder starts as the temporary folder, Default puts it back, a
// folder that does not exist keeps the dialog with its message, WMA takes away the tag option,
// and Next keeps the choices for the run.
TEST_F(ExportWindowsTest, BatchDialog)
{
    BatchChoices choices;
    TBatchProcessParamSelectionForm dialog(messages, choices, [this] { return folder; }, nullptr);
    whenModal("BatchProcessParamSelectionForm", [&](QWidget&) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vexal Audio Zuq Editor Batch Processing"));
        EXPECT_EQ(dialog.SaveLocationEditBox->text(), folder);
        EXPECT_TRUE(dialog.EditMp3TagInfoCheckBox->isEnabled());
        dialog.SaveLocationEditBox->setText(folder + "/nowhere");
        ui.expectMessageBox(platform::IDOK, "Error: Output file path does not exist");
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.DefaultButton, Qt::LeftButton);
        EXPECT_EQ(dialog.SaveLocationEditBox->text(), folder);
        ui.expectChooseFolder(out, "Select a folder to save your files.");
        QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
        dialog.FormatSelectionComboBox->setCurrentIndex(1);
        EXPECT_FALSE(dialog.EditMp3TagInfoCheckBox->isEnabled());
        dialog.Overwrightcheckbox->setChecked(true);
        saveScreenshot(dialog, QStringLiteral("editor-batch-export-choices"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Show());
    EXPECT_EQ(choices.folder, out);
    EXPECT_EQ(choices.format, BatchFormat::Wma);
    EXPECT_TRUE(choices.overwrite);
}

// A batch over three open documents through the commands: the first window waits for the user,
// the later ones start by themselves with the same choices; every output is complete and read by
// ffprobe. MP3s carry the documents' song information; the documents go by their MP3s.
TEST_F(ExportWindowsTest, BatchesOverSeveralDocuments)
{
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        addDocument(QString::fromLatin1(name), 1.0);
    workspace.documents().at(1)->id3v2.emplace();
    workspace.documents().at(1)->id3v2->SetTitle(QStringLiteral("Second"));
    const auto choose = [this](int format) {
        whenModal("BatchProcessParamSelectionForm", [this, format](QWidget& window) {
            auto& dialog = static_cast<TBatchProcessParamSelectionForm&>(window);
            dialog.SaveLocationEditBox->setText(out);
            dialog.FormatSelectionComboBox->setCurrentIndex(format);
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
    };

    choose(1);
    int wmaWindows = 0;
    commands.burnWindow().setWindowShown([&wmaWindows](TWMAExportForm& form) {
        if (++wmaWindows > 1)
            return;
        whenModal("WMAExportForm", [&form](QWidget&) { QTest::mouseClick(form.ExportButton, Qt::LeftButton); });
    });
    ui.expectMessageBox(platform::IDOK, "All opened files converted successfully.");
    commands.batchExport();
    EXPECT_EQ(wmaWindows, 3);
    for (const char* name : {"one.wma", "two.wma", "three.wma"}) {
        const QJsonObject probe = codecfixtures::ffprobe(out + "/" + name);
        EXPECT_EQ(probe["format"].toObject()["format_name"].toString(), QStringLiteral("asf")) << name;
        EXPECT_NEAR(durationOf(probe), 1.0, 0.15) << name;
    }
    EXPECT_EQ(workspace.documents().at(0)->documentFile, folder + "/one.wav");

    choose(0);
    whenModal("WaveToMP3ConversionForm", [](QWidget& window) {
        auto& form = static_cast<TWaveToMP3ConversionForm&>(window);
        form.BitRateComboBox->setCurrentIndex(form.BitRateComboBox->findData(96));
        QTest::mouseClick(form.StartButton, Qt::LeftButton);
    });
    ui.expectMessageBox(platform::IDOK, "All opened files converted successfully.");
    commands.batchExport();
    for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
        const QJsonObject probe = codecfixtures::ffprobe(out + "/" + name);
        EXPECT_EQ(probe["stream"].toObject()["bit_rate"].toString(), QStringLiteral("96000")) << name;
    }
    const QJsonObject tags = id3test::readWithMutagen(out + "/two.mp3");
    EXPECT_EQ(id3test::frameOf(tags, "TIT2")["text"].toArray().first().toString(), QStringLiteral("Second"));
    EXPECT_EQ(workspace.documents().at(2)->documentFile, out + "/three.mp3");
    EXPECT_EQ(host.renamed, QStringList({"one.mp3", "two.mp3", "three.mp3"}));
    EXPECT_EQ(codecfixtures::folderEntries(out).size(), 6);
}

// A WMA batch whose second document's working file is no WAV: that document shows no window and
// no box of its own; the first waits for Export, the third starts by itself, and the batch ends by
// naming the document it could not convert. Its WMA is absent, the others complete.
TEST_F(ExportWindowsTest, WmaBatchNamesADocumentItCannotRead)
{
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        addDocument(QString::fromLatin1(name), 1.0);
    testsupport::writeFile(workspace.documents().at(1)->workingFile, "not audio");
    whenModal("BatchProcessParamSelectionForm", [this](QWidget& window) {
        auto& dialog = static_cast<TBatchProcessParamSelectionForm&>(window);
        dialog.SaveLocationEditBox->setText(out);
        dialog.FormatSelectionComboBox->setCurrentIndex(1);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    int shown = 0;
    commands.burnWindow().setWindowShown([&shown](TWMAExportForm& form) {
        if (++shown > 1)
            return;
        whenModal("WMAExportForm", [&form](QWidget&) {
            // The batch names the files: they are neither typed nor browsed for.
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Export Sound to WMA"));
            EXPECT_TRUE(form.exportFileNameEdit->text().endsWith(QStringLiteral("/out/one.wma")));
            EXPECT_TRUE(form.exportFileNameEdit->isReadOnly());
            EXPECT_FALSE(form.BrowseButton->isEnabled());
            saveScreenshot(form, QStringLiteral("editor-wma-batch-export"));
            QTest::mouseClick(form.ExportButton, Qt::LeftButton);
        });
    });
    ui.expectMessageBox(platform::IDOK, "The following files couldnot be converted:\n(1) two.wav");
    commands.batchExport();
    EXPECT_EQ(shown, 2);
    for (const char* name : {"one.wma", "three.wma"})
        EXPECT_NEAR(durationOf(codecfixtures::ffprobe(out + "/" + name)), 1.0, 0.15) << name;
    EXPECT_EQ(codecfixtures::folderEntries(out).size(), 2);
    EXPECT_EQ(workspace.documents().at(1)->documentFile, folder + "/two.wav");
    EXPECT_FALSE(host.isBusy);
}

} // namespace
