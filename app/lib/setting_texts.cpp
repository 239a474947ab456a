/*
 * Turns coded job settings into the texts shown for them. Each function maps a code to a fixed
 * string. A code that is not listed falls back to the default text of its set instead of failing.
 */
#include "setting_texts.h"

#include "linvale/platform/text.h"

namespace linvale::app {

// Any code other than 'M' or 'N', lowercase letters included, shows as Feet.
const char* distanceText(char unit) {
    switch (unit) {
        case 'M':
            return "Meters";
        case 'N':
            return "Int'l Feet";
        default:
            return "Feet";
    }
}

const char* angleText(char unit) {
    switch (unit) {
        case 'G':
            return "Gons";
        case 'M':
            return "Mils 64";
        case 'L':
            return "Mils 60";
        default:
            return "Degrees";
    }
}

// Codes 1 to 3 name the other references; 0 and every out-of-range value show as Zenith.
const char* verticalAngleText(int zeroVa) {
    switch (zeroVa) {
        case 1:
            return "Nadir";
        case 2:
            return "Horizontal";
        case 3:
            return "Compass";
        default:
            return "Zenith";
    }
}

const char* coordinateOrderText(int order) {
    return order == 1 ? "ENZ" : "NEZ";
}

const char* horizontalAngleText(int mode) {
    // Any nonzero mode shows as Zero to BS, so only 0 reads Azimuth.
    return mode != 0 ? "Zero to BS" : "Azimuth";
}

const char* azimuthText(int zero) {
    return zero == 1 ? "South" : "North";
}

const char* onOffText(int flag) {
    return flag != 0 ? "On" : "Off";
}

// With the flag off, the factor is never formatted. For example, flag 0 gives "N/A" whatever the
// factor and decimals are.
std::string factorText(int flag, double factor, int decimals) {
    return flag != 0 ? platform::fixed(factor, decimals) : std::string("N/A");
}

}  // namespace linvale::app
