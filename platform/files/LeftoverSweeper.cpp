/*
 * Sweeps the folder's journal of temporary files and watches each run that the sweep finds still
 * alive, through a pidfd read by a QSocketNotifier. When such a process ends, its own leftovers
 * are swept and the result is passed to the later callback, if anything was removed or taken.
 * m_watched maps each pid to its descriptor and notifier, which are released in ended or in the
 * destructor.
 */
#include "platform/files/LeftoverSweeper.h"

#include "platform/base/Log.h"
#include "platform/files/FileIo.h"

#include <QLocale>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

LeftoverSweeper::LeftoverSweeper(QString folder, std::function<void(const TempSweep&)> later)
    : m_folder(std::move(folder))
    , m_later(std::move(later))
{
}

LeftoverSweeper::~LeftoverSweeper()
{
    // Runs still watched at destruction get their notifier and descriptor freed here, and their
    // leftovers stay for a later sweep.
    for (auto& [pid, watch] : m_watched) {
        delete watch.notifier;
        ::close(watch.fd);
    }
}

TempSweep LeftoverSweeper::sweep()
{
    const TempSweep sweep = sweepTempJournal(m_folder);
    for (const int64_t pid : sweep.running)
        watch(pid);
    return sweep;
}

void LeftoverSweeper::watch(int64_t pid)
{
    // A pid that is already watched gets no second descriptor.
    if (m_watched.count(pid))
        return;
    // A descriptor of the process itself, readable once it has ended: no later process that is
    // given the same id is taken for it.
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) {
        // ESRCH: the process has already ended, so its leftovers are swept now rather than waiting
        // for a signal that would never come.
        if (errno == ESRCH) {
            ended(pid);
            return;
        }
        qCWarning(lcPlatform).noquote() << "the run" << pid << "cannot be watched (" << systemErrorText(errno)
                                        << "): what it leaves goes at the next start";
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    // With the notifier as the context, the connection ends when the notifier is deleted, so no
    // signal arrives after cleanup.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, pid] { ended(pid); });
    m_watched[pid] = {fd, notifier};
}

void LeftoverSweeper::ended(int64_t pid)
{
    if (const auto found = m_watched.find(pid); found != m_watched.end()) {
        // The notifier is in its own signal: it goes once the signal has returned.
        found->second.notifier->setEnabled(false);
        found->second.notifier->deleteLater();
        ::close(found->second.fd);
        m_watched.erase(found);
    }
    // The sweep is limited to this pid's entries. It also runs for a pid that was never watched,
    // as the ESRCH path does.
    const TempSweep sweep = sweepTempJournal(m_folder, pid);
    if ((!sweep.removed.isEmpty() || !sweep.takes.isEmpty()) && m_later)
        m_later(sweep);
}

QString removedLeftoversLine(const TempSweep& sweep)
{
    if (sweep.removed.isEmpty())
        return {};
    // C locale, SI units and one decimal, so the text does not depend on the user's locale: for
    // example, 1,500,000 bytes reads "1.5 MB".
    const QString size = QLocale::c().formattedDataSize(sweep.removedBytes, 1, QLocale::DataSizeSIFormat);
    return sweep.removed.size() == 1
               ? QStringLiteral("Removed 1 temporary file (%1) that a run which ended unexpectedly left behind.").arg(size)
               : QStringLiteral("Removed %1 temporary files (%2) that a run which ended unexpectedly left behind.")
                     .arg(sweep.removed.size())
                     .arg(size);
}

} // namespace platform
