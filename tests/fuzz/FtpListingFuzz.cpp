// Fuzz target of the FTP listing reader: any bytes as a listing of each form (MLSD, LIST, NLST), and
// as a 257 reply, are read without a crash, a hang or a read past their end; no entry read leads out
// of the folder, and no size is below -1 (unknown).
#include "podcast/ftp/FtpListing.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace podcast;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const FtpListingForm form : {FtpListingForm::Mlsd, FtpListingForm::List, FtpListingForm::Nlst}) {
        for (const FtpEntry& entry : parseFtpListing(bytes, form).entries) {
            if (!isPlainRemoteName(entry.name) || entry.size < -1
                || (entry.type == FtpEntryType::Folder && entry.size != -1)) {
                std::fprintf(stderr, "a listing gave the entry \"%s\" of size %lld\n", qPrintable(entry.name),
                             static_cast<long long>(entry.size));
                std::abort();
            }
        }
    }
    if (const std::optional<QString> folder = folderOf257Reply(bytes); folder && isAcceptableRemoteFolder(*folder)) {
        for (const QChar c : *folder) {
            if (c.unicode() < 0x20) {
                std::fprintf(stderr, "a folder with a control character was accepted\n");
                std::abort();
            }
        }
    }
    return 0;
}
