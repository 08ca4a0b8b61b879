#pragma once
// A file dropped on a window that brings the MP3 encoder: the encoder library itself, or a zip
// archive that holds it. Either is installed into the folder where the encoder is loaded from, the
// library written beside its name and renamed onto it, so a failed install leaves the old one.

#include <QString>

enum class DroppedFileKind {
    EncoderLibrary, // its name is the encoder library's (compared without case)
    ZipArchive,     // ".zip" (compared without case)
    Other,
};

DroppedFileKind droppedFileKind(const QString& path);

namespace EncoderInstall {
inline constexpr int Installed = 552;     // "Lame Encoder file copied successfully."
inline constexpr int NotZip = 553;        // "Error: Dropped file is not a valid zip archive."
inline constexpr int NoEncoderInZip = 554; // "Error: Dropped zip archive does not contain Lame Encoder file."
inline constexpr int CannotExtract = 555; // "Error: Can not extract the Lame Encoder file."
inline constexpr int CopyFailed = 0;      // the library could not be copied (logged; nothing is shown)
} // namespace EncoderInstall

// Where a dropped encoder is installed: the program folder when the user may write it, else the
// user's encoder folder (made when missing), where the programs look for the encoder as well.
QString encoderInstallFolder();

// Installs the dropped library, or the library in the dropped zip, into folder: an EncoderInstall
// code, which is also the message id to show (none for CopyFailed).
int installDroppedEncoder(const QString& path, const QString& folder);
