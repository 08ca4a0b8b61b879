// The podcast builder as the welcome window opens it, with the recorder's real preferences: a new
// podcast's project is made in the temporary folder the preferences name, not in the system's.
#include "recorder/welcome/XvqBuilderRoads.h"

#include "common/ErrCodes.h"
#include "common/RecorderPreferences.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "podcast/builder/XvqMain.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace recorder;

namespace {

// The folder of the project the builder made for a new podcast of the wave, read while it is open.
QString newProjectFolder(XvqBuilderRoads& roads, const QString& wave)
{
    QString folder;
    QTimer::singleShot(0, [&folder] {
        auto* builder = qobject_cast<podcast::TXvqForm*>(QApplication::activeModalWidget());
        ASSERT_NE(builder, nullptr);
        folder = QFileInfo(builder->projectPath()).absolutePath();
        builder->reject();
    });
    roads.ShowXvqForNewPodcast(nullptr, wave, 0);
    return folder;
}

TEST(XvqBuilderRoads, NewPodcastProjectIsMadeInThePreferencesTemporaryFolder)
{
    const QString folder = testsupport::testFolder();
    const QString chosen = folder + "/chosen-temp";
    const QString changed = folder + "/changed-temp";
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QDir().mkpath(changed));
    const QString wave = folder + "/talk.wav";
    testsupport::writeFile(wave, wavefixtures::pcmWave(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 1, 8000, 16),
                                                       wavefixtures::sampleBytes(16000)));
    platform::MemorySettingsStore store;
    ASSERT_TRUE(store.writeString(QString::fromLatin1(kRecorderSettingsKey),
                                  QString::fromLatin1(PreferenceValue::TempPath), chosen + "/"));
    testsupport::ScriptedInteraction interaction;
    const platform::Messages messages = makeRecorderMessages(interaction);
    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine(backend);
    RecorderPreferences preferences(store, engine, messages);
    preferences.load();
    ASSERT_NE(QDir(QDir::tempPath()), QDir(chosen));
    XvqBuilderRoads roads(messages, store, preferences, nullptr);

    EXPECT_EQ(newProjectFolder(roads, wave), QDir(chosen).absolutePath());

    // A folder chosen in the preferences window is used from then on.
    interaction.expectMessageBox(platform::IDOK);
    RecorderPreferencesChoice choice;
    choice.tempFolder = changed;
    ASSERT_TRUE(preferences.accept(choice));
    EXPECT_EQ(newProjectFolder(roads, wave), QDir(changed).absolutePath());
    EXPECT_TRUE(interaction.allConsumed());
    // The builder takes its temporary project away when it closes.
    EXPECT_TRUE(QDir(chosen).isEmpty());
    EXPECT_TRUE(QDir(changed).isEmpty());
}

} // namespace
