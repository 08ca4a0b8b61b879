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

// Runs the function in a forked child as the user "nobody" (no supplementary groups): its result,
// or -1 when the child could not drop to that user or did not end normally. The function must not
// wait on anything another thread of the test holds.
int runAsUnprivilegedUser(const std::function<int()>& function);

} // namespace testsupport
