/*
 * Maps WMA encoder results to message ids for the recorder and the editor. It also chooses which
 * output format the export window selects and checks the output file's extension.
 */
#include "common/WmaExportRules.h"

#include "platform/codecs/Ostrefa.h"

#include <algorithm>

// Only the six named platform codes have text. Every other value, 0 included, gives 0, so the
// caller shows nothing.
int wmaErrorMessageId(int code)
{
    namespace WmaCode = platform::codecs::WmaCode;
    switch (code) {
    case WmaCode::FormatNotSupported:
        return WmaExportMessage::FormatNotSupported;
    case WmaCode::CodecNotAvailable:
        return WmaExportMessage::CodecNotAvailable;
    case WmaCode::NoFormat:
        return WmaExportMessage::NoFormat;
    case WmaCode::FileInUse:
        return WmaExportMessage::FileInUse;
    case WmaCode::WriteError:
        return WmaExportMessage::WriteError;
    case WmaCode::CannotLoad:
        return WmaExportMessage::CannotLoad;
    default:
        return 0;
    }
}

int editorWmaErrorMessageId(int code, bool tooLargeHasText)
{
    switch (code) {
    case 2: return EditorWmaMessage::FormatNotSupported;
    case 3: return EditorWmaMessage::CodecNotAvailable;
    case 4: return EditorWmaMessage::NoFormat;
    case 6: return EditorWmaMessage::FileInUse;
    case 7: return EditorWmaMessage::WriteError;
    case 8: return EditorWmaMessage::CannotLoad;
    // Code 11 has text only when tooLargeHasText is set. Otherwise it is silent like unknown
    // codes.
    case 11: return tooLargeHasText ? EditorWmaMessage::TooLarge : 0;
    default: return 0;
    }
}

int chooseWmaFormat(std::optional<int32_t> storedRate, std::optional<int32_t> storedIndex, uint32_t sourceRate,
                    int formatCount)
{
    // A stored rate of 44100 with index 7, a 44100 source and 5 formats clamps to 4, and a stored
    // index of -2 gives 0. A stored 48000 against a 44100 source gives 4, the last format. A
    // non-positive or missing stored value counts as unreadable. With 0 formats the result is -1.
    if (formatCount > 0 && storedRate && storedIndex && *storedRate > 0 && uint32_t(*storedRate) == sourceRate)
        return std::clamp(*storedIndex, 0, formatCount - 1);
    return formatCount - 1;
}

bool isWmaFileName(const QString& fileName)
{
    // "a.WMA" is accepted, but "a.wma.bak" is not.
    return fileName.endsWith(QLatin1String(".wma"), Qt::CaseInsensitive);
}

QString withWmaExtension(const QString& fileName)
{
    // "take.mp3" becomes "take.mp3.wma". A name that already ends in ".wma" is returned unchanged,
    // so the extension is never doubled.
    return isWmaFileName(fileName) ? fileName : fileName + QStringLiteral(".wma");
}
