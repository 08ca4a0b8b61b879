// The builder window's look, run once at 100% and once at 200% (QT_SCALE_FACTOR=2): the chosen
// tab and the others drawn from their pictures with their captions placed as each wants, the
// pictures taken at the screen's scale, the heading band following the page, the logo leading to
// the maker's product page, and plain colours where the art is missing. Every page is kept as a
// picture at both scales.
#include "tests/podcast/XvqFormSupport.h"

#include "common/WebLink.h"
#include "controls/SkinImages.h"
#include "podcast/builder/XvqHelpColumn.h"
#include "podcast/builder/XvqPageStyle.h"
#include "podcast/builder/SmBmpBtn.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QUrl>

#include <cmath>

using namespace podcast;
using namespace xvqtest;

namespace {

// Collects every URL handed to openUrl without passing it on, and reports success so the window
// treats the open as done; the logo test reads opened to count how many times the logo acted and
// to check each link.
class RecordedUrls : public platform::UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// HSL lightness on a 0 to 255 scale; the tab checks compare it against fixed bounds (70, 160, 200,
// 235) rather than exact colours, so small shading differences between scales still pass.
int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

// Rounds the device pixel ratio to a whole number for the picture's file suffix: 1.0 gives "@1x"
// and 2.0 gives "@2x"; a fractional ratio such as 1.5 rounds away from zero to "@2x".
QString scaleName(const QWidget& window)
{
    return QStringLiteral("@%1x").arg(int(std::lround(window.devicePixelRatioF())));
}

// A tab's caption stands where its look says: the chosen one in white about the middle, the others
// in black in the lower half; and the tab's own picture (or its plain colour) is behind it.
void expectTabsDrawn(QWidget& window, bool artPresent)
{
    auto* tabs = window.findChild<QTabBar*>(QStringLiteral("XvqPageControl"));
    ASSERT_NE(tabs, nullptr);
    // grab() keeps the widget's device pixel ratio in the image, so logical coordinates must be
    // multiplied by it to reach physical pixels; the assert below makes sure that ratio is the
    // window's before any pixel is read.
    const QImage drawn = tabs->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    ASSERT_EQ(ratio, window.devicePixelRatioF());
    // Maps a logical point to its physical pixel, truncating: at ratio 2, at(10, 5) reads image
    // pixel (20, 10).
    const auto at = [&](int x, int y) { return drawn.pixel(int(x * ratio), int(y * ratio)); };
    int chosenTabs = 0;
    for (int index = 0; index < tabs->count(); ++index) {
        // A hidden tab has no drawn area to examine, and it does not count toward chosenTabs.
        if (!tabs->isTabVisible(index))
            continue;
        SCOPED_TRACE(tabs->tabText(index).toStdString());
        const bool chosen = index == tabs->currentIndex();
        chosenTabs += chosen ? 1 : 0;
        const QRect box = tabs->tabRect(index);
        // Left of any caption, under the outline.
        const QRgb ground = at(box.left() + 3, box.top() + 5);
        // With no art the sampled pixel must be exactly the fill that xvqTabLook gives for that
        // state, with no gradient or blending.
        if (!artPresent) {
            EXPECT_EQ(QColor(ground), xvqTabLook(chosen).fill);
        } else if (chosen) {
            EXPECT_LT(lightness(ground), 160);
            EXPECT_GT(qBlue(ground), qRed(ground)) << "the band's grey-blue";
        } else {
            EXPECT_GT(lightness(ground), 200);
        }
        int whiteInMiddle = 0;
        int darkInTopThird = 0;
        int darkInLowerHalf = 0;
        // The scan stays 2 rows off the top and bottom and 4 columns off each side, so the tab's
        // edge pixels never count as caption ink.
        for (int y = box.top() + 2; y < box.bottom() - 2; ++y) {
            for (int x = box.left() + 4; x < box.right() - 4; ++x) {
                const int light = lightness(at(x, y));
                const int fromTop = y - box.top();
                // Near-white pixels count only within 5 rows of the vertical middle: for a tab 24
                // px high, fromTop 7 to 17 qualify.
                if (light > 235 && std::abs(fromTop - box.height() / 2) < 6)
                    ++whiteInMiddle;
                // For the same 24 px tab, the top third is fromTop below 8; because the scan
                // starts at row 2, rows 2 to 7 are checked.
                if (light < 70 && fromTop < box.height() / 3)
                    ++darkInTopThird;
                // Below the middle means fromTop over 12 for a 24 px tab.
                if (light < 70 && fromTop > box.height() / 2)
                    ++darkInLowerHalf;
            }
        }
        // Caption position tells the states apart: the chosen tab needs over 10 white pixels about
        // the middle and no dark ink below it, the others over 10 dark pixels low down and none
        // near the top. The margin of 10 absorbs antialiasing.
        if (chosen) {
            EXPECT_GT(whiteInMiddle, 10) << "the chosen tab's caption in white";
            EXPECT_EQ(darkInLowerHalf, 0);
        } else {
            EXPECT_GT(darkInLowerHalf, 10) << "a caption in black at the bottom";
            EXPECT_EQ(darkInTopThird, 0);
        }
    }
    // Exactly one visible tab must be current; a current tab that is hidden would leave this at 0.
    EXPECT_EQ(chosenTabs, 1);
}

// The heading's text, which must have the room to show whole as soon as the page is shown.
QString headingOf(QWidget& window)
{
    auto* heading = window.findChild<QLabel*>(QStringLiteral("PageHeading"));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value; a missing label yields an empty heading, so the caller's
    // comparison fails instead of crashing.
    EXPECT_NE(heading, nullptr);
    if (heading == nullptr)
        return QString();
    // The label must already be wide enough for its whole text when this is read, without waiting
    // for a later layout pass.
    EXPECT_GE(heading->contentsRect().width(), heading->fontMetrics().horizontalAdvance(heading->text()))
        << heading->text().toStdString();
    return heading->text();
}

class XvqPageStyleTest : public XvqFormTest {
protected:
    // The same object is handed to the window through XvqServices, so links the window opens land
    // in opened where the test can see them.
    std::shared_ptr<RecordedUrls> urls = std::make_shared<RecordedUrls>();

