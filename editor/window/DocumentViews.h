#pragma once
// The widgets of one open document (its page of ruler, display and overview, and its button) and
// the peaks its display has shown, kept while they fit the document's undo or redo state.

#include "editor/window/DisplayView.h"

#include "platform/files/FileSnapshot.h"

#include <memory>
#include <vector>

class QWidget;

namespace controls {
struct PeakCache;
class TQzv32Overview;
class TQzv32RectBtnEx;
class TQzv32Scale;
} // namespace controls

// Whether two stamps are of one file with the same audio: the changed time is left out, as a
// rename sets it.
bool sameAudio(const platform::FileStamp& a, const platform::FileStamp& b);

// Peaks with the files whose audio they were made from. A rename keeps a file's identity, size and
// modification time, so the undo and redo rotations, which only rename, find a state's peaks again
// by these; a file written anew never matches.
struct PeaksOfFiles {
    std::vector<platform::FileStamp> files;
    std::shared_ptr<const controls::PeakCache> peaks;

    bool fits(const platform::FileStamp& file) const;
};

struct DocumentViews {
    QWidget* page = nullptr; // ruler, display and overview, one page of the waveform area
    controls::TQzv32Scale* ruler = nullptr;
    controls::TQzv32WaveDisplay* display = nullptr;
    controls::TQzv32Overview* overview = nullptr;
    controls::TQzv32RectBtnEx* button = nullptr;
    std::unique_ptr<DisplayView> view;
    // The files the display's peaks fit: the file it shows and, once the workspace copy has
    // ended, the working copy of it.
    std::vector<platform::FileStamp> shownFits;
    // The peaks of the document's undo and redo states, shown again without a build.
    std::vector<PeaksOfFiles> kept;
};
