// The song information of a document: the fields the dialog shows, how OK puts them into the
// ID3v2 and ID3v1 tags, and what is written into a saved file at once, read back by mutagen; the
// dialog driven offscreen with a screenshot.
#include "editor/songinfo/SongInfo.h"

#include "editor/documents/DocumentTags.h"

#include "common/EditorMessages.h"
#include "platform/ui/Messages.h"
#include "tests/editor/tags/Id3TestSupport.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using testsupport::ScriptedInteraction;

namespace {

// Types text as key presses carrying it, as an input method gives text QTest cannot spell.
void typeText(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

TEST(SongInfoRules, TheFieldsGoIntoBothTags)
{
    SongInfoFields fields;
    fields.title = QStringLiteral("A title of exactly forty characters, yes");
    fields.artist = QStringLiteral("Ana Ruiz");
    fields.comment = QStringLiteral("Über die Brücke – 東京");
    fields.year = QStringLiteral("2026");
    fields.track = 7;
    const struct {
        const char* what;
        QString genre;
        uint8_t byte;
    } genres[] = {
        {"a name of the list", "Pop", 13},
        {"typed in another case", "pop", 13},
        {"the editor's own first genre", "Podcast", 0},
        {"a name the list lacks", "Chiptune", 255},
        {"none", "", 255},
    };
    for (const auto& g : genres) {
        SCOPED_TRACE(g.what);
        TDocumentRecord document;
        document.sourceKind = SourceKind::Wave;
        fields.genre = g.genre;
        applySongInfo(document, fields);
        ASSERT_TRUE(document.id3v2 && document.id3v1);
        EXPECT_EQ(document.id3v2->Genre(), g.genre);
        EXPECT_EQ(document.id3v1->Genre(), g.byte);
        EXPECT_EQ(document.id3v2->Title(), fields.title);
        EXPECT_EQ(document.id3v1->Title(), fields.title.left(30));
        EXPECT_EQ(document.id3v2->Comment(), fields.comment);
        EXPECT_EQ(document.id3v2->Track(), 7);
    }

    // A WAV with its ID3v2 tag gets no ID3v1 tag; an MP3 with its ID3v2 tag gets one made.
    TDocumentRecord wave;
    wave.sourceKind = SourceKind::Wave;
    wave.id3v2.emplace();
    applySongInfo(wave, fields);
    EXPECT_FALSE(wave.id3v1.has_value());
    TDocumentRecord mp3 = wave;
    mp3.sourceKind = SourceKind::Mp3;
    applySongInfo(mp3, fields);
    ASSERT_TRUE(mp3.id3v1.has_value());
    EXPECT_EQ(mp3.id3v1->Artist(), QStringLiteral("Ana Ruiz"));
    // An MP3 with its old tag alone keeps to that one.
    TDocumentRecord old;
    old.sourceKind = SourceKind::Mp3;
    old.id3v1.emplace();
    applySongInfo(old, fields);
    EXPECT_FALSE(old.id3v2.has_value());
    EXPECT_EQ(old.id3v1->Year(), QStringLiteral("2026"));
}

TEST(SongInfoRules, WhatTheDialogShows)
{
    TDocumentRecord document;
    document.sourceKind = SourceKind::Wave;
    SongInfoFields shown = songInfoShown(document, 2026);
    EXPECT_EQ(shown.year, QStringLiteral("2026"));
    EXPECT_EQ(shown.track, 1);
    EXPECT_TRUE(shown.title.isEmpty());

    document.id3v2.emplace();
    document.id3v2->SetTitle(QStringLiteral("Seven"));
    document.id3v2->SetGenre(QStringLiteral("PLONTIC"));
    document.id3v2->SetYear(QStringLiteral("1999"));
    shown = songInfoShown(document, 2026);
    EXPECT_EQ(shown.title, QStringLiteral("Seven"));
    EXPECT_EQ(shown.year, QStringLiteral("1999"));
    EXPECT_EQ(shown.track, 0);
    EXPECT_TRUE(shown.genre.isEmpty());

    // An MP3 shows its tags only when it holds both.
    document.sourceKind = SourceKind::Mp3;
    EXPECT_TRUE(songInfoShown(document, 2026).title.isEmpty());
    document.id3v1.emplace();
    EXPECT_EQ(songInfoShown(document, 2026).title, QStringLiteral("Seven"));

    const struct {
        SaveState state;
        bool changed;
        bool now;
    } writes[] = {{SaveState::Unchanged, true, true}, {SaveState::Unchanged, false, false},
                  {SaveState::Modified, true, false}, {SaveState::Untitled, true, false}};
    for (const auto& w : writes) {
        document.saveState = w.state;
        EXPECT_EQ(writesSongInfoNow(document, w.changed), w.now) << int(w.state) << w.changed;
    }
}

class SongInfoDialogTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    // Shows the dialog on the document; act runs once it is up, then the button is clicked.
    int show(TDocumentRecord& document, const std::function<void()>& act, QPushButton* TSongInfoForm::*button)
    {
        QTimer::singleShot(0, &form, [this, act, button] {
            act();
            QTest::mouseClick(form.*button, Qt::LeftButton);
        });
        return form.Show(document, 2026);
    }

    QString folder = testsupport::testFolder();
    ScriptedInteraction ui;
    platform::Messages messages = makeEditorMessages(ui);
    bool showBeforeSaveAs = true;
    TSongInfoForm form{messages, {[this] { return showBeforeSaveAs; }, [this](bool on) { showBeforeSaveAs = on; }},
                       nullptr};
};

// A saved WAV: the fields typed go into its "id3 " chunk at once, as mutagen reads it, non-Latin
// text and over-long fields included; the audio stays as it was. The "Do not show" box turns the
// preference off. A second OK without changes leaves the file alone; Cancel stores nothing.
TEST_F(SongInfoDialogTest, OkWritesASavedWaveAtOnce)
{
    TDocumentRecord document;
    document.sourceKind = SourceKind::Wave;
    document.saveState = SaveState::Unchanged;
    document.documentFile = wavefixtures::soxWave(folder + "/show.wav", 16, 2, 4000);
    const QByteArray audioBefore = wavefixtures::soxWaveInfo(document.documentFile).samples;
    const QString longArtist(300, QLatin1Char('x'));
    const int result = show(
        document,
        [&] {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Enter Song Information : show.wav"));
            EXPECT_EQ(form.yearEdit->text(), QStringLiteral("2026"));
            EXPECT_EQ(form.TrackEdit->value(), 1);
            EXPECT_FALSE(form.SongInfoCheckBox->isChecked());
            EXPECT_EQ(form.genreComboBox->itemText(0), QStringLiteral("A capella"));
            typeText(form.titleEdit, QStringLiteral("Ночной эфир"));
            QTest::keyClicks(form.artistEdit, longArtist);
            form.genreComboBox->setCurrentText(QStringLiteral("Speech"));
            form.SongInfoCheckBox->setChecked(true);
            const QImage image = form.grab().toImage();
            ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
            const QString path = QDir::current().filePath(QStringLiteral("screenshots/editor-song-info-filled.png"));
            EXPECT_TRUE(image.save(path));
            EXPECT_GE(image.width(), 460);
        },
        &TSongInfoForm::Button1);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(showBeforeSaveAs);
    const QJsonObject read = id3test::readWithMutagen(document.documentFile);
    EXPECT_EQ(id3test::frameOf(read, "TIT2")["text"].toArray().first().toString(), QStringLiteral("Ночной эфир"));
    EXPECT_EQ(id3test::frameOf(read, "TPE1")["text"].toArray().first().toString(), longArtist);
    EXPECT_EQ(id3test::frameOf(read, "TCON")["text"].toArray().first().toString(), QStringLiteral("Speech"));
    EXPECT_EQ(wavefixtures::soxWaveInfo(document.documentFile).samples, audioBefore);

    const QByteArray written = testsupport::hashOf(document.documentFile);
    EXPECT_EQ(show(document, [] {}, &TSongInfoForm::Button1), 1);
    EXPECT_EQ(show(document, [&] { QTest::keyClicks(form.albumEdit, "lost"); }, &TSongInfoForm::cancelButton), 2);
    EXPECT_EQ(testsupport::hashOf(document.documentFile), written);
    EXPECT_TRUE(document.id3v2->Album().isEmpty());
}

// Tab walks the fields in the order they are laid out (the track beside the year, then the genre
// and the description) and comes round again, and the year takes only the digits typed.
TEST_F(SongInfoDialogTest, TabFollowsTheLayoutAndTheYearTakesDigits)
{
    TDocumentRecord document;
    document.sourceKind = SourceKind::Wave;
    document.saveState = SaveState::Modified;
    QStringList visited;
    QString year;
    show(
        document,
        [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            for (int i = 0; i < 15; ++i) {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                // The edit fields inside the genre and track boxes stand for their boxes.
                if ((focus->parentWidget() == form.genreComboBox || focus->parentWidget() == form.TrackEdit))
                    focus = focus->parentWidget();
                visited << focus->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            form.yearEdit->setFocus();
            form.yearEdit->selectAll();
            QTest::keyClicks(form.yearEdit, "2o2x4-");
            year = form.yearEdit->text();
        },
        &TSongInfoForm::cancelButton);
    EXPECT_EQ(visited.join(' ').toStdString(),
              "titleEdit artistEdit albumEdit composerEdit yearEdit TrackEdit genreComboBox commentEdit languageEdit "
              "copyrightEdit linkEdit SongInfoCheckBox Button1 cancelButton titleEdit")
        << "the Help button is off without help";
    EXPECT_EQ(year, QStringLiteral("224"));
}

// A track past 100 is refused with its message and the dialog stays; an unsaved document keeps its
// tags for the next save and its file is not touched.
TEST_F(SongInfoDialogTest, ATrackPast100IsRefusedAndUnsavedDocumentsWait)
{
    TDocumentRecord document;
    document.sourceKind = SourceKind::Mp3;
    document.saveState = SaveState::Modified;
    document.documentFile = id3test::untaggedMp3("song.mp3");
    const QByteArray before = testsupport::hashOf(document.documentFile);
    ui.expectMessageBox(platform::IDOK, "Please fill valid track no. from 0 to 100.");
    const int result = show(
        document,
        [&] {
            form.TrackEdit->setValue(101);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            EXPECT_TRUE(form.isVisible());
            form.TrackEdit->setValue(100);
            QTest::keyClicks(form.titleEdit, "Later");
        },
        &TSongInfoForm::Button1);
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(document.id3v2 && document.id3v1);
    EXPECT_EQ(document.id3v1->Title(), QStringLiteral("Later"));
    EXPECT_EQ(document.id3v1->Track(), 100);
    EXPECT_EQ(testsupport::hashOf(document.documentFile), before);

    // Saved, the MP3 gets both tags at once.
    document.saveState = SaveState::Unchanged;
    EXPECT_EQ(show(document, [&] { QTest::keyClicks(form.albumEdit, "Live"); }, &TSongInfoForm::Button1), 1);
    const QJsonObject read = id3test::readWithMutagen(document.documentFile);
    EXPECT_EQ(id3test::frameOf(read, "TALB")["text"].toArray().first().toString(), QStringLiteral("Live"));
    EXPECT_EQ(read["v1"].toObject()["TIT2"].toString(), QStringLiteral("Later"));
}

// A WAV file that cannot be written keeps the dialog's word: 480 is shown, not taken for success.
TEST_F(SongInfoDialogTest, AFailedWriteIsTold)
{
    TDocumentRecord document;
    document.sourceKind = SourceKind::Wave;
    document.saveState = SaveState::Unchanged;
    document.documentFile = folder + "/gone.wav";
    ui.expectMessageBox(platform::IDOK, "Can not save ID3 Tag in wave file.");
    EXPECT_EQ(show(document, [&] { QTest::keyClicks(form.titleEdit, "x"); }, &TSongInfoForm::Button1), 1);
}

TEST(DocumentTags, OpenReadsTheTagsOfTheFile)
{
    const QString folder = testsupport::testFolder();
    // An MP3 with an ID3v1 tag alone: both tags, the ID3v2 one made from it.
    TDocumentRecord mp3;
    mp3.sourceKind = SourceKind::Mp3;
    mp3.documentFile = id3test::untaggedMp3("old.mp3");
    editor::TID3v1 written;
    written.SetTitle(QStringLiteral("Old"));
    written.SetGenre(13);
    ASSERT_TRUE(written.SaveToFile(mp3.documentFile));
    loadDocumentTags(mp3);
    ASSERT_TRUE(mp3.id3v2 && mp3.id3v1);
    EXPECT_EQ(mp3.id3v2->Title(), QStringLiteral("Old"));
    EXPECT_EQ(mp3.id3v2->Genre(), QStringLiteral("Pop"));

    // A WAV: the chunk's tag, written and read through the editor's chunk routines.
    TDocumentRecord wave;
    wave.sourceKind = SourceKind::Wave;
    wave.documentFile = wavefixtures::soxWave(folder + "/w.wav", 16, 1, 800);
    editor::TID3v2 tag;
    EXPECT_EQ(ReadId3ChunkFromWave(wave.documentFile, tag), kNoWaveTag);
    loadDocumentTags(wave);
    EXPECT_FALSE(wave.id3v2 || wave.id3v1);
    tag.SetTitle(QStringLiteral("Chunk"));
    ASSERT_EQ(WriteId3ChunkToWave(wave.documentFile, tag), 0);
    loadDocumentTags(wave);
    ASSERT_TRUE(wave.id3v2.has_value());
    EXPECT_EQ(wave.id3v2->Title(), QStringLiteral("Chunk"));
    EXPECT_EQ(WriteId3ChunkToWave(folder + "/missing.wav", tag), kCannotSaveWaveTag);
}

} // namespace
