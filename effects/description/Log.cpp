/*
 * Defines the logging category that the effect modules' warnings go to.
 */
#include "effects/description/Log.h"

Q_LOGGING_CATEGORY(lcEffects, "va.effects")
