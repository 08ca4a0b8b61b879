/*
 * Derives a document's PCM format and its read-only state from the record's stored fields.
 */
#include "editor/documents/DocumentRecord.h"

void TDocumentRecord::rebuildWaveFormat()
{
    waveFormat = makePcmFormat(info.samplesPerSec, info.bitsPerSample, info.channels);
}

bool TDocumentRecord::isReadOnly() const
{
    return workspaceState == WorkspaceState::ReadOnly && saveState != SaveState::Untitled;
}
