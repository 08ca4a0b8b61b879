#pragma once
// The song information dialog's rules without its widgets: the fields it shows for a document, how
// OK puts them into the document's ID3v2 and ID3v1 tags, and when those are written into the
// document's file at once (otherwise the next save writes them).

#include "editor/documents/DocumentRecord.h"

#include <QString>

#include <cstdint>

inline constexpr int kSongInfoMaxTrack = 100;
inline constexpr char kSongInfoTrackText[] = "Please fill valid track no. from 0 to 100.";
inline constexpr char kCannotSaveTagText[] = "Can not save tag to the file!";

struct SongInfoFields {
    QString title;
    QString artist;
    QString album;
    QString composer;
    QString year;
    QString comment;
    QString language;
    QString copyright;
    QString link;
    QString genre; // the genre box's text: a name of the list or one typed
    int track = 1;

    friend bool operator==(const SongInfoFields&, const SongInfoFields&) = default;
};

// What the dialog shows: the year given and track 1 with the rest empty, filled from the ID3v2 tag
// of a WAV, or of an MP3 that holds both tags; the genre "Plontic" (any case) shows as none.
SongInfoFields songInfoShown(const TDocumentRecord& document, int currentYear);

// The ID3v1 genre byte of a genre text: its place in the genre table (any case), 255 when it is not
// there.
uint8_t id3v1GenreOf(const QString& genre);

// OK's tags: a document with an ID3v2 tag has it set from the fields (and an MP3 gets its ID3v1 tag
// set too, made when it had none); one with only an ID3v1 tag has that set; one without tags gets
// both. The ID3v1 tag keeps 30 characters of title, artist, album and comment and 4 of the year.
void applySongInfo(TDocumentRecord& document, const SongInfoFields& fields);

// Whether OK writes the tags into the document's file now: its file is saved and a field changed.
bool writesSongInfoNow(const TDocumentRecord& document, bool changed);

// Writes the document's tags into its saved file: an MP3's ID3v2 and ID3v1 tags, a WAV's ID3v2 tag
// as its "id3 " chunk. 0, or the message of the failure: kCannotSaveWaveTag (480) for a WAV, -1 for
// kCannotSaveTagText of an MP3.
int writeSongInfoNow(const TDocumentRecord& document);
