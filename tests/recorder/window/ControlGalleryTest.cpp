// Every skinned control in one window on a skinned form, at two sizes: each control's rectangle
// is drawn (not left as the form's background), no two controls overlap, and the picture is saved
// beside the test binary (control-gallery-<size>.png) for people to look at.
#include "controls/CoolButton.h"
#include "controls/CoolForm.h"
#include "controls/CoolSliderH.h"
#include "controls/CoolSliderV.h"
#include "controls/EQBmpBtn.h"
#include "controls/EQGroupBox.h"
#include "controls/EQMeter.h"
#include "controls/Overview.h"
#include "controls/RectBtnEx.h"
#include "recorder/window/WebEQSliderV.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <atomic>
#include <cmath>
#include <numbers>

using namespace controls;
using recorder::TWebEQSliderV;

namespace {

// Faces for the picture buttons and the tab, drawn here: the windows draw their own.
QImage face(QSize size, const QColor& top, const QColor& bottom, const QColor& border)
{
    // Premultiplied ARGB filled with transparent, so the corners outside the rounded outline stay
    // see-through. The half-pixel inset with a width and height one short keeps the one-pixel
    // border stroke wholly inside the image.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    // The gradient runs straight down, from `top` at y 0 to `bottom` at the image's full height,
    // so every face shades the same way whatever its size.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
    painter.setPen(border);
    painter.drawPath(path);
    return image;
}

// A 12x12 transparent image holding a right-pointing filled triangle, with no outline because the
// pen is off. It is the only face of the glyph button, which has no caption.
QImage playGlyph(const QColor& color)
{
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF({QPointF(2, 1), QPointF(11, 6), QPointF(2, 11)}));
    return image;
}

// Writes three seconds of mono 16-bit sound at 8000 Hz (24000 frames) to `path` and returns the
// same path. The tone repeats every 37 samples, and its loudness swings with a slow envelope.
QString writeTone(const QString& path)
{
    QList<int16_t> samples;
    const int frames = 8000 * 3;
    for (int f = 0; f < frames; ++f) {
        // |sin(pi*f/6000)| repeats every 6000 frames, so the level rises and falls four times over
        // the file, between 0.25 and 1.0. For example, f 0 gives 0.25 and f 3000 gives 1.0.
        const double envelope = 0.25 + 0.75 * std::fabs(std::sin(std::numbers::pi * f / 6000.0));
        // The largest value is 26000 * 1.0, inside the 16-bit range of ±32767, so the rounded
        // sample always fits the int16_t cast.
        samples << int16_t(std::lround(26000 * envelope * std::sin(2 * std::numbers::pi * f / 37.0)));
    }
    testsupport::writeFile(path, wavefixtures::pcmWave(wavefixtures::waveFormat(1, 1, 8000, 16), wavefixtures::pcm16(samples)));
    return path;
}

// The form owns every control, because each one is created with the form or the group box as its
// Qt parent. Destroying `form` therefore takes all of them with it.
struct Gallery {
    std::unique_ptr<TCoolForm> form;
    // The group box's pads are its children, not the form's, so they are not listed here and are
    // checked on their own.
    std::vector<QWidget*> controls; // the form's direct children, each one control
};

