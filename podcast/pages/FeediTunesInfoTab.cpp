/*
 * Builds the iTunes page: text fields, two check boxes, a category list filled from a drop-down
 * menu, and an artwork path with a preview picture. UIUpdate fills the fields and remembers the
 * artwork path and link it was filled with. Gather writes everything back, derives the artwork
 * file name, decides the artwork link from those remembered values and the web link, and copies
 * the feed's subtitle, keywords and summary into item fields that are empty. Browsing reopens an
 * open-file dialog until a name without unsafe characters is taken or the dialog is cancelled,
 * offering to rename a file whose last unsafe character is a space. The Delete key removes the
 * selected categories.
 */
#include "podcast/pages/FeediTunesInfoTab.h"

#include "platform/ui/Messages.h"
#include "podcast/Log.h"
#include "podcast/builder/XvqPageRules.h"
#include "podcast/builder/XvqPageSupport.h"
#include "podcast/builder/XvqRules.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Message code shown when the artwork file exists but no image could be read from it.
constexpr int kPictureNotLoadedMessage = 1008;
// Message code shown when the typed artwork path is not an existing file.
constexpr int kPictureNotFoundMessage = 1027;
// Side of the square preview label, in pixels.
constexpr int kPictureSize = 96;
// Caption and patterns separated by "|": .jpg and .jpeg names in lower or upper case.
constexpr char kImageFilter[] = "JPG Files (*.jpg)|*.jpg;*.JPG;*.jpeg;*.JPEG";
constexpr char kBlankQuestion[] =
    "Having spaces between words in the artwork filename may cause problem in feed validation.\n"
    "We suggest you replace spaces with underscores [ _ ].\n\n"
    "                       Do you want to replace spaces with underscores?";
constexpr char kRenamedInformation[] = "Your filename has been changed to : ";
constexpr char kRenameFailed[] = "Unable to change the filename.";
constexpr char kInvalidNameError[] =
    "Please Enter Valid Filename Without SPACE,$ ,%&?*:/][}{)(^#@!\\+\\|=><; Characters.";

