#pragma once
// The effects as commands of the main window, without its widgets: an effect chosen from the
// Effects menu shows its module's settings dialog, runs over the selection (or the whole file) on a
// worker under the progress window with Cancel, and its output becomes the working file as one step
// of undo (through EditCommands), the views keeping the range selected.

#include "editor/effects/EffectModules.h"
#include "editor/effects/EffectProcessing.h"

#include "editor/documents/DocumentRecord.h"
#include "editor/edits/EditCommands.h"
#include "editor/window/ControlStates.h"

#include <QString>

class JobRunner;
class QWidget;

namespace platform {
class Messages;
}

// The main window's side of the effects.
class EffectCommandsHost {
public:
    virtual ~EffectCommandsHost();
    virtual TDocumentRecord* currentDocument() const = 0;
    // Effects wait while the transport plays, is paused or records.
    virtual bool transportBusy() const = 0;
    // The window the modules' dialogs are modal over.
    virtual QWidget* dialogOwner() const = 0;
    // The panel changed: the window shows it.
    virtual void panelChanged() = 0;
};

class EffectCommands {
public:
    // edits: the document's positions and readiness, and the views after an effect (the same host
    // as the edit commands').
    EffectCommands(EffectCommandsHost& host, EditHost& edits, EditCommands& commands, JobRunner& runner,
                   const platform::Messages& messages, ControlPanel& panel);
    EffectCommands(const EffectCommands&) = delete;
    EffectCommands& operator=(const EffectCommands&) = delete;

    EffectModuleList& modules() { return m_modules; }

    // The effect of the menu item whose identity is entry, on the current document: 0, or the code
    // of a failure already shown (129 after a cancel, shown as a warning; 129 also when the dialog
    // was cancelled or the effect cannot run now, shown as nothing).
    int CommonMenuClick(const void* entry);
    // The module's settings dialog for the current document: 0 when confirmed, else a code already
    // shown (129: refused or cancelled, nothing shown).
    int ShowEffectSettings(TEffectModule& module);
    // Runs the effect on a worker under the progress window with caption; 0, or the message id
    // shown (129 after a cancel).
    int RunEffectJob(TEffectModule& module, const QString& caption, const EffectRun& run);

private:
    void show(int id) const;

    EffectCommandsHost& m_host;
    EditHost& m_edits;
    EditCommands& m_commands;
    JobRunner& m_runner;
    const platform::Messages& m_messages;
    ControlPanel& m_panel;
    EffectModuleList m_modules;
};
