/*
 * Opens the podcast builder modally in four ways: plainly, on a new podcast from an audio file, on
 * such a podcast at its upload page, and on an existing project or feed. Each call builds a fresh
 * set of services and a builder on the stack, and that builder is destroyed when the call returns.
 */
#include "recorder/welcome/XvqBuilderRoads.h"

#include "common/RecorderPreferences.h"
#include "podcast/builder/XvqMain.h"
#include "recorder/export/ID3Information.h"

namespace recorder {

XvqBuilderRoads::XvqBuilderRoads(const platform::Messages& messages, platform::SettingsStore& settings,
                                 RecorderPreferences& preferences, platform::audio::AudioEngine* engine)
    : m_messages(messages), m_settings(settings), m_preferences(preferences), m_engine(engine)
{
}

podcast::XvqServices XvqBuilderRoads::services()
{
    // The temp path is read from the preferences each time the builder asks for it, not once here.
    podcast::XvqServices services{m_messages, m_settings, [this] { return m_preferences.GetTempPath(); }};
    services.editSongInformation = [this](QWidget* parent, TID3InfoRecord& info, bool& autofill) {
        TID3InfoForm form(m_messages, m_urls, parent);
        form.SetTagTarget(&info, true, autofill);
        // Cancel returns false and leaves autofill as it was; OK writes back the form's checkbox.
        if (form.exec() != QDialog::Accepted)
            return false;
        autofill = form.autofillChecked();
        return true;
    };
    services.audioEngine = m_engine;
    services.audioRoads = m_audioRoads;
    return services;
}

void XvqBuilderRoads::ShowXvq(QWidget* parent)
{
    podcast::TXvqForm builder(services(), parent);
    builder.ShowXvq();
}

void XvqBuilderRoads::ShowXvqForNewPodcast(QWidget* parent, const QString& audioFile, int podcastType)
{
    podcast::TXvqForm builder(services(), parent);
    builder.ShowXvqForNewPodcast(audioFile, podcastType);
}

void XvqBuilderRoads::ShowXvqForUpload(QWidget* parent, const QString& audioFile, int podcastType)
{
    podcast::TXvqForm builder(services(), parent);
    // When the new podcast cannot be prepared, nothing is shown. Otherwise the page is switched
    // before exec, so the builder opens on Upload.
    if (!builder.prepareForNewPodcast(audioFile, podcastType))
        return;
    builder.XvqPageControlChange(podcast::XvqPage::Upload);
    builder.exec();
}

void XvqBuilderRoads::ShowXvqForExistingPodcast(QWidget* parent, const QString& podcastFile)
{
    podcast::TXvqForm builder(services(), parent);
    builder.ShowXvqForExistingPodcast(podcastFile);
}

} // namespace recorder
