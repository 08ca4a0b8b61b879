/*
 * Builds the rows of a server folder listing. Names that isPlainRemoteName refuses are dropped,
 * folders and files are sorted together by name, and a parent row leads except at the root.
 */
#include "podcast/upload/RemoteFolderRows.h"

#include "podcast/ftp/FtpListing.h"

#include <algorithm>

namespace podcast {

QList<RemoteFolderRow> RemoteFolderRows(const QString& folder, const QList<FtpEntry>& entries)
{
    QList<RemoteFolderRow> rows;
    for (const FtpEntry& entry : entries) {
        if (!isPlainRemoteName(entry.name))
            continue;
        if (entry.type == FtpEntryType::Folder)
            rows.append({entry.name, RemoteFolderRow::Folder, {}});
        else
            rows.append({entry.name, RemoteFolderRow::File, entry.size < 0 ? QString() : QString::number(entry.size)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RemoteFolderRow& a, const RemoteFolderRow& b) {
        const int order = a.caption.compare(b.caption, Qt::CaseInsensitive);
        // Names that differ only in case, such as "a" and "A", are ordered case-sensitively, so
        // their order is fixed.
        return order != 0 ? order < 0 : a.caption < b.caption;
    });
    if (!folder.isEmpty() && folder != QLatin1String("/"))
        rows.prepend({QStringLiteral("[..]"), RemoteFolderRow::Parent, {}});
    return rows;
}

} // namespace podcast
