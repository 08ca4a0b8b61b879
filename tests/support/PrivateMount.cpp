/*
 * Gives the test process a mount namespace of its own and mounts over test folders inside it: a
 * size-capped tmpfs, or a folder bound read-only over itself. Each mount call first unshares and
 * makes every mount private, so nothing reaches the host. The destructor detaches the mounted
 * folders newest first. The free functions open a path to other users, and run a function in a
 * forked child that drops root to nobody.
 */
#include "tests/support/PrivateMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

QString failure(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The ids of "nobody" on Debian.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

} // namespace

PrivateMount::~PrivateMount()
{
    // Newest first, so a mount made over an earlier one comes off before it; MNT_DETACH unmounts
    // even while files in it are still open.
    for (auto it = m_mounted.crbegin(); it != m_mounted.crend(); ++it)
        ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
}

QString PrivateMount::privateNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return failure("no mount namespace of its own");
    // Without a recursive MS_PRIVATE, mounts made here could still spread to shared mounts outside
    // the namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failure("the mounts cannot be made private");
    return {};
}

QString PrivateMount::tmpfs(const QString& folder, int64_t bytes)
{
    if (const QString why = privateNamespace(); !why.isEmpty())
        return why;
    const QByteArray options = "size=" + QByteArray::number(qlonglong(bytes));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0)
        return failure("tmpfs cannot be mounted");
    m_mounted << folder;
    return {};
}

QString PrivateMount::readOnly(const QString& folder)
{
    if (const QString why = privateNamespace(); !why.isEmpty())
        return why;
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return failure("the folder cannot be bound over itself");
    // Recorded before the remount, so the bind still comes off in the destructor when making it
    // read-only fails.
    m_mounted << folder;
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return failure("the bound folder cannot be made read-only");
    return {};
}

bool reachableByOthers(const QString& path)
{
    const QString top = QFileInfo(QDir::tempPath()).path();
    // Walks up from path to the parent of the temp folder: with top /x and path /x/tmp/f it visits
    // /x/tmp/f, /x/tmp and then /x.
    for (QString folder = path; folder.startsWith(top) && folder.size() >= top.size();
         folder = QFileInfo(folder).path()) {
        struct stat info {};
        const QByteArray name = QFile::encodeName(folder);
        // ORs in 0111 and keeps the other mode bits, so search is added for everyone and write
        // permission is left as it was.
        if (::stat(name.constData(), &info) != 0 || ::chmod(name.constData(), (info.st_mode & 07777) | 0111) != 0)
            return false;
        if (folder == top)
            break;
    }
    return true;
}

int runAsUnprivilegedUser(const std::function<int()>& function)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Anyone but root already is an unprivileged user.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(255);
        ::_exit(function() & 0xff);
    }
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
