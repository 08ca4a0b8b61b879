// The editor's small dialogs: the rules of their fields and lists as tables without a display, the
// values they keep in the settings (also when the settings fail), and each window offscreen,
// driven through its named controls and saved as a screenshot for a person to look at.
#include "editor/dialogs/ChooseFormatHelpForm.h"
#include "editor/dialogs/FormatChoiceForm.h"
#include "editor/dialogs/MuteForm.h"
#include "editor/dialogs/RecSettingsForm.h"
#include "editor/dialogs/RecSettingsRules.h"
#include "editor/dialogs/SilenceDialogRules.h"
#include "editor/dialogs/SilenceForm.h"
#include "editor/dialogs/TrimSilenceForm.h"

#include "common/EditorMessages.h"
#include "common/EditorPreferences.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/HelpOpener.h"
#include "platform/ui/UrlOpener.h"
#include "tests/editor/EditorWindowRig.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

using testsupport::ScriptedInteraction;

namespace {

// Converted once from the editor's Latin-1 key so that every writeString and readString below
// reaches the same settings entry the dialogs read at construction and write on OK.
const QString kSettingsKey = QString::fromLatin1(kEditorSettingsKey);

// Saves the dialog's picture under screenshots/ and checks that it is the dialog's size and not
// one flat colour.
void saveScreenshot(QWidget& dialog, const QString& name)
{
    // The dialog must be shown and exposed before grab() draws its real layout. A failed ASSERT
    // here returns only from this helper, and gtest still records the failure against the test.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = dialog.grab().toImage();
    // mkpath also returns true when screenshots/ already exists, so repeated runs save over the
    // old pictures.
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    // The path is relative to the current folder, so "editor-mute" becomes
    // screenshots/editor-mute.png there.
    const QString path = QDir::current().filePath(QStringLiteral("screenshots/%1.png").arg(name));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // grab() works in device pixels. On a display with ratio 2, a 300 by 200 dialog gives a 600 by
    // 400 image.
    EXPECT_EQ(image.size(), dialog.size() * image.devicePixelRatio());
    // The top-left pixel is the reference, and finding any sampled pixel that differs from it
    // shows that something was drawn.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    // Every third row and column is sampled, which is one pixel in nine. The && !varied test in
    // both loops ends the scan at the first difference.
    for (int y = 0; y < image.height() && !varied; y += 3)
        for (int x = 0; x < image.width() && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString();
}

// Runs body once dialog is the modal window (from inside its exec()).
void whenModal(QWidget& dialog, std::function<void()> body)
{
    // The timer has no parent because whenModal returns before exec() starts. The lambda holds
    // dialog by reference, so the dialog must outlive the moment body runs.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, body] {
        // exec() blocks the caller, so the body can only run from exec's own event loop. Polling
        // every 10 ms until the dialog is the active modal widget is how the body knows exec has
        // begun.
        if (QApplication::activeModalWidget() != &dialog)
            return;
        // The timer is stopped and queued for deletion before body runs. A body that opens another
        // modal window spins a nested loop, and without the stop the timer would fire again inside
        // it.
        timer->stop();
        timer->deleteLater();
        body();
    });
    timer->start();
}

// One row of the two spin-rule tables. stored is the value the rules start from, field is the text
// in the edit before the step, and step chooses spinUp, spinDown or accept.
struct SpinCase {
    const char* name;
    double stored;
    enum Step { Up, Down, Ok } step;
    QString field;
    // After a spin, nullopt means the spin was refused. For Insert Silence OK, shown is read only
    // when closes is false.
    std::optional<QString> shown; // what the field shows after the step; none: as typed
    double value;                 // the dialog's value after the step
    // The default lets the spin rows and the accepted OK rows leave this member out.
    bool closes = true;           // Ok only
};

} // namespace

