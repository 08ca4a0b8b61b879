// TMainForm's document buttons: one per open document on the button panel, with its popup menu
// to select or close the document.
#include "editor/window/MainForm.h"

#include "editor/window/MainFormRules.h"

#include "controls/RectBtnEx.h"

#include <QMenu>

using namespace controls;

// Builds a document's button on the button panel. It is a hidden toggle button with a border,
// captioned with the display name and hinted by documentHint. Its click and its Select item call
// documentButtonClicked, and its Close item calls CloseWavefilePopupMenuClick. Each of them
// captures the document's id rather than its list index, so the id still finds the right document
// after other documents close and the list shifts.
TQzv32RectBtnEx* TMainForm::createDocumentButton(const TDocumentRecord& document)
{
    auto* button = new TQzv32RectBtnEx(m_buttonPanel);
    button->setObjectName(QStringLiteral("DocumentButton"));
    button->setCaption(document.displayName);
    button->setToolTip(documentHint(document));
    button->setToggleButton(true);
    button->setDrawBorder(true);
    button->hide();
    const int32_t id = document.id;
    connect(button, &TQzv32RectBtnEx::OnClick, this, [this, id] { documentButtonClicked(id); });
    auto* popup = new QMenu(button);
    popup->setObjectName(QStringLiteral("WavefilePopupMenu"));
    // Select clicks the button.
    QAction* select = popup->addAction(QStringLiteral("Select"));
    select->setObjectName(QStringLiteral("SelectWavefilePopupMenu"));
    connect(select, &QAction::triggered, this, [this, id] { documentButtonClicked(id); });
    QAction* close = popup->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("CloseWavefilePopupMenu"));
    connect(close, &QAction::triggered, this, [this, id] { CloseWavefilePopupMenuClick(id); });
    button->setPopupMenu(popup);
    return button;
}

// Does nothing while the window is busy. Otherwise it holds the busy state across the close so
// that no other command runs meanwhile, and it resolves the id to its index only at this point.
void TMainForm::CloseWavefilePopupMenuClick(int32_t id)
{
    if (busy())
        return;
    setBusy(true);
    CloseDocumentAt(m_workspace.documents().indexOfId(id));
    setBusy(false);
}

void TMainForm::documentRenamed(const TDocumentRecord& document)
{
    // A document without views has no button, so it is skipped.
    if (DocumentViews* views = m_documentViews.of(&document)) {
        views->button->setCaption(document.displayName);
        views->button->setToolTip(documentHint(document));
    }
}

void TMainForm::LayOutDocumentButtons()
{
    const DocumentList& documents = m_workspace.documents();
    // Each document's button takes the rect at its position in the list, computed from the
    // document count and the panel's current size. A document without views leaves its rect
    // unused.
    const std::vector<QRect> rects =
        documentButtonRects(documents.count(), m_buttonPanel->width(), m_buttonPanel->height());
    for (int i = 0; i < documents.count(); ++i)
        if (DocumentViews* views = m_documentViews.of(documents.at(i)))
            views->button->setGeometry(rects[size_t(i)]);
}

void TMainForm::documentButtonClicked(int32_t id)
{
    const int index = m_workspace.documents().indexOfId(id);
    // When documentClickSelects refuses the click, which it decides from the clicked index, the
    // current index and whether recording is on, the current document is shown again and nothing
    // else changes.
    if (!documentClickSelects(index, m_workspace.documents().currentIndex(), recording())) {
        showCurrentDocument();
        return;
    }
    // A failed selection is reported, but the display and the panel are still refreshed for
    // whichever document is current afterwards.
    if (const int code = m_workspace.SelectDocument(index))
        m_services.messages.ShowErrorMessage(code);
    showCurrentDocument();
    afterDocumentButtonSelect(m_panel, *m_workspace.documents().current());
    applyPanel();
}
