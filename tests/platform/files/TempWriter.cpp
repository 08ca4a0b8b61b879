// The writer that the journal's tests kill: with the journal it is given, it starts saving a user's
// file (the new content written beside it under a hidden name) and makes a working file with its
// peak cache in the temporary folder, as the editor does; then it says "ready" and waits to be
// ended. Arguments: journal folder, the user's file, the temporary folder.
#include "platform/files/PendingFile.h"
#include "platform/files/TempJournal.h"
#include "platform/files/TempName.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    platform::setTempJournalFolder(QString::fromLocal8Bit(argv[1]));
    platform::PendingFile save(QString::fromLocal8Bit(argv[2]));
    const QString working = platform::createTempFile(QString::fromLocal8Bit(argv[3]), QStringLiteral("qel32"));
    platform::noteTempFile(working);
    if (!save.isValid() || working.isEmpty())
        return 1;
    const QByteArray block(1 << 20, '\x5a');
    for (const QString& path : {save.path(), working, working.left(working.size() - 4) + QStringLiteral(".vxp")}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return 1;
    }
    std::printf("%s %s\n", qPrintable(save.path()), qPrintable(working));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