// A menu caption shows "&" doubled; the line it adds holds it once.
QString menuCaption(const QString& text)
{
    // A copy is made because replace works in place and the parameter is const; "Kids & Family"
    // becomes "Kids && Family".
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

FeediTunesInfoTab::FeediTunesInfoTab(QWidget* parent) : XvqPageWidget(XvqPage::FeediTunesInfo, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& caption, QWidget* field) {
        grid->addWidget(buddyLabel(caption, field, this), row, 0);
        // Each field spans columns 1 to 3, the width of the artwork row with its two buttons.
        grid->addWidget(field, row, 1, 1, 3);
        ++row;
    };
    m_subtitle = namedEdit("FeedSubtitleEdit", this);
    addRow(tr("&Subtitle :"), m_subtitle);
    m_keywords = namedEdit("SeriesSearchEdit", this);
    addRow(tr("&Keywords :"), m_keywords);
    m_owner = namedEdit("FeedOwnerEdit", this);
    addRow(tr("&Owner :"), m_owner);
    m_ownerEmail = namedEdit("FeedOwnerEmailEdit", this);
    addRow(tr("E-ma&il :"), m_ownerEmail);
    m_summary = namedMemo("FeedSummaryMemo", this);
    addRow(tr("Su&mmary :"), m_summary);
    m_explicit = new QCheckBox(tr("&Contains Explicit Information"), this);
    m_explicit->setObjectName(QStringLiteral("ExplicitCheckBox"));
    m_block = new QCheckBox(tr("&Prevent Episode"), this);
    m_block->setObjectName(QStringLiteral("BlockCheckBox"));
    // The check boxes share one row without captions, in columns 1 and 2.
    grid->addWidget(m_explicit, row, 1);
    grid->addWidget(m_block, row, 2);
    ++row;

    QPushButton* categoryButton = namedButton("SeriesCategoryButton", tr("Series Ca&tegory"), this);
    m_categoryMenu = new QMenu(this);
    m_categoryMenu->setObjectName(QStringLiteral("CategoryPopup"));
    // A category without subcategories becomes a single action; one with them becomes a submenu
    // holding one action per subcategory.
    for (const CategoryMenuEntry& entry : CategoryMenu()) {
        if (entry.subCategories.isEmpty()) {
            const QString line = CategoryLine(entry.category, QString());
            // The line is built from the unescaped names and captured by value, so each action
            // adds its own line, never the doubled-ampersand caption.
            connect(m_categoryMenu->addAction(menuCaption(entry.category)), &QAction::triggered, this,
                    [this, line] { CategoryPopupClick(line); });
            continue;
        }
        QMenu* sub = m_categoryMenu->addMenu(menuCaption(entry.category));
        for (const QString& subCategory : entry.subCategories) {
            const QString line = CategoryLine(entry.category, subCategory);
            connect(sub->addAction(menuCaption(subCategory)), &QAction::triggered, this,
                    [this, line] { CategoryPopupClick(line); });
        }
    }
    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("SeriesCategorySelected"));
    // Extended selection lets the Delete key remove several categories at once.
    m_categories->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_categories->installEventFilter(this);
    grid->addWidget(categoryButton, row, 0, Qt::AlignTop);
    grid->addWidget(m_categories, row, 1, 1, 3);
    ++row;

    m_image = namedEdit("FeedImageEdit", this);
    QPushButton* browse = namedButton("FeedImageBrowse", tr("Bro&wse ..."), this);
    QPushButton* remove = namedButton("RemoveImage", tr("&Remove"), this);
    grid->addWidget(buddyLabel(tr("&Artwork :"), m_image, this), row, 0);
    grid->addWidget(m_image, row, 1);
    grid->addWidget(browse, row, 2);
    grid->addWidget(remove, row, 3);
    ++row;
    m_picture = namedLabel("FeedImage", QString(), this);
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_picture, row, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);

    QPushButton* back = namedButton("iTunesFeedBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("iTunesFeedNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);

    reportEdits(m_subtitle, SIGNAL(textChanged(QString)));
    reportEdits(m_keywords, SIGNAL(textChanged(QString)));
    reportEdits(m_owner, SIGNAL(textChanged(QString)));
    reportEdits(m_ownerEmail, SIGNAL(textChanged(QString)));
    reportEdits(m_summary, SIGNAL(textChanged()));
    reportEdits(m_explicit, SIGNAL(toggled(bool)));
    reportEdits(m_block, SIGNAL(toggled(bool)));
    // Watching the model's row signals reports both additions from the menu and removals by the
    // Delete key.
    reportEdits(m_categories->model(), SIGNAL(rowsInserted(QModelIndex, int, int)));
    reportEdits(m_categories->model(), SIGNAL(rowsRemoved(QModelIndex, int, int)));
    reportEdits(m_image, SIGNAL(textChanged(QString)));
    // The button's own drop-down: under the button, or above it where the screen ends below.
    categoryButton->setMenu(m_categoryMenu);
    connect(browse, &QPushButton::clicked, this, &FeediTunesInfoTab::FeedImageBrowseClick);
    connect(remove, &QPushButton::clicked, this, &FeediTunesInfoTab::RemoveImageClick);
    connect(m_image, &QLineEdit::editingFinished, this, &FeediTunesInfoTab::FeedImageEditExit);
    connect(m_keywords, &QLineEdit::editingFinished, this, &FeediTunesInfoTab::SeriesSearchEditExit);
}

void FeediTunesInfoTab::SeriesSearchEditExit()
{
    const QString keywords = NormaliseKeywords(m_keywords->text());
    if (keywords != m_keywords->text())
        m_keywords->setText(keywords);
}

