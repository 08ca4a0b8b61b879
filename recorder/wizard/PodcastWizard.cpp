/*
 * Builds the wizard dialog as a tab widget of four pages (quality, restore, locate and button
 * text) with Back, Next, Finish and Cancel below it. The quality page drives three chained combo
 * boxes: a rate choice refills the bit list, a bit choice refills the channel list, and the lists
 * come from the offered formats through RecordingFormatChoice. Pages are hidden rather than
 * removed, so step() and updateNavigation() walk only the visible tabs. result() reads the widgets
 * and the shared WizardMusicList once the dialog is accepted, and runPodcastWizard runs the whole
 * dialog modally.
 */
#include "recorder/wizard/PodcastWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace recorder {

namespace {

// Gives the same "%1 Hz" form that rateTexts lists, so the result can be looked up with
// choiceIndex.
QString rateText(uint32_t rate)
{
    return QStringLiteral("%1 Hz").arg(rate);
}

QString bitText(int bits)
{
    return QStringLiteral("%1 Bit").arg(bits);
}

// The reverse of rateText: "44100 Hz" gives 44100, and a text without a number gives 0.
uint32_t rateOf(const QString& text)
{
    return QString(text).remove(QStringLiteral(" Hz")).toUInt();
}

// "16 Bit" gives 16, matching the "%1 Bit" form of bitText and bitTexts.
int bitsOf(const QString& text)
{
    return QString(text).remove(QStringLiteral(" Bit")).toInt();
}

} // namespace

// The restore page is built from m_start, so m_start must be moved in before the page constructors
// run.
TPodcastWizardForm::TPodcastWizardForm(std::vector<OfferedFormat> offered, WizardStart start, QWidget* parent)
    : QDialog(parent)
    , m_offered(std::move(offered))
    , m_start(std::move(start))
{
    setObjectName(QStringLiteral("PodcastWizardForm"));
    setWindowTitle(QStringLiteral("Podcast Wizard"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("LocatePageControl"));
    m_pages->addTab(createQualityPage(), QStringLiteral("Music &Quality"));
    m_pages->addTab(createRestorePage(), QStringLiteral("Restore &Music"));
    m_pages->addTab(createLocatePage(), QStringLiteral("&Locate Music"));
    m_pages->addTab(createButtonTextPage(), QStringLiteral("&Set Button Text"));
    // Without last-used pads there is nothing to restore.
    const bool stored =
        std::any_of(m_start.storedPaths.begin(), m_start.storedPaths.end(), [](const QString& p) { return !p.isEmpty(); });
    // Hiding the tab keeps the page indices fixed, so the Page enum still matches the tab
    // positions.
    m_pages->setTabVisible(RestorePage, stored);
    // The first addTab already set the current page before this connection, so updateNavigation is
    // also called by hand at the end of the constructor.
    connect(m_pages, &QTabWidget::currentChanged, this, &TPodcastWizardForm::updateNavigation);

    // The wizard's buttons in the order they are read: Back, Next, Finish, Cancel.
    const auto button = [this](const char* text, const char* name) {
        auto* made = new QPushButton(QString::fromLatin1(text), this);
        made->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, a focused button does not take over as default, so Finish stays
        // the dialog's default button.
        made->setAutoDefault(false);
        return made;
    };
    m_back = button("<< &Back", "BackButton");
    m_next = button("Ne&xt >>", "NextButton");
    auto* finish = button("&Finish", "FinishButton");
    finish->setDefault(true);
    auto* cancel = button("&Cancel", "CancelButton");
    connect(m_back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_back, m_next, finish, cancel})
        buttons->addWidget(b);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_pages);
    outer->addLayout(buttons);
    setMinimumWidth(560);
    // Matches the Yes and No buttons to the boxes as they were built: with no box both enabled and
    // checked, both radios are disabled and No stays set.
    restoreBoxClicked();
    // Checking Yes emits toggled, and restoreChoiceChanged then hides the Locate and Button Text
    // pages before the first navigation update.
    if (stored)
        m_restoreYes->setChecked(true);
    updateNavigation();
}