// Lays the controls out on a form; `s` scales every size and position.
Gallery build(double s, const QString& wave)
{
    Gallery g;
    g.form = std::make_unique<TCoolForm>();
    TCoolForm* form = g.form.get();
    // Rounds a scaled size to whole pixels. At s 1.5, 124 becomes 186, and 7 becomes 10.5, which
    // lround takes to 11.
    auto px = [s](int v) { return int(std::lround(v * s)); };
    // Each control must go through `place` to be scaled and recorded; a control placed any other
    // way would escape the drawn-share and overlap checks.
    auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(px(x), px(y), px(width), px(height));
        g.controls.push_back(w);
    };
    // The form is 640x420 at scale 1.0 and 960x630 at scale 1.5; every position below keeps a
    // 16-pixel margin before scaling.
    form->resize(px(640), px(420));

    auto* overview = new TQzv32Overview(form);
    overview->setBackGroundColor(QColor(0x1B, 0x20, 0x27));
    overview->setWaveFormColor(QColor(0x6A, 0xB5, 0xFF));
    overview->setAxisColor(QColor(0x3A, 0x44, 0x50));
    place(overview, 16, 16, 608, 48);
    // The wave is opened, its peaks built, and the view drawn at the deepest zoom from position 0,
    // in that order; each call is expected to return 0.
    EXPECT_EQ(overview->OpenWaveFile(wave), 0);
    std::atomic<int32_t> progress{0};
    EXPECT_EQ(overview->BuildPeaks(progress), 0);
    EXPECT_EQ(overview->DrawView(overview->MaxZoomLevel(), 0), 0);
    // The frame starts a quarter of the way across and spans a third of the width. At scale 1.0
    // the width is 608, so it starts at 152 and is 202 wide.
    overview->frame()->setFrameLeftAndWidth(overview->width() / 4, overview->width() / 3);

    const QStringList tabs = {QStringLiteral("Morning show.wav"), QStringLiteral("Interview with the mayor, part two.wav")};
    // Tabs are 124 wide on a 128 step, leaving 4 pixels between them. Only the first is down, so
    // both the down colours and the up colours get drawn.
    for (int i = 0; i < tabs.size(); ++i) {
        auto* tab = new TQzv32RectBtnEx(form);
        tab->setCaption(tabs[i]);
        tab->setColor(QColor(0x5B, 0x67, 0x76));
        tab->setDownColor(QColor(0xF4, 0xF7, 0xFA));
        tab->setButtonDownCaptionColor(QColor(0x2A, 0x5F, 0xA8));
        tab->setCaptionLeftPos(px(8));
        tab->setCaptionTopPos(px(7));
        tab->setDown(i == 0);
        place(tab, 16 + i * 128, 72, 124, 28);
    }

    struct ButtonSetup {
        ControlVariant variant;
        QString caption;
        bool toggle, down, enabled;
    };
    // The four setups cover a plain button, a toggle held down, the Recorder variant and a
    // disabled button.
    const ButtonSetup buttons[] = {
        {ControlVariant::Editor, QStringLiteral("&Record"), false, false, true},
        {ControlVariant::Editor, QStringLiteral("Loop"), true, true, true},
        {ControlVariant::Recorder, QStringLiteral("Stop All"), false, false, true},
        {ControlVariant::Editor, QStringLiteral("Export"), false, false, false},
    };
    // 84 wide on a 92 step: x 16–100, 108–192, 200–284 and 292–376. The glyph button follows at
    // 384–424 and the fader at 440, so none of them touch.
    for (int i = 0; i < 4; ++i) {
        auto* button = new TCoolButton(buttons[i].variant, form);
        button->setCaption(buttons[i].caption);
        button->setIsToggleButton(buttons[i].toggle);
        button->setDown(buttons[i].down);
        button->setEnabled(buttons[i].enabled);
        button->setTransparent(true);
        place(button, 16 + i * 92, 114, 84, 26);
    }
    auto* glyphButton = new TCoolButton(ControlVariant::Editor, form);
    glyphButton->setGlyph(playGlyph(QColor(0x2E, 0x7D, 0x4F)));
    glyphButton->setTransparent(true);
    place(glyphButton, 384, 114, 40, 26);

    auto* position = new TCoolSliderH(ControlVariant::Editor, form);
    // Position 420 lies inside the selection 250–580, so the thumb and the selection are drawn in
    // the same run.
    position->setRange(0, 1000);
    position->setPosition(420);
    position->setSelection(250, 580);
    place(position, 16, 154, 400, 20);
    auto* balance = new TCoolSliderH(ControlVariant::Recorder, form);
    // The balance slider keeps its default range; only its position is set.
    balance->setPosition(70);
    place(balance, 16, 184, 200, 20);

    auto* fader = new TCoolSliderV(ControlVariant::Recorder, form);
    // A range that crosses zero with the knob below the middle. At 20x150 from x 440, y 114, it
    // ends at y 264, above the meter row's bottom and to the right of everything at x 16–424.
    fader->setRange(-24, 24);
    fader->setPosition(-8);
    place(fader, 440, 114, 20, 150);

    // Types 0, 1 and 2 give positions -12, 0 and 12, at x 476, 512 and 548, each 30 wide. The last
    // ends at 578, before the disabled trim at 584–614.
    for (int type = 0; type < 3; ++type) {
        auto* trim = new TWebEQSliderV(form);
        trim->setRange(-24, 24);
        trim->setPosition(-12 + 12 * type);
        trim->setImageType(type);
        trim->setScaleType(type);
        trim->setBgColor(QColor(0xE8, 0xEC, 0xF0));
        trim->setScaleColor(QColor(0x6E, 0x7A, 0x87));
        place(trim, 476 + type * 36, 114, 30, 150);
    }
    auto* disabledTrim = new TWebEQSliderV(form);
    disabledTrim->setBgColor(QColor(0xE8, 0xEC, 0xF0));
    disabledTrim->setScaleColor(QColor(0xB8, 0xC0, 0xC9));
    disabledTrim->setEnabled(false);
    place(disabledTrim, 584, 114, 30, 150);

    // The two meters sit at x 232 and 252, 14 wide, from y 184 to 284. That is right of the
    // 200-wide balance slider and above the group box at y 294.
    for (int channel = 0; channel < 2; ++channel) {
        auto* meter = new TEQMeter(form);
        place(meter, 232 + channel * 20, 184, 14, 100);
        // These setters follow `place` because setBarWidth reads the meter's width, which is its
        // final geometry only once place has set it.
        meter->setMax(100);
        meter->setBarCount(1);
        meter->setBarWidth(meter->width());
        meter->setShowBackground(true);
        meter->setShowHistory(true);
        // The left channel gets 92 and the right 100. Each value is set before the four Decay
        // calls.
        meter->setBarValue(0, channel == 0 ? 92 : 100);
        for (int step = 0; step < 4; ++step)
            meter->Decay();
    }

    auto* group = new TEQGroupBox(form);
    group->setCaption(QStringLiteral("&Pads"));
    // The border colour equals the top colour, so the group's picture shows no visible edge line.
    group->setBackPicture(face(QSize(64, 64), QColor(0xF7, 0xF9, 0xFB), QColor(0xE2, 0xE7, 0xED), QColor(0xF7, 0xF9, 0xFB)));
    place(group, 16, 294, 400, 110);
    // Read after `place`, so the client area matches the group's final, scaled size.
    const QRect inside = group->contentsRect();
    // Six pads with seven gaps of px(6) share the width. For example, an inside width of 390 gives
    // (390 - 42) / 6 = 58. The height leaves px(8) above and below.
    const QSize padSize((inside.width() - 7 * px(6)) / 6, inside.height() - px(16));
    const QImage up = face(padSize, QColor(0xFF, 0xFF, 0xFF), QColor(0xDD, 0xE3, 0xEA), QColor(0x8E, 0x99, 0xA6));
    const QImage down = face(padSize, QColor(0xC9, 0xDC, 0xF4), QColor(0xDD, 0xE8, 0xF6), QColor(0x2A, 0x5F, 0xA8));
    const QImage dis = face(padSize, QColor(0xF0, 0xF2, 0xF4), QColor(0xF0, 0xF2, 0xF4), QColor(0xC4, 0xCB, 0xD3));
    for (int i = 0; i < 6; ++i) {
        auto* pad = new TEQBmpButton(group);
        pad->setUpImage(up);
        pad->setDownImage(down);
        pad->setDisImage(dis);
        pad->setCaption(QStringLiteral("Pad %1").arg(i + 1));
        pad->setToggleButton(true);
        pad->setPressed(i == 1);
        pad->setEnabled(i != 5);
        pad->setGlyphLeft(0);
        // Pad i's left edge is 6 + i*(w + 6) from the inside's left. The last pad ends at 6w + 36,
        // which is at most the inside width minus 6, because 6w is at most the width minus 42.
        pad->setGeometry(inside.left() + px(6) + i * (padSize.width() + px(6)), inside.top() + px(8), padSize.width(),
                         padSize.height());
    }
    return g;
}

