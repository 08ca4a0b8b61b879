#pragma once
// A document's song information: the tags read from its file when it is opened, and the "id3 "
// chunk in which a WAV keeps the same ID3v2 tag an MP3 carries at its start.

#include "editor/documents/DocumentRecord.h"

#include <QString>

inline constexpr int kCannotSaveWaveTag = 480; // "Can not save ID3 Tag in wave file."
inline constexpr int kNoWaveTag = 481;         // "Id3 Tag Information not found in Wave file."

// The tag as the chunk stores it: its bytes as written in front of audio that has none.
QByteArray BuildId3TagBytes(const editor::TID3v2& tag);
// Stores the tag as the WAV's one "id3 " chunk (over the old one when it fits, else by writing the
// file anew beside it; the audio and every other chunk stay as they were): 0, or kCannotSaveWaveTag.
int WriteId3ChunkToWave(const QString& wav, const editor::TID3v2& tag);
// Reads the WAV's "id3 " chunk into the tag: 0, or kNoWaveTag when it has none or holds no tag.
int ReadId3ChunkFromWave(const QString& wav, editor::TID3v2& tag);

// The tags of the document file, as an open reads them. An MP3 holds both: read from its ID3v2
// tag, whose title, artist, album, track, year and comment also fill the ID3v1 one; else from its
// ID3v1 tag, which fills the ID3v2 one (genre by name); neither when the file has no tag. A WAV or
// a WMA holds the ID3v2 tag of its "id3 " chunk, or none.
void loadDocumentTags(TDocumentRecord& document);

// The ID3v1 form of the tag: its fields cut to the old tag's sizes, the genre by its name in the
// table (any case), 255 when it is not there.
editor::TID3v1 id3v1Of(const editor::TID3v2& tag);
// The ID3v2 form of an ID3v1 tag, the genre by its name.
editor::TID3v2 id3v2Of(const editor::TID3v1& old);
