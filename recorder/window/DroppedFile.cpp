/*
 * Decides a drop in a fixed order: busy first, then the shape of the drop, then encoder files,
 * then audio types.
 */
#include "recorder/window/DroppedFile.h"

#include "common/DroppedEncoder.h"

#include <QFileInfo>

namespace recorder {

DropAction decideDrop(const DroppedFiles& drop)
{
    if (drop.busy)
        return DropAction::Busy;
    if (drop.count != 1 || drop.isFolder || drop.path.isEmpty())
        return DropAction::Ignore;
    if (droppedFileKind(drop.path) != DroppedFileKind::Other)
        return DropAction::InstallEncoder;
    // The suffix is compared in lower case, so "Song.MP3" counts as mp3.
    const QString extension = QFileInfo(drop.path).suffix().toLower();
    if (extension != QLatin1String("mp3") && extension != QLatin1String("wav") && extension != QLatin1String("wma"))
        return DropAction::NotConvertible;
    return drop.overPad && !drop.padPlaying ? DropAction::AssignPad : DropAction::Ignore;
}

} // namespace recorder
