/*
 * Builds the builder's first two pages: the welcome page and the podcast-type page. The welcome
 * page holds only a "do not show" check and a Next button; its fill and gather steps do nothing
 * and always proceed. The type page lays out the new/existing radios, the podcast-type combo, the
 * project file edit with browse and recent-projects combo, and the episode grid with its four
 * buttons. TXvqForm drives all of these through the page's public widget fields. The page itself
 * only moves the podcast type between typeBox and the record, and enableForNewPodcast switches
 * which half of the page can be used.
 */
#include "podcast/builder/XvqTypePage.h"

#include "podcast/builder/ItemsGridDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Creates a button with the given text and parent, and sets its object name from the Latin-1
// string.
QPushButton* namedButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The leading stretch pushes the buttons to the right. Back may be null, as on the welcome page,
// which has no page before it.
QHBoxLayout* navigationRow(QPushButton* back, QPushButton* next)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (back)
        row->addWidget(back);
    row->addWidget(next);
    return row;
}

} // namespace

XvqWelcomePage::XvqWelcomePage(QWidget* parent) : XvqPageWidget(XvqPage::Welcome, parent)
{
    // The window's band above the pages carries the heading.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    doNotShowCheck = new QCheckBox(tr("&Do not show Welcome Screen on Startup"), this);
    doNotShowCheck->setObjectName(QStringLiteral("DonotShowWelcomeCheckBox"));
    layout->addWidget(doNotShowCheck);
    QPushButton* next = namedButton(tr("&Next >>"), "WelcomeNextButton", this);
    layout->addLayout(navigationRow(nullptr, next));
    setNavigationButtons(nullptr, next);
}

void XvqWelcomePage::UIUpdate(PodcastRecord&, const XvqContext&) {}

StepVerdict XvqWelcomePage::Gather(PodcastRecord&, const XvqContext&)
{
    return StepVerdict::Proceed;
}

XvqPodcastTypePage::XvqPodcastTypePage(QWidget* parent) : XvqPageWidget(XvqPage::PodcastType, parent)
{
    newFeedRadio = new QRadioButton(tr("&Create a New Podcast/Podcast Feed:"), this);
    newFeedRadio->setObjectName(QStringLiteral("NewFeedRadioButton"));
    existingFeedRadio = new QRadioButton(tr("&Open Existing Podcast Feed"), this);
    existingFeedRadio->setObjectName(QStringLiteral("ExistingFeedRadioButton"));
    typeLabel = new QLabel(tr("Podcast Type :"), this);
    typeLabel->setObjectName(QStringLiteral("PodcastTypeLabel"));
    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("PodcastTypeComboBox"));
    typeBox->addItems({tr("Podcast Basic"), tr("Podcast with iTunes Tags")});
    typeLabel->setBuddy(typeBox);
    feedFileLabel = new QLabel(tr("Podcast File :"), this);
    feedFileLabel->setObjectName(QStringLiteral("FeedFileLabel"));
    feedFileEdit = new QLineEdit(this);
    feedFileEdit->setObjectName(QStringLiteral("FeedFilePathEdit"));
    feedFileLabel->setBuddy(feedFileEdit);
    browseButton = namedButton(tr("Bro&wse ..."), "FeedFileBrowseButton", this);
    mruCombo = new QComboBox(this);
    mruCombo->setObjectName(QStringLiteral("MruPdiCombo"));
    // Typed text is never added as an item, so the list holds only the stored recent projects.
    mruCombo->setEditable(true);
    mruCombo->setInsertPolicy(QComboBox::NoInsert);
    mruCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    gridLabel = new QLabel(tr("Podcast Episode Detail :"), this);
    gridLabel->setObjectName(QStringLiteral("ItemsGridLabel"));
    // Three columns (title, description, date) filled row by row by ShowPodcastItemsFromPDI.
    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("ItemsGrid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only, with a single whole-row selection whose row picks the episode to edit, upload or
    // delete.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Rows are the font's height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setItemDelegate(new ItemsGridDelegate(grid));
    gridLabel->setBuddy(grid);
    addButton = namedButton(tr("&Add Podcast"), "AddItem", this);
    editButton = namedButton(tr("&Edit Podcast"), "EditItem", this);
    deleteButton = namedButton(tr("&Delete Podcast"), "DeleteItem", this);
    uploadButton = namedButton(tr("&Upload Podcast"), "UploadItem", this);
    setUpGrid();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newFeedRadio);
    auto* typeRow = new QHBoxLayout;
    typeRow->addSpacing(24);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(typeBox);
    typeRow->addStretch();
    layout->addLayout(typeRow);
    layout->addWidget(existingFeedRadio);
    auto* fileGrid = new QGridLayout;
    fileGrid->setColumnMinimumWidth(0, 16);
    fileGrid->addWidget(feedFileLabel, 0, 1);
    fileGrid->addWidget(feedFileEdit, 0, 2);
    fileGrid->addWidget(browseButton, 0, 3);
    fileGrid->addWidget(mruCombo, 1, 2, 1, 2);
    fileGrid->setColumnStretch(2, 1);
    layout->addLayout(fileGrid);
    layout->addWidget(gridLabel);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(grid, 1);
    auto* gridButtons = new QVBoxLayout;
    for (QPushButton* button : {addButton, editButton, deleteButton, uploadButton})
        gridButtons->addWidget(button);
    gridButtons->addStretch();
    gridRow->addLayout(gridButtons);
    layout->addLayout(gridRow, 1);
    QPushButton* back = namedButton(tr("<< &Back"), "TypeBackButton", this);
    QPushButton* next = namedButton(tr("&Next >>"), "TypeNextButton", this);
    layout->addLayout(navigationRow(back, next));
    setNavigationButtons(back, next);

}

// Sets the headers and the fixed column widths; the form calls it again before each refill of the
// grid.
void XvqPodcastTypePage::setUpGrid()
{
    // The owner-drawn grid of older versions showed "&&" as one ampersand.
    grid->setHorizontalHeaderLabels({tr("Title"), tr("Description"), tr("Date & Time")});
    grid->setColumnWidth(0, 125);
    grid->setColumnWidth(1, 151);
    grid->setColumnWidth(2, 121);
}

// The type controls are usable only for a new podcast; the file, recent, grid and episode controls
// only for an existing one.
void XvqPodcastTypePage::enableForNewPodcast(bool newPodcast)
{
    typeLabel->setEnabled(newPodcast);
    typeBox->setEnabled(newPodcast);
    for (QWidget* widget : std::initializer_list<QWidget*>{feedFileLabel, feedFileEdit, browseButton, mruCombo,
                                                           gridLabel, grid, addButton, editButton, deleteButton,
                                                           uploadButton})
        widget->setEnabled(!newPodcast);
}

void XvqPodcastTypePage::UIUpdate(PodcastRecord& record, const XvqContext&)
{
    const FillGuard guard(*this);
    // Type 1 selects "Podcast with iTunes Tags"; any other value selects "Podcast Basic".
    typeBox->setCurrentIndex(record.PodcastType == 1 ? 1 : 0);
}

StepVerdict XvqPodcastTypePage::Gather(PodcastRecord& record, const XvqContext&)
{
    // An empty combo gives index -1, which would become 255 as a quint8; it is clamped to 0.
    record.PodcastType = quint8(qMax(0, typeBox->currentIndex()));
    return StepVerdict::Proceed;
}

} // namespace podcast