TEST(InsertSilenceRulesTest, SpinsAndOkKeepTheLengthInItsRange)
{
    // A spin moves the typed number by one and sets time(). A spin that finds no number, or would
    // reach 4294967295 going up or 0.001 going down, returns nothing and leaves the stored value.
    // OK accepts 0.001 through 4294967295. Below, above or on no number, it stays open and puts
    // the stored value back as text, e.g. stored 2.5 and typed "0" give "2.5".
    const SpinCase cases[] = {
        {"up", 2, SpinCase::Up, "2", "3", 3},
        {"up from the typed text", 2, SpinCase::Up, "7.5", "8.5", 8.5},
        {"up to just below the top", 2, SpinCase::Up, "4294967293", "4294967294", 4294967294},
        {"up to the top refused", 2, SpinCase::Up, "4294967294", std::nullopt, 2},
        {"up on no number", 2, SpinCase::Up, "abc", std::nullopt, 2},
        {"down", 5, SpinCase::Down, "5", "4", 4},
        {"down to a fraction", 5, SpinCase::Down, "1.5", "0.5", 0.5},
        {"down to the bottom refused", 5, SpinCase::Down, "1.001", std::nullopt, 5},
        {"down below zero refused", 5, SpinCase::Down, "0.5", std::nullopt, 5},
        {"down on no number", 5, SpinCase::Down, "", std::nullopt, 5},
        {"ok", 2, SpinCase::Ok, "1.25", std::nullopt, 1.25},
        {"ok at the bottom", 2, SpinCase::Ok, "0.001", std::nullopt, 0.001},
        {"ok at the top", 2, SpinCase::Ok, "4294967295", std::nullopt, 4294967295},
        {"ok with zero", 2.5, SpinCase::Ok, "0", "2.5", 2.5, false},
        {"ok below the bottom", 2.5, SpinCase::Ok, "0.0009", "2.5", 2.5, false},
        {"ok past the top", 2.5, SpinCase::Ok, "4294967296", "2.5", 2.5, false},
        {"ok negative", 2.5, SpinCase::Ok, "-3", "2.5", 2.5, false},
        {"ok with no number", 2.5, SpinCase::Ok, "two", "2.5", 2.5, false},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rules object per case, so no case sees state left by another.
        InsertSilenceRules rules(c.stored);
        switch (c.step) {
        // optional<QString> compares with optional, so a refused spin must return exactly nullopt.
        case SpinCase::Up: EXPECT_EQ(rules.spinUp(c.field), c.shown); break;
        case SpinCase::Down: EXPECT_EQ(rules.spinDown(c.field), c.shown); break;
        case SpinCase::Ok:
            EXPECT_EQ(rules.accept(c.field), c.closes);
            if (!c.closes) {
                // The dereference relies on every row with closes false also giving shown.
                EXPECT_EQ(rules.text(), *c.shown);
            }
            break;
        }
        // Checked after every kind of step: after a spin, time() is the new value; after a
        // refusal, it is the stored one.
        EXPECT_DOUBLE_EQ(rules.time(), c.value);
    }
}

TEST(TrimSilenceRulesTest, SpinsAndOkGiveTheThreshold)
{
    // Here up is refused at 99, since 99 becomes 100, and down is refused from 0 or below, yet 0.5
    // goes down to -0.5. OK always closes and clamps: no number gives "0.0", a negative gives "0",
    // and 250 gives "100".
    const SpinCase cases[] = {
        {"up", 0.03, SpinCase::Up, "0.03", "1.03", 1.03},
        {"up just below 99", 0.03, SpinCase::Up, "98.5", "99.5", 99.5},
        {"up at 99 refused", 0.03, SpinCase::Up, "99", std::nullopt, 0.03},
        {"up on no number", 0.03, SpinCase::Up, "x", std::nullopt, 0.03},
        {"down by exactly one", 3, SpinCase::Down, "0.5", "-0.5", -0.5},
        {"down at zero refused", 3, SpinCase::Down, "0", std::nullopt, 3},
        {"down below zero refused", 3, SpinCase::Down, "-0.5", std::nullopt, 3},
        {"ok", 0.03, SpinCase::Ok, "2.5", std::nullopt, 2.5},
        {"ok with no number", 0.03, SpinCase::Ok, "loud", "0.0", 0},
        {"ok below nothing is nothing", 0.03, SpinCase::Ok, "-0.5", "0", 0},
        {"ok past full scale is full scale", 0.03, SpinCase::Ok, "250", "100", 100},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSilenceRules rules(c.stored);
        switch (c.step) {
        case SpinCase::Up: EXPECT_EQ(rules.spinUp(c.field), c.shown); break;
        case SpinCase::Down: EXPECT_EQ(rules.spinDown(c.field), c.shown); break;
        // accept returns the corrected text, or nothing when the typed text is kept as it is.
        case SpinCase::Ok: EXPECT_EQ(rules.accept(c.field), c.shown); break;
        }
        EXPECT_DOUBLE_EQ(rules.threshold(), c.value);
    }
}

