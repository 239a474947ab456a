// Import Job: the formats of the program's Import filter, in its order, and
// how each is read into a job slot: a reader of the core library
// (OpenDataFile with a file type), the ASCII coordinate import with a field
// definition, the field-software databases through their raw text, or a
// converter this build does not have yet. The desktop
// program and linvale-cli both import through runImport.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/ascii_fields.h"
#include "linvale/records.h"

namespace linvale::frontend {

enum class ImportRoute {
    DataFile,      // OpenDataFile with the format's file type
    Ascii,         // the ASCII coordinate import (importAsciiFile)
    Database,      // a field-software database through its raw text (importDatabase)
    PreInstalled,  // a pre-installed set through its raw text (importPreInstalled)
    NotAvailable,  // its converter is not built yet: the import is refused
};

struct ImportFormat {
    std::string_view name;  // as the Import filter lists it: "RC-1 All", ...
    int stringId = 0;       // the string table id of the name
    ImportRoute route = ImportRoute::DataFile;
    int fileType = -1;  // an LV_FILE_* type for ImportRoute::DataFile, else -1
};

// "RC-1 All", "VX-A Format", "VX-B Format", "VX-C Format", "RaptorA
// Database", "RaptorB Database", "VX-H Pre-Installed Software", "ASCII
// Coordinate", "Quarn Raw", "VX-G Internal Data", "VX-H Internal Data".
const std::vector<ImportFormat>& importFormats();
// The format of that name (spelled as the filter spells it), or null.
const ImportFormat* findImportFormat(std::string_view name);
// The Import filter's "RaptorA Database" or "RaptorB Database", routed
// through the database import.
const ImportFormat& databaseImportFormat(bool raptorA);

enum class ImportResult {
    Done,          // records were stored and the job file written
    NoData,        // the input held no record (the job file may have been written)
    Failed,        // see `code` and `cause`
    NotAvailable,  // the format's converter is not built yet; nothing was done
};

inline constexpr std::string_view kErrorOpeningFile = "Error opening file.";
inline constexpr std::string_view kNoDataInFile = "There is no data in file. Closing the file.";

struct ImportOutcome {
    ImportResult result = ImportResult::Failed;
    int records = 0;       // the records stored in the slot
    int invalidLines = 0;  // ASCII lines stored as deleted comment records
    int code = 0;          // the core library's code of a failure; 0 when it gave none
    // What the program shows: Done - the note on invalid ASCII lines, or
    // nothing; NoData - kNoDataInFile; Failed - kErrorOpeningFile;
    // NotAvailable - "The <format> import is not available yet."
    std::string message;
    // A failure in words with the file it concerns (fileErrorText), e.g.
    // "cannot open input file '/data/day.rc1'"; empty unless Failed.
    std::string cause;
};

// "The <format> import is not available yet."
std::string importNotAvailableMessage(const ImportFormat& format);

// Reads `source` with the reader of file type `fileType` (an LV_FILE_*
// type, also one no Import format names, such as the job file or the
// coordinate list) into job slot `job`, which the caller has created empty,
// and writes the job file `jobPath` (an empty path writes none). For the
// job file type `settings` receive the settings the file states; for the
// raw text types the values are converted into `settings`' units.
ImportOutcome loadDataFile(const std::filesystem::path& source,
                           const std::filesystem::path& jobPath, int fileType, int job,
                           JobSettings& settings);

// Import Job's step for one format: reads `source` into job slot `job`
// (created empty by the caller) and writes the job file `jobPath` (an empty
// path writes none), as `format` routes it. `fields` is the ASCII field
// definition (read only for ImportRoute::Ascii; null takes the stored
// import definition); the ASCII import writes the job file with `settings`.
//
// Nothing the caller owns is deleted: on failure the slot stays created
// (with whatever it holds) for the caller to delete, and the source file is
// only read. An ASCII source that cannot be opened fails with -18, as
// OpenDataFile does. The library's loading calculates the coordinates by
// itself unless SetDeferReprocess(1) is in force; a caller that runs
// ReprocessEx afterwards (linvale-cli does) sets it first.
ImportOutcome runImport(const ImportFormat& format, const std::filesystem::path& source,
                        const std::filesystem::path& jobPath, int job, JobSettings& settings,
                        const FieldDefinition* fields = nullptr);

}  // namespace linvale::frontend
