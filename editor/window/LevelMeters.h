#pragma once
// The main window's two level meters, each under its clip lamp, in the colours of the scheme: the
// widgets the transport shows its levels on.

#include "editor/transport/TransportControls.h"

#include <QColor>

#include <array>

class QBoxLayout;
class QLabel;
class QWidget;

namespace controls {
class ColorScheme;
class TEQMeter;
} // namespace controls

namespace platform {
class Interaction;
}

class LevelMeters : public LevelView {
public:
    // Adds the meters and lamps to row, as children of parent; a meter's messages go through
    // interaction.
    LevelMeters(QWidget& parent, QBoxLayout& row, platform::Interaction& interaction);

    void showLevels(int left, int right, bool decay) override;
    void showClipLamps(bool left, bool right) override;

    // The lamps' and meters' colours of the scheme.
    void applyColors(const controls::ColorScheme& scheme);

private:
    void paintLamps();

    std::array<controls::TEQMeter*, 2> m_meters{};
    std::array<QLabel*, 2> m_lamps{};
    std::array<bool, 2> m_lit{};
    QColor m_clipOn{Qt::red};
    QColor m_clipOff{Qt::gray};
};
