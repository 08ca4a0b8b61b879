#pragma once
// The editor's WMA exports through the WMA export window both programs share, with the editor's
// rules: File > Export > To WMA of the current document (the user names the file), and the save of
// a document opened from a WMA file, which writes that file anew with the encoder and format it
// was made with.

#include "editor/documents/DocumentRecord.h"

#include "common/ExportToWma.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform {
class Messages;
class SettingsStore;
class UrlOpener;
} // namespace platform

inline constexpr char kCopyProtectedText[] = "Warning: Cannot open file. The file has Copy protection";

struct WmaExportServices {
    const platform::Messages& messages;
    platform::SettingsStore& settings;
    platform::UrlOpener& urls;
    QWidget* parent = nullptr;
    WmaLibraryLoader loader = platform::codecs::loadWmaEncoderLibrary;
    // Whether this system decodes WMA (the information of a WMA file is read with the decoder).
    std::function<bool()> decoderAvailable;
};

class WmaExportWindow {
public:
    explicit WmaExportWindow(WmaExportServices services);

    // The working file exported to a WMA the user names: 0 when it was written, else 129 (cancelled
    // or not possible, told). The document itself stays as it is: it has not been saved.
    int exportToWma(const QString& workingFile);

    // The save of a WMA document: its working file written over its WMA file, with the encoder and
    // format of that file selected. True when the WMA was written; the question about the missing
    // codec, the copy protection and every failure of the window are told.
    bool ExportDocumentToWma(const TDocumentRecord& document);

private:
    // The codec question of a missing WMA codec; Yes opens its page.
    void offerCodec();

    WmaExportServices m_services;
};
