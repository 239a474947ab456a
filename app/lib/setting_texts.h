// How the program shows the coded values of job settings (Job Summary, the
// settings dialogs): the texts of its string table.
#pragma once

#include <string>

#include "linvale/records.h"

namespace linvale::app {

const char* distanceText(char unit);  // "Meters", "Feet", "Int'l Feet"
const char* angleText(char unit);     // "Degrees", "Gons", "Mils 64", "Mils 60"
const char* verticalAngleText(int zeroVa);
const char* coordinateOrderText(int order);
const char* horizontalAngleText(int mode);
const char* azimuthText(int zero);
const char* onOffText(int flag);
// A factor with `decimals` decimals, or "N/A" while its correction is off.
std::string factorText(int flag, double factor, int decimals);

}  // namespace linvale::app
