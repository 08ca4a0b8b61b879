#pragma once
// The Edit menu's commands that ask for their parameters first: Mute (which channels), Trim
// Silence (the threshold), Insert Silence (the length; it also starts a document when none is
// open) and Change Format (the format, through the format conversion). Each shows its dialog over
// the main window, then runs its edit (EditCommands) on the current document.

#include "editor/documents/DocumentRecord.h"

#include <functional>
#include <memory>

class EditCommands;
class FormatConversion;
class JobRunner;
class QWidget;
class ViewDisplay;
class ViewFields;

namespace platform {
class HelpOpener;
class Messages;
class SettingsStore;
namespace codecs {
class VXFmtHlp;
}
} // namespace platform

struct EditDialogServices {
    platform::SettingsStore& settings; // where the dialogs keep their values
    const platform::Messages& messages;
    JobRunner& runner; // the format conversion under the progress window
    // The dialogs' Help buttons open the help through it; null: they are disabled.
    platform::HelpOpener* help = nullptr;
    // Runs an edit on the current document under the busy flag: nothing without one, or while busy.
    std::function<void(const std::function<int(TDocumentRecord&)>& edit)> runEdit;
    // File > New: a new document in the format the user chooses.
    std::function<void()> NewDocument;
    std::function<bool()> busy;
    std::function<const TDocumentRecord*()> currentDocument;
    // The current document's display; null without one.
    std::function<ViewDisplay*()> currentView;
};

class EditDialogs {
public:
    // The dialogs show over parent; the edit commands and the view outlive these.
    EditDialogs(QWidget& parent, EditCommands& edit, ViewFields& view, EditDialogServices services);
    ~EditDialogs();

    void EditMuteMenuClick();
    void EditTrimSilenceMenuClick();
    // Selects the silence inserted.
    void EditInsertSilenceMenuClick();
    void EditChangeFormatMenuClick();

private:
    // Made on the first change of format.
    FormatConversion& conversion();

    QWidget& m_parent;
    EditCommands& m_edit;
    ViewFields& m_view;
    EditDialogServices m_services;
    std::unique_ptr<platform::codecs::VXFmtHlp> m_formatLibrary;
    std::unique_ptr<FormatConversion> m_conversion;
};
