#pragma once
// The watch of one track while the editor has it: the watch record that the recording window and
// the track's watcher thread share, and EditedFileWatcherThread, which waits on the kernel's file
// notifications for the working WAV's folder and tells the window when the WAV has changed.
//
// A change is looked at only when a writer has closed the file or a new file has been renamed onto
// its name (the editor saves either way), never while it is being written, so a track is never
// taken back half saved. The file's stamp (last-write time in nanoseconds, size and inode) against
// the baseline decides whether it changed; other files of the folder are passed over.
//
// The watcher posts to the window (any thread may post, the window's thread receives):
//   0x403 wParam 0: lock the record and play controls (the watch stands);
//   0x402 wParam 1 music, 2 voice: the track's WAV has changed (only while the notify flag is set);
//   0x403 wParam 1: this watcher has ended; lParam is the track (1 music, 2 voice). The window
//                   joins it and unlocks once no watcher runs.
// The watcher also asks, about once a second, whether the editor still runs: once it has seen the
// editor and then no longer sees it (the editor was closed without giving the track back, or was
// killed), or when the editor never appears, it ends by itself.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace recorder {

inline constexpr uint32_t kTrackChangedMessage = 0x402;
inline constexpr uint32_t kTrackLockMessage = 0x403;
inline constexpr intptr_t kWatchMusicTrack = 1;
inline constexpr intptr_t kWatchVoiceTrack = 2;

// What tells two versions of a file apart.
struct FileStamp {
    int64_t writeTimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
std::optional<FileStamp> readFileStamp(const QString& path);

// The exit codes of a watcher.
namespace WatcherExit {
inline constexpr int Done = 0;           // asked to stop
inline constexpr int NoRecord = 600;
inline constexpr int NoNotification = 601; // the folder cannot be watched: nothing was locked
inline constexpr int RearmFailed = 603;    // the notification broke down
inline constexpr int EditorGone = 604;     // the editor ended, or never came, without giving the track back
} // namespace WatcherExit

// TTrackWatch: one per track, living as long as the window. The window sets folder, path and kind
// before it starts a watcher and does not change them while one runs; the baseline and the stop
// word are shared with the watcher.
class TTrackWatch {
public:
    explicit TTrackWatch(intptr_t kind)
        : m_kind(kind)
    {
    }

    intptr_t kind() const { return m_kind; } // kWatchMusicTrack or kWatchVoiceTrack
    QString folder;
    QString path;

    FileStamp baseline() const;
    void setBaseline(const FileStamp& stamp);
    // Reads the WAV's stamp as the new baseline; false (baseline kept) when it cannot be read.
    bool takeBaseline();

    // 0 run; -1 asks the watcher to end.
    std::atomic<int> stop{0};

private:
    intptr_t m_kind;
    mutable std::mutex m_mutex;
    FileStamp m_baseline;
};

struct WatcherOptions {
    // Whether an editor window is there; called on the watcher's thread. None: not asked.
    std::function<bool()> editorRunning;
    // How long the editor may take to show its window after the watch began.
    std::chrono::milliseconds editorStartLimit{30000};
    // The longest wait for a notification before stop and the editor are looked at again.
    std::chrono::milliseconds slice{1000};
};

// Posting to the window; called on the watcher's thread.
using WatchPost = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;

class EditedFileWatcherThread {
public:
    // record and notify outlive the watcher (the destructor stops and joins it).
    EditedFileWatcherThread(TTrackWatch* record, const std::atomic<bool>& notify, WatchPost post,
                            WatcherOptions options = {});
    ~EditedFileWatcherThread();
    EditedFileWatcherThread(const EditedFileWatcherThread&) = delete;
    EditedFileWatcherThread& operator=(const EditedFileWatcherThread&) = delete;

    // False when no thread could be started.
    bool start();
    // Sets the record's stop word and wakes the watcher at once.
    void requestStop();
    // Whether the thread has ended its work (it may still need joining).
    bool ended() const { return m_ended.load(); }
    // Waits for the thread (quick once it has ended or was asked to stop): its exit code.
    int join();

private:
    int run();
    void wake();

    TTrackWatch* m_record;
    const std::atomic<bool>& m_notify;
    WatchPost m_post;
    WatcherOptions m_options;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_exitCode{WatcherExit::Done};
};

} // namespace recorder