// The share of the control's pixels that differ from the form's background under it.
double drawnShare(const QImage& window, const QImage& background, const QRect& rect)
{
    // Counts the pixels in `rect` whose values differ between the two images. The QRect bounds are
    // inclusive, so the loops cover exactly width*height pixels, and `rect` must lie inside both
    // images.
    int differing = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (window.pixel(x, y) != background.pixel(x, y))
                ++differing;
        }
    }
    // The count is divided by the area. For an 84x26 button (2184 pixels), the caller's 0.04
    // threshold needs more than 87 differing pixels.
    return double(differing) / (rect.width() * rect.height());
}

} // namespace

TEST(ControlGalleryTest, EveryControlIsDrawnAndNoneOverlap)
{
    // The tone is written once and reused by the galleries at both scales.
    const QString wave = writeTone(testsupport::testFolder() + "/tone.wav");
    // Each scale builds a fresh gallery, and the previous one is destroyed when `gallery` leaves
    // scope at the end of the iteration.
    for (const double scale : {1.0, 1.5}) {
        Gallery gallery = build(scale, wave);
        gallery.form->show();
        // Waiting until the window is exposed ensures that `grab` captures a painted form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.form.get()));
        // Both images are converted to the same format so that pixel() values can be compared
        // directly.
        const QImage window = gallery.form->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage background = gallery.form->background().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(window.size(), gallery.form->size());
        ASSERT_EQ(background.size(), window.size());

        // The file is written to the current directory, named "small" for scale 1.0 and "large"
        // otherwise.
        const QString path = QDir::current().filePath(QStringLiteral("control-gallery-%1.png").arg(scale == 1.0 ? "small" : "large"));
        ASSERT_TRUE(window.save(path)) << path.toStdString();
        std::printf("control gallery: %s\n", qPrintable(path));

        for (size_t i = 0; i < gallery.controls.size(); ++i) {
            QWidget* control = gallery.controls[i];
            const QRect rect = control->geometry();
            // Checked before drawnShare, which reads every pixel of the rectangle from both
            // images.
            ASSERT_TRUE(gallery.form->rect().contains(rect)) << control->metaObject()->className();
            // A fair part of the rectangle is the control's own drawing (a fader on the window's colour
            // draws little more than its scale and knob).
            EXPECT_GT(drawnShare(window, background, rect), 0.04) << control->metaObject()->className() << " at " << scale;
            // Only later controls are compared with this one, so each pair is checked exactly
            // once.
            for (size_t j = i + 1; j < gallery.controls.size(); ++j)
                EXPECT_FALSE(rect.intersects(gallery.controls[j]->geometry()))
                    << control->metaObject()->className() << " overlaps " << gallery.controls[j]->metaObject()->className();
        }
        // The pads inside the group box do not overlap either, and lie inside its client area.
        auto* group = gallery.form->findChild<TEQGroupBox*>();
        // Only one group box is created, so findChild finds the one holding the pads.
        ASSERT_NE(group, nullptr);
        const QList<TEQBmpButton*> pads = group->findChildren<TEQBmpButton*>();
        ASSERT_EQ(pads.size(), 6);
        for (int i = 0; i < pads.size(); ++i) {
            // Pad geometry is relative to the group, as contentsRect is, so the two compare
            // directly.
            EXPECT_TRUE(group->contentsRect().contains(pads[i]->geometry()));
            for (int j = i + 1; j < pads.size(); ++j)
                EXPECT_FALSE(pads[i]->geometry().intersects(pads[j]->geometry()));
        }
        // Each pad draws its own face over the group box's picture.
        const auto grabGroup = [group] {
            // The group is grabbed on its own, so that each pad's geometry indexes this image
            // directly.
            return group->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        // One grab is taken with the pads and one with them hidden. The difference under each pad
        // is the pad's own drawing over the group's picture.
        const QImage withPads = grabGroup();
        for (TEQBmpButton* pad : pads)
            pad->hide();
        const QImage groupAlone = grabGroup();
        for (TEQBmpButton* pad : pads) {
            // The pad is shown again before its check; the check only reads the two grabs already
            // taken.
            pad->show();
            EXPECT_GT(drawnShare(withPads, groupAlone, pad->geometry()), 0.04)
                << pad->Caption().toStdString() << " at " << scale;
        }
    }
}
