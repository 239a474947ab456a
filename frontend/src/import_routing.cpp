/*
 * Imports a source file into a job by the route of its format, and turns each result into an
 * ImportOutcome with a result, code, message and cause. importFormats holds the fixed table of
 * formats by name, and runImport picks the reader for a format's route. The local failure and
 * stored functions build the outcomes, so the ASCII and data-file routes report failed and empty
 * input in the same way.
 */
#include "linvale/frontend/import_routing.h"

#include <cstdio>
#include <memory>

#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/file_errors.h"
#include "linvale/frontend/preinst_routing.h"
#include "linvale/frontend/profile.h"
#include "linvale/frontend/record_rows.h"
#include "linvale/linvale.h"

namespace linvale::frontend {

namespace {

// Every failure carries the same opening-file message; the code and the cause tell the cases
// apart.
ImportOutcome failure(int code, std::string cause) {
    ImportOutcome outcome;
    outcome.result = ImportResult::Failed;
    outcome.code = code;
    outcome.message = kErrorOpeningFile;
    outcome.cause = std::move(cause);
    return outcome;
}

ImportOutcome stored(int records, int invalidLines) {
    ImportOutcome outcome;
    outcome.records = records;
    outcome.invalidLines = invalidLines;
    // Zero records gives NoData even when lines were invalid. The invalid-line message comes only
    // with a Done import.
    if (records == 0) {
        outcome.result = ImportResult::NoData;
        outcome.message = kNoDataInFile;
    } else {
        outcome.result = ImportResult::Done;
        if (invalidLines > 0) {
            outcome.message = invalidAsciiRecordsMessage(invalidLines);
        }
    }
    return outcome;
}

ImportOutcome importAscii(const std::filesystem::path& source, const std::filesystem::path& jobPath,
                          int job, const JobSettings& settings, const FieldDefinition* fields) {
    // A source that cannot be opened is told apart from a failure later on,
    // as the library's readers do.
    if (const std::unique_ptr<std::FILE, int (*)(std::FILE*)> probe(
            std::fopen(source.c_str(), "rb"), &std::fclose);
        !probe) {
        // The probe closes the file when the if statement ends, before importAsciiFile opens the
        // source again.
        return failure(LV_ERR_OPEN_INPUT, fileErrorText(LV_ERR_OPEN_INPUT, source.string()));
    }
    // Without fields from the caller, the import definition comes from the program profile.
    const FieldDefinition definition =
        fields != nullptr ? *fields
                          : FieldDefinition::forMode(FieldMode::Import, Profile::forProgram(), 0);
    int invalid = 0;
    const int count = importAsciiFile(source, jobPath, job, settings, definition, invalid);
    // A negative count is a failure without a library code, so its code is 0.
    if (count < 0) {
        return failure(0, "cannot import '" + source.string() + "'" +
                              (jobPath.empty() ? "" : " into '" + jobPath.string() + "'"));
    }
    return stored(count, invalid);
}

}  // namespace

const std::vector<ImportFormat>& importFormats() {
    using enum ImportRoute;
    // Each entry gives the shown name, a number, the route and the library file type. Entries not
    // read as data files carry -1 as their type. The table is built on the first call and kept for
    // the program's life.
    static const std::vector<ImportFormat> formats = {
        {"RC-1 All", 61236, DataFile, LV_FILE_RC1},
        {"VX-A Format", 61237, DataFile, LV_FILE_VXA},
        {"VX-B Format", 61437, DataFile, LV_FILE_VXB},
        {"VX-C Format", 61238, DataFile, LV_FILE_VXC},
        {"RaptorA Database", 61241, Database, -1},
        {"RaptorB Database", 121, Database, -1},
        {"VX-H Pre-Installed Software", 125, PreInstalled, -1},
        {"ASCII Coordinate", 61239, Ascii, -1},
        {"Quarn Raw", 61240, DataFile, LV_FILE_RAW},
        {"VX-G Internal Data", 111, DataFile, LV_FILE_VXG_INTERNAL},
        {"VX-H Internal Data", 124, DataFile, LV_FILE_VXH_INTERNAL},
    };
    return formats;
}

const ImportFormat* findImportFormat(std::string_view name) {
    for (const ImportFormat& format : importFormats()) {
        // Names must match exactly; an unknown name gives null.
        if (format.name == name) {
            return &format;
        }
    }
    return nullptr;
}

const ImportFormat& databaseImportFormat(bool raptorA) {
    // Both names are in the table above, so the dereference finds an entry. Renaming either one
    // there means changing it here too.
    return *findImportFormat(raptorA ? "RaptorA Database" : "RaptorB Database");
}

std::string importNotAvailableMessage(const ImportFormat& format) {
    return "The " + std::string(format.name) + " import is not available yet.";
}

ImportOutcome loadDataFile(const std::filesystem::path& source,
                           const std::filesystem::path& jobPath, int fileType, int job,
                           JobSettings& settings) {
    int err = 0;
    int count = 0;
    // An empty job path is passed as null, not as an empty string.
    OpenDataFile(source.c_str(), jobPath.empty() ? nullptr : jobPath.c_str(), fileType, job, &err,
                 &count, &settings, nullptr);
    if (err != 0) {
        // A failure after the input was read concerns the job file, unless
        // there is none.
        const bool input = isInputFault(err) || jobPath.empty();
        // For example, a job-file write error with a job path names the job file, while the same
        // error with no job path names the source.
        return failure(err, fileErrorText(err, (input ? source : jobPath).string()));
    }
    // Runs only on success, with the record count the library reported.
    restoreWrittenInvalidRecords(job, count);
    return stored(count, 0);
}

ImportOutcome runImport(const ImportFormat& format, const std::filesystem::path& source,
                        const std::filesystem::path& jobPath, int job, JobSettings& settings,
                        const FieldDefinition* fields) {
    switch (format.route) {
        case ImportRoute::DataFile:
            return loadDataFile(source, jobPath, format.fileType, job, settings);
        case ImportRoute::Ascii:
            return importAscii(source, jobPath, job, settings, fields);
        case ImportRoute::Database:
            return importDatabase(source, jobPath, job, settings);
        case ImportRoute::PreInstalled:
            return importPreInstalled(source, jobPath, job, settings);
        case ImportRoute::NotAvailable:
            break;
    }
    // NotAvailable, and any route not listed above, ends here with the not-available message and
    // no code.
    ImportOutcome outcome;
    outcome.result = ImportResult::NotAvailable;
    outcome.message = importNotAvailableMessage(format);
    return outcome;
}

}  // namespace linvale::frontend
