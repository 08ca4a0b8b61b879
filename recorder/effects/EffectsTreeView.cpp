#include "recorder/effects/EffectsTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

namespace recorder {

namespace {

// The GUI thread's share of a fill: it takes entries for at most this long per tick.
constexpr qint64 kDrainBudgetMs = 8;
constexpr int kDrainIntervalMs = 15;
constexpr std::size_t kDrainBatch = 256;

} // namespace

EffectsTreeView::EffectsTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("EffectsTreeView"));
    setHeaderLabel(QStringLiteral("Effects"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    m_folderIcon = QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirClosedIcon));
    m_folderOpenIcon = QIcon::fromTheme(QStringLiteral("folder-open"), style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The icons are found and drawn once now, when the window is made, not in the middle of a fill.
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    for (const char* sample : {"a.wav", "a.mp3", "a.wma"})
        fileIcon(QString::fromLatin1(sample)).pixmap(side);
    m_folderIcon.pixmap(side);
    m_folderOpenIcon.pixmap(side);
}

QIcon EffectsTreeView::fileIcon(const QString& name)
{
    const QString extension = QFileInfo(name).suffix().toLower();
    auto found = m_fileIcons.constFind(extension);
    if (found != m_fileIcons.constEnd())
        return *found;
    // The desktop's icon for the file's type, else a generic sound file, else a plain file. Named
    // here rather than looked up in the MIME database, whose first use would hold up the fill.
    static const QHash<QString, QString> typeIcons{{QStringLiteral("wav"), QStringLiteral("audio-x-wav")},
                                                   {QStringLiteral("mp3"), QStringLiteral("audio-mpeg")},
                                                   {QStringLiteral("wma"), QStringLiteral("audio-x-ms-wma")}};
    const QIcon generic =
        QIcon::fromTheme(QStringLiteral("audio-x-generic"), style()->standardIcon(QStyle::SP_FileIcon));
    const QIcon icon = QIcon::fromTheme(typeIcons.value(extension), generic);
    m_fileIcons.insert(extension, icon);
    return icon;
}

void EffectsTreeView::startFill(const QString& root)
{
    clear();
    m_paths.clear();
    m_nodes.clear();
    m_folders.clear();
    // The root shows the folder's name; where it lies is its tooltip.
    const QString name = QFileInfo(root).fileName();
    auto* node = new QTreeWidgetItem(this, QStringList(name.isEmpty() ? root : name));
    node->setToolTip(0, root);
    QIcon icon = m_folderIcon;
    icon.addPixmap(m_folderOpenIcon.pixmap(16), QIcon::Selected);
    node->setIcon(0, icon);
    node->setData(0, Qt::UserRole, -1);
    node->setExpanded(true);
}

void EffectsTreeView::addEntries(std::vector<EffectEntry> entries)
{
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root)
        return;
    QIcon folderIcon = m_folderIcon;
    folderIcon.addPixmap(m_folderOpenIcon.pixmap(16), QIcon::Selected);
    for (EffectEntry& entry : entries) {
        QTreeWidgetItem* parent = entry.parent < 0 ? root : m_nodes.at(std::size_t(entry.parent));
        auto* node = new QTreeWidgetItem(parent, QStringList(entry.name));
        node->setIcon(0, entry.folder ? folderIcon : fileIcon(entry.name));
        // The tree is narrow beside the pads: a long name is read in full from its tooltip.
        node->setToolTip(0, entry.name);
        node->setData(0, Qt::UserRole, int(m_nodes.size()));
        m_nodes.push_back(node);
        m_folders.push_back(entry.folder);
        m_paths.push_back(std::move(entry.path));
    }
}

QString EffectsTreeView::fileOf(const QTreeWidgetItem* item) const
{
    if (!item || item->childCount() > 0)
        return {};
    const int entry = item->data(0, Qt::UserRole).toInt();
    if (entry < 0 || entry >= m_paths.size() || m_folders[std::size_t(entry)])
        return {};
    return m_paths.at(entry);
}

QStringList EffectsTreeView::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* EffectsTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only a file leaves the tree; a folder is not a pad's sound.
    const QString file = items.size() == 1 ? fileOf(items.front()) : QString();
    if (file.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

void EffectsTreeView::startDrag(Qt::DropActions)
{
    emit dragStarted();
    // A copy only: a drop taken as a move would take the node out of the tree.
    QTreeWidget::startDrag(Qt::CopyAction);
    emit dragEnded();
}

EffectTreeFiller::EffectTreeFiller(EffectsTreeView& tree, QString root, QObject* parent)
    : QObject(parent)
    , m_tree(tree)
    , m_root(std::move(root))
    , m_scan(m_root)
{
    m_timer.setInterval(kDrainIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &EffectTreeFiller::drain);
}

EffectTreeFiller::~EffectTreeFiller() = default;

void EffectTreeFiller::start()
{
    m_tree.startFill(m_root);
    m_scan.start();
    m_timer.start();
}

void EffectTreeFiller::abort()
{
    m_scan.abort();
}

void EffectTreeFiller::drain()
{
    QElapsedTimer spent;
    spent.start();
    bool any = false;
    for (;;) {
        std::vector<EffectEntry> batch = m_scan.take(kDrainBatch);
        if (batch.empty())
            break;
        any = true;
        m_tree.addEntries(std::move(batch));
        if (spent.elapsed() >= kDrainBudgetMs)
            break;
    }
    if (any)
        emit progressed(m_tree.paths().size());
    if (m_scan.done()) {
        m_timer.stop();
        emit finished(m_scan.aborted());
    }
}

} // namespace recorder