    // By default every page is a FakePage driven by the fixture's script; EveryPageAsAPicture
    // passes createXvqPage to get the real pages. The service lambdas capture this, so each window
    // must be destroyed before the fixture, as the returned unique_ptr ensures inside each test.
    std::unique_ptr<TXvqForm> makeStyledWindow(XvqPageFactory factory = {})
    {
        if (!factory) {
            factory = [this](XvqPage page, QWidget* parent) -> std::unique_ptr<XvqPageWidget> {
                return std::make_unique<FakePage>(page, parent, script);
            };
        }
        return std::make_unique<TXvqForm>(XvqServices{.messages = messages,
                                                      .settings = settings,
                                                      .tempFolder = [this] { return temps; },
                                                      .pageFactory = std::move(factory),
                                                      .urls = urls,
                                                      .questionHelpFile = [] { return QString(); }});
    }
};

TEST_F(XvqPageStyleTest, TheTabsFollowThePageShownAndItsHeadingTheBand)
{
    auto window = makeStyledWindow();
    window->show();
    ASSERT_EQ(shownPage(*window), XvqPage::Welcome);
    EXPECT_EQ(headingOf(*window), "Welcome");
    expectTabsDrawn(*window, true);
    // Leaving Welcome through its Next button, not a tab, so both ways of changing page are drawn
    // and checked.
    click(*window, QStringLiteral("WelcomeNextButton"));
    ASSERT_EQ(shownPage(*window), XvqPage::PodcastType);
    // The order jumps forward and back, including a return to Welcome, so the tabs and heading are
    // checked after moves in both directions and not only one step at a time.
    const XvqPage pages[] = {XvqPage::AudioFile, XvqPage::FTPInfo, XvqPage::Welcome, XvqPage::PodcastItemInfo,
                             XvqPage::Upload};
    for (XvqPage page : pages) {
        SCOPED_TRACE(xvqPageName(page).toStdString());
        clickTab(*window, page);
        ASSERT_EQ(shownPage(*window), page);
        // "  FTP Info   " stands in the heading without its padding.
        EXPECT_EQ(headingOf(*window), xvqPageCaption(page).trimmed());
        expectTabsDrawn(*window, true);
    }
}

// The logo and the page background come at the screen's scale: drawn unstretched, the logo's
// pixels on the screen are the picture's own at that scale; the background is stretched over the
// page behind its controls.
TEST_F(XvqPageStyleTest, TheArtIsTakenAtTheScreensScale)
{
    auto window = makeStyledWindow();
    window->show();
    ASSERT_EQ(shownPage(*window), XvqPage::Welcome);
    const qreal ratio = window->devicePixelRatioF();
    const QImage shown = window->grab().toImage();

    auto* logo = named<XvqLogo>(*window, QStringLiteral("LogoImage"));
    ASSERT_NE(logo, nullptr);
    // The picture is loaded for the screen's ratio, must carry that ratio itself, and the logo
    // widget must be exactly its logical size, so it is drawn without stretching.
    const QImage picture = controls::skinImage(QStringLiteral("XvqLogo"), ratio);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.devicePixelRatio(), ratio);
    const QSize size = controls::logicalSize(picture);
    EXPECT_EQ(logo->size(), size);
    const QPoint corner = logo->mapTo(window.get(), QPoint(0, 0));
    // Points inside the round badge, where the picture is opaque.
    for (const QPoint point : {QPoint(6, 16), QPoint(16, 4), QPoint(27, 20)}) {
        // Scales a logical point within the logo to the picture's physical pixel: at ratio 2, (16,
        // 4) becomes (32, 8).
        const QPoint inPicture = (QPointF(point) * ratio).toPoint();
        // Only fully opaque points are compared; a translucent one would show the background
        // blended in and could not match the raw picture pixel.
        ASSERT_EQ(qAlpha(picture.pixel(inPicture)), 255);
        // Equality pixel for pixel holds only if the logo is drawn one picture pixel to one screen
        // pixel at its place in the window.
        EXPECT_EQ(shown.pixel(((QPointF(corner + point)) * ratio).toPoint()), picture.pixel(inPicture));
    }

