// The MP3 mix-down that MixTracksToMp3Test kills: with the journal it is given, it mixes the two
// tracks into the MP3 target through the pipeline, the program folder's encoder library on the
// second thread; after the first block has gone to the encoder it prints "ready" and waits there
// to be killed. Arguments: journal folder, program folder, voice WAV, music WAV, MP3 target.
#include "recorder/mixdown/MixTracksToMp3.h"

#include "platform/base/ProgramFolder.h"
#include "platform/files/TempJournal.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 6)
        return 2;
    platform::setTempJournalFolder(QString::fromLocal8Bit(argv[1]));
    const platform::ProgramFolderOverride programFolder(QString::fromLocal8Bit(argv[2]));
    recorder::MixRequest request;
    request.voiceWav = QString::fromLocal8Bit(argv[3]);
    request.musicWav = QString::fromLocal8Bit(argv[4]);
    request.afterBlock = [](int64_t) {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    recorder::MixProgress progress;
    recorder::MixTracksToMp3(request, QString::fromLocal8Bit(argv[5]), 128, progress);
    return 1;
}
