#pragma once
// The start-up sweep of a program's journal of temporary files, one for both programs. What runs
// that have ended left goes at once. A run that has not ended yet (a program killed a moment ago
// and still ending, say) is watched without keeping the thread waiting, and swept as soon as it
// has ended. The takes a sweep finds are the caller's to keep; what it removed is told in one line.

#include "platform/files/TempJournal.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

class QSocketNotifier;

namespace platform {

class LeftoverSweeper {
public:
    // later: called on this thread's event loop with the sweep of each watched run once it has
    // ended, when that sweep found something.
    LeftoverSweeper(QString folder, std::function<void(const TempSweep&)> later);
    ~LeftoverSweeper();
    LeftoverSweeper(const LeftoverSweeper&) = delete;
    LeftoverSweeper& operator=(const LeftoverSweeper&) = delete;

    // Sweeps the runs that have ended and watches the others.
    TempSweep sweep();
    // Runs watched until they end.
    int watching() const { return int(m_watched.size()); }

private:
    struct Watch {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
    };
    void watch(int64_t pid);
    void ended(int64_t pid);

    QString m_folder;
    std::function<void(const TempSweep&)> m_later;
    std::map<int64_t, Watch> m_watched;
};

// What a sweep removed, in one line for the user ("Removed 17 files (16.3 MB) that ..."); empty
// when it removed nothing.
QString removedLeftoversLine(const TempSweep& sweep);

} // namespace platform