    // The title's picture buttons: three different pictures, each sharp at this scale.
    for (const char* name : {"MinimizeButton", "CloseButton"}) {
        SCOPED_TRACE(name);
        auto* button = named<TSimpleBmpButton>(*window, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        // Up, down and disabled pictures each carry the screen's ratio and are exactly the
        // button's logical size.
        for (const QImage& state : {button->UpImage(), button->DownImage(), button->DisImage()}) {
            EXPECT_EQ(state.devicePixelRatio(), ratio);
            EXPECT_EQ(controls::logicalSize(state), button->size());
        }
        // QImage equality compares pixels, so the pressed and disabled looks must really differ
        // from the up look.
        EXPECT_NE(button->UpImage(), button->DownImage());
        EXPECT_NE(button->UpImage(), button->DisImage());
        const QPoint at = button->mapTo(window.get(), QPoint(0, 0));
        // The screen shows the up picture unscaled over the title's colour.
        QImage expected(button->UpImage().size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(button->parentWidget()->palette().color(QPalette::Window));
        {
            QPainter painter(&expected);
            QImage pixels = button->UpImage();
            // On a copy the ratio is reset to 1 so the painter places one picture pixel per
            // expected pixel; with ratio 2 kept it would draw the picture at half size.
            pixels.setDevicePixelRatio(1);
            painter.drawImage(QPoint(0, 0), pixels);
        }
        int differing = 0;
        int glyph = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QColor want = expected.pixelColor(x, y);
                // The button's corner in physical pixels plus the offset within the picture.
                const QColor got = shown.pixelColor(at * ratio + QPoint(x, y));
                // Counts the up picture's pixels that are not fully transparent; if there were
                // none, comparing against the plain fill would pass without testing the picture.
                glyph += qAlpha(button->UpImage().pixel(x, y)) > 0 ? 1 : 0;
                // A difference over 2 in any channel counts as a miss, which absorbs rounding
                // during composition.
                differing += std::abs(want.red() - got.red()) > 2 || std::abs(want.green() - got.green()) > 2
                                     || std::abs(want.blue() - got.blue()) > 2
                                 ? 1
                                 : 0;
            }
        }
        EXPECT_GT(glyph, 0);
        EXPECT_EQ(differing, 0);
    }

