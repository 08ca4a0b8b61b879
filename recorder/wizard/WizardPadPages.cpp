// The pad pages of the podcast wizard: "Restore Music", "Locate Music" and "Set Button Text".
#include "recorder/wizard/PodcastWizard.h"

#include "recorder/effects/LastSearchPath.h"

#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace recorder {

namespace {

// Unlike the dialog's own navigation buttons, these keep Qt's default autoDefault setting.
QPushButton* button(QWidget* parent, const char* text, const char* name)
{
    auto* made = new QPushButton(QString::fromLatin1(text), parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QListWidget* list(QWidget* parent, const char* name)
{
    auto* made = new QListWidget(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

// --- Restore Music ---

QWidget* TPodcastWizardForm::createRestorePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("RestorePage"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Do you want to use the music of your last podcast again?"), page));
    auto* group = new QGroupBox(QStringLiteral("[ Music Files ]"), page);
    group->setObjectName(QStringLiteral("FirstPageGroup"));
    auto* grid = new QGridLayout(group);
    // The grid fills by column: F1 to F6 down the first column, F7 to F12 down the second. For
    // example, s = 8 goes to row 2, column 1 and is labelled F9.
    for (int s = 0; s < kPadSlots; ++s) {
        auto* box = new QCheckBox(QStringLiteral("No Music"), group);
        box->setObjectName(QStringLiteral("RestoreCheckBox%1").arg(s + 1));
        const QString& path = m_start.storedPaths[std::size_t(s)];
        if (!path.isEmpty()) {
            const QString& caption = m_start.storedCaptions[std::size_t(s)];
            // A stored caption is shown as it is; without one, a caption is derived from the path.
            box->setText(QStringLiteral("F%1: %2").arg(s + 1).arg(caption.isEmpty() ? padCaptionOf(path) : caption));
            box->setToolTip(path);
            box->setChecked(true);
        } else {
            box->setText(QStringLiteral("F%1: No Music").arg(s + 1));
            // Slots without a stored path are disabled, and restoreBoxClicked and result() ignore
            // disabled boxes.
            box->setEnabled(false);
        }
        connect(box, &QCheckBox::clicked, this, &TPodcastWizardForm::restoreBoxClicked);
        m_restoreBoxes[std::size_t(s)] = box;
        grid->addWidget(box, s % 6, s / 6);
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    m_restoreYes = new QRadioButton(QStringLiteral("&Yes"), page);
    m_restoreYes->setObjectName(QStringLiteral("RestoreYesRadioButton"));
    m_restoreNo = new QRadioButton(QStringLiteral("&No"), page);
    m_restoreNo->setObjectName(QStringLiteral("RestoreNoRadioButton"));
    // No is the default; the constructor switches to Yes when any stored path exists.
    m_restoreNo->setChecked(true);
    // toggled fires on both check and uncheck, so this one connection also covers switching to No.
    connect(m_restoreYes, &QRadioButton::toggled, this, &TPodcastWizardForm::restoreChoiceChanged);
    auto* checkAll = button(page, "Check &All", "CheckAllButton");
    auto* uncheckAll = button(page, "&Uncheck All", "UncheckAllButton");
    connect(checkAll, &QPushButton::clicked, this, [this] { setAllRestoreBoxes(true); });
    connect(uncheckAll, &QPushButton::clicked, this, [this] { setAllRestoreBoxes(false); });
    row->addWidget(m_restoreYes);
    row->addWidget(m_restoreNo);
    row->addStretch();
    row->addWidget(checkAll);
    row->addWidget(uncheckAll);
    layout->addLayout(row);
    return page;
}

// Only boxes that are enabled and checked count. When none does, No is forced and both radios are
// disabled, so Yes cannot stand with nothing to restore. Forcing No also toggles Yes off, which
// shows the pad pages again.
void TPodcastWizardForm::restoreBoxClicked()
{
    const bool any = std::any_of(m_restoreBoxes.begin(), m_restoreBoxes.end(),
                                 [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); });
    if (!any)
        m_restoreNo->setChecked(true);
    m_restoreYes->setEnabled(any);
    m_restoreNo->setEnabled(any);
}

// Disabled boxes are left alone. setChecked does not emit clicked, so restoreBoxClicked is called
// here by hand.
void TPodcastWizardForm::setAllRestoreBoxes(bool checked)
{
    for (QCheckBox* box : m_restoreBoxes) {
        if (box->isEnabled())
            box->setChecked(checked);
    }
    restoreBoxClicked();
}

void TPodcastWizardForm::restoreChoiceChanged()
{
    // Restoring the last pads leaves nothing to choose.
    const bool choose = !m_restoreYes->isChecked();
    // The pages are hidden rather than removed, so their indices stay the same for step() and
    // result().
    m_pages->setTabVisible(LocatePage, choose);
    m_pages->setTabVisible(ButtonTextPage, choose);
    updateNavigation();
}

// --- Locate Music ---

QWidget* TPodcastWizardForm::createLocatePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("LocatePage"));
    auto* layout = new QGridLayout(page);
    auto* browse = button(page, "Bro&wse ...", "BrowseButton");
    connect(browse, &QPushButton::clicked, this, &TPodcastWizardForm::browseClicked);
    m_location = new QLabel(QStringLiteral("Current Location : "), page);
    m_location->setObjectName(QStringLiteral("LocationLabel"));
    m_location->setTextFormat(Qt::PlainText);
    layout->addWidget(browse, 0, 0);
    layout->addWidget(m_location, 0, 1, 1, 2);

    m_browseList = list(page, "BrowseListBox");
    // Extended selection lets Add take several files at once.
    m_browseList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_musicList = list(page, "MusicListBox");
    layout->addWidget(new QLabel(QStringLiteral("Files"), page), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Music To Be Used"), page), 1, 2);
    layout->addWidget(m_browseList, 2, 0);
    layout->addWidget(m_musicList, 2, 2);

    auto* column = new QVBoxLayout;
    auto* add = button(page, "&Add -->", "AddButton");
    m_addAll = button(page, "Add All =>", "AddAllButton");
    auto* remove = button(page, "<-- &Remove", "RemoveButton");
    m_removeAll = button(page, "<= Remove All", "RemoveAllButton");
    auto* up = button(page, "Move &Up", "MoveUpButton");
    auto* down = button(page, "Move &Down", "MoveDownButton");
    for (QPushButton* b : {add, m_addAll, remove, m_removeAll, up, down})
        column->addWidget(b);
    column->addStretch();
    layout->addLayout(column, 2, 1);
    // Add All stays off until a browse fills the file list, and Remove All stays off until music
    // is listed.
    m_addAll->setEnabled(false);
    m_removeAll->setEnabled(false);

    // musicFilesIn gives bare names, so each one is joined to m_folder. The lambda captures this,
    // so it reads the folder current at click time.
    const auto pathOf = [this](const QListWidgetItem* item) { return QDir(m_folder).filePath(item->text()); };
    connect(add, &QPushButton::clicked, this, [this, pathOf] {
        QStringList paths;
        for (int row = 0; row < m_browseList->count(); ++row) {
            if (m_browseList->item(row)->isSelected())
                paths << pathOf(m_browseList->item(row));
        }
        addFiles(paths);
    });
    connect(m_addAll, &QPushButton::clicked, this, [this, pathOf] {
        QStringList paths;
        for (int row = 0; row < m_browseList->count(); ++row)
            paths << pathOf(m_browseList->item(row));
        addFiles(paths);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // With no selection the row is -1 and remove does nothing. The selection then stays on the
        // same row, or on the new last one: removing row 2 of 3 selects row 1, and an empty list
        // gives -1.
        const int row = m_musicList->currentRow();
        m_music.remove(row);
        showMusicList(std::min(row, int(m_music.entries().size()) - 1));
    });
    connect(m_removeAll, &QPushButton::clicked, this, [this] {
        m_music.removeAll();
        showMusicList(-1);
    });
    // moveUp and moveDown return the entry's new index, so the selection follows the moved file.
    connect(up, &QPushButton::clicked, this, [this] { showMusicList(m_music.moveUp(m_musicList->currentRow())); });
    connect(down, &QPushButton::clicked, this, [this] { showMusicList(m_music.moveDown(m_musicList->currentRow())); });
    return page;
}

void TPodcastWizardForm::browseClicked()
{
    // Without a settings store or a way to ask questions, browsing is skipped entirely.
    if (!m_start.settings || !m_start.messages)
        return;
    const std::optional<QString> folder = chooseSearchFolder(*m_start.settings, *m_start.messages, wizardSearchQuestions());
    // When no folder comes back, the current folder and file list stay as they are.
    if (!folder)
        return;
    m_folder = *folder;
    m_browseList->clear();
    m_browseList->addItems(musicFilesIn(m_folder));
    // A long folder is shortened in its middle; the whole of it is the tooltip.
    const QString location = QStringLiteral("Current Location : ") + QDir::toNativeSeparators(m_folder);
    // The label's width at this moment decides where the text is cut.
    m_location->setText(m_location->fontMetrics().elidedText(location, Qt::ElideMiddle, m_location->width()));
    m_location->setToolTip(m_folder);
    // The folder is written back only after a folder was actually chosen.
    writeLastSearchPath(*m_start.settings, wizardSearchKey(), m_folder);
    m_addAll->setEnabled(m_browseList->count() > 0);
}

void TPodcastWizardForm::addFiles(const QStringList& paths)
{
    // The message appears only when some files were left out and a messages object is present; the
    // files that fit stay added either way.
    if (!m_music.addAll(paths) && m_start.messages)
        m_start.messages->ShowMessageBox(QStringLiteral("You have reached the maximum limit of assigning audio segments. "
                                                        "You can add 12 files maximum."),
                                         {}, platform::MB_OK | platform::MB_ICONINFORMATION);
    // The last entry is selected, so the newest file stays in view.
    showMusicList(int(m_music.entries().size()) - 1);
}

// Both pad pages are rebuilt from m_music. Navigation is refreshed too, because Next on the locate
// page depends on the list having entries.
void TPodcastWizardForm::showMusicList(int selected)
{
    m_musicList->clear();
    for (const ChosenMusic& entry : m_music.entries())
        m_musicList->addItem(QFileInfo(entry.path).fileName());
    m_musicList->setCurrentRow(selected);
    m_removeAll->setEnabled(!m_music.empty());
    showButtonTexts();
    updateNavigation();
}

// --- Set Button Text ---

QWidget* TPodcastWizardForm::createButtonTextPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ButtonTextPage"));
    auto* layout = new QGridLayout(page);
    m_unassignedList = list(page, "ChosenListBox");
    m_assignedList = list(page, "AssignedListBox");
    m_buttonText = new QLineEdit(page);
    m_buttonText->setObjectName(QStringLiteral("ButtonTextEdit"));
    auto* assign = button(page, "&Assign >>", "AssignButton");
    auto* revert = button(page, "<< &Revert", "RevertButton");
    layout->addWidget(new QLabel(QStringLiteral("Music"), page), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Button Text"), page), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Assigned"), page), 0, 2);
    layout->addWidget(m_unassignedList, 1, 0, 4, 1);
    layout->addWidget(m_buttonText, 1, 1);
    layout->addWidget(assign, 2, 1);
    layout->addWidget(revert, 3, 1);
    layout->addWidget(m_assignedList, 1, 2, 4, 1);
    layout->setRowStretch(4, 1);
    connect(m_unassignedList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Each item carries its entry index in UserRole, because the two lists split the entries
        // and their row numbers do not match positions in m_music.
        const QVariant index = row >= 0 ? m_unassignedList->item(row)->data(Qt::UserRole) : QVariant();
        m_buttonText->setText(index.isValid() ? m_music.entries()[index.toUInt()].text : QString());
    });
    connect(assign, &QPushButton::clicked, this, &TPodcastWizardForm::assignClicked);
    connect(m_buttonText, &QLineEdit::returnPressed, this, &TPodcastWizardForm::assignClicked);
    connect(revert, &QPushButton::clicked, this, &TPodcastWizardForm::revertClicked);
    return page;
}

