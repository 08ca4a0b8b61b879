/*
 * Builds the functions the format step calls for its MP3 and WMA targets, each opening a new
 * dialog over the given window on every call, and installs them with the song information asker
 * into the recording window's services. The returned functions hold messages, settings and urls by
 * reference, so those objects must outlive every save that uses them.
 */
#include "recorder/tracks/TrackSaveDialogs.h"

#include "recorder/export/ID3Information.h"
#include "recorder/window/LiveOverdubbing.h"

#include <QComboBox>

namespace recorder {

ExportMp3Fn makeMp3Exporter(QWidget* parent, const platform::Messages& messages, platform::SettingsStore& settings,
                            platform::UrlOpener& urls, Mp3EncoderCalls calls)
{
    // parent and calls are copied into the function; messages, settings and urls are captured by
    // reference.
    return [=, &messages, &settings, &urls](const QString& source, const QString& target, int bitRate) {
        TWaveToMP3ConversionForm form(messages, settings, urls, calls, parent);
        // Any non-zero result from preparing the dialog becomes Cancelled, whatever its value; the
        // run's own result is returned unchanged.
        if (form.ConvertWaveToMp3(source, target) != 0)
            return SaveCode::Cancelled;
        bool cancelled = false;
        return form.ShowWaveToMp3Conversion(QStringLiteral("Save"), cancelled, bitRate);
    };
}

ExportWmaFn makeWmaExporter(QWidget* parent, const platform::Messages& messages, platform::SettingsStore& settings,
                            platform::UrlOpener& urls, WmaLibraryLoader loader)
{
    return [=, &messages, &settings, &urls](const QString& source, const QString& target,
                                            const std::optional<platform::codecs::WmaEncoderSettings>& keep) {
        TWMAExportForm form(messages, settings, urls, loader, parent);
        // The save has named the file and reports that path as saved.
        form.SetTargetFixed(true);
        if (keep) {
            // Kept settings the encoder offers for this source start the export at once; otherwise
            // the user picks among what it offers.
            const QString format = keep->format.text();
            // Runs once the encoder and format lists are filled. The export starts by itself only
            // when both kept names were found and are current. If the kept encoder is not offered,
            // the selection falls elsewhere, the texts differ, and the user picks.
            form.SetListsFilled([&form, keep, format] {
                form.SelectEncoderByName(keep->encoder);
                form.SelectFormatByName(format);
                form.SetAutoStart(form.encoderCombo->currentText() == keep->encoder
                                  && form.outputFormatCombo->currentText() == format);
            });
        }
        bool cancelled = false;
        // A non-zero export code is returned as it is; otherwise a user cancel maps to Cancelled
        // and success to 0.
        if (const int code = form.ExportFile(source, target, cancelled))
            return code;
        return cancelled ? SaveCode::Cancelled : 0;
    };
}

void useSaveWindows(RecordingWindowServices& services, platform::UrlOpener& urls)
{
    // settings and urls are held by reference for every later save; the window is supplied per
    // save.
    services.saveWindows = [&settings = services.settings, &urls](TrackSaveServices& save, QWidget* window) {
        save.exportMp3 = makeMp3Exporter(window, save.messages, settings, urls);
        save.exportWma = makeWmaExporter(window, save.messages, settings, urls);
        save.askSongInformation = makeSongInformationAsker(window, save.messages, urls);
    };
}

} // namespace recorder
