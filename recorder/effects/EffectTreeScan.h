#pragma once
// The walk that fills the sound-effects tree, without widgets. Below a root folder it lists, for
// each folder, its subfolders first (each followed at once by everything below it) and then its
// ".mp3", ".wav" and ".wma" files, in the order the file system gives them; names starting with "."
// are left out. The walk runs on a worker of its own and hands its entries over in batches, so the
// tree fills while the walk goes on, and it stops at the next entry once aborted.
//
// Hostile folders end: a subfolder that cannot be read stays empty (and is logged), and a folder
// reached a second time through a link is listed but not walked again, so links that loop end.

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace recorder {

struct EffectEntry {
    int parent = -1; // the index of the folder's entry that holds it; -1: the root
    QString name;    // as the file system gives it
    QString path;    // the full path
    bool folder = false;
};

// Whether a file name is one of the audio files the tree lists (".mp3", ".wav", ".wma" in any case).
bool isEffectFile(const QString& name);

// The status text the scan window spins: "|", "/" and "---" in turn, one step per 20 entries.
QString spinnerText(int64_t entries);

class EffectTreeScan {
public:
    explicit EffectTreeScan(QString root);
    // Aborts the walk and waits for the worker.
    ~EffectTreeScan();
    EffectTreeScan(const EffectTreeScan&) = delete;
    EffectTreeScan& operator=(const EffectTreeScan&) = delete;

    // Starts the walk on the worker; once only.
    void start();
    // Asks the walk to stop at its next entry; any thread.
    void abort() { m_abort = true; }
    bool aborted() const { return m_abort; }

    // Up to max entries found since the last call, in walk order; an entry's parent comes first.
    std::vector<EffectEntry> take(std::size_t max);
    // True once the walk has ended (what it found may still wait for take()).
    bool ended() const { return m_ended; }
    // True once the walk has ended and take() has handed over everything.
    bool done();
    // The entries found so far.
    int64_t found() const { return m_found; }
    // Folders that could not be read (logged as they are met).
    int64_t unreadable() const { return m_unreadable; }

private:
    void run();
    // Lists the folder of entry index (-1: the root) at path.
    void walk(const QByteArray& path, int index);
    void add(EffectEntry entry);

    const QString m_root;
    std::thread m_worker;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_ended{false};
    std::atomic<int64_t> m_found{0};
    std::atomic<int64_t> m_unreadable{0};
    std::mutex m_mutex;
    std::vector<EffectEntry> m_pending; // guarded by m_mutex
    std::size_t m_taken = 0;            // of m_pending, guarded by m_mutex
    // Worker only: the folders walked, by device and inode.
    std::set<std::pair<uint64_t, uint64_t>> m_walked;
    int m_nextIndex = 0;
};

} // namespace recorder
