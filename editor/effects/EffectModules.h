#pragma once
// The effect modules the editor found in its program folder: one record per effect whose dialog
// library and engine library both loaded and answered, in the order registered. Modules that fail
// to register leave no record and no message; why they failed reaches the log.

#include "effects/EffectInterface.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TEffectModule {
    TEffectModule() = default;
    ~TEffectModule();
    TEffectModule(const TEffectModule&) = delete;
    TEffectModule& operator=(const TEffectModule&) = delete;

    int32_t id = 0;
    // The identity of the effect's Effects menu item, set when the menus are built.
    const void* menuEntry = nullptr;
    QString dialogLibraryPath;
    QString engineLibraryName;
    void* dialogLibrary = nullptr; // dlopen handles
    void* engineLibrary = nullptr;
    GetEffectInfoFunction GetEffectInfo = nullptr;
    ShowEffectDialogFunction ShowEffectDialog = nullptr;
    SetEffectParamsFunction SetEffectParams = nullptr;
    FreeEffectBuffersFunction FreeEffectBuffers = nullptr;
    AbortEffectProcessingFunction AbortEffectProcessing = nullptr;
    QueryEffectInterfaceFunction QueryEffectInterface = nullptr;
    ApplyEffectFunction ApplyEffect = nullptr;
    QString effectName;
    QString thirdInfoText;
    QString secondInfoText;
    // Zero-filled, owned by the record; kept between runs, so the dialog shows the last settings.
    std::unique_ptr<std::byte[]> parameterBlock;
    int32_t parameterBlockSize = 0;

    void* parameters() const { return parameterBlock.get(); }
};

class EffectModuleList {
public:
    EffectModuleList() = default;
    EffectModuleList(const EffectModuleList&) = delete;
    EffectModuleList& operator=(const EffectModuleList&) = delete;

    // Registers every file of folder whose name matches kEffectDialogPattern (case aside), in
    // name order; failures are dropped (and logged).
    void LoadEffectPlugins(const QString& folder);
    // Registers the effect whose dialog library is at path, its engine looked up in folder:
    // 0, or the effect code of the step that failed (see the .cpp). Nothing is kept on failure.
    int RegisterEffectPlugin(const QString& path, const QString& folder);
    // Frees every record with both its libraries and its parameter block.
    void UnloadEffectPlugins();

    const std::vector<std::unique_ptr<TEffectModule>>& modules() const { return m_modules; }
    TEffectModule* byMenuEntry(const void* entry) const;

private:
    std::vector<std::unique_ptr<TEffectModule>> m_modules;
};

// Whether a file name matches kEffectDialogPattern, case aside.
bool isEffectDialogFileName(const QString& fileName);

// The caption of an effect's menu items: the caption of the first key of the predefined table
// contained in the name (both compared in upper case), else the name with "..." appended unless it
// holds "..." already. *predefined tells whether a key was found.
QString GetPredefinedEffectMenuItemName(const QString& effectName, bool* predefined = nullptr);

// The effects whose menu items do nothing ("Center Channel Removal", "Note Scrubber",
// "Mono to Stereo" in the name, case kept).
bool isInertEffect(const QString& effectName);

// An effect's menu item is hidden when its caption names the record cleaner.
inline constexpr char kRecordCleanerWord[] = "Glimdra";

// The message id of an effect code: 0 for none.
int EffectErrorToMessageId(int code);

// The index of the first Effects menu caption that one of the words is in (case kept), or -1: how a
// quick effect button and the Tools menu's Record Cleaner find their effect.
int firstCaptionWith(const QStringList& words, const QStringList& captions);
// "EQ", "Fade", "Normalize", "Echo", "Mix".
inline constexpr int kQuickEffectButtons = 5;