void FeediTunesInfoTab::UIUpdate(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    const FillGuard guard(*this);
    m_subtitle->setText(record.FeedSubtitle);
    m_keywords->setText(record.FeedKeywords);
    m_owner->setText(record.FeedOwner);
    m_ownerEmail->setText(record.FeedOwnerEmail);
    m_summary->setPlainText(record.FeedSummary);
    m_explicit->setChecked(IsYes(record.FeedExplicit));
    m_block->setChecked(IsYes(record.FeedBlock));
    // Cleared first so lines from an earlier fill do not pile up.
    m_categories->clear();
    m_categories->addItems(CategoryLines(record));
    m_image->setText(record.FeedImagePath);
    m_filledImagePath = record.FeedImagePath;
    // Both are remembered at fill time because Gather compares against them to decide whether to
    // keep the artwork link.
    m_filledImageLink = record.FeedImageLink;
    // If the picture cannot be read, loadPicture also empties the artwork field and shows its
    // error, even during a fill.
    if (record.FeedImagePath.isEmpty())
        clearPicture();
    else
        loadPicture(record.FeedImagePath);
}

StepVerdict FeediTunesInfoTab::Gather(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    record.FeedSubtitle = m_subtitle->text().trimmed();
    record.FeedKeywords = m_keywords->text().trimmed();
    record.FeedOwner = m_owner->text().trimmed();
    record.FeedOwnerEmail = m_ownerEmail->text().trimmed();
    record.FeedSummary = m_summary->toPlainText().trimmed();
    record.FeedExplicit = YesNo(m_explicit->isChecked());
    record.FeedBlock = YesNo(m_block->isChecked());
    QStringList lines;
    for (int i = 0; i < m_categories->count(); ++i)
        lines << m_categories->item(i)->text();
    // The lines go back in the order the list shows them.
    SetCategoriesFromLines(lines, record);
    record.FeedImagePath = m_image->text().trimmed();
    // Only the file name part is stored; for "C:/art/cover.jpg" that is "cover.jpg", and it is
    // empty without artwork.
    record.ArtworkFileName = record.FeedImagePath.isEmpty() ? QString() : QFileInfo(record.FeedImagePath).fileName();
    // Example: filled with "C:/art/cover.jpg", then removed, the link is cleared; filled without a
    // path but with a link the feed gave, and that link unchanged since, it stays.
    if (record.FeedImagePath.isEmpty()) {
        // Without artwork the feed must not keep announcing the one removed; a picture the feed gave
        // that was never on this computer stays.
        if (!m_filledImagePath.isEmpty() || record.FeedImageLink != m_filledImageLink)
            record.FeedImageLink.clear();
    } else if (!record.WebsiteLink.isEmpty()) {
        record.FeedImageLink = WebLinkOfFile(record.WebsiteLink, record.ArtworkFileName);
    } else if (QUrl(record.FeedImageLink).fileName() != record.ArtworkFileName) {
        record.FeedImageLink.clear();
    }
    // Only empty item fields take the feed's values; anything already typed for the item is left
    // as it is.
    if (record.ItemSubtitle.isEmpty())
        record.ItemSubtitle = record.FeedSubtitle;
    if (record.ItemKeywords.isEmpty())
        record.ItemKeywords = record.FeedKeywords;
    if (record.ItemSummary.isEmpty())
        record.ItemSummary = record.FeedSummary;
    return StepVerdict::Proceed;
}

void FeediTunesInfoTab::clearFields()
{
    XvqPageWidget::clearFields();
    // The preview is cleared as well, alongside the fields.
    clearPicture();
}

bool FeediTunesInfoTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only the Delete key on the category list is handled; returning true consumes it so the list
    // does not handle it too.
    if (watched == m_categories && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        SeriesCategorySelectedKeyDown();
        return true;
    }
    return XvqPageWidget::eventFilter(watched, event);
}

void FeediTunesInfoTab::CategoryPopupClick(const QString& line)
{
    m_categories->addItem(line);
}

void FeediTunesInfoTab::SeriesCategorySelectedKeyDown()
{
    // The selection is copied first; each item is then taken out by its current row, since rows
    // shift after every removal, and deleted because takeItem hands over ownership.
    const QList<QListWidgetItem*> selected = m_categories->selectedItems();
    for (QListWidgetItem* item : selected)
        delete m_categories->takeItem(m_categories->row(item));
}

