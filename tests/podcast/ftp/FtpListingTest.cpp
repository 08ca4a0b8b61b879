// What servers list of a folder, in each form they list it (MLSD, the Unix and DOS forms of LIST,
// NLST), read into entries; hostile listings give no entry that leads out of the folder and no
// size that is not one; and the folders servers name in their 257 replies.
#include "podcast/ftp/FtpListing.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace podcast;

// Prints an entry as {name, type as its integer value, size}, which is what gtest can show for an
// entry when a comparison of entry lists fails.
static void PrintTo(const FtpEntry& entry, std::ostream* out)
{
    *out << '{' << entry.name.toStdString() << ", " << int(entry.type) << ", " << entry.size << '}';
}

namespace podcast {
// Entries are equal when name, type and size all match. It is declared in namespace podcast,
// beside FtpEntry, so argument-dependent lookup finds it when QList's equality compares the
// entries of two lists element by element.
static bool operator==(const FtpEntry& a, const FtpEntry& b)
{
    return a.name == b.name && a.type == b.type && a.size == b.size;
}
} // namespace podcast

namespace {

// Short aliases so that each expected entry in the tables below fits on one line.
const auto File = FtpEntryType::File;
const auto Folder = FtpEntryType::Folder;
const auto Link = FtpEntryType::Link;
const auto Other = FtpEntryType::Other;

// One listing to read: the bytes a server sent, the form they were asked for in, the entries
// expected in listing order, and the count of lines the parser should report as not understood.
struct ListingCase {
    const char* name;
    FtpListingForm form;
    QByteArray listing;
    QList<FtpEntry> entries;
    // Lines the parser could not make sense of. Lines it read and then left out on purpose are not
    // counted. The MLSD case drops its cdir and pdir lines and counts only "no facts", and the
    // hostile MLSD case drops most of its lines and counts none.
    int unreadLines;
};

// Worked readings. MLSD facts match regardless of case, so "Type=DIR" is a folder, and a
// misspelled size fact leaves size -1. Unix LIST keeps everything after the single blank that
// follows the time or year, so "2021  two blanks.mp3" gives " two blanks.mp3". A link keeps the
// part before " -> ", and the device line's "1,   3" gives size 3.
TEST(FtpListing, EveryFormIsReadAndHostileEntriesAreLeftOut)
{
    // DOS lines take two- or four-digit years with or without AM/PM, and "<DIR>" is a folder of
    // size -1. NLST carries no type, so "Shows" comes out as a File of size -1, and a bare LF also
    // ends a line. In both forms, any "..", ".", slash or control-character name is left out, and
    // a negative size becomes -1 while the entry stays.
    const ListingCase cases[] = {
        {"MLSD",
         FtpListingForm::Mlsd,
         "type=cdir;perm=el; /pub\r\ntype=pdir; ..\r\ntype=file;size=1234;modify=20240101000000; a b.mp3\r\n"
         "Type=DIR;Sizd=4096; Shows\r\ntype=OS.unix=slink:/x; link\r\ntype=OS.unix=chr-1/3; null\r\n"
         "type=file; unsized.xml\r\nno facts\r\n",
         {{"a b.mp3", File, 1234}, {"Shows", Folder, -1}, {"link", Link, -1}, {"null", Other, -1},
          {"unsized.xml", File, -1}},
         1},
        {"MLSD of a hostile server",
         FtpListingForm::Mlsd,
         "type=dir; ../../etc\r\ntype=dir; /abs\r\ntype=dir; ..\r\ntype=dir; .\r\ntype=dir; sub/dir\r\n"
         "type=file;size=-5; negative.mp3\r\ntype=file;size=99999999999999999999; huge.mp3\r\n"
         "type=file;size=12x; odd.mp3\r\ntype=file;size=3; bell\x07name.mp3\r\n"
         "type=file;size=3; esc\x1b[2J.mp3\r\ntype=file;size=4; line\rbreak.mp3\r\ntype=file;size=1; \r\n"
         "type=file;size=2; \xc2\x85next-line.mp3\r\ntype=file;size=12; ok.mp3\r\n",
         {{"negative.mp3", File, -1}, {"huge.mp3", File, -1}, {"odd.mp3", File, -1}, {"ok.mp3", File, 12}},
         0},
        {"LIST in the Unix form (vsftpd, ls)",
         FtpListingForm::List,
         "total 12\r\n-rw-r--r--    1 0        0            1234 Dec 12 07:41 a b.mp3\r\n"
         "drwxr-xr-x    2 104      108          4096 Dec 12 07:41 Shows\r\n"
         "lrwxrwxrwx    1 0        0               7 Jan  1  2020 link -> target\r\n"
         "-rw-r--r-- 1 owner 512 Mar 3 2021  two blanks.mp3\r\n"
         "crw-rw-rw-    1 0        0          1,   3 Jan  1  2020 null\r\n"
         "-rw-r--r--+   1 ann      staff          10 Feb 29 23:59 acl.xml\r\n",
         {{"a b.mp3", File, 1234}, {"Shows", Folder, -1}, {"link", Link, 7}, {" two blanks.mp3", File, 512},
          {"null", Other, 3}, {"acl.xml", File, 10}},
         0},
        {"LIST of a hostile server",
         FtpListingForm::List,
         "drwxr-xr-x 2 0 0 4096 Jan 01 00:00 ../../etc\r\ndrwxr-xr-x 2 0 0 4096 Jan 01 00:00 /abs\r\n"
         "-rw-r--r-- 1 0 0 -5 Jan 01 00:00 negative.mp3\r\n-rw-r--r-- 1 0 0 3 Jan 01 00:00 bell\x07name.mp3\r\n"
         "drwxr-xr-x 2 0 0 4096 Jan 01 00:00 \r\n-rw-r--r-- 1 0 0 12 Jan 01 00:00 ok.mp3\r\n",
         {{"negative.mp3", File, -1}, {"ok.mp3", File, 12}},
         1},
        {"LIST in the DOS form",
         FtpListingForm::List,
         "12-31-24  07:25PM       <DIR>          Shows\r\n01-02-2025  10:00AM              1234 a b.mp3\r\n"
         "01-02-25  10:00            -5 negative.mp3\r\n01-02-25  10:00AM       <DIR>          ..\r\n",
         {{"Shows", Folder, -1}, {"a b.mp3", File, 1234}, {"negative.mp3", File, -1}},
         0},
        {"LIST in a form not known", FtpListingForm::List, "a.mp3\r\nb.mp3 1234\r\n", {}, 2},
        {"NLST",
         FtpListingForm::Nlst,
         "a b.mp3\r\nShows\r\n../../etc\r\n/abs/\r\n.\r\nbell\x07name.mp3\r\nok.mp3\n",
         {{"a b.mp3", File, -1}, {"Shows", File, -1}, {"ok.mp3", File, -1}},
         0},
        {"nothing", FtpListingForm::Mlsd, "", {}, 0},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The form argument picks MLSD, LIST or NLST; within LIST the Unix and DOS layouts are
        // told apart from the lines themselves, and the unknown layout leaves both of its lines
        // unread.
        const FtpListing read = parseFtpListing(c.listing, c.form);
        // Comparison is element by element, so the entries must also come out in the order the
        // server listed them.
        EXPECT_EQ(read.entries, c.entries);
        EXPECT_EQ(read.unreadLines, c.unreadLines);
    }
}

TEST(FtpListing, PlainNamesAndSizes)
{
    // Accepted: any non-empty name other than "." and "..", with no forward slash and no control
    // character. Leading blanks, dot runs such as "..." and "..a", non-ASCII letters and
    // backslashes all pass.
    for (const char* name : {"a.mp3", "a b.mp3", " lead", "...", "..a", "caf\xc3\xa9", "back\\slash"})
        EXPECT_TRUE(isPlainRemoteName(QString::fromUtf8(name))) << name;
    // Refused: the empty name, the two dot names, any forward slash, a tab, DEL (0x7f) and the
    // last, non-ASCII case.
    for (const char* name : {"", ".", "..", "a/b", "/abs", "../x", "tab\tname", "del\x7fname", "\xc2\x9b" "csi"})
        EXPECT_FALSE(isPlainRemoteName(QString::fromUtf8(name))) << name;
    // parseFtpSize accepts plain decimal digits only. A sign, a trailing letter, an empty string,
    // a leading blank or a value beyond int64_t all give -1. 5368709120 shows that sizes past 32
    // bits are kept whole.
    const struct {
        const char* text;
        int64_t size;
    } sizes[] = {{"0", 0}, {"1234", 1234}, {"5368709120", 5368709120}, {"-5", -1}, {"+5", -1}, {"12x", -1},
                 {"", -1}, {" 1", -1}, {"9999999999999999999999", -1}};
    for (const auto& c : sizes)
        EXPECT_EQ(parseFtpSize(c.text), c.size) << c.text;
}

TEST(FtpListing, FoldersOf257Replies)
{
    // folder is nullopt when the reply code is not 257 or no quoted part is closed. An empty
    // quoted part gives an empty string, not nullopt. Doubled quotes inside stand for one quote.
    // Control characters and CR LF come through unchanged, and it is isAcceptableRemoteFolder that
    // refuses them and the empty folder.
    const struct {
        const char* reply;
        std::optional<QString> folder;
        bool acceptable;
    } cases[] = {
        {"257 \"/pub\" is the current directory.", QStringLiteral("/pub"), true},
        {"257 \"/a \"\"quoted\"\" b\" is current.", QStringLiteral("/a \"quoted\" b"), true},
        {"257 \"/caf\xc3\xa9\"", QStringLiteral("/caf\u00e9"), true},
        {"257 \"/hostile/ctrl\x07\x1b[2J\" is the current directory.", QStringLiteral("/hostile/ctrl\a\x1b[2J"), false},
        {"257 \"/with\r\nCWD /etc\"", QStringLiteral("/with\r\nCWD /etc"), false},
        {"257 \"\" is nowhere", QString(), false},
        {"257 no quotes", std::nullopt, false},
        {"257 \"unterminated", std::nullopt, false},
        {"250 \"/pub\"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::optional<QString> folder = folderOf257Reply(c.reply);
        EXPECT_EQ(folder, c.folder);
        // The && asks isAcceptableRemoteFolder only of a folder that was found; a reply with no
        // folder counts as not acceptable.
        EXPECT_EQ(folder && isAcceptableRemoteFolder(*folder), c.acceptable);
    }
}

} // namespace
