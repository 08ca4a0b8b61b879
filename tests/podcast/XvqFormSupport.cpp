/*
 * Builds the harness for testing the builder window. FakePage stands in for each content page: it
 * logs every fill and gather into a shared FakeScript, answers with the verdicts scripted there,
 * and copies only typed text into the episode title. XvqFormTest makes windows wired to its
 * in-memory settings, scripted messages and its own temporary folder. It also writes projects and
 * WAV files into the test folder, and offers UI helpers that find widgets by object name, click
 * and type as a user would, and read back the shown page and the grid. Pages hold the script by
 * reference, so it must outlive every window made on them.
 */
#include "tests/podcast/XvqFormSupport.h"

#include "podcast/project/ProjectFile.h"
#include "podcast/builder/XvqRules.h"
#include "tests/support/WaveFixtures.h"

#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>

using namespace podcast;

namespace xvqtest {

// The page name is the prefix of each widget name: the field is the page name plus "Field", and
// the buttons add "Back" and "Next". These are the same names that typeInto and click build to
// find them.
FakePage::FakePage(XvqPage page, QWidget* parent, FakeScript& script) : XvqPageWidget(page, parent), m_script(script)
{
    field = new QLineEdit(this);
    field->setObjectName(xvqPageName(page) + QStringLiteral("Field"));
    field->move(10, 10);
    // textEdited, unlike textChanged, is emitted only for edits made through the widget, so the
    // setText in UIUpdate never passes through this report.
    reportEdits(field, SIGNAL(textEdited(QString)));
    auto* back = new QPushButton(QStringLiteral("<< &Back"), this);
    back->setObjectName(xvqPageName(page) + QStringLiteral("Back"));
    back->move(10, 50);
    QPushButton* next = nullptr;
    // The upload page gets no Next, so setNavigationButtons receives a null Next for it and a real
    // button for every other page.
    if (page != XvqPage::Upload) {
        next = new QPushButton(QStringLiteral("&Next >>"), this);
        next->setObjectName(xvqPageName(page) + QStringLiteral("Next"));
        next->move(120, 50);
    }
    setNavigationButtons(back, next);
}

// The log entry is written before the field is filled, so the log records the order in which the
// window fills its pages.
void FakePage::UIUpdate(PodcastRecord& record, const XvqContext&)
{
    m_script.log << QStringLiteral("update ") + xvqPageName(page());
    // setText clears the line edit's modified flag, so a Gather that follows a fill with no typing
    // leaves the record's title untouched.
    field->setText(record.ItemTitle);
    // A page whose filling reaches its change signal: the window must keep its flag regardless.
    emit informationChanged();
}

// Only a scripted StayOnLeftPage stops the page, and it returns before the record is touched. Any
// other scripted verdict, or none for this page, falls through to the copy and Proceed.
StepVerdict FakePage::Gather(PodcastRecord& record, const XvqContext&)
{
    m_script.log << QStringLiteral("gather ") + xvqPageName(page());
    const auto verdict = m_script.gatherVerdicts.find(page());
    if (verdict != m_script.gatherVerdicts.end() && verdict->second == StepVerdict::StayOnLeftPage)
        return StepVerdict::StayOnLeftPage;
    // Only what the user typed here: the other pages hold the title they were filled with.
    if (field->isModified())
        record.ItemTitle = field->text();
    return StepVerdict::Proceed;
}

// A failed load is recorded as a test failure, but the table is still returned, so the fixture's
// Messages member can be constructed either way.
platform::StringTable recorderStrings()
{
    platform::StringTable table;
    EXPECT_TRUE(table.load(QString::fromLatin1(kRecorderStringTablePath)));
    return table;
}

XvqFormTest::XvqFormTest() = default;

// An empty factory is replaced by one making FakePages on this fixture's script. Both the factory
// and the tempFolder lambda capture this, so whatever the window calls through them reads this
// fixture's script and temps.
std::unique_ptr<TXvqForm> XvqFormTest::makeWindow(XvqPageFactory factory)
{
    if (!factory) {
        factory = [this](XvqPage page, QWidget* parent) -> std::unique_ptr<XvqPageWidget> {
            return std::make_unique<FakePage>(page, parent, script);
        };
    }
    auto window = std::make_unique<TXvqForm>(XvqServices{.messages = messages,
                                                         .settings = settings,
                                                         .tempFolder = [this] { return temps; },
                                                         .pageFactory = std::move(factory)});
    return window;
}

// The first episode creates the file and each later one is written at its own number with
// TotalItems raised to match. For 3 episodes: create with "Episode 1", then write "Episode 2" with
// TotalItems 2 and "Episode 3" with TotalItems 3. With 0 episodes nothing is written, but the path
// is still returned.
QString XvqFormTest::makeProject(const QString& name, int episodes)
{
    PodcastRecord record;
    record.PodcastType = 0;
    record.FeedTitle = QStringLiteral("Kitchen Talk");
    record.FeedName = QStringLiteral("kitchen.xml");
    const QString project = path(name);
    for (int n = 1; n <= episodes; ++n) {
        record.ItemTitle = QStringLiteral("Episode %1").arg(n);
        record.ItemDescription = QStringLiteral("About pots and pans, part %1 of a long series").arg(n);
        record.ItemDateTime = QStringLiteral("03/0%1/2026 18:30:00").arg(n);
        if (n == 1) {
            EXPECT_EQ(CreateNewPDIFile(project, record), PdiOk);
        } else {
            record.TotalItems = n;
            EXPECT_EQ(WritePDIProject(project, record, n), PdiOk);
        }
    }
    return project;
}

// The wave is mono 16-bit at 8,000 Hz. Its 16,000 sample bytes are 8,000 two-byte frames, which is
// one second of sound.
QString XvqFormTest::makeWave(const QString& name)
{
    const QString wave = path(name);
    testsupport::writeFile(wave, wavefixtures::pcmWave(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 1, 8000, 16),
                                                       wavefixtures::sampleBytes(16000)));
    return wave;
}

