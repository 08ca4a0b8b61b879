#pragma once
// Where open, save and folder dialogs start, for every dialog of a program: the folder the request
// names when it exists; else the folder last used in this run for that kind of file; else the
// user's Music folder (XDG) when it exists; else the home folder. Never the process's working
// folder, which for a program started from a terminal or a launcher says nothing about the user's
// files. The kind of a file dialog is its request's `kind`, or its filter when none is given, so
// dialogs that offer the same files share their folder.

#include "platform/ui/Interaction.h"

#include <QHash>
#include <QString>

namespace platform {

// The rule alone: the first of the folders that exists (empty when none is given).
QString chooseStartFolder(const QString& requested, const QString& lastUsed, const QString& music,
                          const QString& home);

class DialogFolders {
public:
    // music and home: the user's folders (empty: the system's, read when asked).
    explicit DialogFolders(QString music = {}, QString home = {});

    QString startFolder(const FileDialogRequest& request) const;
    QString startFolder(const QString& kind, const QString& requested) const;
    // An accepted dialog's folder becomes the one its kind starts in next.
    void remember(const FileDialogRequest& request, const FileDialogResult& result);
    void remember(const QString& kind, const QString& chosenFolder);

    static QString kindOf(const FileDialogRequest& request);

private:
    QString m_music;
    QString m_home;
    QHash<QString, QString> m_lastUsed;
};

} // namespace platform
