// The upload window's sequence without widgets: scenarios of local files, remote files, the user's
// answers and the server's failures, each walked to its end by a small in-memory server.
#include "podcast/upload/RemoteFolderRows.h"
#include "podcast/upload/UploadSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QSet>

#include <deque>
#include <ostream>

using namespace podcast;

// Google Test uses this to print a QStringList when an expectation fails, with items joined by " |
// ".
static void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace {

QStringList split(const char* text)
{
    // SkipEmptyParts makes "" an empty list and lets the expected logs end pieces with a
    // separator.
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QSet<QString> setOf(const char* text)
{
    const QStringList list = split(text);
    return QSet<QString>(list.begin(), list.end());
}

// The fields from connects onward have defaults, but the scenario table gives them all by
// position. The default end state is Finished.
struct Scenario {
    const char* name;
    const char* files;         // local paths, "|" between them
    const char* missing;       // local paths that do not exist
    const char* remote;        // names already in the remote folder
    const char* answers;       // overwrite answers in order, as numbers: "7|6"
    const char* failingPuts;   // local paths whose put fails
    bool connects = true;
    bool folderEntered = true;
    // Zero never matches, because the put counter in walk is already 1 at the first put.
    int cancelAtPut = 0;       // the user cancels while the n-th put (1-based) runs
    bool listingFails = false;
    // Expected.
    const char* log;
    const char* puts;          // remote paths put, in order
    int listings = 0;
    int failures = 0;
    const char* delivered;
    UploadState end = UploadState::Finished;
};

// log first gathers only the questions asked. walk then puts the sequence's own log in front of
// them.
struct SequenceRun {
    QStringList log;
    QStringList puts;
    int listings = 0;
    // This counts the Close commands the sequence issued; only a cancelled run is expected to
    // issue one.
    int closes = 0;
    UploadSequence sequence;
    bool barFull = false; // what the last command about the bar left it at
};

// Runs the sequence to its end, answering every command as a server and a user would.
void walk(const Scenario& s, SequenceRun& run)
{
    // remote starts with the scenario's names and grows with each successful put. A later listing
    // then sees what this run has sent.
    QStringList remote = split(s.remote);
    std::deque<int> answers;
    for (const QString& answer : split(s.answers))
        answers.push_back(answer.toInt());
    const QStringList failing = split(s.failingPuts);
    // Events wait in a FIFO queue, starting with Start. Every command of one event is answered
    // before the next event is handled, and the walk ends once handling produces no new events.
    std::deque<UploadEvent> pending{{UploadEvent::Start}};
    int putCount = 0;
    while (!pending.empty()) {
        const UploadEvent event = pending.front();
        pending.pop_front();
        for (const UploadCommand& command : run.sequence.handle(event)) {
            switch (command.kind) {
            case UploadCommand::Connect:
                // A connect is answered with two state changes before its outcome. The numbers are
                // passed through exactly as the sequence receives them.
                pending.push_back({UploadEvent::StateChanged, 4});
                pending.push_back({UploadEvent::StateChanged, 2});
                if (s.connects) {
                    UploadEvent connected{UploadEvent::Connected};
                    connected.folder = QStringLiteral("/home/pod");
                    connected.folderEntered = s.folderEntered;
                    // The reply is set even on success. It reaches the log only when the folder
                    // cannot be entered, as in the noFolder expectation.
                    connected.reply = QStringLiteral("550 No such directory.");
                    pending.push_back(connected);
                } else {
                    pending.push_back({UploadEvent::StateChanged, 1});
                    UploadEvent failed{UploadEvent::ConnectFailed};
                    // On failure, this reply becomes the last log line of noConnect.
                    failed.reply = QStringLiteral("Incorrect password for pod");
                    pending.push_back(failed);
                }
                break;
            case UploadCommand::ListFolder: {
                ++run.listings;
                // Each listing must be of the folder reported by the Connected event.
                EXPECT_EQ(command.remotePath, QStringLiteral("/home/pod"));
                UploadEvent listed{s.listingFails ? UploadEvent::ListFailed : UploadEvent::Listed};
                listed.names = remote;
                // The reply is set on every listing but shows up only when the listing fails, as
                // in the noList expectation.
                listed.reply = QStringLiteral("425 Can't open data connection.");
                pending.push_back(listed);
                break;
            }
            case UploadCommand::AskOverwrite: {
                // An unexpected question fails the test but is still answered with
                // OverwriteCancel, so the walk can end.
                EXPECT_FALSE(answers.empty()) << "an overwrite question nobody expected: " << command.text.toStdString();
                UploadEvent answered{UploadEvent::Answered};
                answered.answer = answers.empty() ? OverwriteCancel : answers.front();
                if (!answers.empty())
                    answers.pop_front();
                // Questions are logged here with "? ". Because of the merge at the end of walk,
                // they sort after the sequence's own lines in the expected logs.
                run.log.append(QStringLiteral("? ") + command.text);
                pending.push_back(answered);
                break;
            }
            case UploadCommand::PutFile: {
                ++putCount;
                run.puts.append(command.remotePath);
                UploadEvent done{UploadEvent::PutDone};
                // A put fails by its local path, and the failure carries "552 Disk full." into the
                // log.
                done.ok = !failing.contains(command.localPath);
                done.reply = done.ok ? QString() : QStringLiteral("552 Disk full.");
                // CancelConfirmed is queued ahead of the PutDone, so the sequence learns of the
                // cancel before it sees the failed put.
                if (putCount == s.cancelAtPut) {
                    // The abort ends the put as a failure after the user's Cancel.
                    pending.push_back({UploadEvent::CancelConfirmed});
                    done.ok = false;
                } else if (done.ok) {
                    // A sent file joins the remote names by its base name; for example,
                    // "/home/pod/a.mp3" adds "a.mp3".
                    remote.append(command.remotePath.section(QLatin1Char('/'), -1));
                }
                pending.push_back(done);
                break;
            }
            // A disconnect is answered with two more state changes, which produce the kTail lines
            // in the log.
            case UploadCommand::Disconnect:
                pending.push_back({UploadEvent::StateChanged, 0});
                pending.push_back({UploadEvent::StateChanged, 1});
                break;
            case UploadCommand::Close:
                ++run.closes;
                break;
            case UploadCommand::ResetProgress:
            case UploadCommand::FillProgress:
                // Only the last of ResetProgress and FillProgress counts.
                run.barFull = command.kind == UploadCommand::FillProgress;
                break;
            case UploadCommand::Abort:
                break;
            }
        }
    }
    run.log = run.sequence.log() + run.log;
    // Every scripted answer must have been used by a question.
    EXPECT_TRUE(answers.empty()) << "answers left over";
}

// kHead ends with '|', so cat can join it straight to the next piece.
const char* const kHead = "Resolving the host name.|Connecting .....|Connected.|";
const char* const kTail = "Disconnecting...|No connection to remote host.";

std::string cat(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts)
        text += part;
    return text;
}

TEST(UploadSequence, ScenariosFromConnectToTheEnd)
{
    // Runs that end Finished are expected to end without the kTail lines.
    const std::string upAB = cat({kHead, "Uploading File /l/a.mp3|Uploading File /l/b.xml|Upload Complete."});
    const std::string empty = cat({kHead, kTail});
    const std::string missing = cat({kHead, "/l/x.mp3 does not exist. Continuing with other.|",
                                     "/l/y.mp3 does not exist. Continuing with other.|Uploading File /l/a.mp3|",
                                     "One or more files could not be uploaded."});
    // The remote "A.MP3" raises the question about a.mp3, so existing names are matched without
    // regard to case. askAll shows the same with "B.XML".
    const std::string askNo = cat({kHead, "Uploading File /l/a.mp3|Uploading File /l/b.xml|Upload Complete.",
                                   "|? The file a.mp3 already exists at remote location. Do you want to overwrite it?",
                                   "|? The file b.xml already exists at remote location. Do you want to overwrite it?"});
    const std::string askAll = cat({kHead, "Uploading File /l/a.mp3|Uploading File /l/b.xml|Upload Complete.",
                                    "|? The file a.mp3 already exists at remote location. Do you want to overwrite it?"});
    const std::string askCancel = cat({kHead, "Uploading File /l/a.mp3|", kTail,
                                       "|? The file a.mp3 already exists at remote location. Do you want to overwrite it?"});
    // A failed put logs its name with the server's reply, and the next file is still sent.
    const std::string putFails = cat({kHead, "Uploading File /l/a.mp3|a.mp3 could not be uploaded. 552 Disk full.|",
                                      "Uploading File /l/b.xml|One or more files could not be uploaded."});
    const std::string noConnect =
        "Resolving the host name.|Connecting .....|No connection to remote host.|Incorrect password for pod";
    const std::string noFolder = cat({kHead, "Couldn't change to the remote folder. 550 No such directory.|", kTail});
    const std::string cancelled = cat({kHead, "Uploading File /l/a.mp3|Upload Canceled.|", kTail});
    // When the listing fails, the file is not put and counts as a failure, even though a.mp3 is on
    // the server. No question is asked.
    const std::string noList = cat({kHead, "Uploading File /l/a.mp3|",
                                    "Cannot list the remote folder; a.mp3 not uploaded. 425 Can't open data connection.|",
                                    "One or more files could not be uploaded."});

    // Each file that exists is listed once before it is sent, unless Yes To All was already given.
    // Missing files are not listed and count as failures, as in "two missing and one good" with
    // one listing and two failures.
    const Scenario scenarios[] = {
        {"two new files", "/l/a.mp3|/l/b.xml", "", "other.mp3", "", "", true, true, 0, false, upAB.c_str(),
         "/home/pod/a.mp3|/home/pod/b.xml", 2, 0, "/l/a.mp3|/l/b.xml"},
        {"empty list", "", "", "", "", "", true, true, 0, false, empty.c_str(), "", 0, 0, "", UploadState::Stopped},
        {"two missing and one good", "/l/x.mp3|/l/y.mp3|/l/a.mp3", "/l/x.mp3|/l/y.mp3", "", "", "", true, true, 0,
         false, missing.c_str(), "/home/pod/a.mp3", 1, 2, "/l/a.mp3"},
        // What is skipped by No was not sent: it is not counted as delivered.
        {"No skips, the next existing file asks again", "/l/a.mp3|/l/b.xml", "", "A.MP3|b.xml", "7|6", "", true, true,
         0, false, askNo.c_str(), "/home/pod/b.xml", 2, 0, "/l/b.xml"},
        {"Yes To All: no more listing or question", "/l/a.mp3|/l/b.xml", "", "a.mp3|B.XML", "10", "", true, true, 0,
         false, askAll.c_str(), "/home/pod/a.mp3|/home/pod/b.xml", 1, 0, "/l/a.mp3|/l/b.xml"},
        {"Cancel in the question sends nothing more", "/l/a.mp3|/l/b.xml", "", "a.mp3", "2", "", true, true, 0,
         false, askCancel.c_str(), "", 1, 0, "", UploadState::Stopped},
        {"a failed put is counted, the rest goes on", "/l/a.mp3|/l/b.xml", "", "", "", "/l/a.mp3", true, true, 0,
         false, putFails.c_str(), "/home/pod/a.mp3|/home/pod/b.xml", 2, 1, "/l/b.xml"},
        {"no connection", "/l/a.mp3", "", "", "", "", false, true, 0, false, noConnect.c_str(), "", 0, 0, "",
         UploadState::Stopped},
        {"the folder asked for cannot be entered", "/l/a.mp3", "", "", "", "", true, false, 0, false,
         noFolder.c_str(), "", 0, 0, "", UploadState::Stopped},
        {"cancel mid-file", "/l/a.mp3|/l/b.xml", "", "", "", "", true, true, 1, false, cancelled.c_str(),
         "/home/pod/a.mp3", 1, 0, "", UploadState::Cancelled},
        {"a failed listing never overwrites", "/l/a.mp3", "", "a.mp3", "", "", true, true, 0, true, noList.c_str(),
         "", 1, 1, "", UploadState::Finished},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const QSet<QString> missingSet = setOf(s.missing);
        // The existence check returns false only for the scenario's missing paths.
        SequenceRun run{{}, {}, 0, 0, UploadSequence(split(s.files), [missingSet](const QString& path) {
                    return !missingSet.contains(path);
                })};
        walk(s, run);
        EXPECT_EQ(run.log, split(s.log));
        EXPECT_EQ(run.puts, split(s.puts));
        EXPECT_EQ(run.listings, s.listings);
        EXPECT_EQ(run.sequence.failures(), s.failures);
        // delivered() is read as its values and sorted, so the expectation does not depend on
        // their order.
        QStringList delivered = run.sequence.delivered().values();
        delivered.sort();
        EXPECT_EQ(delivered, split(s.delivered));
        EXPECT_EQ(run.sequence.state(), s.end);
        // Whatever the ending, OK is enabled and Cancel is disabled.
        EXPECT_TRUE(run.sequence.okEnabled());
        EXPECT_FALSE(run.sequence.cancelEnabled());
        EXPECT_EQ(run.closes, s.end == UploadState::Cancelled ? 1 : 0);
        // Only an upload that sent every file ends with the bar full.
        EXPECT_EQ(run.barFull, s.end == UploadState::Finished && s.failures == 0);
        // "Upload Complete." is in the log exactly when the bar ends full.
        EXPECT_EQ(run.sequence.log().contains(QStringLiteral("Upload Complete.")), run.barFull);
    }
}

// Each (state, event) pair: the state reached and the first command. Events that do not belong to
// a state change nothing.
TEST(UploadSequence, TransitionTable)
{
    using K = UploadEvent::Kind;
    using C = UploadCommand::Kind;
    struct Row {
        const char* name;
        // These events are replayed on a fresh sequence to bring it into the row's state.
        QList<UploadEvent> before; // events that bring the sequence into the state
        UploadEvent event;
        UploadState after;
        // std::nullopt means the event must produce no commands at all.
        std::optional<C> first;
        bool cancelEnabled;
        bool barFull = false; // after the commands
    };
    UploadEvent connected{K::Connected};
    connected.folder = QStringLiteral("/");
    UploadEvent listedHit{K::Listed};
    listedHit.names = QStringList{QStringLiteral("a.mp3")};
    // A listing with no names means the file is not on the server, so the sequence goes on to put
    // it.
    UploadEvent listedMiss{K::Listed};
    UploadEvent yes{K::Answered};
    yes.answer = OverwriteYes;
    UploadEvent strange{K::Answered};
    // Per its row, this answer value leaves the sequence in Asking with no command.
    strange.answer = 3;
    UploadEvent putOk{K::PutDone};
    putOk.ok = true;
    // ok is left at its default, and the "last failed" row expects this to act as a failed put.
    const UploadEvent putFailed{K::PutDone};
    const Row rows[] = {
        {"idle, start", {}, {K::Start}, UploadState::Connecting, C::Connect, true},
        {"idle, connected ignored", {}, connected, UploadState::Idle, std::nullopt, false},
        {"connecting, cancel", {{K::Start}}, {K::CancelConfirmed}, UploadState::Cancelled, C::Abort, false},
        {"connecting, failed", {{K::Start}}, {K::ConnectFailed}, UploadState::Stopped, C::ResetProgress, false},
        {"connecting, put result ignored", {{K::Start}}, putOk, UploadState::Connecting, std::nullopt, true},
        {"connected, lists", {{K::Start}}, connected, UploadState::Listing, C::ResetProgress, true},
        {"listing, not there", {{K::Start}, connected}, listedMiss, UploadState::Putting, C::PutFile, true},
        {"listing, there", {{K::Start}, connected}, listedHit, UploadState::Asking, C::AskOverwrite, true},
        {"listing, answer ignored", {{K::Start}, connected}, yes, UploadState::Listing, std::nullopt, true},
        {"asking, yes", {{K::Start}, connected, listedHit}, yes, UploadState::Putting, C::PutFile, true},
        {"asking, unknown answer", {{K::Start}, connected, listedHit}, strange, UploadState::Asking, std::nullopt, true},
        {"asking, cancel", {{K::Start}, connected, listedHit}, {K::CancelConfirmed}, UploadState::Cancelled, C::Abort,
         false},
        {"putting, last done", {{K::Start}, connected, listedMiss}, putOk, UploadState::Finished, C::ResetProgress,
         false, true},
        {"putting, last failed", {{K::Start}, connected, listedMiss}, putFailed, UploadState::Finished,
         C::ResetProgress, false, false},
        {"finished, cancel ignored", {{K::Start}, connected, listedMiss, putOk}, {K::CancelConfirmed},
         UploadState::Finished, std::nullopt, false},
        {"finished, start ignored", {{K::Start}, connected, listedMiss, putOk}, {K::Start}, UploadState::Finished,
         std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With a single existing file, one successful or failed put reaches Finished.
        UploadSequence sequence({QStringLiteral("/l/a.mp3")}, [](const QString&) { return true; });
        for (const UploadEvent& event : row.before)
            sequence.handle(event);
        const QList<UploadCommand> commands = sequence.handle(row.event);
        EXPECT_EQ(sequence.state(), row.after);
        if (row.first) {
            ASSERT_FALSE(commands.isEmpty());
            EXPECT_EQ(commands.first().kind, *row.first);
            // The last file sent leaves the bar full; a failed one leaves it empty.
            const auto bar = std::find_if(commands.rbegin(), commands.rend(), [](const UploadCommand& command) {
                return command.kind == C::FillProgress || command.kind == C::ResetProgress;
            });
            EXPECT_EQ(bar != commands.rend() && bar->kind == C::FillProgress, row.barFull);
        } else {
            EXPECT_TRUE(commands.isEmpty());
        }
        EXPECT_EQ(sequence.cancelEnabled(), row.cancelEnabled);
    }
}

TEST(UploadSequence, RemotePathsHaveOneSlash)
{
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/", "a.mp3", "/a.mp3"},
        {"/pod", "a.mp3", "/pod/a.mp3"},
        {"/pod/", "a b.mp3", "/pod/a b.mp3"},
        {"", "a.mp3", "a.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemotePathJoin(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.path))
            << c.folder;
}

} // namespace

namespace {

TEST(RemoteFolderRows, WayUpFirstThenSortedWithoutDots)
{
    // The listing keeps files and folders mixed. Sizes include one beyond 32 bits and -1 for a
    // size the server did not report.
    const QList<FtpEntry> entries{
        {QStringLiteral("b.mp3"), FtpEntryType::File, 5368709120},
        {QStringLiteral("."), FtpEntryType::Folder, 0},
        {QStringLiteral(".."), FtpEntryType::Folder, 0},
        {QStringLiteral("Shows"), FtpEntryType::Folder, 0},
        {QStringLiteral("a.xml"), FtpEntryType::File, 0},
        {QStringLiteral("_old"), FtpEntryType::Folder, 0},
        // What a listing should never hold, and a size the server did not tell.
        {QStringLiteral("../../etc"), FtpEntryType::Folder, -1},
        {QStringLiteral("bell\aname.mp3"), FtpEntryType::File, 3},
        {QStringLiteral("unsized.mp3"), FtpEntryType::File, -1},
    };
    // ".", "..", a name with a slash and a name with a control character are all dropped. Folders
    // and files stay mixed in one order, ignoring case: "_old" sorts before "a.xml" and "Shows"
    // after "b.mp3". A size of -1 gives empty size text.
    const QList<RemoteFolderRow> below{
        {QStringLiteral("[..]"), RemoteFolderRow::Parent, {}},
        {QStringLiteral("_old"), RemoteFolderRow::Folder, {}},
        {QStringLiteral("a.xml"), RemoteFolderRow::File, QStringLiteral("0")},
        {QStringLiteral("b.mp3"), RemoteFolderRow::File, QStringLiteral("5368709120")},
        {QStringLiteral("Shows"), RemoteFolderRow::Folder, {}},
        {QStringLiteral("unsized.mp3"), RemoteFolderRow::File, {}},
    };
    const struct {
        const char* folder;
        bool wayUp;
    } cases[] = {{"/pub", true}, {"/", false}, {"", false}, {"/a/b/", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QList<RemoteFolderRow> rows = RemoteFolderRows(QString::fromUtf8(c.folder), entries);
        EXPECT_EQ(rows, c.wayUp ? below : below.mid(1));
    }
}

} // namespace
