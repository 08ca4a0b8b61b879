#pragma once
// TPodcastWizardForm, the podcast wizard: the recording format of the new podcast (a quality preset
// or a custom rate, bit depth and channel count among the formats offered), then the music pads of
// the first page: the last-used pads restored, or up to twelve files chosen from a folder with the
// text each pad button shows. Back, Next and Finish walk its pages; Finish gives the choices as a
// PodcastWizardResult, which the recording window applies. The rules are in RecordingFormatChoice.h
// and WizardMusic.h.

#include "platform/wave/WaveFormat.h"
#include "recorder/wizard/RecordingFormatChoice.h"
#include "recorder/wizard/WizardMusic.h"

#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace platform {
class Messages;
class SettingsStore;
}

namespace recorder {

struct WizardStart {
    // The last-used pads; without any path the "Restore Music" page is left out.
    std::array<QString, kPadSlots> storedPaths;
    std::array<QString, kPadSlots> storedCaptions;
    // Where the last browsed folder is kept and how questions are asked; without them "Browse" does
    // nothing.
    platform::SettingsStore* settings = nullptr;
    const platform::Messages* messages = nullptr;
};

class TPodcastWizardForm : public QDialog {
    Q_OBJECT

public:
    TPodcastWizardForm(std::vector<OfferedFormat> offered, WizardStart start = {}, QWidget* parent = nullptr);
    ~TPodcastWizardForm() override;

    // The format the boxes show now.
    WaveFormatEx chosen() const;
    // What Finish gives the recording window.
    PodcastWizardResult result() const;

private:
    enum Page { QualityPage, RestorePage, LocatePage, ButtonTextPage };

    QWidget* createQualityPage();
    QWidget* createRestorePage();
    QWidget* createLocatePage();
    QWidget* createButtonTextPage();
    void selectQuality(Quality quality);
    void select(const OfferedFormat& format);
    void fillBits();
    void fillChannels();

    // Navigation over the pages shown.
    void step(int direction);
    void updateNavigation();
    // The restore page.
    void restoreBoxClicked();
    void setAllRestoreBoxes(bool checked);
    void restoreChoiceChanged();
    // The locate page.
    void browseClicked();
    void addFiles(const QStringList& paths);
    void showMusicList(int selected);
    // The button text page.
    void showButtonTexts();
    void assignClicked();
    void revertClicked();

    std::vector<OfferedFormat> m_offered;
    WizardStart m_start;
    WizardMusicList m_music;
    QString m_folder; // the folder the browse list shows

    QTabWidget* m_pages = nullptr;
    QComboBox* m_rate = nullptr;
    QComboBox* m_bits = nullptr;
    QComboBox* m_channels = nullptr;
    std::vector<QLabel*> m_boxLabels;
    std::array<QCheckBox*, kPadSlots> m_restoreBoxes{};
    QRadioButton* m_restoreYes = nullptr;
    QRadioButton* m_restoreNo = nullptr;
    QLabel* m_location = nullptr;
    QListWidget* m_browseList = nullptr;
    QListWidget* m_musicList = nullptr;
    QPushButton* m_addAll = nullptr;
    QPushButton* m_removeAll = nullptr;
    QListWidget* m_unassignedList = nullptr;
    QListWidget* m_assignedList = nullptr;
    QLineEdit* m_buttonText = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
};

// Shows the wizard modally over parent: its choices after Finish, none after Cancel. Every format
// is offered: the sound server converts what the input gives into the take's format.
std::optional<PodcastWizardResult> runPodcastWizard(QWidget* parent, const WizardStart& start);

} // namespace recorder
