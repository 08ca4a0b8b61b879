/*
 * Wraps a FilterGraph so that callers feed it in pieces and receive shaped output. The constructor
 * fixes the piece size, open() prepares a piece of silence and builds the graph, and shape() sets
 * how many leading frames to drop and how many to keep after them. feedPiece() and feed() push
 * input and read back at once through pull(), which applies skip and keep. After finish(), drain()
 * reads out the rest.
 */
#include "effects/engine/GraphStream.h"

#include <algorithm>
#include <cstring>

namespace effects {

// Whole frames per kPieceBytes: 16-bit stereo has 4-byte frames, giving 1024 frames. The inner max
// guards a zero-width format, and the outer one keeps at least one frame when a single frame is
// wider than a piece.
GraphStream::GraphStream(const PcmFormat& format)
    : m_format(format)
    , m_pieceFrames(std::max(1, FilterGraph::kPieceBytes / std::max(1, format.frameBytes())))
{
}

bool GraphStream::open(const std::string& description, int inputs)
{
    m_inputs = inputs;
    m_silence.assign(size_t(m_pieceFrames * m_format.frameBytes()), silenceByte(m_format.bits));
    return m_graph.open(description, m_format, inputs);
}

void GraphStream::shape(int64_t skip, int64_t keep)
{
    m_skip = skip;
    m_keep = keep;
}

bool GraphStream::pull(std::vector<uint8_t>& output, size_t limit)
{
    const auto frameBytes = size_t(m_format.frameBytes());
    // m_made is cleared so that drain() can tell when a pull brought nothing.
    m_made.clear();
    // The graph's frames are read whole: the limit is checked between them.
    const size_t room = limit > output.size() ? limit - output.size() : 0;
    // While frames are still being skipped the limit is ignored, since dropped frames fill no room
    // in output.
    if (!m_graph.pull(m_made, m_ended, m_skip > 0 ? SIZE_MAX : room))
        return false;
    const int64_t frames = int64_t(m_made.size() / frameBytes);
    const int64_t dropped = std::min(frames, m_skip);
    m_skip -= dropped;
    int64_t kept = frames - dropped;
    // keep caps the total: with keep 1000, 900 already kept and 300 new frames, only 100 are
    // appended.
    if (m_keep >= 0)
        kept = std::min(kept, std::max<int64_t>(m_keep - m_kept, 0));
    if (kept > 0) {
        const auto* from = m_made.data() + size_t(dropped) * frameBytes;
        output.insert(output.end(), from, from + size_t(kept) * frameBytes);
    }
    m_kept += kept;
    return true;
}

bool GraphStream::feedPiece(const uint8_t* first, const uint8_t* second, int64_t frames, std::vector<uint8_t>& output)
{
    // A piece larger than pieceFrames() would overrun m_silence, and any piece after finish() is
    // refused.
    if (frames <= 0 || frames > m_pieceFrames || m_finished)
        return false;
    if (!m_graph.push(0, first ? first : m_silence.data(), frames))
        return false;
    if (m_inputs == 2 && !m_graph.push(1, second ? second : m_silence.data(), frames))
        return false;
    return pull(output, SIZE_MAX);
}

bool GraphStream::feed(const uint8_t* bytes, int64_t frames, std::vector<uint8_t>& output)
{
    const int64_t frameBytes = m_format.frameBytes();
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(m_pieceFrames, frames - done);
        if (!feedPiece(bytes ? bytes + done * frameBytes : nullptr, nullptr, count, output))
            return false;
        done += count;
    }
    return true;
}

bool GraphStream::finish()
{
    if (m_finished)
        return true;
    m_finished = true;
    for (int input = 0; input < m_inputs; ++input)
        if (!m_graph.finish(input))
            return false;
    return true;
}

// Stops once the graph has ended, keep is reached or output reaches limit. A pull that brings
// nothing also stops it, since the graph gives no more without input.
bool GraphStream::drain(std::vector<uint8_t>& output, size_t limit)
{
    while (!m_ended && !full() && output.size() < limit) {
        if (!pull(output, limit))
            return false;
        // Nothing more comes without input.
        if (m_made.empty())
            return true;
    }
    return true;
}

} // namespace effects
