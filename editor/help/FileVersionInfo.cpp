/*
 * Finds the program files under a folder and reads each one's version. readStamp looks for a named
 * ELF section that holds a version stamp, with every read checked against the file size. Failing
 * that, the numbers after ".so." in a library's name are used. One TFileVersionInfo holds the last
 * version read and is reused for every file as listFolder walks the folder tree in name order;
 * fileVersionsText turns the collected rows into clipboard text.
 */
#include "editor/help/FileVersionInfo.h"

#include "platform/base/VersionStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <elf.h>

#include <cstring>
#include <optional>

namespace {

// The section headers and the string table of names are read only within these bounds; a real
// executable has a few dozen sections.
constexpr uint64_t kMaxSections = 4096;
constexpr uint64_t kMaxNameTable = 1 << 20;

// Returns the bytes only when the whole range lies inside the file. The size check is written as a
// subtraction so that offset plus size cannot overflow.
std::optional<QByteArray> readAt(QFile& file, uint64_t offset, uint64_t size)
{
    const uint64_t fileSize = uint64_t(file.size());
    if (offset > fileSize || size > fileSize - offset || !file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(qint64(size));
    if (uint64_t(bytes.size()) != size)
        return std::nullopt;
    return bytes;
}

struct Section {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

template <typename Header, typename SectionHeader>
std::optional<platform::VersionStamp> findStamp(QFile& file)
{
    const std::optional<QByteArray> headerBytes = readAt(file, 0, sizeof(Header));
    if (!headerBytes)
        return std::nullopt;
    Header header;
    std::memcpy(&header, headerBytes->constData(), sizeof header);
    // The entry size must match the struct, or the copies below would read the table at the wrong
    // positions; the name-table index must also name a real section.
    if (header.e_shentsize != sizeof(SectionHeader) || header.e_shnum == 0 || header.e_shnum > kMaxSections ||
        header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    const std::optional<QByteArray> table =
        readAt(file, header.e_shoff, uint64_t(header.e_shnum) * sizeof(SectionHeader));
    if (!table)
        return std::nullopt;
    const auto section = [&](int index) {
        SectionHeader raw;
        std::memcpy(&raw, table->constData() + qsizetype(index) * qsizetype(sizeof raw), sizeof raw);
        return Section{raw.sh_name, raw.sh_type, raw.sh_offset, raw.sh_size};
    };
    const Section names = section(header.e_shstrndx);
    if (names.size > kMaxNameTable)
        return std::nullopt;
    const std::optional<QByteArray> nameBytes = readAt(file, names.offset, names.size);
    if (!nameBytes)
        return std::nullopt;
    const QByteArray wanted = QByteArray(platform::kVersionSectionName) + '\0';
    for (int i = 0; i < header.e_shnum; ++i) {
        const Section s = section(i);
        // Sections that have no file bytes, are too small to hold a stamp, or have a name outside
        // the name table are skipped.
        if (s.type == SHT_NOBITS || s.size < sizeof(platform::VersionStamp) || s.name >= uint64_t(nameBytes->size()))
            continue;
        // Comparing the name together with its terminating zero matches the whole name, not a
        // longer name that starts with it.
        if (nameBytes->mid(s.name, wanted.size()) != wanted)
            continue;
        const std::optional<QByteArray> content = readAt(file, s.offset, sizeof(platform::VersionStamp));
        if (!content)
            return std::nullopt;
        platform::VersionStamp stamp;
        std::memcpy(&stamp, content->constData(), sizeof stamp);
        // Only the first section with the wanted name is examined; a wrong magic ends the search
        // without a stamp.
        if (std::memcmp(stamp.magic, platform::kVersionStampMagic, sizeof stamp.magic) != 0)
            return std::nullopt;
        return stamp;
    }
    return std::nullopt;
}

std::optional<platform::VersionStamp> readStamp(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray ident = file.read(EI_NIDENT);
    // Only little-endian ELF files are read; a big-endian or non-ELF file yields no stamp.
    if (ident.size() != EI_NIDENT || !ident.startsWith(QByteArray(ELFMAG, SELFMAG)) || ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return findStamp<Elf64_Ehdr, Elf64_Shdr>(file);
    if (ident[EI_CLASS] == ELFCLASS32)
        return findStamp<Elf32_Ehdr, Elf32_Shdr>(file);
    return std::nullopt;
}

// The numbers after ".so." in a shared library's name: libfoo.so.2.5.3 gives 2, 5, 3.
std::optional<QList<uint16_t>> numbersOfName(const QString& name)
{
    // Up to four numbers are taken; for example, libfoo.so.2.5 gives 2, 5, 0, 0 after the padding
    // below, and a name with five numbers does not match at all.
    static const QRegularExpression pattern(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+){0,3})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    QList<uint16_t> numbers;
    for (const QString& part : match.captured(1).split(QLatin1Char('.'))) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        // A part above 65535 rejects the whole name rather than being cut to 16 bits.
        if (!ok || value > 0xFFFF)
            return std::nullopt;
        numbers.append(uint16_t(value));
    }
    while (numbers.size() < 4)
        numbers.append(0);
    return numbers;
}

void listFolder(const QString& folder, QList<FileVersionItem>& items, TFileVersionInfo& reader)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Linked folders are not entered, which also keeps a link back to a parent from
            // looping forever.
            if (!entry.isSymLink())
                listFolder(entry.absoluteFilePath(), items, reader);
            continue;
        }
        if (!isProgramFile(entry.absoluteFilePath()))
            continue;
        const bool found = reader.ReadVersion(entry.absoluteFilePath());
        // A file without a version is still listed, with the no-version text.
        items.append({entry.fileName(), found ? reader.versionText() : QString::fromLatin1(kNoVersionFound)});
    }
}

} // namespace

bool TFileVersionInfo::ReadVersion(const QString& file)
{
    if (const std::optional<platform::VersionStamp> stamp = readStamp(file)) {
        set(stamp->major, stamp->minor, stamp->release, stamp->build);
        return true;
    }
    if (QFileInfo(file).isFile()) {
        if (const std::optional<QList<uint16_t>> numbers = numbersOfName(QFileInfo(file).fileName())) {
            set((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
            return true;
        }
    }
    clear();
    return false;
}

void TFileVersionInfo::clear()
{
    m_versionText.clear();
    m_major = m_minor = m_release = m_build = 0;
}

void TFileVersionInfo::set(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    m_major = major;
    m_minor = minor;
    m_release = release;
    m_build = build;
    m_versionText = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

bool isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString name = info.fileName();
    // A name with .so is accepted by name alone, even when its bytes are not ELF. Any other file
    // must be executable and start with the ELF magic.
    if (name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so.")))
        return true;
    if (!info.isExecutable())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(SELFMAG) == QByteArray(ELFMAG, SELFMAG);
}

QList<FileVersionItem> ListFileVersions(const QString& folder)
{
    QList<FileVersionItem> items;
    TFileVersionInfo reader;
    listFolder(folder, items, reader);
    return items;
}

QString fileVersionsText(const QList<FileVersionItem>& items)
{
    QString text;
    // Each row is preceded by a CRLF, so the text starts with a line break and has none at its
    // end.
    for (const FileVersionItem& item : items)
        text += QStringLiteral("\r\n") + item.name + QLatin1Char('\t') + item.version;
    return text;
}