// Only the names of plain files are returned, not full paths; folders inside temps are left out.
QStringList XvqFormTest::tempProjects() const
{
    return QDir(temps).entryList(QDir::Files);
}

// A missing grid gives an empty list after named() records the failure. An empty cell gives an
// empty string, so the list keeps one entry per row.
QStringList XvqFormTest::gridTitles(TXvqForm& window) const
{
    auto* grid = named<QTableWidget>(window, QStringLiteral("ItemsGrid"));
    QStringList titles;
    for (int row = 0; grid && row < grid->rowCount(); ++row)
        titles << (grid->item(row, 0) ? grid->item(row, 0)->text() : QString());
    return titles;
}

// These ASSERTs end only this helper, not the calling test, so a caller goes on after a failed
// click.
void XvqFormTest::click(QWidget& window, const QString& name)
{
    auto* button = named<QAbstractButton>(window, name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    ASSERT_TRUE(button->isVisible()) << name.toStdString();
    // Check boxes and radio buttons answer clicks on their box and caption only, not across their
    // whole width.
    const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    // Boxed buttons are clicked 8 pixels from their left edge at half height; every other button
    // is clicked at its centre.
    const QPoint where = boxed ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
}

// Tabs are indexed by the page's enum value, so int(page) selects both the visibility check and
// the point clicked.
void XvqFormTest::clickTab(QWidget& window, XvqPage page)
{
    auto* tabs = named<QTabBar>(window, QStringLiteral("XvqPageControl"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isTabVisible(int(page))) << xvqPageName(page).toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(int(page)).center());
}

void XvqFormTest::typeInto(QWidget& window, XvqPage page, const QString& text)
{
    auto* field = named<QLineEdit>(window, xvqPageName(page) + QStringLiteral("Field"));
    ASSERT_NE(field, nullptr);
    // Selecting everything first makes the typed text replace the field rather than append to it.
    // Keys sent through QTest count as a user edit, which sets the modified flag that
    // FakePage::Gather checks.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// When either widget is missing, a failure is recorded and Welcome is returned. Otherwise the
// stack's index is cast to the page enum.
XvqPage XvqFormTest::shownPage(QWidget& window)
{
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("XvqPages"));
    auto* tabs = window.findChild<QTabBar*>(QStringLiteral("XvqPageControl"));
    EXPECT_TRUE(stack && tabs);
    if (!stack || !tabs)
        return XvqPage::Welcome;
    // The tab and the page below it never disagree.
    EXPECT_EQ(stack->currentIndex(), tabs->currentIndex());
    return XvqPage(stack->currentIndex());
}

void saveScreenshot(QWidget& window, const QString& name)
{
    const QImage image = window.grab().toImage();
    // A grab is in device pixels, so a 400 by 300 window at ratio 2 gives an 800 by 600 image.
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
    // The reference colour is the middle pixel of the bottom row.
    const QColor corner = image.pixelColor(image.width() / 2, image.height() - 1);
    bool drawn = false;
    // Every third pixel in both directions is compared with the reference, stopping at the first
    // difference; a 300 by 200 image has at most 100 by 67 points checked.
    for (int y = 0; y < image.height() && !drawn; y += 3)
        for (int x = 0; x < image.width() && !drawn; x += 3)
            drawn = image.pixelColor(x, y) != corner;
    // A blank picture is only recorded as a failure; it is still saved below. A failed mkpath,
    // though, ends the function before the save.
    EXPECT_TRUE(drawn) << "blank picture of " << name.toStdString();
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    const QString file = QDir::current().filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace xvqtest
