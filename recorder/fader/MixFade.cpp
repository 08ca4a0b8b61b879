/*
 * Keeps a take's fader moves as frame-stamped entries in non-decreasing frame order, which
 * GetValueAtFrame's binary search relies on. m_value follows every move, recorded or not, so it
 * seeds the next take's first entry and answers lookups that come before any entry.
 */
#include "recorder/fader/MixFade.h"

#include <algorithm>

namespace recorder {

void TMixFade::SetRange(int min, int max)
{
    m_min = min;
    m_max = max;
}

void TMixFade::Clear()
{
    m_entries.clear();
}

void TMixFade::StartRecording(int64_t frame)
{
    Clear();
    m_entries.push_back({frame, m_value});
    m_recording = true;
    m_paused = false;
}

void TMixFade::SetFaderValue(int value, int64_t frame)
{
    if (m_recording && !m_paused && value != m_value) {
        const int64_t last = m_entries.empty() ? frame : m_entries.back().frame;
        // A move stamped at frame 300 after an entry at 480 is stored at 480.
        m_entries.push_back({std::max(frame, last), value});
    }
    m_value = value;
}

void TMixFade::Pause()
{
    if (m_recording)
        m_paused = true;
}

void TMixFade::Resume()
{
    if (m_recording)
        m_paused = false;
}

void TMixFade::StopRecording()
{
    m_recording = false;
    m_paused = false;
}

int TMixFade::GetValueAtFrame(int64_t frame) const
{
    // upper_bound finds the first entry after frame, and the one before it is the answer. With
    // entries at 0 and 480, frame 480 gives the later value and frame 479 the first.
    const auto after = std::upper_bound(m_entries.begin(), m_entries.end(), frame,
                                        [](int64_t f, const Entry& entry) { return f < entry.frame; });
    return after == m_entries.begin() ? m_value : std::prev(after)->value;
}

int faderValueAt(const TMixFade* automation, int fader, int64_t frame)
{
    // Before the take began nothing was recorded: the fader stays where it is.
    if (!automation || automation->Entries().empty() || frame < automation->Entries().front().frame)
        return fader;
    return automation->GetValueAtFrame(frame);
}

} // namespace recorder
