#pragma once
// File systems that make writes fail as a user's disk can, for this test process alone: a small
// tmpfs that fills up, and a folder made read-only by a bind mount of itself. The process first
// takes a mount namespace of its own, so no mount shows outside it and each goes with it whatever
// happens. Needs root, as CI has; and, for what root may not show (a folder the user may not write
// in), a function run in a child process as an unprivileged user.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <unistd.h>

namespace testsupport {

class PrivateMount {
public:
    PrivateMount() = default;
    ~PrivateMount();
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    // Each gives an empty string when done, else why not.
    // bytes of tmpfs mounted over the folder.
    QString tmpfs(const QString& folder, int64_t bytes);
    // The folder (with what it holds) mounted over itself read-only.
    QString readOnly(const QString& folder);

private:
    QString privateNamespace();
    QStringList m_mounted;
};

// Runs the function in a forked child as the user "nobody" (no supplementary groups) when the test
// runs as root, else as the test's own user: its result, or -1 when the child could not drop to
// that user or did not end normally. The function must not wait on anything another thread of the
// test holds.
int runAsUnprivilegedUser(const std::function<int()>& function);
// Lets other users reach path: it and the folders above it, up to this test process's own, become
// searchable by anyone (a folder keeps who may write in it). False when one cannot be changed.
bool reachableByOthers(const QString& path);

} // namespace testsupport

// Mounts with the call, a PrivateMount's; where that fails, the test fails as root (as in CI) and
// is skipped, saying why, for anyone else.
#define VA_MOUNT_OR_SKIP(call)                                                                         \
    if (const QString mountFailure = (call); !mountFailure.isEmpty()) {                                \
        ASSERT_NE(::geteuid(), 0u) << mountFailure.toStdString();                                      \
        GTEST_SKIP() << "mounting needs root: " << mountFailure.toStdString();                         \
    }
