/*
 * Decides whether the job settings block a TDS or SoftDesk Field Book export. It returns the
 * message to show, or an empty string when the export may proceed; other format names are never
 * refused here.
 */
#include "linvale/frontend/export_refusals.h"

namespace linvale::frontend {

namespace {

// Gives the same angle-units text for both formats, with the short format name inserted twice.
std::string unitsRefusal(std::string_view format) {
    return "The " + std::string(format) +
           " Export cannot be performed.\n\nThe angle units which have been selected during the "
           "Import operation are currently not supported by " +
           std::string(format) +
           ". In order to change the angle units, you must import the file once again and "
           "select the Units button.";
}

}  // namespace

std::string exportRefusal(std::string_view formatName, const JobSettings& settings) {
    if (formatName == "TDS Format") {
        // The vertical-angle check runs before the units check, so its message wins when both
        // apply.
        if (settings.zero_va == 1) {
            return "The TDS Export cannot be performed.\n\nThe vertical angle is currently set to "
                   "Nadir which is not supported by TDS. \nPlease select Options | Settings to "
                   "change the Vertical Angle setting.";
        }
        // TDS accepts only angle units 'D' and 'G'.
        if (settings.angle_unit != 'D' && settings.angle_unit != 'G') {
            return unitsRefusal("TDS");
        }
    } else if (formatName == "SoftDesk Field Book") {
        if (settings.zero_va == 3) {
            return "The FBK Export cannot be performed.\n\nThe vertical angle is currently set to "
                   "COMPASS which is not supported by FBK. \nPlease select Options | Settings to "
                   "change the Vertical Angle setting.";
        }
        // FBK refuses only angle unit 'L'.
        if (settings.angle_unit == 'L') {
            return unitsRefusal("FBK");
        }
    }
    return {};
}

}  // namespace linvale::frontend
