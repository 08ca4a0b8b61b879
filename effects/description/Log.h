#pragma once
// Log category of the effect modules. What a module refuses or fails at reaches the log (stderr)
// beside the code the editor shows.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEffects)