TPodcastWizardForm::~TPodcastWizardForm() = default;

QWidget* TPodcastWizardForm::createQualityPage()
{
    auto* quality = new QWidget(this);
    quality->setObjectName(QStringLiteral("QualityPage"));
    auto* layout = new QVBoxLayout(quality);
    const std::pair<Quality, const char*> presets[] = {
        {Quality::Cd, "CD Quality (Best)"},
        {Quality::Fm, "FM Quality (Good)"},
        {Quality::AmRadio, "AM Radio Quality (Small file size)"},
        {Quality::Custom, "Custom Audio Quality"},
    };
    std::vector<QRadioButton*> buttons;
    for (const auto& [preset, caption] : presets) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), quality);
        // The object names follow the enum value, so Quality0 is the CD preset and Quality3 is
        // Custom.
        button->setObjectName(QStringLiteral("Quality%1").arg(int(preset)));
        layout->addWidget(button);
        // The preset is copied into each lambda, so every button selects its own quality, and only
        // the button that is switched on reacts.
        connect(button, &QRadioButton::toggled, this, [this, preset = preset](bool on) {
            if (on)
                selectQuality(preset);
        });
        buttons.push_back(button);
    }
    auto* boxes = new QFormLayout;
    m_rate = new QComboBox(quality);
    m_rate->setObjectName(QStringLiteral("SampleRateComboBox"));
    m_bits = new QComboBox(quality);
    m_bits->setObjectName(QStringLiteral("BitsComboBox"));
    m_channels = new QComboBox(quality);
    m_channels->setObjectName(QStringLiteral("ChannelsComboBox"));
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Sample Rate", m_rate}, {"Bits", m_bits}, {"Channels", m_channels}};
    for (const auto& [text, box] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), quality);
        // The labels are kept in row order (rate, bits, channels) so that selectQuality can enable
        // or disable them together with their boxes.
        m_boxLabels.push_back(label);
        boxes->addRow(label, box);
    }
    layout->addLayout(boxes);
    layout->addStretch();
    // The rate box is filled before its signal is connected, so adding the items does not trigger
    // fillBits; select() below fills the bit and channel boxes.
    m_rate->addItems(rateTexts(m_offered));
    connect(m_rate, &QComboBox::currentIndexChanged, this, &TPodcastWizardForm::fillBits);
    connect(m_bits, &QComboBox::currentIndexChanged, this, &TPodcastWizardForm::fillChannels);
    select(qualityFormat(Quality::Cd));
    // No radio is checked yet, so this emits toggled(true), and selectQuality(Cd) repeats the CD
    // selection and disables the boxes.
    buttons.front()->setChecked(true);
    return quality;
}

// The boxes can only be edited under Custom, and choosing Custom first loads the CD values (44100
// Hz, 16 Bit, Stereo) as a starting point.
void TPodcastWizardForm::selectQuality(Quality quality)
{
    select(qualityFormat(quality));
    for (QComboBox* box : {m_rate, m_bits, m_channels})
        box->setEnabled(quality == Quality::Custom);
    for (QLabel* label : m_boxLabels)
        label->setEnabled(quality == Quality::Custom);
}

// Each box is set only after its list has been refilled for the choice above it. A value that is
// not offered falls back to index 0, so a list without 44100 Hz starts at its first rate.
void TPodcastWizardForm::select(const OfferedFormat& format)
{
    m_rate->setCurrentIndex(choiceIndex(rateTexts(m_offered), rateText(format.rate)));
    // setCurrentIndex emits no signal when the index does not change, so the dependent lists are
    // refilled explicitly here.
    fillBits();
    m_bits->setCurrentIndex(choiceIndex(bitTexts(m_offered, rateOf(m_rate->currentText())), bitText(format.bits)));
    fillChannels();
    const QString channels = format.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    m_channels->setCurrentIndex(choiceIndex(
        channelTexts(m_offered, rateOf(m_rate->currentText()), bitsOf(m_bits->currentText())), channels));
}

