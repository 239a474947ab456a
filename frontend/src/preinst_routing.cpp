/*
 * Converts pre-installed sets to the job format and back, and turns the converter's result codes
 * into user messages. importPreInstalled converts into a copy of the settings and a raw buffer.
 * Only when that succeeds does it copy the settings back and pass the raw result to
 * loadConvertedRaw, together with whether the job file existed before. exportPreInstalled writes
 * the job under the database base path, made absolute where possible, and
 * preInstalledExportMessage turns its result into text.
 */
#include "linvale/frontend/preinst_routing.h"

#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/import_routing.h"

namespace linvale::frontend {

namespace {

// The three known codes keep their number and use the same text as both message and cause. For
// example, -7 gives code -7 with kIncompatiblePreInstalled in both. Any other result leaves code
// unset and names the source file in the cause; it returns early so that cause is not overwritten
// at the end.
ImportOutcome conversionFailure(int result, const std::filesystem::path& source) {
    ImportOutcome outcome;
    outcome.result = ImportResult::Failed;
    switch (result) {
        case -13:
            outcome.code = -13;
            outcome.message = kIncompletePreInstalled;
            break;
        case -7:
            outcome.code = -7;
            outcome.message = kIncompatiblePreInstalled;
            break;
        case -20:
            outcome.code = -20;
            outcome.message = kAlphanumericPreInstalled;
            break;
        default:
            outcome.message = kErrorOpeningFile;
            outcome.cause = "cannot convert the pre-installed set '" + source.string() + "'";
            return outcome;
    }
    outcome.cause = outcome.message;
    return outcome;
}

}  // namespace

ImportOutcome importPreInstalled(const std::filesystem::path& source,
                                 const std::filesystem::path& jobPath, int job,
                                 JobSettings& settings) {
    // This is read before the conversion, so loadConvertedRaw learns whether the job file was
    // there beforehand.
    const bool existed = jobFileExists(jobPath);
    // A zero-filled buffer that the converter writes into; it is then handed on unchanged to
    // loadConvertedRaw.
    char raw[257] = {};
    // The converter works on a copy, so a failed conversion leaves the caller's settings as they
    // were; they are replaced only after success.
    JobSettings converted = settings;
    const int result = ConvPreInstToQRFByFile(&converted, source.c_str(), raw);
    // Zero and every negative result count as failure.
    if (result < 1) {
        return conversionFailure(result, source);
    }
    settings = converted;
    return loadConvertedRaw(raw, jobPath, LV_FILE_PREINSTALLED_RAW, job, settings, existed);
}

std::filesystem::path preInstalledBase(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path base = databaseBase(path);
    const std::filesystem::path absolute = std::filesystem::absolute(base, ec);
    // If the path cannot be made absolute, the base is returned as it came from databaseBase.
    return ec ? base : absolute;
}

int exportPreInstalled(const std::filesystem::path& path, int job, const int* selection,
                       const JobSettings& settings) {
    JobSettings s = settings;
    return ConvQRFToPreInstByFile(&s, preInstalledBase(path).c_str(), job, selection);
}

// 1000 is a warning rather than a failure. Any code not listed, success included, gives an empty
// string.
std::string preInstalledExportMessage(int result) {
    switch (result) {
        case 1000:
            return "Warning. \"Angles Right\" HA setting is not supported by Pre-Installed.";
        case -14:
            return "Conversion failed.  Map projection factor out of range.";
        case -17:
            return "Conversion failed.  Invalid C & R coefficient.  Value must be 0.132 or 0.200.";
        case -16:
            return "Conversion failed. Distance units in job file do not match current Linvale "
                   "distance units.";
        case -15:
            return "Conversion failed. The Pre-Inslalled Export cannot be performed.\n\nThe "
                   "vertical angle currently set is not supported by  Pre-Inslalled. \nPlease "
                   "select Options | Settings to change the Vertical Angle setting.";
        case -18:
            return "Conversion failed. Mils 6000 angle units are not supported by Pre-Installed.";
        case -7:
            return "Export failed. Incompatible database formats.";
        default:
            return {};
    }
}

}  // namespace linvale::frontend
