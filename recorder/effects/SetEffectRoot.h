#pragma once
// TSetEffectRootForm, the small modal window that fills the sound-effects tree from a folder: it
// shows a spinning status text while the walk runs on a worker, stops it on "Abort" (the tree keeps
// what it has), and remembers the folder when the walk was not aborted. It closes itself when the
// tree is full.

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class Messages;
class SettingsStore;
}

namespace recorder {

class EffectsTreeView;
class EffectTreeFiller;

class TSetEffectRootForm : public QDialog {
    Q_OBJECT

public:
    TSetEffectRootForm(EffectsTreeView& tree, platform::SettingsStore& store, QString folder, QWidget* parent = nullptr);
    ~TSetEffectRootForm() override;

    bool aborted() const;

protected:
    // The walk starts when the window is shown.
    void showEvent(QShowEvent* event) override;
    // Closing the window by its frame or Escape is an abort.
    void reject() override;

private:
    void filled(bool aborted);

    EffectsTreeView& m_tree;
    platform::SettingsStore& m_store;
    QString m_folder;
    QLabel* m_status = nullptr;
    QPushButton* m_abort = nullptr;
    EffectTreeFiller* m_filler = nullptr;
    bool m_started = false;
    bool m_aborted = false;
};

// Chooses the folder (folder as given, else the remembered one or one the user browses to) and
// fills the tree from it under the window: true when the tree was filled, aborted or not; false when
// the user chose no folder.
bool ShowEffectTree(EffectsTreeView& tree, platform::SettingsStore& store, const platform::Messages& messages,
                    const QString& folder, QWidget* parent);

} // namespace recorder
