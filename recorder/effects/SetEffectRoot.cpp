/*
 * Runs the modal window that fills the effects tree. The first show creates an EffectTreeFiller
 * that the window owns, and each progress signal rewrites the status text. While the filler runs,
 * reject is turned into an abort. The window closes only when the filler reports finished, and it
 * stores the folder when the walk was not aborted. ShowEffectTree picks the folder first, then
 * runs the window.
 */
#include "recorder/effects/SetEffectRoot.h"

#include "recorder/effects/EffectsTreeView.h"
#include "recorder/effects/LastSearchPath.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

TSetEffectRootForm::TSetEffectRootForm(EffectsTreeView& tree, platform::SettingsStore& store, QString folder,
                                       QWidget* parent)
    : QDialog(parent)
    , m_tree(tree)
    , m_store(store)
    , m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("SetEffectRootForm"));
    setWindowTitle(QStringLiteral("Locate Music"));
    setModal(true);
    auto* searching = new QLabel(QStringLiteral("Searching for audio files in\n%1").arg(m_folder), this);
    searching->setObjectName(QStringLiteral("FolderLabel"));
    searching->setWordWrap(true);
    m_status = new QLabel(spinnerText(0), this);
    m_status->setObjectName(QStringLiteral("StatusProgressLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    // Gives the status label at least the width of five dashes in its own font, so the row keeps a
    // minimum width whatever the status text is.
    m_status->setMinimumWidth(QFontMetrics(m_status->font()).horizontalAdvance(QStringLiteral("-----")));
    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    m_abort->setObjectName(QStringLiteral("AbortButton"));
    m_abort->setDefault(true);
    // Abort goes through reject, the same path that Escape and the frame's close take.
    connect(m_abort, &QPushButton::clicked, this, &TSetEffectRootForm::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_status);
    row->addStretch();
    row->addWidget(m_abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searching);
    layout->addLayout(row);
    setMinimumWidth(360);
}

TSetEffectRootForm::~TSetEffectRootForm() = default;

bool TSetEffectRootForm::aborted() const
{
    return m_aborted;
}

void TSetEffectRootForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent can run again when the window is shown again; m_started keeps it to one filler and
    // one walk.
    if (m_started)
        return;
    m_started = true;
    // Parented to the window, so the filler is destroyed with it.
    m_filler = new EffectTreeFiller(m_tree, m_folder, this);
    connect(m_filler, &EffectTreeFiller::progressed, this,
            [this](int64_t entries) { m_status->setText(spinnerText(entries)); });
    connect(m_filler, &EffectTreeFiller::finished, this, &TSetEffectRootForm::filled);
    m_filler->start();
}

void TSetEffectRootForm::reject()
{
    // The walk stops at its next entry; the window closes once the tree holds what was found.
    if (m_filler && m_filler->running()) {
        // Set before abort so that filled treats the walk as aborted whatever flag the filler
        // reports.
        m_aborted = true;
        // Stops further presses while the window waits for finished.
        m_abort->setEnabled(false);
        m_filler->abort();
        return;
    }
    // With no running filler (not started yet, or already finished) the window closes at once.
    QDialog::reject();
}

void TSetEffectRootForm::filled(bool aborted)
{
    // Either the user's abort or the filler's own counts.
    m_aborted = m_aborted || aborted;
    if (!m_aborted)
        writeLastSearchPath(m_store, effectRootKey(), m_folder);
    if (m_aborted)
        QDialog::reject();
    else
        accept();
}

bool ShowEffectTree(EffectsTreeView& tree, platform::SettingsStore& store, const platform::Messages& messages,
                    const QString& folder, QWidget* parent)
{
    QString root = folder;
    // A given folder skips the questions and the remembered value entirely.
    if (root.isEmpty()) {
        const std::optional<QString> chosen = chooseSearchFolder(store, messages, effectRootQuestions());
        if (!chosen)
            return false;
        root = *chosen;
    }
    TSetEffectRootForm form(tree, store, root, parent);
    // The exec result is ignored: an aborted fill still returns true, because the tree keeps what
    // it got.
    form.exec();
    return true;
}

} // namespace recorder
