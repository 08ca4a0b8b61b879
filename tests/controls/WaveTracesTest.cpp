// The point arrays of the waveform view: merging cache entries into columns (against a plain
// loop), the two render paths agreeing on the same frames, reading only the data chunk's samples,
// the point order and stretch, and the codes for a cache or file that cannot be drawn from.
#include "controls/WaveDisplayFile.h"
#include "controls/WaveDisplayCodes.h"
#include "controls/TraceRaster.h"
#include "controls/WaveTraces.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <climits>

using namespace controls;
using namespace wavefixtures;
using testsupport::testFolder;
using testsupport::writeFile;

namespace {

// Seeded, so every run merges the same entries. Each entry takes the smaller of two draws as Min
// and the larger as Max, so Min <= Max always holds. bounded's upper limit is exclusive, so every
// draw fits int16_t.
PeakChannel randomEntries(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    PeakChannel entries(static_cast<size_t>(count));
    for (PeakEntry& e : entries) {
        const int a = random.bounded(-32768, 32768);
        const int b = random.bounded(-32768, 32768);
        e = PeakEntry{int16_t(std::min(a, b)), int16_t(std::max(a, b))};
    }
    return entries;
}

// Builds a cache-path plan by hand with one column per pixel, so a case can set a left and a right
// that planView would pull back into the file.
ViewPlan peakPlan(uint32_t zoom, uint32_t left, int columns, uint32_t right)
{
    ViewPlan plan;
    plan.fromPeaks = true;
    plan.zoom = zoom;
    plan.left = left;
    plan.right = right;
    plan.columns = columns;
    plan.width = columns;
    return plan;
}

// Writes the bytes under the test folder and returns the full path, for OpenWaveFile and the draw
// calls alike.
QString writeWave(const QString& name, const QByteArray& bytes)
{
    const QString path = testFolder() + "/" + name;
    writeFile(path, bytes);
    return path;
}

// A stereo ramp: frame f holds f - 20000 on the left and 20000 - f on the right (f < 40,000).
QByteArray stereoRamp(int frames, const QByteArray& laterChunks = {})
{
    // Samples are interleaved, left then right, frame by frame. f % 40000 wraps the ramp so every
    // value stays inside int16_t whatever the length.
    QList<int16_t> samples;
    for (int f = 0; f < frames; ++f)
        samples << int16_t(f % 40000 - 20000) << int16_t(20000 - f % 40000);
    return pcmWave(waveFormat(1, 2, 8000, 16), pcm16(samples), laterChunks);
}

} // namespace

