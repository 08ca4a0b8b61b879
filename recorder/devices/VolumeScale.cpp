/*
 * Converts between inverted slider positions and device volume values.
 */
#include "recorder/devices/VolumeScale.h"

#include "platform/base/Rounding.h"

#include <cstdlib>

namespace recorder {

int sliderFromDevice(uint32_t value, uint32_t deviceMax, int sliderMin, int sliderMax)
{
    if (deviceMax == 0)
        return sliderMin;
    const int64_t span = int64_t(sliderMax) - sliderMin;
    // Example on 0..100 with a maximum of 1000: value 750 gives 100 − round(75) = 25.
    return int(std::llabs(sliderMax - platform::divRoundHalfEven(span * value, deviceMax)));
}

uint32_t deviceFromSlider(int position, uint32_t deviceMax, int sliderMin, int sliderMax)
{
    const int64_t span = int64_t(sliderMax) - sliderMin;
    if (span <= 0)
        return 0;
    return uint32_t((int64_t(sliderMax) - position) * deviceMax / span);
}

} // namespace recorder
