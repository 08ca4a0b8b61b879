#pragma once
// The sound-effects tree wired to the recording window: "Locate Music" (SetRootCoolButton) fills it
// from a folder under the scan window, refused while something records or plays; at start it fills
// from the installed sound-effect set, else from the folder the tree showed last, in the background;
// a drag out of the tree holds the pads' return to the first page.

#include <QObject>

#include <memory>

namespace recorder {

class EffectsTreeView;
class EffectTreeFiller;
class TLiveOvedubbingForm;
struct RecordingWindowServices;

class EffectsPanel : public QObject {
    Q_OBJECT

public:
    // A child of the form, whose tree, button and pads exist already; the services outlive it.
    EffectsPanel(TLiveOvedubbingForm& form, const RecordingWindowServices& services);
    ~EffectsPanel() override;

    EffectsTreeView& tree() const { return *m_tree; }
    // The start-up fill still running; none once it ended.
    const EffectTreeFiller* startUpFill() const { return m_startUp.get(); }

    void SetRootCoolButtonClick();

private:
    void fillAtStart();

    TLiveOvedubbingForm& m_form;
    const RecordingWindowServices& m_services;
    EffectsTreeView* m_tree = nullptr;
    std::unique_ptr<EffectTreeFiller> m_startUp;
};

} // namespace recorder