    auto* stack = named<QStackedWidget>(*window, QStringLiteral("XvqPages"));
    ASSERT_NE(stack, nullptr);
    const QImage background = controls::skinImage(QStringLiteral("XvqPageBackground"), ratio);
    ASSERT_FALSE(background.isNull());
    // An empty spot of the welcome page, and the same place in the picture.
    const QPointF where(0.5, 0.3);
    // A fractional position, so for a stack 400 by 300 the sample point is (200, 90); the same
    // fractions of the picture's physical size match it only if the background is stretched over
    // the whole stack.
    const QPoint inStack(int(stack->width() * where.x()), int(stack->height() * where.y()));
    const QColor onScreen = shown.pixelColor((QPointF(stack->mapTo(window.get(), inStack)) * ratio).toPoint());
    const QColor inArt = background.pixelColor(int(background.width() * where.x()), int(background.height() * where.y()));
    EXPECT_NEAR(onScreen.red(), inArt.red(), 6);
    EXPECT_NEAR(onScreen.green(), inArt.green(), 6);
    EXPECT_NEAR(onScreen.blue(), inArt.blue(), 6);
    // Guards against the spot merely matching the palette colour rather than the picture.
    EXPECT_NE(onScreen, window->palette().color(QPalette::Window)) << "the plain window colour, not the picture";
}

