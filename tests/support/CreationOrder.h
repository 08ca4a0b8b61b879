#pragma once
// The order in which names appear in folders, as the kernel saw it: one inotify queue watches every
// folder given, so its events come in the order the files were made, whatever thread made them.
// Used to show that a temporary file's note in the journal exists before the file itself.

#include <QString>
#include <QStringList>

namespace testsupport {

class CreationOrder {
public:
    explicit CreationOrder(const QStringList& folders);
    ~CreationOrder();
    CreationOrder(const CreationOrder&) = delete;
    CreationOrder& operator=(const CreationOrder&) = delete;

    // The paths made (created, or moved in) in the watched folders since the last call, in order.
    QStringList made();

private:
    int m_fd = -1;
    QStringList m_folders; // by watch descriptor - 1
};

} // namespace testsupport