TEST(MuteRulesTest, OkKeepsTheChoiceAndCancelShowsTheKeptOne)
{
    // false is the flag that, when true, disables the choices (see the last line and the mono
    // form). Both is the starting choice.
    MuteRules rules(false);
    EXPECT_TRUE(rules.choicesEnabled());
    EXPECT_EQ(rules.channels(), MuteChannels::Both);
    // show changes only what the dialog displays. accept copies it into channels(), and cancel
    // copies channels() back into shown().
    rules.show(MuteChannels::Right);
    rules.accept();
    EXPECT_EQ(rules.channels(), MuteChannels::Right);
    // Right is numerically 2, the same code the Mute dialog reports for its right-channel button.
    EXPECT_EQ(int(rules.channels()), 2);
    rules.show(MuteChannels::Left);
    rules.cancel();
    EXPECT_EQ(rules.shown(), MuteChannels::Right);
    EXPECT_EQ(rules.channels(), MuteChannels::Right);
    EXPECT_FALSE(MuteRules(true).choicesEnabled());
}

// The stored lengths: absent or unreadable values give the default quietly, a store that cannot be
// read is told with 183 and a failed write with 185.
TEST(StoredDialogValuesTest, ReadAndWriteTheSettings)
{
    struct Case {
        const char* name;
        std::function<void(platform::MemorySettingsStore&)> prepare;
        double expected;
        QString message; // shown while reading
    };
    // Two is the default passed in below. A string that is no number, and a value stored as an
    // integer, both give it without a message. Only a store whose reads fail is reported.
    const Case cases[] = {
        {"nothing stored", [](platform::MemorySettingsStore&) {}, 2, {}},
        {"stored", [](platform::MemorySettingsStore& s) { s.writeString(kSettingsKey, "Insert Silence Time", "7.25"); },
         7.25, {}},
        {"no number", [](platform::MemorySettingsStore& s) { s.writeString(kSettingsKey, "Insert Silence Time", "x"); },
         2, {}},
        {"an integer", [](platform::MemorySettingsStore& s) { s.writeInteger(kSettingsKey, "Insert Silence Time", 4); },
         2, {}},
        {"a store that fails", [](platform::MemorySettingsStore& s) { s.setFailReads(true); }, 2,
         "Cannot open registry."},
    };
    // Each case gets its own interaction and store, so scripted boxes and stored values do not
    // carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInteraction ui;
        const platform::Messages messages = makeEditorMessages(ui);
        platform::MemorySettingsStore store;
        c.prepare(store);
        // An empty message means the case scripts no message box.
        if (!c.message.isEmpty())
            ui.expectMessageBox(platform::IDOK, c.message);
        // kInsertSilenceTimeValue names the "Insert Silence Time" entry the cases prepare, and 2
        // is the default it falls back to.
        EXPECT_DOUBLE_EQ(readStoredNumber(store, messages, kInsertSilenceTimeValue, 2), c.expected);
    }

    ScriptedInteraction ui;
    const platform::Messages messages = makeEditorMessages(ui);
    platform::MemorySettingsStore store;
    writeStoredNumber(store, messages, kTrimSilenceValue, 0.75);
    // The number is kept as text, so 0.75 reads back as the string "0.75".
    EXPECT_EQ(store.readString(kSettingsKey, "Trim Silence").value, QStringLiteral("0.75"));
    store.setFailWrites(true);
    // The box has to be scripted before the write, because it is shown during writeStoredNumber.
    ui.expectMessageBox(platform::IDOK, "Cannot open registry key.");
    writeStoredNumber(store, messages, kTrimSilenceValue, 5);
}

