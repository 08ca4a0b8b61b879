#pragma once
// The recording window's music pads wired to its widgets: the twelve pad buttons F1EffectButton ..
// F12EffectButton, their popup menu (assign, unassign, looping), the Load
// and Save buttons of pad lists, "Current" and "Stop All Segments", the window's keys (function
// keys, Esc, the record letters and the keypad's zoom) and the music-track library's news that a
// pad stopped. The rules are MusicPads'. Files dropped on a pad reach it through the window.

#include "recorder/pads/MusicPads.h"
#include "recorder/tracks/TrackLoader.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;

namespace controls {
class TEQBmpButton;
}

namespace recorder {

class TLiveOvedubbingForm;
struct RecordingWindowServices;

class MusicPadPanel : public QObject {
    Q_OBJECT

public:
    // A child of the form, whose pad widgets exist already; the services outlive it.
    MusicPadPanel(TLiveOvedubbingForm& form, const RecordingWindowServices& services);
    ~MusicPadPanel() override;

    MusicPads& pads() { return *m_pads; }
    controls::TEQBmpButton* button(int slot) const { return m_buttons[std::size_t(slot)]; }
    QMenu* popupMenu() const { return m_menu; }

    // The window closes: every pad stops, and the first page is kept as the last-used pads.
    void windowClosing();
    // The pad list buttons.
    void loadListClicked();
    void saveListClicked();
    // A file dropped on a pad: assigned to it, and the first page comes back a while later.
    void assignDropped(int slot, const QString& path);
    // A drag out of the effects tree holds the first page's return until it ends.
    void treeDrag(bool running);
    const QTimer& buttonLabelTimer() const { return m_buttonLabelTimer; }

protected:
    // The window's key-ups (seen before its controls see them) and the library's messages to the
    // window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows a page on the pad buttons: each slot's caption (or "F1".."F12"), in bold while it holds
    // a file, pressed while it plays, the loop picture while it loops.
    void UpdateSegmentButtons(PadPage page);
    void menuAboutToShow();
    void assignClicked();
    void loopClicked();
    // The window's keys: F1..F12 fire the pads, Esc stops them, O, R and U press the record buttons
    // and the keypad's *, + and - zoom.
    bool keyReleased(const QKeyEvent& event, QWidget* receiver);

    TLiveOvedubbingForm& m_form;
    const RecordingWindowServices& m_services;
    TrackLoadServices m_loadServices;
    std::array<controls::TEQBmpButton*, kPadSlots> m_buttons{};
    QMenu* m_menu = nullptr;
    QAction* m_assignItem = nullptr;
    QAction* m_loopItem = nullptr;
    int m_menuSlot = -1;
    // Shows the first page again a while after an assignment.
    QTimer m_buttonLabelTimer;
    std::unique_ptr<MusicPads> m_pads;
};

} // namespace recorder
