#include "editor/effects/EffectControls.h"

#include "common/Log.h"
#include "controls/CoolButton.h"

#include <QBoxLayout>
#include <QMenu>

using controls::TCoolButton;

EffectControls::EffectControls(EffectCommandsHost& host, EditHost& edits, EditCommands& commands,
                               ControlPanel& panel, QMenu& effectsMenu, QWidget& parent, QBoxLayout& row,
                               const EffectServices& services)
    : m_services(services)
    , m_commands(host, edits, commands, services.runner, services.messages, panel)
    , m_popup(new QMenu(&parent))
    , m_menus(effectsMenu, *m_popup, [this](const void* entry) { run(entry); })
{
    m_popup->setObjectName(QStringLiteral("EffectsPopupMenu"));
    m_commands.modules().LoadEffectPlugins(m_services.folder);
    m_menus.AddEffectMenuItems(m_commands.modules());
    qCInfo(lcCommon) << m_commands.modules().modules().size() << "effect modules loaded from" << m_services.folder;

    const auto button = [&](const QString& name, const QString& caption) {
        auto* made = new TCoolButton(controls::ControlVariant::Editor, &parent);
        made->setObjectName(name);
        made->setCaption(caption);
        made->setTransparent(true);
        made->setMinimumSize(64, 26);
        row.addWidget(made);
        return made;
    };
    for (int i = 1; i <= kQuickEffectButtons; ++i) {
        m_buttons[size_t(i - 1)] = button(QStringLiteral("EffectsButton%1").arg(i), quickEffectButtonCaption(i));
        QObject::connect(m_buttons[size_t(i - 1)], &TCoolButton::OnClick, m_buttons[size_t(i - 1)],
                         [this, i] { effectsButtonClick(i); });
    }
    m_moreButton = button(QStringLiteral("MoreEffectsButton"), QStringLiteral("More..."));
    QObject::connect(m_moreButton, &TCoolButton::OnClick, m_moreButton, [this] { MoreEffectsButtonClick(); });
}

EffectControls::~EffectControls()
{
    m_menus.FreeEffectMenuItems(m_commands.modules());
    m_commands.modules().UnloadEffectPlugins();
}

QList<QObject*> EffectControls::effectControls() const
{
    QList<QObject*> controls;
    // The record cleaner's hidden items are reached through the Tools menu, which is switched on
    // its own.
    for (QAction* item : m_menus.effectItems())
        if (item->isVisible())
            controls.append(item);
    for (TCoolButton* button : m_buttons)
        controls.append(button);
    return controls;
}

QList<QObject*> EffectControls::popupControls() const
{
    QList<QObject*> controls;
    for (QAction* item : m_menus.popupItems())
        if (item->isVisible())
            controls.append(item);
    controls.append(m_moreButton);
    return controls;
}

void EffectControls::run(const void* entry)
{
    if (!entry || m_services.busy())
        return;
    m_services.setBusy(true);
    m_commands.CommonMenuClick(entry);
    m_services.ran();
    m_services.setBusy(false);
}

void EffectControls::RecordCleanerMenuClick()
{
    if (const void* entry = m_menus.effectCaptioned(QString::fromLatin1(kRecordCleanerWord)))
        run(entry);
    else
        qCInfo(lcCommon) << "no record cleaner among the effects";
}

void EffectControls::effectsButtonClick(int button)
{
    run(m_menus.quickEffect(button));
    m_services.returnFocus();
}

void EffectControls::MoreEffectsButtonClick()
{
    m_popup->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
}