void TPodcastWizardForm::showButtonTexts()
{
    // clear() resets the current row to -1, which blanks the text edit through currentRowChanged
    // before the first unassigned row is selected again.
    m_unassignedList->clear();
    m_assignedList->clear();
    const std::vector<ChosenMusic>& entries = m_music.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChosenMusic& entry = entries[i];
        auto* item = new QListWidgetItem(entry.assigned ? WizardMusicList::assignedText(entry)
                                                        : QFileInfo(entry.path).fileName());
        // The index refers to m_music, so both lists map back to the same entry whichever side it
        // appears on.
        item->setData(Qt::UserRole, uint(i));
        (entry.assigned ? m_assignedList : m_unassignedList)->addItem(item);
    }
    // Selecting row 0 fills the edit with that entry's text; with no unassigned entry left, the
    // edit is cleared.
    if (m_unassignedList->count() > 0)
        m_unassignedList->setCurrentRow(0);
    else
        m_buttonText->clear();
}

// This runs from the button and from Return in the text edit. After the rebuild, the assigned
// entry moves to the right list and the first unassigned entry becomes current.
void TPodcastWizardForm::assignClicked()
{
    const QListWidgetItem* item = m_unassignedList->currentItem();
    if (!item)
        return;
    m_music.assign(item->data(Qt::UserRole).toInt(), m_buttonText->text());
    showButtonTexts();
}

// The reverted entry keeps the text it was given, so selecting it again shows that text rather
// than the file name.
void TPodcastWizardForm::revertClicked()
{
    const QListWidgetItem* item = m_assignedList->currentItem();
    if (!item)
        return;
    m_music.revert(item->data(Qt::UserRole).toInt());
    showButtonTexts();
}

} // namespace recorder
