#pragma once
// What an FTP server lists of a folder, read into entries: the machine form (MLSD), the listings of
// LIST in the Unix and the DOS forms that servers without MLSD send, and the bare names of NLST.
// A listing comes from the server and is read as hostile: an entry whose name is not a plain name
// within the folder (empty, "." or "..", holding "/" or a control character) is left out, and a size
// that is not a whole number of bytes is unknown.
#include "podcast/ftp/FtpTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace podcast {

enum class FtpListingForm { Mlsd, List, Nlst };

struct FtpListing {
    QList<FtpEntry> entries;
    // Lines that held something other than an entry of the form; a LIST none of whose lines could
    // be read is in a form this reader does not know.
    int unreadLines = 0;
};

FtpListing parseFtpListing(const QByteArray& listing, FtpListingForm form);

// A size the server gives: bytes in decimal digits and nothing else; -1 (unknown) otherwise.
int64_t parseFtpSize(QByteArrayView text);

// Whether a name the server gives can stand for an entry of the listed folder.
bool isPlainRemoteName(const QString& name);

// The folder of a 257 reply ("257 "/a ""quoted"" b" is the current directory."); nothing when the
// reply is no 257 reply or names no folder between quotes.
std::optional<QString> folderOf257Reply(const QByteArray& reply);
// Whether a folder the server names may become the current one: not empty and without control
// characters, which would end a command sent with it early.
bool isAcceptableRemoteFolder(const QString& folder);

} // namespace podcast