TEST(RecSettingsRulesTest, TheDeviceDecidesTheLists)
{
    // Accepting everything gives 12 rates times 2 sample sizes times 2 channel counts, which is 48
    // formats.
    const auto all = [](const WaveFormatEx&) { return true; };
    const auto only8000Mono8 = [](const WaveFormatEx& f) {
        return f.samplesPerSec == 8000 && f.bitsPerSample == 8 && f.channels == 1;
    };
    const auto none = [](const WaveFormatEx&) { return false; };
    // 16-bit only, and stereo only at 48,000 Hz.
    const auto no44100 = [](const WaveFormatEx& f) {
        // This accepts 16-bit mono at the 11 rates other than 44100 plus 16-bit stereo at 48000,
        // which makes 12 formats.
        return f.samplesPerSec != 44100 && f.bitsPerSample == 16 && (f.channels == 1 || f.samplesPerSec == 48000);
    };
    struct Case {
        const char* name;
        RecordFormatQuery query;
        int formats;
        QStringList rates;
        QStringList bits;
        QStringList channels;
        WaveFormatEx result;
    };
    // The twelve candidate rates in ascending order, as the lists show them.
    const QStringList allRates{"8000 Hz",  "11025 Hz", "12000 Hz", "16000 Hz", "22050 Hz", "24000 Hz",
                               "32000 Hz", "44100 Hz", "48000 Hz", "64000 Hz", "88200 Hz", "96000 Hz"};
    // With 44100 Hz, 16-bit and stereo on offer, that is the starting choice. With nothing offered
    // it is still the result, behind empty lists. Without 44100 Hz the first rate is taken with
    // its own bits and channels, so "no 44100 Hz" shows only "Mono", the list for 8000 Hz.
    const Case cases[] = {
        {"every format", all, 48, allRates, {"8 Bit", "16 Bit"}, {"Mono", "Stereo"}, makePcmFormat(44100, 16, 2)},
        {"8-bit mono at 8000 Hz only", only8000Mono8, 1, {"8000 Hz"}, {"8 Bit"}, {"Mono"}, makePcmFormat(8000, 8, 1)},
        {"nothing", none, 0, {}, {}, {}, makePcmFormat(44100, 16, 2)},
        {"no 44100 Hz", no44100, 12, QStringList(allRates).filter(QRegularExpression("^(?!44100)")), {"16 Bit"},
         {"Mono"}, makePcmFormat(8000, 16, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SupportedFormat> supported = supportedRecordFormats(c.query);
        EXPECT_EQ(supported.size(), c.formats);
        // The bits and channels lists describe the selected rate, not the whole device.
        const RecSettingsRules rules(supported);
        EXPECT_EQ(rules.rates(), c.rates);
        EXPECT_EQ(rules.bits(), c.bits);
        EXPECT_EQ(rules.channels(), c.channels);
        EXPECT_EQ(rules.format(), c.result);
    }

    // Order: rate outermost, channels innermost.
    const QList<SupportedFormat> supported = supportedRecordFormats(all);
    // Channels vary fastest, then bits, then rate, so index 47 is the last of the 48.
    EXPECT_EQ(supported.front(), (SupportedFormat{8000, 8, 1}));
    EXPECT_EQ(supported[1], (SupportedFormat{8000, 8, 2}));
    EXPECT_EQ(supported[2], (SupportedFormat{8000, 16, 1}));
    EXPECT_EQ(supported.back(), (SupportedFormat{96000, 16, 2}));
}

// A new rate keeps the bits and channels chosen where it offers them; the results change only
// on OK.
TEST(RecSettingsRulesTest, TheListsCascadeAndOkTakesThem)
{
    // 8-bit only at 11,025 Hz; mono only at 16,000 Hz.
    RecSettingsRules rules(supportedRecordFormats([](const WaveFormatEx& f) {
        // 11025 Hz offers only 8 bits, 16000 Hz offers only mono, and 22050 Hz offers all four
        // combinations.
        return (f.samplesPerSec == 11025 && f.bitsPerSample == 8) || (f.samplesPerSec == 16000 && f.channels == 1) ||
               f.samplesPerSec == 22050;
    }));
    // This is an ASSERT because the indexes 0 to 2 used below stand for these three rates.
    ASSERT_EQ(rules.rates(), (QStringList{"11025 Hz", "16000 Hz", "22050 Hz"}));
    // No 44,100 Hz: the first rate, its 16 bits missing, stereo offered.
    EXPECT_EQ(rules.format(), makePcmFormat(11025, 8, 2));
    // Index 2 is 22050 Hz, and index 1 in both of the following lists picks 16 Bit and Stereo,
    // which 22050 Hz offers.
    rules.selectRate(2);
    rules.selectBits(1);
    rules.selectChannels(1);
    EXPECT_EQ(rules.format(), makePcmFormat(11025, 8, 2)) << "the results wait for OK";
    rules.accept();
    EXPECT_EQ(rules.format(), makePcmFormat(22050, 16, 2));

    struct Step {
        int rate;
        QStringList bits;
        QStringList channels;
        WaveFormatEx result;
    };
    // Each step starts from the result of the step before, so the order matters. The last step
    // keeps 8 bits and mono from the step before, since 22050 Hz offers everything.
    const Step steps[] = {
        {1, {"8 Bit", "16 Bit"}, {"Mono"}, makePcmFormat(16000, 16, 1)}, // 16 bits kept, stereo gone
        {0, {"8 Bit"}, {"Mono", "Stereo"}, makePcmFormat(11025, 8, 1)},  // 16 bits gone, mono kept
        {2, {"8 Bit", "16 Bit"}, {"Mono", "Stereo"}, makePcmFormat(22050, 8, 1)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rate);
        rules.selectRate(step.rate);
        EXPECT_EQ(rules.bits(), step.bits);
        EXPECT_EQ(rules.channels(), step.channels);
        rules.accept();
        EXPECT_EQ(rules.format(), step.result);
    }
}

// Another input device: the lists are made for it, keeping the format chosen where it is offered.
TEST(RecSettingsRulesTest, AnotherDeviceKeepsTheChoiceWhereItCan)
{
    const auto all = [](const WaveFormatEx&) { return true; };
    RecSettingsRules rules(supportedRecordFormats(all));
    // indexOf returns a qsizetype, so the position is cast to the int that selectRate takes.
    rules.selectRate(int(rules.rates().indexOf("22050 Hz")));
    rules.selectChannels(0);
    rules.accept();
    ASSERT_EQ(rules.format(), makePcmFormat(22050, 16, 1));

    struct Case {
        const char* name;
        RecordFormatQuery device;
        WaveFormatEx result;
    };
    // The cases run in order on one rules object. After "nothing" the earlier choice is gone, so
    // "all again" lands on 44100 Hz, 16-bit stereo rather than 22050 Hz mono. When the chosen rate
    // is missing, as in "48 kHz only", the result is 16-bit stereo at the offered rate.
    const std::vector<Case> cases = {
        {"the same formats", all, makePcmFormat(22050, 16, 1)},
        {"stereo only", [](const WaveFormatEx& f) { return f.channels == 2; }, makePcmFormat(22050, 16, 2)},
        {"48 kHz only", [](const WaveFormatEx& f) { return f.samplesPerSec == 48000; }, makePcmFormat(48000, 16, 2)},
        {"nothing", [](const WaveFormatEx&) { return false; }, makePcmFormat(44100, 16, 2)},
        {"all again", all, makePcmFormat(44100, 16, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the select calls, offer changes format() at once, without accept.
        rules.offer(supportedRecordFormats(c.device));
        EXPECT_EQ(rules.format(), c.result);
    }
}

// The dialogs offscreen: OK, Cancel and the spin buttons through their named controls, and a
// picture of each.
class SilenceDialogsTest : public testing::Test {
protected:
    // Every scripted message box must have been shown by the end of each test.
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    ScriptedInteraction ui;
    // messages is built from ui, so ui has to stay declared above it.
    platform::Messages messages = makeEditorMessages(ui);
    platform::MemorySettingsStore settings;
};

TEST_F(SilenceDialogsTest, InsertSilenceKeepsTheLengthAndRefusesZero)
{
    settings.writeString(kSettingsKey, "Insert Silence Time", "3.5");
    // The dialog reads "3.5" from the settings while it is being constructed. nullptr means no
    // help opener.
    TInsertSilenceForm dialog(settings, messages, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Silence"));
    auto* edit = dialog.findChild<QLineEdit*>("SilenceTimeEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("3.5"));
    saveScreenshot(dialog, QStringLiteral("editor-insert-silence"));

    // The Up button adds one, so 3.5 becomes 4.5.
    QTest::mouseClick(dialog.findChild<QToolButton*>("SilenceTimeEditUp"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("4.5"));
    edit->setFocus();
    // Down in the edit spins the same way as the button: two presses take 4.5 to 2.5.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));

    edit->setText(QStringLiteral("0"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // The zero is refused and the field shows 2.5, the value the spins left, not the stored 3.5.
    // The settings stay unwritten.
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));
    EXPECT_EQ(settings.readString(kSettingsKey, "Insert Silence Time").value, QStringLiteral("3.5"));

    edit->setText(QStringLiteral("0.25"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.silenceTime(), 0.25);
    // Only an accepted OK writes the length back to the settings.
    EXPECT_EQ(settings.readString(kSettingsKey, "Insert Silence Time").value, QStringLiteral("0.25"));

    // A new dialog starts on the kept length; Cancel puts it back in the field.
    TInsertSilenceForm next(settings, messages, nullptr);
    auto* nextEdit = next.findChild<QLineEdit*>("SilenceTimeEdit");
    EXPECT_EQ(nextEdit->text(), QStringLiteral("0.25"));
    // Shown so that the Escape key reaches a visible dialog and rejects it.
    next.show();
    nextEdit->setText(QStringLiteral("9"));
    QTest::keyClick(&next, Qt::Key_Escape);
    EXPECT_EQ(next.result(), QDialog::Rejected);
    EXPECT_EQ(nextEdit->text(), QStringLiteral("0.25"));
}

TEST_F(SilenceDialogsTest, TrimSilenceTakesTheThreshold)
{
    TTrimSilenceForm dialog(settings, messages, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Trim Silence"));
    auto* edit = dialog.findChild<QLineEdit*>("SilencePercentageEdit");
    ASSERT_NE(edit, nullptr);
    // With nothing stored, the field starts at 0.03.
    EXPECT_EQ(edit->text(), QStringLiteral("0.03"));
    saveScreenshot(dialog, QStringLiteral("editor-trim-silence"));
    QTest::mouseClick(dialog.findChild<QToolButton*>("SilencePercentageEditUp"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("1.03"));
    edit->setText(QStringLiteral("quiet"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Text that is no number is accepted as nothing. The field shows "0.0", but the settings
    // receive "0".
    EXPECT_EQ(edit->text(), QStringLiteral("0.0"));
    EXPECT_DOUBLE_EQ(dialog.threshold(), 0);
    EXPECT_EQ(settings.readString(kSettingsKey, "Trim Silence").value, QStringLiteral("0"));

    // A write that fails is told, and the dialog closes with its value all the same.
    settings.setFailWrites(true);
    TTrimSilenceForm failing(settings, messages, nullptr);
    failing.show();
    failing.findChild<QLineEdit*>("SilencePercentageEdit")->setText(QStringLiteral("4"));
    ui.expectMessageBox(platform::IDOK, "Cannot open registry key.");
    QTest::mouseClick(failing.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_EQ(failing.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(failing.threshold(), 4);
}

TEST_F(SilenceDialogsTest, MuteGivesTheChannelCode)
{
    struct Case {
        const char* button;
        int code;
    };
    // The codes match the channel values: Left 1, Right 2, Both 3.
    const Case cases[] = {{"LeftChannelRadioButton", 1}, {"RightChannelRadioButton", 2}, {"BothChannelsRadioButton", 3}};
    TMuteForm dialog(false, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wave Mute"));
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("BothChannelsRadioButton")->isChecked());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // OK hides the dialog, so it is shown again on each pass.
        dialog.show();
        QTest::mouseClick(dialog.findChild<QRadioButton*>(c.button), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(int(dialog.channels()), c.code);
    }
    // Cancel checks the kept choice again.
    dialog.show();
    QTest::mouseClick(dialog.findChild<QRadioButton*>("LeftChannelRadioButton"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel leaves the value from the last OK, which was Both (code 3), and checks its button
    // again.
    EXPECT_EQ(int(dialog.channels()), 3);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("BothChannelsRadioButton")->isChecked());

    TMuteForm mono(true, nullptr);
    for (const char* name : {"BothChannelsRadioButton", "LeftChannelRadioButton", "RightChannelRadioButton"})
        EXPECT_FALSE(mono.findChild<QRadioButton*>(name)->isEnabled()) << name;
    // The button is checked without OK, so only the picture shows Right.
    dialog.findChild<QRadioButton*>("RightChannelRadioButton")->setChecked(true);
    saveScreenshot(dialog, QStringLiteral("editor-mute"));
}

TEST_F(SilenceDialogsTest, RecordingFormatShowsTheDeviceListsAndGivesTheChoice)
{
    TRecSettingsForm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Format"));
    auto* rate = dialog.findChild<QComboBox*>("RecordingSamplingRateComboBox");
    auto* bits = dialog.findChild<QComboBox*>("RecordingBitRateComboBox");
    auto* channels = dialog.findChild<QComboBox*>("RecordingChannelComboBox");
    ASSERT_TRUE(rate && bits && channels);
    // Twelve rates means the default dialog offers every candidate format.
    EXPECT_EQ(rate->count(), 12);
    EXPECT_EQ(rate->currentText(), QStringLiteral("44100 Hz"));
    EXPECT_EQ(bits->currentText(), QStringLiteral("16 Bit"));
    EXPECT_EQ(channels->currentText(), QStringLiteral("Stereo"));
    EXPECT_EQ(dialog.format(), makePcmFormat(44100, 16, 2));
    saveScreenshot(dialog, QStringLiteral("editor-recording-format"));
    // After showing, the keyboard focus starts on OK.
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton*>("OkButton"));

    rate->setCurrentIndex(rate->findText("22050 Hz"));
    bits->setCurrentIndex(bits->findText("8 Bit"));
    channels->setCurrentIndex(channels->findText("Mono"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.format(), makePcmFormat(44100, 16, 2));
    // Cancel leaves the combo boxes as set, so OK after showing again takes 22050 Hz, 8-bit mono.
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.format(), makePcmFormat(22050, 8, 1));

    // A device with one format offers it alone.
    TRecSettingsForm narrow([](const WaveFormatEx& f) {
        return f.samplesPerSec == 8000 && f.bitsPerSample == 8 && f.channels == 1;
    });
    EXPECT_EQ(narrow.findChild<QComboBox*>("RecordingSamplingRateComboBox")->count(), 1);
    EXPECT_EQ(narrow.format(), makePcmFormat(8000, 8, 1));
}

// The format dialog starts on the record it is given and writes the chosen one back; Cancel
// answers 101 and leaves the buffer; a buffer too small answers 102 without a window. Its Help
// shows the six lines of the format help.
TEST_F(SilenceDialogsTest, FormatChoiceAnswersInTheBuffer)
{
    // The buffer holds a serialised format record, and size tells the call how much room it has.
    // The record is both the starting point and where the answer is written.
    uint8_t buffer[kWaveFormatSize];
    serializeWaveFormat(makePcmFormat(22050, 8, 1), buffer);
    uint32_t size = kWaveFormatSize;

    // AudioShowConvertDialog blocks in its own modal loop, so a polling timer drives the dialog
    // from inside it. The first entry is checked against the record already in the buffer.
    auto pick = [&](const QString& text, const char* button) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, text, button] {
            auto* dialog = qobject_cast<TFormatChoiceForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            auto* list = dialog->findChild<QComboBox*>("AttributesComboBox");
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose Format"));
            // startsWith is used because each list entry carries further text after rate, bits and
            // channels.
            EXPECT_TRUE(list->currentText().startsWith("22,050 Hz, 8 Bit, Mono")) << list->currentText().toStdString();
            // With empty text, the entry already chosen is kept.
            if (!text.isEmpty())
                list->setCurrentIndex(list->findText(text, Qt::MatchStartsWith));
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        timer->start();
        return TFormatChoiceForm::AudioShowConvertDialog(nullptr, QStringLiteral("Choose Format"), buffer, &size,
                                                         platform::codecs::kFormatChoiceStartWithBuffer);
    };
    EXPECT_EQ(pick("48,000 Hz, 16 Bit, Stereo", "CancelButton"), 101);
    EXPECT_EQ(parseWaveFormat(buffer, sizeof buffer), makePcmFormat(22050, 8, 1));
    EXPECT_EQ(pick("48,000 Hz, 16 Bit, Stereo", "OkButton"), 0);
    EXPECT_EQ(parseWaveFormat(buffer, sizeof buffer), makePcmFormat(48000, 16, 2));
    // The buffer is put back to 22050 Hz 8-bit mono, because the dialog built below starts from
    // it.
    serializeWaveFormat(makePcmFormat(22050, 8, 1), buffer);

    // Sixteen is less than kWaveFormatSize. No timer is set, because this call returns without
    // opening a window and reports the size it needs.
    size = 16;
    EXPECT_EQ(TFormatChoiceForm::AudioShowConvertDialog(nullptr, QStringLiteral("Choose Format"), buffer, &size, 0),
              102);
    EXPECT_EQ(size, uint32_t(kWaveFormatSize));

    const platform::codecs::FormatChoice choice(nullptr, buffer, &size, platform::codecs::kFormatChoiceStartWithBuffer);
    TFormatChoiceForm dialog(choice, QStringLiteral("Choose Format"));
    saveScreenshot(dialog, QStringLiteral("editor-format-choice"));
    // Hidden after the picture so that exec() can show it again as a modal window.
    dialog.hide();
    // Runs inside exec(). It sets a second poller for the Help window and then clicks Help, which
    // opens that window in a nested modal loop.
    whenModal(dialog, [&dialog] {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, &dialog] {
            auto* help = qobject_cast<TChooseFormatHelpForm*>(QApplication::activeModalWidget());
            if (!help)
                return;
            timer->stop();
            timer->deleteLater();
            EXPECT_EQ(help->windowTitle(), QStringLiteral("Help"));
            const QString text = help->findChild<QPlainTextEdit*>("HelpMemo")->toPlainText();
            // The memo's text is exactly the help lines joined with newlines.
            EXPECT_EQ(text.split('\n'), TChooseFormatHelpForm::lines());
            EXPECT_TRUE(text.startsWith("Name list shows audio formats you can use."));
            saveScreenshot(*help, QStringLiteral("editor-format-help"));
            QTest::mouseClick(help->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
            // The rejection is queued rather than called here, so it runs once control is back in
            // the event loop after the help window's OK.
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
        });
        timer->start();
        QTest::mouseClick(dialog.findChild<QPushButton*>("HelpButton"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(TChooseFormatHelpForm::lines().size(), 6);
}

namespace {

using editortest::NoBrowser;

} // namespace

// Each dialog's Help asks for its own page of the editor's help (missing here, which is told).
TEST_F(SilenceDialogsTest, HelpAsksForTheDialogsPage)
{
    // NoBrowser finds no help pages, so each Help click ends in a message box naming the page it
    // asked for.
    NoBrowser browser;
    platform::HelpOpener help(browser, ui, messages.caption());
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        int context;
    };
    const Case cases[] = {
        {"recording format", [&] { return std::make_unique<TRecSettingsForm>(acceptEveryRecordFormat, &help); }, 37},
        {"mute", [&] { return std::make_unique<TMuteForm>(false, &help); }, 31},
        {"insert silence", [&] { return std::make_unique<TInsertSilenceForm>(settings, messages, &help); }, 25},
        {"trim silence", [&] { return std::make_unique<TTrimSilenceForm>(settings, messages, &help); }, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        // The box is scripted before the click because it appears during the click. Its text is
        // the help page path built from the case's context number.
        ui.expectMessageBox(platform::IDOK, QStringLiteral("help/ZuqEditor/%1.html").arg(c.context));
        QTest::mouseClick(dialog->findChild<QPushButton*>("HelpButton"), Qt::LeftButton);
        // The box was consumed during the click itself, not later.
        EXPECT_TRUE(ui.allConsumed());
        // Asking for help leaves the dialog open.
        EXPECT_TRUE(dialog->isVisible());
    }
}
