/*
 * A gtest fixture template, parameterised by the sound backend, that builds a TMainForm wired to
 * in-memory settings, scripted prompts, an audio engine on the backend and a decoder rooted at a
 * temp folder. Tests set their knobs, call makeWindow, then drive the window through named
 * widgets. The format, format answer and level-test flag are read through lambdas, so they may
 * change after makeWindow. The mixer, preferences and help pointers are copied when the window is
 * built, so they must be set before it.
 */
#pragma once
// The editor's main window on a sound backend (the virtual one, or the tests' sound server) with
// scripted dialogs, for the transport tests: opening files, clicking named controls, and what the
// window shows.

#include "editor/window/MainForm.h"
#include "editor/documents/SourceImport.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "controls/EQMeter.h"
#include "controls/ProgressBar.h"
#include "controls/Waveform.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/UrlOpener.h"
#include "tests/editor/EditorWindowRig.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>
#include <optional>

namespace transporttest {

using editortest::NoBrowser;

template <class Backend> class TransportWindow : public ::testing::Test {
protected:
    // Creates the temp folder, and the test folder above it, before a decoder or the engine can
    // use it.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(temp)); }
    void TearDown() override
    {
        // The window goes first, so any prompt it raises while closing is counted by the check
        // below.
        window.reset();
        EXPECT_TRUE(interaction.allConsumed());
    }

    void makeWindow()
    {
        EditorWindowServices services{
            messages, settings, runner, library,
            [this](QWidget* parent) -> std::unique_ptr<SourceDecoder> {
                SourceImportServices decoder;
                decoder.tempFolder = [this] { return temp; };
                return std::make_unique<SourceImport>(messages, browser, std::move(decoder), parent);
            },
            [this] { return temp; },
            [this](QWidget*) {
                // Every ask is counted. An empty newFormat is returned as is and leaves
                // chosenFormat untouched.
                ++formatQuestions;
                if (newFormat)
                    chosenFormat = *newFormat;
                return newFormat;
            }};
        services.engine = &engine;
        // These are lambdas, so values a test changes later still reach the window.
        services.recordingFormat = [this] { return chosenFormat; };
        services.alwaysTestLevels = [this] { return alwaysTestLevels; };
        // These pointers are copied now; setting them after makeWindow has no effect.
        services.mixer = mixer;
        services.preferences = preferences;
        services.help = help;
        window = std::make_unique<TMainForm>(services);
        progressWindow.setMainWindow(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A sine made by sox at 8000 Hz, 16 bits; effects follow the synthesis.
    QString tone(const QString& name, double seconds, int channels = 1, double volume = 0.6,
                 const QStringList& effects = {})
    {
        const QString path = folder + "/" + name;
        // With seconds 1.0 at 8000 Hz this writes 8000 frames of a 440 Hz sine. EXPECT rather than
        // ASSERT lets the path still be returned when sox fails.
        EXPECT_EQ(testsupport::runSox(QStringList{"-n", "-r", "8000", "-c", QString::number(channels), "-b", "16",
                                                  path, "synth", QString::number(seconds), "sine", "440", "vol",
                                                  QString::number(volume)} +
                                      effects)
                      .exitCode,
                  0);
        return path;
    }

    // File > Open with the scripted dialog answering path; waits for the working copy.
    void open(const QString& path)
    {
        platform::FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files = {path};
        // Queued before the trigger, because the dialog is answered while the action runs.
        interaction.expectOpenFile(chosen);
        auto* action = window->findChild<QAction*>("FileOpenMenu");
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_TRUE(interaction.allConsumed());
        const TDocumentRecord* document = window->workspace().documents().current();
        ASSERT_NE(document, nullptr);
        // Waits up to 5000 ms for the working copy to be ready.
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->isWorkspaceReady(); }, 5000));
    }

    // Looks the widget up by object name and returns null when none matches.
    template <class T = QWidget> T* named(const char* name) const { return window->findChild<T*>(name); }

    void click(const char* button)
    {
        auto* widget = named(button);
        ASSERT_NE(widget, nullptr) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    TDocumentRecord* document() const { return window->workspace().documents().current(); }
    controls::TQzv32WaveDisplay* display() const { return window->currentDisplay(); }
    // Neither helper checks for null; a missing label crashes the test.
    QString positionText() const { return named<QLabel>("PositionBox")->text(); }
    QColor lampColor(const char* name) const { return named<QLabel>(name)->palette().color(QPalette::Window); }

    QString folder = testsupport::testFolder();
    QString temp = folder + "/temp/";
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore settings;
    Backend backend;
    // Members are built in declaration order, so the backend exists before the engine and the
    // engine before the library that holds it.
    platform::audio::AudioEngine engine{backend};
    EngineEditLibrary<platform::audio::AudioEngine> library{engine};
    controls::TProgressBarForm progressWindow{controls::ControlVariant::Editor};
    // Declared after progressWindow, which it is given.
    JobRunner runner{progressWindow};
    NoBrowser browser;
    // By default the format question is answered with 8000 Hz 16-bit mono, and the recording
    // format is 44100 Hz 16-bit stereo until an answer is given.
    std::optional<WaveFormatEx> newFormat = makePcmFormat(8000, 16, 1);
    WaveFormatEx chosenFormat = makePcmFormat(44100, 16, 2);
    int formatQuestions = 0;
    bool alwaysTestLevels = false;
    platform::audio::MixerLibrary* mixer = nullptr;
    EditorPreferences* preferences = nullptr;
    platform::HelpOpener* help = nullptr;
    // Declared last, so it is destroyed before the services it was given.
    std::unique_ptr<TMainForm> window;
};

} // namespace transporttest
