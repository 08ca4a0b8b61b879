#pragma once
// A filter graph fed the way the engine feeds every graph: in pieces of kPieceBytes, what each piece
// made read back at once, so that a filter which works in chunks of its own (the pitch shifter)
// never holds more than one chunk when the input ends; silence wherever no audio is handed over;
// the end of input given once. What comes out is shaped on its way to the caller: its first `skip`
// frames dropped (the delay of the graph), the rest cut at `keep` frames.

#include "effects/engine/FilterGraph.h"

#include <cstdint>
#include <string>
#include <vector>

namespace effects {

class GraphStream {
public:
    explicit GraphStream(const PcmFormat& format);

    // Builds the graph (inputs 1 or 2, as FilterGraph::open). False when it is refused.
    bool open(const std::string& description, int inputs = 1);
    // Drops the first skip frames that come out and keeps at most keep frames after them (keep < 0:
    // all of them).
    void shape(int64_t skip, int64_t keep);

    // The frames of one piece.
    int64_t pieceFrames() const { return m_pieceFrames; }
    // Hands at most pieceFrames() frames to each input (null: silence) and appends what the graph
    // made of them to output. False on a failure of the graph.
    bool feedPiece(const uint8_t* first, const uint8_t* second, int64_t frames, std::vector<uint8_t>& output);
    // Hands frames to every input (null: silence; the second input always gets silence), piece by
    // piece, appending what comes out to output.
    bool feed(const uint8_t* bytes, int64_t frames, std::vector<uint8_t>& output);
    // Gives the end of input to every input. Once.
    bool finish();
    // After finish(): appends what comes out to output until it holds limit bytes or more, the
    // graph has given out everything, or keep frames are kept.
    bool drain(std::vector<uint8_t>& output, size_t limit);

    // The graph has given out everything after finish().
    bool ended() const { return m_ended; }
    // The frames kept so far, and whether they reach keep.
    int64_t keptFrames() const { return m_kept; }
    bool full() const { return m_keep >= 0 && m_kept >= m_keep; }

private:
    bool pull(std::vector<uint8_t>& output, size_t limit);

    PcmFormat m_format;
    int64_t m_pieceFrames;
    FilterGraph m_graph;
    int m_inputs = 1;
    int64_t m_skip = 0;
    int64_t m_keep = -1;
    int64_t m_kept = 0;
    bool m_finished = false;
    bool m_ended = false;
    std::vector<uint8_t> m_made;
    std::vector<uint8_t> m_silence;
};

} // namespace effects