// Each pixel column merges the entries that overlap its own frames, left + x x zoom up to the next
// column's first frame, also where the columns' edges fall inside an entry.
TEST(WaveTracesTest, PeakColumnsMergeTheEntriesOverlappingTheirFramesLikeAPlainLoop)
{
    // 1,000 entries of 32 frames each, from seed 7.
    const PeakChannel entries = randomEntries(1000, 7);
    // 32,000 - 5 = 31,995 frames, so the last entry, 999, covers frames 31,968 to 31,994.
    const uint32_t total = 1000 * 32 - 5; // the last entry holds 27 frames
    struct Case {
        const char* name;
        uint32_t zoom, left;
        int columns;
    };
    // Seven entries make 224 frames and nine make 288. In the fourth case, left 100 lies inside
    // entry 3 (frames 96 to 127). In the eighth, 31,000 + 50 x 640 passes the total and is cut to
    // 31,995, leaving ceil(995 / 640) = 2 columns. In the last, right becomes 31,995, which is
    // below left, so no column is expected at all.
    const Case cases[] = {
        {"one entry a column", 32, 0, 500},
        {"seven entries, not a whole vector", 224, 64, 100},
        {"nine entries, a vector and one", 288, 3200, 100},
        {"left inside an entry starts at that entry", 320, 100, 50},
        {"zoom 48: columns share every other entry", 48, 0, 400},
        {"zoom 50 from an odd frame", 50, 7, 300},
        {"zoom 1000, off the grid", 1000, 33, 20},
        {"the cache ends before the view", 640, 31000, 50},
        {"left past the cache", 32, 40000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized to the plan's columns. Only the first filled entries are compared; the rest stay
        // default.
        std::vector<PeakEntry> out(size_t(c.columns));
        // The view's end, never past the cache's last frame.
        const uint32_t right = std::min<uint32_t>(c.left + uint32_t(c.columns) * c.zoom, total);
        const int filled = peakColumns(entries.data(), int64_t(entries.size()),
                                       peakPlan(c.zoom, c.left, c.columns, right), out.data());
        std::vector<PeakEntry> expected;
        // The plain reference: one column per zoom frames from left, stopping at right or after
        // the plan's column count.
        for (uint32_t start = c.left; start < right && int(expected.size()) < c.columns; start += c.zoom) {
            // The last column may be shorter than zoom when right cuts it off.
            const uint32_t end = std::min(start + c.zoom, right);
            // Starts from the entry holding the column's first frame. The loop below widens it
            // with the entry of every frame, frame / 32, that the column covers. Example: zoom 50
            // from frame 7 covers frames 7 to 56, so it merges entries 0 and 1. Frames stay below
            // right <= 31,995, so the index never passes 999.
            PeakEntry e = entries[start / 32];
            for (uint32_t frame = start; frame < end; ++frame) {
                e.Min = std::min(e.Min, entries[frame / 32].Min);
                e.Max = std::max(e.Max, entries[frame / 32].Max);
            }
            expected.push_back(e);
        }
        // The count must match first; otherwise the comparison below would hide a missing or extra
        // column.
        ASSERT_EQ(filled, int(expected.size()));
        // Drops the unwritten tail so only the filled columns are compared.
        out.resize(size_t(filled));
        EXPECT_EQ(out, expected);
    }
}

// At zoom 32 the cache's columns and the samples' columns cover the same blocks, so the two paths
// must agree column by column; an off-by-one between them shows as a shifted or merged column.
TEST(WaveTracesTest, BothPathsAgreeAtZoom32)
{
    const QString path = soxWave(testFolder() + "/noise.wav", 16, 2, 12000);
    WaveDisplayFile file;
    ASSERT_EQ(file.OpenWaveFile(path), 0);
    // BuildPeaks reports into this counter; the test never reads it.
    std::atomic<int32_t> progress{0};
    ASSERT_EQ(file.BuildPeaks(progress), 0);

    // Every left is a multiple of 32, so at zoom 32 each column's frames are exactly one cache
    // entry.
    for (const uint32_t left : {0u, 320u, 6400u}) {
        SCOPED_TRACE(left);
        // 200 columns at zoom 32, the lowest zoom that planView serves from the cache.
        ViewPlan plan = planView(32, left, file.TotalSamples(), 200);
        ASSERT_TRUE(plan.fromPeaks);
        WaveTraces fromPeaks;
        ASSERT_EQ(DrawFromPeaks(file.peakCache(), file.format(), plan, 100, 0, fromPeaks), 0);
        // Only the source changes, so zoom, left, right and columns stay the same and any
        // difference comes from the path itself.
        plan.fromPeaks = false;
        WaveTraces fromSamples;
        ASSERT_EQ(DrawFromSamples(path, file.format(), plan, 100, 0, fromSamples), 0);
        // One column array per channel of the stereo file.
        ASSERT_EQ(fromPeaks.columns.size(), 2u);
        EXPECT_EQ(fromPeaks.columns[0].size(), 200u);
        // Compares every column of both channels at once.
        EXPECT_EQ(fromPeaks.columns, fromSamples.columns);
    }
}

TEST(WaveTracesTest, SamplesAfterTheDataChunkAreNotDrawn)
{
    // 1,000 frames followed by a tag chunk of loud bytes; the last screen reaches past the data.
    const QByteArray loud(4000, '\x7f');
    // If the reader went past the data chunk, these 0x7f bytes would show up as samples in the
    // last columns.
    const QString path = writeWave("tagged.wav", stereoRamp(1000, chunk("id3 ", loud)));
    WaveDisplayFile file;
    ASSERT_EQ(file.OpenWaveFile(path), 0);
    // Only the data chunk's frames are counted, not the tag chunk's bytes.
    ASSERT_EQ(file.TotalSamples(), 1000u);

    // planView pulls left 900 back to 1,000 - 100 x 4 = 600, so the screen ends exactly on the
    // last frame.
    ViewPlan plan = planView(4, 900, 1000, 100); // 400 frames from 600
    ASSERT_EQ(plan.left, 600u);
    WaveTraces traces;
    ASSERT_EQ(DrawFromSamples(path, file.format(), plan, 200, 0, traces), 0);
    ASSERT_EQ(traces.columns[0].size(), 100u);
    // The last column covers frames 996 to 999, and the left channel holds f - 20000 there. Any
    // tag byte read as a sample would change this column's Min or Max.
    EXPECT_EQ(traces.columns[0][99], (PeakEntry{int16_t(996 - 20000), int16_t(999 - 20000)}));

    // A display that still counts more frames than the file holds draws the rest flat.
    plan = planView(4, 0, 1200, 300);
    // A total of 1,200 in 300 pixels at zoom 4 spans 1,200 frames from 0, but only 1,000 exist.
    ASSERT_EQ(DrawFromSamples(path, file.format(), plan, 200, 0, traces), 0);
    EXPECT_EQ(traces.columns[0].size(), 250u) << "1,000 frames make 250 columns of 4";
    // Two points per pixel column (see the next test), so 300 pixels give 600 points.
    const std::vector<QPoint>& right = traces.channels[1];
    ASSERT_EQ(right.size(), 600u);
    // Points 500 to 599 are pixels 250 to 299, which lie past the data. Channel 1's band in a
    // 200-pixel height centres on y 150.
    for (size_t i = 500; i < right.size(); ++i)
        EXPECT_EQ(right[i].y(), 150) << "on the right channel's zero line at point " << i;
}

TEST(WaveTracesTest, PointsFollowTheOrderOfEachPathOneColumnAPixel)
{
    // Only two columns for a plan of four: pixels 2 and 3 have no column and get both points on
    // the axis.
    const std::vector<PeakEntry> columns{{-32767, 32767}, {0, 16384}};
    ViewPlan plan;
    plan.columns = 4;
    plan.width = 4;
    std::vector<QPoint> points;
    const ChannelBand band{100, 100};
    // 16 bits, scale 0. Column 0: -32767 maps to offset -100, so y = 100 + 100 = 200, and 32767
    // maps to y 0. Column 1: 0 gives y 100, and 16384 gives offset 50, so y 50. MinFirst puts the
    // Min point of each pixel first.
    tracePoints(columns, plan, band, 16, 0, PointOrder::MinFirst, points);
    const std::vector<QPoint> minFirst{{0, 200}, {0, 0}, {1, 100}, {1, 50}, {2, 100}, {2, 100}, {3, 100}, {3, 100}};
    EXPECT_EQ(points, minFirst);
    tracePoints(columns, plan, band, 16, 0, PointOrder::MaxFirst, points);
    EXPECT_EQ(points[0], QPoint(0, 0));
    EXPECT_EQ(points[1], QPoint(0, 200));
    // A scale of -10 moves both ends 10 toward the axis: offsets -100 and 100 become -90 and 90,
    // so y 190 and 10. Column 1's Min offset is 0, so that column stays 100 and 50.
    tracePoints(columns, plan, band, 16, -10, PointOrder::MinFirst, points);
    EXPECT_EQ(points[0], QPoint(0, 190)) << "ScaleVertical pulls both ends toward the axis";
    EXPECT_EQ(points[1], QPoint(0, 10));
    EXPECT_EQ(points[3], QPoint(1, 50)) << "a column touching the axis is not scaled";
}

TEST(WaveTracesTest, EightBitSilenceLiesOnTheZeroLine)
{
    // 8-bit samples are unsigned, and 0x80 is their midpoint, so valueOffset gives 0 for every
    // frame.
    const QString path = writeWave("silence8.wav", pcmWave(waveFormat(1, 1, 8000, 8), QByteArray(4000, '\x80')));
    WaveDisplayFile file;
    ASSERT_EQ(file.OpenWaveFile(path), 0);
    std::atomic<int32_t> progress{0};
    ASSERT_EQ(file.BuildPeaks(progress), 0);
    // Zoom 1 is planned from the samples and zoom 40 from the cache. 4,000 frames in 50 pixels
    // allow a zoom of up to 81, so 40 is kept.
    for (const uint32_t zoom : {1u, 40u}) {
        const ViewPlan plan = planView(zoom, 0, file.TotalSamples(), 50);
        WaveTraces traces;
        // Uses whichever source planView picked, so both paths are covered.
        const int result = plan.fromPeaks ? DrawFromPeaks(file.peakCache(), file.format(), plan, 101, 0, traces)
                                          : DrawFromSamples(path, file.format(), plan, 101, 0, traces);
        ASSERT_EQ(result, 0);
        // One channel in a height of 101 centres its band on y 50.
        for (const QPoint& p : traces.channels[0])
            ASSERT_EQ(p.y(), 50) << "zoom " << zoom;
    }
}

TEST(WaveTracesTest, CachesAndFilesThatCannotBeDrawnFromGiveTheirCodes)
{
    const QString path = writeWave("ramp.wav", stereoRamp(3200));
    WaveDisplayFile file;
    ASSERT_EQ(file.OpenWaveFile(path), 0);
    // Zoom 64 plans from the cache and zoom 4 from the samples; both fit 3,200 frames in 50
    // pixels.
    const ViewPlan peaks = planView(64, 0, 3200, 50);
    const ViewPlan samples = planView(4, 0, 3200, 50);
    WaveTraces traces;

    EXPECT_EQ(DrawFromPeaks(PeakCache{}, file.format(), peaks, 100, 0, traces), WaveDisplayCode::NothingToDraw);
    PeakCache mono;
    // A single channel of entries, against the stereo format of ramp.wav.
    mono.channels.push_back(randomEntries(100, 1));
    EXPECT_EQ(DrawFromPeaks(mono, file.format(), peaks, 100, 0, traces), WaveDisplayCode::NothingToDraw)
        << "a cache of fewer channels than the file";

    EXPECT_EQ(DrawFromSamples(testFolder() + "/missing.wav", file.format(), samples, 100, 0, traces),
              WaveDisplayCode::CannotOpenWave);
    // A mono file at the same path shape, against the stereo format the display opened.
    const QString replaced = writeWave("replaced.wav", pcmWave(waveFormat(1, 1, 8000, 16), pcm16({1, 2, 3})));
    EXPECT_EQ(DrawFromSamples(replaced, file.format(), samples, 100, 0, traces), WaveDisplayCode::UnsupportedFormat)
        << "the file is no longer the format the display opened";
    // Same stereo format, but 100 frames. planView(4, 2000, 3200, 50) keeps left at 2,000, far
    // past these data.
    const QString shrunk = writeWave("shrunk.wav", stereoRamp(100));
    EXPECT_EQ(DrawFromSamples(shrunk, file.format(), planView(4, 2000, 3200, 50), 100, 0, traces),
              WaveDisplayCode::ReadFailed)
        << "the data end before the view starts";
}

// The rows each column gets, against the plain definition of the lines: every step of every
// segment computed on its own.
TEST(TraceRasterTest, SpansHoldEveryPixelOfTheLinesAndNothingElse)
{
    constexpr int width = 32, height = 40;
    QRandomGenerator random(11);
    for (int round = 0; round < 200; ++round) {
        std::vector<QPoint> points;
        // x may start left of the grid, and y ranges from -20 to 59, so segments cross every edge.
        // x never decreases, and a step of 0 makes a vertical segment.
        int x = random.bounded(-6, 10);
        for (int i = 0; i < 6; ++i) {
            points.emplace_back(x, random.bounded(-20, 60));
            x += random.bounded(0, 8);
        }
        ColumnSpans spans(width, height);
        spans.addPolyline(points.data(), points.size());

        // INT_MAX and INT_MIN mark a column that no in-grid pixel reached.
        std::vector<int> top(width, INT_MAX), bottom(width, INT_MIN);
        // The reference steps along each segment's longer axis one pixel at a time. It rounds the
        // other axis to the nearest pixel, with halves going away from the start. Example: dx 4,
        // dy 2 at k = 1 gives (4 + 4) / 8 = 1.
        for (size_t i = 1; i < points.size(); ++i) {
            QPoint a = points[i - 1], b = points[i];
            const int dx = b.x() - a.x(), dy = b.y() - a.y();
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            const int major = xMajor ? std::abs(dx) : std::abs(dy);
            const int minor = xMajor ? std::abs(dy) : std::abs(dx);
            for (int k = 0; k <= major; ++k) {
                // A segment of two equal points gives one pixel.
                const int across = major == 0 ? 0 : (2 * k * minor + major) / (2 * major);
                const int px = a.x() + (xMajor ? k : across) * (dx >= 0 ? 1 : -1);
                const int py = a.y() + (xMajor ? across : k) * (dy >= 0 ? 1 : -1);
                // Pixels outside the grid are ignored, so clipping must not move any pixel that
                // lies inside it.
                if (px >= 0 && px < width && py >= 0 && py < height) {
                    top[px] = std::min(top[px], py);
                    bottom[px] = std::max(bottom[px], py);
                }
            }
        }
        // Untouched columns must report top > bottom; every other column must report its exact
        // first and last row.
        for (int c = 0; c < width; ++c) {
            if (top[c] == INT_MAX) {
                ASSERT_GT(spans.top(c), spans.bottom(c)) << "round " << round << " column " << c;
            } else {
                ASSERT_EQ(spans.top(c), top[c]) << "round " << round << " column " << c;
                ASSERT_EQ(spans.bottom(c), bottom[c]) << "round " << round << " column " << c;
            }
        }
    }
}

TEST(TraceRasterTest, FarPointsAreClippedAndOnlyTheSpansArePainted)
{
    ColumnSpans spans(8, 30);
    // A vertical line, a steep diagonal and another vertical line. The diagonal stays in column 1
    // for rows 5 to 12 and moves to column 2 for rows 13 to 20.
    const QPoint steps[] = {{1, 20}, {1, 5}, {2, 20}, {2, 5}};
    spans.addPolyline(steps, 4);
    EXPECT_EQ(spans.top(1), 5);
    EXPECT_EQ(spans.bottom(1), 20);
    EXPECT_EQ(spans.top(2), 5) << "a steep step ends on its end point";
    EXPECT_EQ(spans.bottom(2), 20);
    EXPECT_GT(spans.top(3), spans.bottom(3));

    // From far above the image to far below: only the visible columns are visited.
    ColumnSpans far(8, 30);
    // Ends a billion rows outside the image. Column 3 is clipped to rows 0 to 29. The 45-degree
    // segment from (3, 29) to (7, 25) puts only row 27 in column 5. The last, near-vertical
    // segment keeps column 7 from row 25 to the bottom.
    const QPoint outside[] = {{3, -1000000000}, {3, 29}, {7, 25}, {9, 2000000000}};
    far.addPolyline(outside, 4);
    EXPECT_EQ(far.top(3), 0);
    EXPECT_EQ(far.bottom(3), 29);
    EXPECT_EQ(far.top(5), 27);
    EXPECT_EQ(far.bottom(5), 27);
    EXPECT_EQ(far.top(7), 25);
    EXPECT_EQ(far.bottom(7), 29);

    QImage image(8, 30, QImage::Format_RGB32);
    // The first colour fills the background, and the second paints the rows of every span set
    // given.
    paintSpans(image, qRgb(0, 0, 0), qRgb(255, 255, 255), {spans, far});
    EXPECT_EQ(image.pixel(1, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 4), qRgb(0, 0, 0));
    // Column 3's pixels come only from the second set, far.
    EXPECT_EQ(image.pixel(3, 0), qRgb(255, 255, 255)) << "the second channel's pixels";
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));

    // One column wider than the spans. The spans are then skipped, so only the background colour
    // appears.
    QImage other(9, 30, QImage::Format_RGB32);
    paintSpans(other, qRgb(1, 2, 3), qRgb(255, 255, 255), {spans});
    EXPECT_EQ(other.pixel(1, 5), qRgb(1, 2, 3)) << "spans of another size: the background only";
}
