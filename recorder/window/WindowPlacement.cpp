/*
 * Stores the window's placement in the settings store as four integers and a state name under one
 * subkey, and reads it back. Saving stops at the first write that fails and returns its code.
 * Restoring creates the key if it is missing and returns only the maximized flag for a maximized
 * window; otherwise it reads the four integers. placeOnScreens then keeps a restored rectangle on
 * the screen it overlaps most.
 */
#include "recorder/window/WindowPlacement.h"

#include "common/SettingsAccess.h"

#include <algorithm>

namespace recorder {

namespace {

SettingsAccess placementAccess(platform::SettingsStore& store)
{
    return SettingsAccess(store, QString::fromLatin1(kPlacementBaseKey), {185, 187, 187});
}

QString stateName(PlacementState state)
{
    // Normal and any value outside the enum are stored as Normal.
    switch (state) {
    case PlacementState::Minimized:
        return QStringLiteral("Minimized");
    case PlacementState::Maximized:
        return QStringLiteral("Maximized");
    case PlacementState::Normal:
        break;
    }
    return QStringLiteral("Normal");
}

const QString kSubKey = QString::fromLatin1(kPlacementSubKey);

} // namespace

int SaveWindowPlacement(platform::SettingsStore& store, const WindowPlacement& placement)
{
    SettingsAccess access = placementAccess(store);
    const std::pair<const char*, int32_t> values[] = {{"Left Position", placement.left},
                                                      {"Top Position", placement.top},
                                                      {"Width", placement.width},
                                                      {"Height", placement.height}};
    for (const auto& [name, value] : values) {
        // A nonzero code ends the save; the values after it and the state are not written.
        if (const int code = access.writeInteger(kSubKey, QString::fromLatin1(name), value))
            return code;
    }
    return access.writeString(kSubKey, QStringLiteral("State"), stateName(placement.state));
}

int RestoreWindowPlacement(platform::SettingsStore& store, RestoredPlacement& placement)
{
    const QString key = placementAccess(store).keyPath(kSubKey);
    if (!store.keyExists(key) && !store.createKey(key))
        return 185;
    const SettingsAccess access = placementAccess(store);
    QString state;
    // An unreadable state counts as a normal window, whose geometry is then read.
    access.readString(kSubKey, QStringLiteral("State"), state);
    // Reset first, so a maximized window comes back with no geometry and a read that fails leaves
    // the later fields empty.
    placement = {};
    // The match ignores case; Minimized is not recognised here and restores as a normal window
    // with its geometry.
    if (state.compare(QLatin1String("Maximized"), Qt::CaseInsensitive) == 0) {
        placement.maximized = true;
        return 0;
    }
    const std::pair<const char*, std::optional<int32_t>*> fields[] = {{"Left Position", &placement.left},
                                                                      {"Top Position", &placement.top},
                                                                      {"Width", &placement.width},
                                                                      {"Height", &placement.height}};
    for (const auto& [name, field] : fields) {
        int32_t value = 0;
        if (const int code = access.readInteger(kSubKey, QString::fromLatin1(name), value))
            return code;
        *field = value;
    }
    return 0;
}

QRect placeOnScreens(const QRect& window, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return window;
    QRect best = screens.first();
    // Starting at 0 with the first screen chosen, a window that touches no screen goes to the
    // first screen; on equal overlap the earlier screen wins.
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        if (screen.contains(window))
            return window;
        const QRect overlap = screen.intersected(window);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    // The window is shrunk to fit the screen, then moved inside it: a 400x300 window at x 1800 on
    // a 1920x1080 screen at 0,0 moves to x 1520.
    const QSize size = window.size().boundedTo(best.size());
    const int left = std::clamp(window.left(), best.left(), best.left() + best.width() - size.width());
    const int top = std::clamp(window.top(), best.top(), best.top() + best.height() - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace recorder
