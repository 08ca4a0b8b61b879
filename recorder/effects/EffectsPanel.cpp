/*
 * Ties the sound-effects tree, the locate button and the pads together on the recording window. At
 * construction it finds its widgets by object name, forwards the tree's drag start and end to the
 * pads, and starts a background fill. That filler lives in m_startUp until it finishes, or until
 * the user picks a folder, which aborts and drops it before the modal scan window refills the
 * tree.
 */
#include "recorder/effects/EffectsPanel.h"

#include "recorder/effects/EffectsTreeView.h"
#include "recorder/effects/LastSearchPath.h"
#include "recorder/effects/SetEffectRoot.h"
#include "recorder/pads/MusicPadPanel.h"
#include "recorder/transport/PlaybackControls.h"
#include "recorder/window/LiveOverdubbing.h"

#include "common/Util.h"
#include "controls/CoolButton.h"

#include <QFileInfo>

namespace recorder {

EffectsPanel::EffectsPanel(TLiveOvedubbingForm& form, const RecordingWindowServices& services)
    : QObject(&form)
    , m_form(form)
    , m_services(services)
    , m_tree(form.findChild<EffectsTreeView*>(QStringLiteral("EffectsTreeView")))
{
    auto* locate = form.findChild<controls::TCoolButton*>(QStringLiteral("SetRootCoolButton"));
    connect(locate, &controls::TCoolButton::OnClick, this, &EffectsPanel::SetRootCoolButtonClick);
    connect(m_tree, &EffectsTreeView::dragStarted, this, [this] { m_form.pads().treeDrag(true); });
    connect(m_tree, &EffectsTreeView::dragEnded, this, [this] { m_form.pads().treeDrag(false); });
    fillAtStart();
}

EffectsPanel::~EffectsPanel() = default;

void EffectsPanel::fillAtStart()
{
    QString folder;
    // The installed sets are tried in order, and the first one found is used.
    for (const char* set : {"Vexal Audio Sound Effects Set 1", "Vexal Audio Sound Effects Set 2"}) {
        folder = FindInstallFolderByUninstallKey(QString::fromLatin1(set));
        if (!folder.isEmpty())
            break;
    }
    // No sound-effect set is installed on this system: the tree comes back as the user left it.
    if (folder.isEmpty())
        folder = readLastSearchPath(m_services.settings, effectRootKey());
    // If the folder is missing or is not a directory, the tree stays empty.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    m_startUp = std::make_unique<EffectTreeFiller>(*m_tree, folder);
    connect(m_startUp.get(), &EffectTreeFiller::finished, this, [this] {
        // Ends after the signal, not inside it.
        QMetaObject::invokeMethod(this, [this] { m_startUp.reset(); }, Qt::QueuedConnection);
    });
    m_startUp->start();
}

void EffectsPanel::SetRootCoolButtonClick()
{
    if (m_form.voiceRecording() || m_form.musicRecording() || m_form.playback().transport().playing())
        return;
    // A start-up fill still running gives way to the folder the user chooses.
    if (m_startUp) {
        m_startUp->abort();
        m_startUp.reset();
    }
    const bool wasEnabled = m_tree->isEnabled();
    // The tree is disabled during the modal fill, and its earlier enabled state is restored
    // afterwards.
    m_tree->setEnabled(false);
    ShowEffectTree(*m_tree, m_services.settings, m_services.messages, QString(), &m_form);
    m_tree->setEnabled(wasEnabled);
}

} // namespace recorder
