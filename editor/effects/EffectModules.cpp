/*
 * Loads effect modules as pairs of dialog and engine shared libraries through dlopen, and keeps
 * one record per pair whose entries, interface version and self-description all check out.
 * LoadEffectPlugins scans the folder and calls RegisterEffectPlugin for each matching file. Each
 * record owns both library handles and its parameter block, and destroying it closes the
 * libraries. The menu code later sets each record's menuEntry, which byMenuEntry matches. The same
 * code also maps effect names to menu captions, effect codes to message ids, and word lists to the
 * caption a quick button runs.
 */
#include "editor/effects/EffectModules.h"

#include "common/Log.h"
#include "platform/codecs/FfmpegLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <new>
#include <utility>

#include <dlfcn.h>

namespace {

// Codes of registration beside the modules' own.
constexpr int kLoadFailed = 420;
// No parameter block of ours comes near this; a larger size is a module gone wrong.
constexpr int32_t kMaxParameterBlockSize = 16 * 1024 * 1024;

void* openLibrary(const QString& path)
{
    // Clears any pending dlerror text, so the text logged below belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves all of the library's symbols at once, so an unresolved dependency fails
    // here rather than during a run. RTLD_LOCAL keeps its symbols out of lookups made by libraries
    // loaded later.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qCWarning(lcCommon) << "effect library" << path << "cannot be loaded:" << dlerror();
    return handle;
}

template <typename Function>
bool resolve(void* library, const char* name, Function& entry, const QString& path)
{
    entry = reinterpret_cast<Function>(dlsym(library, name));
    if (!entry)
        qCWarning(lcCommon) << "effect library" << path << "has no entry" << name;
    return entry != nullptr;
}

void closeLibrary(void*& handle)
{
    if (handle)
        dlclose(handle);
    // Nulling the handle makes a second close of the same field do nothing.
    handle = nullptr;
}

QString text(const std::array<char, kEffectTextSize>& buffer)
{
    // qstrnlen stops at the buffer's end, so text with no terminating zero is cut at
    // kEffectTextSize bytes instead of being read past.
    return QString::fromUtf8(buffer.data(), qsizetype(qstrnlen(buffer.data(), buffer.size())));
}

struct PredefinedCaption {
    const char* key;
    const char* caption;
};

// The first key in table order that the name contains wins, not the first key in the name. "Mono
// to Stereo Mix" gets "Mi&x..." because "Mix" comes earlier in the table. "Fade In" with a space
// does not contain "FadeIn", so it falls back to its own name plus "...".
constexpr std::array<PredefinedCaption, 22> kPredefinedCaptions{{
    {"EQualize", "E&Qualize..."},
    {"Normalize", "&Normalize..."},
    {"Amplify", "&Amplify..."},
    {"Reverse", "&Reverse..."},
    {"FadeIn", "Fade &In..."},
    {"FadeOut", "Fade &Out..."},
    {"Echo", "&Echo..."},
    {"Chorus", "&Chorus..."},
    {"Flange", "&Flange..."},
    {"Mix", "Mi&x..."},
    {"Bass Boost", "&Bass Boost..."},
    {"Center Channel Removal", "Center C&hannel Removal..."},
    {"Compression And Limiting", "Compression And &Limiting..."},
    {"Notch Filter", "No&tch Filter..."},
    {"Mono to Stereo", "&Mono to Stereo..."},
    {"Note Scrubber", "Note Scr&ubber..."},
    {"SceneFX", "&SceneFX..."},
    {"Tempo/Speed Changer", "Tempo/Spee&d Changer..."},
    {"Pitch / Frequency Changer", "&Pitch/Frequency Changer..."},
    {"Voice Changer", "Voice Chan&ger..."},
    {"Sound Warmer", "Sound &Warmer..."},
    {"Reverb", "Re&verb..."},
}};

} // namespace

TEffectModule::~TEffectModule()
{
    closeLibrary(engineLibrary);
    closeLibrary(dialogLibrary);
}

