#pragma once
// A program's interaction while it starts. Without a sound server the device lists are empty,
// and loading the preferences would tell "no recording device" and "no playback device" in two
// boxes, about sound cards, before any window is up; the program says once that no sound device
// is reachable instead (or only logs it): while texts are held, a box with one of them only
// reaches the log. Every other prompt passes through.

#include "platform/ui/Interaction.h"

namespace platform {

class StartInteraction : public Interaction {
public:
    explicit StartInteraction(Interaction& inner);

    // An empty list lets every box through again.
    void holdTexts(const QStringList& texts) { m_held = texts; }

    int messageBox(const QString& text, const QString& caption, unsigned flags) override;
    FileDialogResult openFile(const FileDialogRequest& request) override;
    FileDialogResult saveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;

private:
    Interaction& m_inner;
    QStringList m_held;
};

} // namespace platform
