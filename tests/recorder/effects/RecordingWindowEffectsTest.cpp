// The sound-effects tree in the recording window, driven as a user does: "Locate Music" with the
// folder browser and the scan window filling the tree, Abort, the folder remembered and the tree
// filled from it at the next start, a file dragged from the tree onto a pad, and screenshots of the
// scan window and of the window with a filled tree.
#include "recorder/effects/EffectsPanel.h"
#include "recorder/effects/EffectsTreeView.h"
#include "recorder/effects/LastSearchPath.h"
#include "recorder/effects/SetEffectRoot.h"
#include "recorder/pads/MusicPadPanel.h"

#include "controls/CoolButton.h"
#include "controls/EQBmpBtn.h"
#include "tests/platform/audio/EngineTestSupport.h"
#include "tests/recorder/WindowOnVirtualSound.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using namespace recorder;

namespace {

void saveScreenshot(const QImage& image, const QString& name)
{
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    ASSERT_TRUE(image.save(QDir::current().filePath(QStringLiteral("screenshots/%1.png").arg(name))));
}

class WindowEffects : public windowtest::WindowOnVirtualSound {
protected:
    void SetUp() override
    {
        effects = testsupport::testFolder() + "/Sound Effects";
        ASSERT_TRUE(QDir().mkpath(effects + "/Crowds"));
        jingle = enginetest::writeWave(effects + "/Crowds/Applause.wav", makePcmFormat(8000, 16, 2),
                                       enginetest::ramp16(300, 2, 100));
        ASSERT_FALSE(jingle.isEmpty());
        enginetest::writeWave(effects + "/Whoosh.wav", makePcmFormat(8000, 16, 2), enginetest::ramp16(200, 2, 5));
        windowtest::WindowOnVirtualSound::SetUp();
        window->trackRoads().setRecordingFormat(makePcmFormat(8000, 16, 2));
    }

    EffectsTreeView* tree() const { return window->findChild<EffectsTreeView*>(QStringLiteral("EffectsTreeView")); }
    controls::TCoolButton* locate() const
    {
        return window->findChild<controls::TCoolButton*>(QStringLiteral("SetRootCoolButton"));
    }
    QStringList nodeNames() const
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            names << (*it)->text(0);
        return names;
    }

    QString effects;
    QString jingle;
};

TEST_F(WindowEffects, LocateMusicFillsTheTreeFromTheChosenFolderAndRemembersIt)
{
    interaction.expectChooseFolder(effects, "Select effects folder");
    QTest::mouseClick(locate(), Qt::LeftButton);
    ASSERT_TRUE(interaction.allConsumed());

    EXPECT_EQ(nodeNames(), QStringList({"Sound Effects", "Crowds", "Applause.wav", "Whoosh.wav"}));
    EXPECT_EQ(tree()->topLevelItem(0)->toolTip(0), effects);
    EXPECT_EQ(tree()->paths(), QStringList({effects + "/Crowds", jingle, effects + "/Whoosh.wav"}));
    // Entry k of the file list belongs to node k + 1.
    EXPECT_EQ(tree()->fileOf(tree()->nodeOf(1)), jingle);
    EXPECT_TRUE(tree()->fileOf(tree()->nodeOf(0)).isEmpty());
    EXPECT_EQ(readLastSearchPath(store, effectRootKey()), effects);
    EXPECT_TRUE(tree()->isEnabled());

    tree()->expandAll();
    const QImage image = window->grab().toImage();
    EXPECT_FALSE(image.isNull());
    saveScreenshot(image, "recording-window-effects-tree");

    // The next time the remembered folder is offered first.
    interaction.expectMessageBox(platform::IDCANCEL, "Do you want to load the last set directory?");
    QTest::mouseClick(locate(), Qt::LeftButton);
    EXPECT_EQ(tree()->paths().size(), 3);
}

TEST_F(WindowEffects, AFileDraggedFromTheTreeLandsOnThePadAndAFolderDoesNot)
{
    interaction.expectChooseFolder(effects);
    QTest::mouseClick(locate(), Qt::LeftButton);
    ASSERT_EQ(tree()->paths().size(), 3);

    auto* pad = window->findChild<controls::TEQBmpButton*>(QStringLiteral("F3EffectButton"));
    // The model's indexes of the folder "Crowds" and of the file in it.
    QAbstractItemModel* model = tree()->model();
    const QModelIndex crowds = model->index(0, 0, model->index(0, 0));
    const QModelIndex applause = model->index(0, 0, crowds);
    ASSERT_EQ(applause.data().toString(), "Applause.wav");
    const auto dragOf = [model](const QModelIndex& index) {
        return std::unique_ptr<QMimeData>(model->mimeData({index}));
    };
    EXPECT_EQ(dragOf(crowds), nullptr) << "a folder does not leave the tree";
    const std::unique_ptr<QMimeData> data = dragOf(applause);
    ASSERT_NE(data, nullptr);

    // Dropped over the pad as a drag does: the window takes it once the drop has returned.
    emit tree()->dragStarted();
    const QPointF at = pad->mapTo(window.get(), QRectF(pad->rect()).center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    emit tree()->dragEnded();

    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pads().pads().slot(PadPage::First, 2).source == jingle; }));
    EXPECT_EQ(pad->Caption(), "Applause");
    // The first page comes back a while after the assignment.
    EXPECT_TRUE(window->pads().buttonLabelTimer().isActive());
    emit tree()->dragStarted();
    EXPECT_FALSE(window->pads().buttonLabelTimer().isActive());
    emit tree()->dragEnded();
}

TEST_F(WindowEffects, AbortKeepsWhatWasFoundAndForgetsTheFolder)
{
    for (int f = 0; f < 30; ++f) {
        const QString sub = QStringLiteral("%1/Set%2").arg(effects).arg(f);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (int i = 0; i < 40; ++i)
            QFile(QStringLiteral("%1/%2.mp3").arg(sub).arg(i)).open(QIODevice::WriteOnly);
    }
    TSetEffectRootForm form(*tree(), store, effects, window.get());
    const QImage image = form.grab().toImage();
    saveScreenshot(image, "set-effect-root-form");
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("AbortButton")), Qt::LeftButton);
    QTRY_VERIFY(!form.isVisible());
    EXPECT_TRUE(form.aborted());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_LE(tree()->paths().size(), 30 * 41 + 3);
    EXPECT_TRUE(readLastSearchPath(store, effectRootKey()).isEmpty());
    EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("StatusProgressLabel"))->text().isEmpty());
}

class WindowEffectsAtStart : public WindowEffects {
protected:
    void adjustServices(RecordingWindowServices&) override { writeLastSearchPath(store, effectRootKey(), effects); }
};

TEST_F(WindowEffectsAtStart, TheTreeComesBackFromTheRememberedFolderWithoutAQuestion)
{
    QTRY_COMPARE(tree()->paths().size(), 3);
    EXPECT_EQ(nodeNames().front(), "Sound Effects");
}

} // namespace