bool isEffectDialogFileName(const QString& fileName)
{
    // The converted wildcard is anchored: the whole name must match.
    static const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(kEffectDialogPattern)),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

void EffectModuleList::LoadEffectPlugins(const QString& folder)
{
    // Only readable files are taken, sorted by name, so registration order and ids follow the file
    // names.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        if (!isEffectDialogFileName(name))
            continue;
        // A nonzero code is only logged at info level; the failing file leaves no record.
        if (const int code = RegisterEffectPlugin(QDir(folder).filePath(name), folder))
            qCInfo(lcCommon) << "effect module" << name << "not registered, code" << code;
    }
}

int EffectModuleList::RegisterEffectPlugin(const QString& path, const QString& folder)
{
    // Our engines run FFmpeg's filters in this process, and a filter may complain on every block
    // (an equalizer that clips): their messages go to our log, not to stderr.
    platform::codecs::routeFfmpegLog();
    // The record is held by a unique_ptr, so every early return below destroys it and closes
    // whatever library it had opened.
    std::unique_ptr<TEffectModule> module(new (std::nothrow) TEffectModule);
    if (!module)
        return EffectCode::NoMemory;

    module->dialogLibrary = openLibrary(path);
    if (!module->dialogLibrary)
        return kLoadFailed;
    EffectInterfaceVersionFunction version = nullptr;
    if (!resolve(module->dialogLibrary, "GetEffectInfo", module->GetEffectInfo, path) ||
        !resolve(module->dialogLibrary, "ShowEffectDialog", module->ShowEffectDialog, path) ||
        !resolve(module->dialogLibrary, "EffectInterfaceVersion", version, path))
        return kLoadFailed;
    // The version entry is called only after all three entries have resolved; any other number,
    // higher or lower, is refused.
    if (const int32_t built = version(); built != kEffectInterfaceVersion) {
        qCWarning(lcCommon) << "effect library" << path << "was built for interface" << built << "not"
                            << kEffectInterfaceVersion;
        return kLoadFailed;
    }

    std::array<char, kEffectTextSize> name{};
    std::array<char, kEffectTextSize> second{};
    std::array<char, kEffectTextSize> third{};
    std::array<char, kEffectTextSize> engine{};
    int32_t blockSize = 0;
    // A nonzero result from GetEffectInfo becomes the registration code itself. The buffers start
    // zeroed, so text the module leaves unwritten reads as empty.
    if (const int32_t code = module->GetEffectInfo(name.data(), second.data(), third.data(), engine.data(), &blockSize)) {
        qCWarning(lcCommon) << "effect library" << path << "gives no information:" << code;
        return code;
    }
    module->effectName = text(name);
    module->secondInfoText = text(second);
    module->thirdInfoText = text(third);
    module->engineLibraryName = text(engine);
    // All four texts must be non-empty, and the block size must lie in 1..kMaxParameterBlockSize
    // bytes.
    if (module->effectName.isEmpty() || module->secondInfoText.isEmpty() || module->thirdInfoText.isEmpty() ||
        module->engineLibraryName.isEmpty() || blockSize <= 0 || blockSize > kMaxParameterBlockSize) {
        qCWarning(lcCommon) << "effect library" << path << "describes itself incompletely";
        return EffectCode::InvalidParameter;
    }

    // The engine is looked up in the program folder alone, by its plain file name.
    const QString& engineName = module->engineLibraryName;
    // Any slash rejects the name, so "sub/engine.so" and "/abs/engine.so" both fail. "." and ".."
    // are refused because they name folders, not files.
    if (engineName.contains(QLatin1Char('/')) || engineName == QLatin1String(".") ||
        engineName == QLatin1String("..")) {
        qCWarning(lcCommon) << "effect library" << path << "names an engine outside the program folder:" << engineName;
        return kLoadFailed;
    }
    const QString enginePath = QDir(folder).filePath(engineName);
    if (!QFileInfo(enginePath).isFile()) {
        qCWarning(lcCommon) << "effect library" << path << "names the missing engine" << enginePath;
        return kLoadFailed;
    }

    // The trailing () zero-fills the block, so the dialog's first showing reads zeros.
    module->parameterBlock.reset(new (std::nothrow) std::byte[size_t(blockSize)]());
    if (!module->parameterBlock)
        return EffectCode::NoMemory;
    module->parameterBlockSize = blockSize;

    module->engineLibrary = openLibrary(enginePath);
    if (!module->engineLibrary)
        return kLoadFailed;
    if (!resolve(module->engineLibrary, "SetEffectParams", module->SetEffectParams, enginePath) ||
        !resolve(module->engineLibrary, "FreeEffectBuffers", module->FreeEffectBuffers, enginePath) ||
        !resolve(module->engineLibrary, "AbortEffectProcessing", module->AbortEffectProcessing, enginePath) ||
        !resolve(module->engineLibrary, "QueryEffectInterface", module->QueryEffectInterface, enginePath) ||
        !resolve(module->engineLibrary, "ApplyEffect", module->ApplyEffect, enginePath))
        return kLoadFailed;

    module->dialogLibraryPath = path;
    // Ids count up from 1 over successful registrations only: if the first of three files fails,
    // the other two get 1 and 2.
    module->id = int32_t(m_modules.size()) + 1;
    m_modules.push_back(std::move(module));
    return 0;
}

