#pragma once
// EffectsTreeView, the recording window's tree of sound-effect files beside the pads, and the filler
// that moves the entries of a folder walk (EffectTreeScan) into it a few at a time on the GUI
// thread, so the window stays responsive while thousands of files come in.
//
// The tree keeps the effects-file list: entry k is the path of the node with index k + 1 (node 0 is
// the root folder). A file node dragged out of the tree carries its file as a URL, which the pads
// take as they take any dropped file.

#include "recorder/effects/EffectTreeScan.h"

#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace recorder {

class EffectsTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit EffectsTreeView(QWidget* parent = nullptr);

    // Empties the tree and the file list and shows root as the only node.
    void startFill(const QString& root);
    // Adds entries of the walk under their folders' nodes, in order.
    void addEntries(std::vector<EffectEntry> entries);

    const QStringList& paths() const { return m_paths; }
    // The file of a node; empty for the root and for folders.
    QString fileOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* nodeOf(int entry) const { return m_nodes.at(std::size_t(entry)); }

signals:
    // A drag out of the tree begins and ends.
    void dragStarted();
    void dragEnded();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QIcon fileIcon(const QString& name);

    QStringList m_paths;
    std::vector<QTreeWidgetItem*> m_nodes; // by entry
    std::vector<bool> m_folders;           // by entry
    QIcon m_folderIcon;
    QIcon m_folderOpenIcon;
    QHash<QString, QIcon> m_fileIcons; // by lower-cased extension
};

// Fills a tree from a walk of root on a worker: the GUI thread takes what the walk found on a short
// timer, never for longer than a few milliseconds at a time.
class EffectTreeFiller : public QObject {
    Q_OBJECT

public:
    EffectTreeFiller(EffectsTreeView& tree, QString root, QObject* parent = nullptr);
    ~EffectTreeFiller() override;

    void start();
    void abort();
    bool aborted() const { return m_scan.aborted(); }
    bool running() const { return m_timer.isActive(); }
    int64_t found() const { return m_scan.found(); }

signals:
    // Each time entries came in: how many so far.
    void progressed(int64_t entries);
    // Everything found is in the tree.
    void finished(bool aborted);

private:
    void drain();

    EffectsTreeView& m_tree;
    QString m_root;
    EffectTreeScan m_scan;
    QTimer m_timer;
};

} // namespace recorder
