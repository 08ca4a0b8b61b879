#pragma once
// The version of a program file and the list of the program folder's files with their versions.
//
// A file's version is read from the version stamp that the suite's own executables and libraries
// carry (platform/base/VersionStamp.h); a shared library without one tells its version by its name
// (libfoo.so.2.5.3). Every read treats the file as hostile: sizes and offsets are checked against
// the file, and a file that is not ELF, or is cut short, has no version.

#include <QList>
#include <QString>

#include <cstdint>

class TFileVersionInfo {
public:
    // False when the file has no version; the fields are then cleared.
    bool ReadVersion(const QString& file);

    // "major.minor.release"; empty without a version.
    const QString& versionText() const { return m_versionText; }
    uint16_t major() const { return m_major; }
    uint16_t minor() const { return m_minor; }
    uint16_t release() const { return m_release; }
    uint16_t build() const { return m_build; }

private:
    void clear();
    void set(uint16_t major, uint16_t minor, uint16_t release, uint16_t build);

    QString m_versionText;
    uint16_t m_major = 0;
    uint16_t m_minor = 0;
    uint16_t m_release = 0;
    uint16_t m_build = 0;
};

inline constexpr char kNoVersionFound[] = "No version found.";

struct FileVersionItem {
    QString name;    // the file's name
    QString version; // its version text, or "No version found."

    friend bool operator==(const FileVersionItem&, const FileVersionItem&) = default;
};

// Whether the file is a program file: a shared library (".so", ".so.N...") or an ELF executable.
bool isProgramFile(const QString& path);

// The program files under folder and its subfolders, in name order, a subfolder's files where the
// subfolder stands. Symbolic links to folders are not followed (a link may lead back up the tree),
// and the process's current folder is never changed.
QList<FileVersionItem> ListFileVersions(const QString& folder);

// The list as the clipboard takes it: for each item a line break, the name, a tab and the version.
QString fileVersionsText(const QList<FileVersionItem>& items);