void EffectModuleList::UnloadEffectPlugins()
{
    m_modules.clear();
}

TEffectModule* EffectModuleList::byMenuEntry(const void* entry) const
{
    // Without this check, a null entry would match every module whose menu entry was cleared or
    // never set.
    if (!entry)
        return nullptr;
    for (const auto& module : m_modules)
        if (module->menuEntry == entry)
            return module.get();
    return nullptr;
}

QString GetPredefinedEffectMenuItemName(const QString& effectName, bool* predefined)
{
    // Both the name and each key are upper-cased, so the match ignores case.
    const QString upper = effectName.toUpper();
    for (const PredefinedCaption& entry : kPredefinedCaptions) {
        if (upper.contains(QString::fromLatin1(entry.key).toUpper())) {
            if (predefined)
                *predefined = true;
            return QString::fromLatin1(entry.caption);
        }
    }
    if (predefined)
        *predefined = false;
    // "Glow" becomes "Glow...", while "Glow..." is left as it is.
    return effectName.contains(QLatin1String("...")) ? effectName : effectName + QLatin1String("...");
}

bool isInertEffect(const QString& effectName)
{
    // The match keeps case, so "mono to stereo" does not count.
    for (const char* name : {"Center Channel Removal", "Note Scrubber", "Mono to Stereo"})
        if (effectName.contains(QLatin1String(name), Qt::CaseSensitive))
            return true;
    return false;
}

int EffectErrorToMessageId(int code)
{
    switch (code) {
    case 0:
    // Codes 0 and 1 both map to 0, so neither gives a message.
    case 1: return 0;
    case 2: return 129;
    case 3: return 418;
    case 4: return 387;
    case 6: return 419;
    case 257: return 104;
    case 269: return 477;
    case 4096: return 409;
    case 4106: return 410;
    case 4107: return 448;
    default: break;
    }
    // The two ranges map by offset: 260 gives 388 + 2 = 390, and 4100 gives 400 + 3 = 403. Any
    // other unlisted code gives 399.
    if (code >= 258 && code <= 268)
        return 388 + (code - 258);
    if (code >= 4097 && code <= 4105)
        return 400 + (code - 4097);
    return 399;
}

int firstCaptionWith(const QStringList& words, const QStringList& captions)
{
    // Captions are the outer loop, so the earliest caption wins whatever the word order. With the
    // word "Fade" and the captions "E&Qualize...", "Fade &In...", "Fade &Out...", the result is 1.
    for (qsizetype i = 0; i < captions.size(); ++i)
        for (const QString& word : words)
            if (captions[i].contains(word, Qt::CaseSensitive))
                return int(i);
    return -1;
}