TEST_F(XvqPageStyleTest, TheLogoLeadsToTheProductPageAndTheBandClearsTheUnderlines)
{
    auto window = makeStyledWindow();
    window->show();
    auto* logo = named<XvqLogo>(*window, QStringLiteral("LogoImage"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(logo->toolTip().isEmpty());
    // Both a mouse click and the Space key must activate the logo, each exactly once, which gives
    // the two recorded URLs checked below.
    QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
    logo->setFocus();
    QTest::keyClick(logo, Qt::Key_Space);
    ASSERT_EQ(urls->opened.size(), 2);
    for (const QUrl& url : std::as_const(urls->opened)) {
        EXPECT_TRUE(url.toString().startsWith(QString::fromLatin1(common::kMakerWebAddress) + "/products/"))
            << url.toString().toStdString();
        EXPECT_TRUE(url.toString().contains(QString::fromLatin1(common::kWebLinkProductTag)));
    }

    auto* column = named<XvqHelpColumn>(*window, QStringLiteral("HelpColumn"));
    ASSERT_NE(column, nullptr);
    // One help question is shown and its label underlined by hand, as hovering would leave it.
    column->showQuestions({HelpQuestion{0, QStringLiteral("What is a podcast?"), HelpAnswer::HelpTopic, QStringLiteral("45")}});
    ASSERT_EQ(column->questionLabels().size(), 1);
    column->questionLabels().first()->setUnderlined(true);
    auto* band = named<XvqPageBand>(*window, QStringLiteral("PageBand"));
    ASSERT_NE(band, nullptr);
    // The enter event carries the band's point (5, 5) as local, window-relative and global
    // positions; sendEvent delivers it at once, so the underline can be checked straight after.
    QEnterEvent enter(QPointF(5, 5), band->mapTo(window.get(), QPointF(5, 5)), band->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(band, &enter);
    EXPECT_FALSE(column->questionLabels().first()->underlined());
}

TEST_F(XvqPageStyleTest, WithoutTheArtThePagesStillShowInPlainColours)
{
    // An empty folder under the fixture's folder holds no pictures, so every art lookup misses.
    const QString empty = folder + "/no-art";
    ASSERT_TRUE(QDir().mkpath(empty));
    controls::setSkinFolder(empty);
    {
        auto window = makeStyledWindow();
        window->show();
        clickTab(*window, XvqPage::PodcastType);
        ASSERT_EQ(shownPage(*window), XvqPage::PodcastType);
        expectTabsDrawn(*window, false);
        auto* logo = named<XvqLogo>(*window, QStringLiteral("LogoImage"));
        ASSERT_NE(logo, nullptr);
        // Without its picture the logo asks for no room.
        EXPECT_TRUE(logo->sizeHint().isEmpty());
    }
    // The inner scope destroys the window before the skin folder is set back for later tests.
    controls::setSkinFolder({});
}

// Each page of a new podcast with iTunes tags as a user fills it in, kept as a picture at this
// scale: TXvqForm-style-<page>@<scale>x.png.
TEST_F(XvqPageStyleTest, EveryPageAsAPicture)
{
    {
        // The first window covers Welcome and PodcastType; the loop below starts at AudioFile on a
        // second window prepared with a recording.
        auto window = makeStyledWindow(createXvqPage);
        window->show();
        ASSERT_EQ(shownPage(*window), XvqPage::Welcome);
        saveScreenshot(*window, "TXvqForm-style-WelcomeTab" + scaleName(*window));
        click(*window, QStringLiteral("WelcomeNextButton"));
        ASSERT_EQ(shownPage(*window), XvqPage::PodcastType);
        saveScreenshot(*window, "TXvqForm-style-PodcastTypeTab" + scaleName(*window));
    }
    const QString wave = makeWave("kitchen-talk-01.wav");
    auto window = makeStyledWindow(createXvqPage);
    ASSERT_TRUE(window->prepareForNewPodcast(wave, 1));
    window->show();
    const std::vector<std::pair<const char*, QString>> fields = {
        {"FeedNameEdit", "kitchen"},
        {"FeedTitleEdit", "Kitchen Talk"},
        {"FeedDescriptionMemo", "Two cooks talk about pots, pans and the food in between."},
        {"FeedOwnerEmailEdit", "anna@example.org"},
        {"ItemTitleEdit", "Pots and Pans"},
    };
    // Walks the pages by enum value from AudioFile up to kXvqPageCount, so it depends on the
    // pages' order in XvqPage.
    for (int index = int(XvqPage::AudioFile); index < kXvqPageCount; ++index) {
        const auto page = XvqPage(index);
        SCOPED_TRACE(xvqPageName(page).toStdString());
        clickTab(*window, page);
        ASSERT_EQ(shownPage(*window), page);
        for (const auto& [name, text] : fields) {
            auto* field = window->findChild<QWidget*>(QString::fromLatin1(name));
            // A widget lacking a plainText or text property yields an invalid QVariant whose
            // string is empty, so one test serves line edits and text edits alike; fields on other
            // pages are invisible and fields already filled keep their text, so nothing is typed
            // twice.
            if (field != nullptr && field->isVisible() && field->property("plainText").toString().isEmpty()
                && field->property("text").toString().isEmpty()) {
                field->setFocus();
                QTest::keyClicks(field, text);
            }
        }
        expectTabsDrawn(*window, true);
        saveScreenshot(*window, "TXvqForm-style-" + xvqPageName(page) + scaleName(*window));
    }
}

} // namespace
