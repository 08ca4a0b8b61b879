// The File menu's recent files in the main window offscreen: what it lists after "E&xit" at the
// start and after each open, and what a click on an item opens, a file that is gone included.
#include "tests/editor/transport/TransportWindow.h"

#include "editor/window/RecentFiles.h"

#include "common/EditorPreferences.h"
#include "platform/audio/VirtualBackend.h"

#include <QAction>
#include <QMenu>

namespace {

class RecentFilesWindowTest : public transporttest::TransportWindow<platform::audio::VirtualBackend> {
protected:
    // The File menu's items after "E&xit", as captions.
    QStringList afterExit() const
    {
        const QList<QAction*> items = named<QMenu>("FileMenu")->actions();
        QStringList captions;
        bool past = false;
        for (QAction* item : items) {
            if (past)
                captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
            past = past || item->objectName() == "FileExitMenu";
        }
        return captions;
    }

    void clickRecent(int number)
    {
        auto* item = named<QAction>(QStringLiteral("RecentFileMenu%1").arg(number).toLatin1().constData());
        ASSERT_NE(item, nullptr) << number;
        item->trigger();
    }

    // The menu's items for the paths, newest first (long paths are shortened).
    static QStringList listed(const QStringList& paths)
    {
        QStringList captions{"-"};
        for (int i = 0; i < paths.size(); ++i)
            captions << recentFileCaption({i, paths[i]});
        return captions;
    }

    const QString kKey = QString::fromLatin1(kEditorSettingsKey);
};

} // namespace

TEST_F(RecentFilesWindowTest, TheMenuListsTheFilesOpenedLastAndOpensThem)
{
    makeWindow();
    EXPECT_EQ(afterExit(), QStringList()) << "no recent files: the menu ends with E&xit";
    window.reset();

    const QString gone = folder + "/gone.wav";
    settings.createKey(kKey);
    settings.writeString(kKey, "MRU 0", gone);
    makeWindow();
    EXPECT_EQ(afterExit(), listed({gone}));
    EXPECT_EQ(named<QAction>("RecentFileMenu0")->toolTip(), gone);

    const QString first = tone("first.wav", 0.2);
    const QString second = tone("second.wav", 0.2);
    open(first);
    open(second);
    EXPECT_EQ(afterExit(), listed({second, first, gone}));

    clickRecent(1);
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->documentFile, first);
    EXPECT_EQ(window->windowTitle(), "Vexal Audio Zuq Editor: first.wav");
    EXPECT_EQ(afterExit(), listed({first, second, gone}));

    // A file that is gone is told; the document open stays.
    interaction.expectMessageBox(platform::IDOK, "gone.wav does not exist");
    clickRecent(2);
    EXPECT_EQ(document()->documentFile, first);
    EXPECT_EQ(settings.readString(kKey, "MRU 0").value, first);
}
