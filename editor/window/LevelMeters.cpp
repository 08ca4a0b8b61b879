/*
 * Builds two columns, each a clip lamp above a level meter, and keeps their state. Levels go
 * straight to the meters. The lamps are repainted from the lit flags and the scheme's on and off
 * colours whenever either of them changes.
 */
#include "editor/window/LevelMeters.h"

#include "controls/ColorScheme.h"
#include "controls/EQMeter.h"
#include "platform/base/Colors.h"

#include <QBoxLayout>
#include <QLabel>

using namespace controls;

LevelMeters::LevelMeters(QWidget& parent, QBoxLayout& row, platform::Interaction& interaction)
{
    // Index 0 is the left channel and 1 the right, in these names, in the widget arrays, in
    // showLevels and in m_lit.
    const std::array<const char*, 2> meters{"EQMeter1", "EQMeter2"};
    const std::array<const char*, 2> lamps{"LeftClipLamp", "RightClipLamp"};
    for (size_t i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        m_lamps[i] = new QLabel(&parent);
        m_lamps[i]->setObjectName(QString::fromLatin1(lamps[i]));
        m_lamps[i]->setFixedSize(14, 6);
        m_lamps[i]->setAutoFillBackground(true);
        m_meters[i] = new TEQMeter(&parent);
        m_meters[i]->setObjectName(QString::fromLatin1(meters[i]));
        m_meters[i]->setFixedSize(14, 40);
        m_meters[i]->setMin(0);
        m_meters[i]->setMax(100);
        m_meters[i]->setBarCount(1);
        m_meters[i]->setBarWidth(14);
        m_meters[i]->setShowHistory(true);
        m_meters[i]->setInteraction(&interaction);
        column->addWidget(m_lamps[i]);
        column->addWidget(m_meters[i]);
        row.addLayout(column);
    }
    // m_lit starts all false, so both lamps are painted off in the default grey until a scheme is
    // applied.
    paintLamps();
}

void LevelMeters::showLevels(int left, int right, bool decay)
{
    m_meters[0]->setBarValue(0, left);
    m_meters[1]->setBarValue(0, right);
    if (decay)
        for (TEQMeter* meter : m_meters)
            meter->Decay();
}

void LevelMeters::showClipLamps(bool left, bool right)
{
    m_lit = {left, right};
    paintLamps();
}

void LevelMeters::applyColors(const ColorScheme& scheme)
{
    m_clipOn = platform::colorFromRef(scheme.GetSchemeColor(EditorColor::ClippingLightOn));
    m_clipOff = platform::colorFromRef(scheme.GetSchemeColor(EditorColor::ClippingLightOff));
    const QColor background = platform::colorFromRef(scheme.GetSchemeColor(EditorColor::LedBackground));
    for (TEQMeter* meter : m_meters)
        meter->setBgColor(background);
    // Repaints at once, so a lamp that is lit now takes the new on colour without waiting for the
    // next clip report.
    paintLamps();
}

void LevelMeters::paintLamps()
{
    for (size_t i = 0; i < m_lamps.size(); ++i) {
        QPalette palette = m_lamps[i]->palette();
        // The Window role is what the label fills its background with, because the constructor
        // turned autoFillBackground on.
        palette.setColor(QPalette::Window, m_lit[i] ? m_clipOn : m_clipOff);
        m_lamps[i]->setPalette(palette);
    }
}
