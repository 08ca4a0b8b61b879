#pragma once
// What the editor's main window runs on in the window tests: a scripted interaction, a settings
// store in memory, the real edit engine over a temporary folder inside the test's folder, the
// progress window with its job runner, and no web browser.
#include "editor/documents/SourceImport.h"
#include "editor/edits/EditCommands.h"
#include "editor/window/MainForm.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "controls/ProgressBar.h"
#include "platform/audio/EditProcesses.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/UrlOpener.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <memory>

namespace editortest {

class NoBrowser : public platform::UrlOpener {
public:
    bool openUrl(const QUrl&) override { return false; }
};

struct EditorWindowRig {
    // The window's decoder of audio files that are not WAV, working in the temporary folder.
    std::function<std::unique_ptr<SourceDecoder>(QWidget*)> decoderFactory()
    {
        return [this](QWidget* parent) -> std::unique_ptr<SourceDecoder> {
            SourceImportServices services;
            services.tempFolder = [this] { return temp; };
            return std::make_unique<SourceImport>(messages, browser, std::move(services), parent);
        };
    }

    QString folder = testsupport::testFolder();
    QString temp = folder + "/temp/";
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore settings;
    platform::audio::EditProcesses engine{[] { return false; }, [this] { return temp; }};
    EngineEditLibrary<platform::audio::EditProcesses> library{engine};
    controls::TProgressBarForm progressWindow{controls::ControlVariant::Editor};
    JobRunner runner{progressWindow};
    NoBrowser browser;
};

} // namespace editortest