void FeediTunesInfoTab::FeedImageBrowseClick()
{
    // The dialog runs through the context's messages, which are set only once UIUpdate or Gather
    // has supplied a context.
    if (m_context.messages == nullptr) {
        qCWarning(lcPodcast) << "the feed iTunes page was not filled before browsing";
        return;
    }
    platform::FileDialogRequest request;
    request.title = tr("Select Image File");
    request.filter = QString::fromLatin1(kImageFilter);
    request.fileMustExist = true;
    // The dialog starts on the artwork path currently in the field.
    request.fileName = m_image->text().trimmed();
    for (;;) {
        const platform::FileDialogResult chosen = m_context.messages->interaction().openFile(request);
        if (!chosen.accepted || chosen.files.isEmpty())
            return;
        const QString picked = chosen.files.first();
        // Set before acceptArtworkName, which may overwrite it with a renamed path, so the next
        // round opens on the picked or renamed file.
        request.fileName = picked;
        const QString taken = acceptArtworkName(picked, request.fileName);
        // An empty result reopens the dialog: after an invalid name, a refused rename, a failed
        // rename or a successful one.
        if (taken.isEmpty())
            continue;
        m_image->setText(taken);
        loadPicture(taken);
        return;
    }
}

QString FeediTunesInfoTab::acceptArtworkName(const QString& path, QString& offerAgain)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    const QString unsafe = QString::fromLatin1(kAggregatorUnsafeCharacters);
    QChar found;
    // The whole name is scanned and found keeps the last unsafe character met; "my cover.jpg" ends
    // with a space and leads to the rename question.
    for (const QChar c : name) {
        if (unsafe.contains(c))
            found = c;
    }
    if (found.isNull())
        return path;
    // When the last unsafe character is anything other than a space, no rename is offered; the
    // error is shown and the dialog reopens.
    if (found != QLatin1Char(' ')) {
        showXvqMessage(m_context, QString::fromLatin1(kInvalidNameError), platform::MB_OK | platform::MB_ICONERROR);
        return {};
    }
    const int answer = m_context.messages->ShowMessageBox(QString::fromLatin1(kBlankQuestion), QString(),
                                                          platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return {};
    // The new name stays in the same folder with every space turned into an underscore: "my
    // cover.jpg" becomes "my_cover.jpg".
    const QString renamed = QDir(file.absolutePath()).filePath(QString(name).replace(QLatin1Char(' '), QLatin1Char('_')));
    // QFile::rename never replaces an existing file, so no other picture is lost.
    if (!QFile::rename(path, renamed)) {
        showXvqMessage(m_context, QString::fromLatin1(kRenameFailed), platform::MB_OK | platform::MB_ICONERROR);
        return {};
    }
    showXvqMessage(m_context, QString::fromLatin1(kRenamedInformation) + renamed,
                   platform::MB_OK | platform::MB_ICONINFORMATION);
    // The dialog is shown again on the new name.
    offerAgain = renamed;
    // Even after a successful rename nothing is taken here; the dialog reopens on the new name, so
    // the user confirms it there.
    return {};
}

void FeediTunesInfoTab::FeedImageEditExit()
{
    const QString path = m_image->text().trimmed();
    if (path.isEmpty()) {
        clearPicture();
        return;
    }
    // isFile is false both for a missing path and for a folder; either way the preview is cleared
    // before the error.
    if (!QFileInfo(path).isFile()) {
        clearPicture();
        showXvqError(m_context, kPictureNotFoundMessage);
        return;
    }
    loadPicture(path);
}

void FeediTunesInfoTab::RemoveImageClick()
{
    m_image->clear();
    clearPicture();
}

void FeediTunesInfoTab::loadPicture(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // On failure the path is also emptied, so a later Gather does not store an artwork that cannot
    // be read.
    if (image.isNull()) {
        qCWarning(lcPodcast) << "artwork" << path << "not loaded:" << reader.errorString();
        clearPicture();
        m_image->clear();
        showXvqError(m_context, kPictureNotLoadedMessage);
        return;
    }
    // The image is scaled into the 96 by 96 label keeping its aspect ratio, with smooth filtering.
    m_picture->setPixmap(QPixmap::fromImage(image).scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void FeediTunesInfoTab::clearPicture()
{
    m_picture->clear();
}

} // namespace podcast
