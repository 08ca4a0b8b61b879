/*
 * Compares two file stamps for the same audio, and lets kept peaks match any one of the files they
 * were made from.
 */
#include "editor/window/DocumentViews.h"

#include <algorithm>

bool sameAudio(const platform::FileStamp& a, const platform::FileStamp& b)
{
    // Both stamps must exist, and only a's regular flag is tested.
    return a.exists && a.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs && b.exists;
}

bool PeaksOfFiles::fits(const platform::FileStamp& file) const
{
    return std::any_of(files.begin(), files.end(), [&](const platform::FileStamp& own) { return sameAudio(own, file); });
}
