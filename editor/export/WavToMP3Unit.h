#pragma once
// The editor's MP3 export window: the WAV-to-MP3 window both programs share, made with the editor's
// rules (caption, settings, quality warning, failure messages) over the editor's LAME wrapper,
// whose MP3 carries the document's song information at its start and end. The save roads and the
// batch use it in two steps: PrepareMp3Export, then ShowMp3ExportDialog.

#include "editor/documents/Workspace.h"
#include "editor/save/DocumentSave.h"

#include "common/WavToMP3Unit.h"

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace platform {
class Messages;
class SettingsStore;
class UrlOpener;
} // namespace platform

inline constexpr char kEditorMp3Caption[] = "Vexal Audio Zuq Editor MP3 Conversion";

// The encoder calls of the editor's window: its LAME wrapper (from the program folder), writing the
// tag given (none: a bare MP3), and the system codec road, which has no codec on Linux.
Mp3EncoderCalls editorMp3EncoderCalls(std::optional<editor::TID3v2> tag);

class Mp3ExportWindow {
public:
    // calls replaces the encoders (tests); by default the editor's, with the tag of each export.
    Mp3ExportWindow(const platform::Messages& messages, platform::SettingsStore& settings, platform::UrlOpener& urls,
                    QWidget* parent, std::function<Mp3EncoderCalls(std::optional<editor::TID3v2>)> calls = {});
    ~Mp3ExportWindow();

    // Prepares the window for source and target with the tag the MP3 is to carry: 0 when it may be
    // shown, -1 when no encoder can make the MP3 (the user has been told or asked).
    int PrepareMp3Export(const QString& source, const QString& target, const editor::TID3v2* tag = nullptr);
    // Shows the prepared window modally. Mode "Save" locks the choice and starts at once when the
    // encoder used last takes bitRate (kbit/s); "SaveAs" lets the user choose. Returns 0 when the MP3
    // was written, else the window's outcome (129 cancelled, or a failure it showed); cancelled is 1
    // for a cancel.
    int ShowMp3ExportDialog(const QString& mode, int& cancelled, int bitRate);
    // The rate of the MP3 written last.
    int bitRateUsed() const;

    // A save's MP3: both steps; 0 with *bitRate the rate written, 129 when nothing was written.
    int exportForSave(const Mp3ExportRequest& request, int32_t* bitRate);

    // The window while it is prepared (tests drive it).
    TWaveToMP3ConversionForm* form() const { return m_form; }

private:
    const platform::Messages& m_messages;
    platform::SettingsStore& m_settings;
    platform::UrlOpener& m_urls;
    QWidget* m_parent;
    std::function<Mp3EncoderCalls(std::optional<editor::TID3v2>)> m_calls;
    QPointer<TWaveToMP3ConversionForm> m_form;
};