// The choice is kept by position, not by text. If "16 Bit" was at index 1 and the new rate offers
// only 16 bits, index 1 is out of range and the choice falls to 0.
void TPodcastWizardForm::fillBits()
{
    const int previous = m_bits->currentIndex();
    // Blocking the signals stops clear() and addItems() from calling fillChannels on a half-built
    // list; it is called once at the end instead.
    const QSignalBlocker quiet(m_bits);
    m_bits->clear();
    const QStringList texts = bitTexts(m_offered, rateOf(m_rate->currentText()));
    m_bits->addItems(texts);
    // An empty text matches no entry, so choiceIndex returns the previous index when it still fits
    // the new list, or 0.
    m_bits->setCurrentIndex(choiceIndex(texts, QString(), previous));
    fillChannels();
}

void TPodcastWizardForm::fillChannels()
{
    const int previous = m_channels->currentIndex();
    m_channels->clear();
    const QStringList texts = channelTexts(m_offered, rateOf(m_rate->currentText()), bitsOf(m_bits->currentText()));
    m_channels->addItems(texts);
    m_channels->setCurrentIndex(choiceIndex(texts, QString(), previous));
}

WaveFormatEx TPodcastWizardForm::chosen() const
{
    return chosenFormat(m_rate->currentText(), m_bits->currentText(), m_channels->currentText());
}

// Restore is given only when the restore page is shown and Yes is checked. Otherwise Assign is
// given with every listed file, assigned or not, and when no files are listed pads stays Keep.
PodcastWizardResult TPodcastWizardForm::result() const
{
    PodcastWizardResult result;
    result.format = chosen();
    if (m_pages->isTabVisible(RestorePage) && m_restoreYes->isChecked()) {
        result.pads = WizardPads::Restore;
        // Disabled boxes stand for slots without a stored path, so they never count as restored,
        // even if checked.
        for (std::size_t s = 0; s < m_restoreBoxes.size(); ++s)
            result.restore[s] = m_restoreBoxes[s]->isEnabled() && m_restoreBoxes[s]->isChecked();
    } else if (!m_music.empty()) {
        result.pads = WizardPads::Assign;
        result.files = m_music.entries();
    }
    return result;
}

// Hidden tabs are skipped. For example, with the restore page hidden, Next from the quality page
// (0) goes past page 1 to Locate (2). When no visible page lies in that direction, the current
// page stays.
void TPodcastWizardForm::step(int direction)
{
    for (int page = m_pages->currentIndex() + direction; page >= 0 && page < m_pages->count(); page += direction) {
        if (m_pages->isTabVisible(page)) {
            m_pages->setCurrentIndex(page);
            return;
        }
    }
}

// Next needs a visible page after the current one. It is also held back on the restore page while
// Yes is set, and on the locate page while no music is listed.
void TPodcastWizardForm::updateNavigation()
{
    const int current = m_pages->currentIndex();
    int last = current;
    for (int page = current + 1; page < m_pages->count(); ++page) {
        if (m_pages->isTabVisible(page))
            last = page;
    }
    // The quality page is never hidden, so every later page has somewhere to go back to.
    m_back->setEnabled(current > 0);
    bool next = last != current;
    if (current == RestorePage && m_restoreYes->isChecked())
        next = false;
    if (current == LocatePage && m_music.empty())
        next = false;
    m_next->setEnabled(next);
}

std::optional<PodcastWizardResult> runPodcastWizard(QWidget* parent, const WizardStart& start)
{
    // The predicate accepts every combination, so all 48 formats are offered (12 rates by 2 bit
    // depths by 2 channel counts).
    TPodcastWizardForm wizard(offeredFormats([](const OfferedFormat&) { return true; }), start, parent);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return wizard.result();
}

} // namespace recorder
