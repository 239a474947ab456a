// Import Job and Export Job for the field-software databases (RaptorA,
// RaptorB): the database becomes raw text and then a job; a job's
// coordinates go into a database, the whole coordinate table through a
// coordinate file with point IDs, a selection through the core library's
// job export.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "linvale/linvale.h"

namespace linvale::frontend {

struct ImportOutcome;

// 59407: what the program shows when a database cannot be read.
inline constexpr std::string_view kIncompleteDatabase =
    "Incomplete RaptorA/RaptorB Database file. Please see the Appendix of the RaptorA or "
    "RaptorB Reference Manual for more information.";

// Reads the database named by `source` (its .DBM file or its base path)
// into job slot `job` through its raw text, and writes the job file
// `jobPath`. The raw text stays beside the job file as `jobPath` with the
// extension ".raw" when the import stored records; otherwise, and when
// `jobPath` is empty, it is removed. A failure leaves neither file: -13
// with kIncompleteDatabase for a database that cannot be read.
ImportOutcome importDatabase(const std::filesystem::path& source,
                             const std::filesystem::path& jobPath, int job, JobSettings& settings);

// The imports through raw text (the databases, the pre-installed sets):
// whether a job file is there before the import (a failed import removes
// only a job file it made), and the last step: the converted raw file `raw`
// of `fileType` loaded into job slot `job` and written to `jobPath`. The raw
// text then stays beside the job file (`jobPath` with ".raw") when records
// were stored, and is removed otherwise.
bool jobFileExists(const std::filesystem::path& jobPath);
ImportOutcome loadConvertedRaw(const std::filesystem::path& raw,
                               const std::filesystem::path& jobPath, int fileType, int job,
                               JobSettings& settings, bool jobExisted);

// Where the desktop program keeps the raw text of an imported database:
// the job path with the extension ".raw", in the download folder beside the
// data folder: the first directory named "data" (in any case) becomes
// "download", the rest of the path staying as it is. A path without such a
// directory keeps its folder.
std::filesystem::path downloadRawPath(const std::filesystem::path& jobPath);
// Moves the raw text importDatabase kept beside `jobPath` to
// downloadRawPath(jobPath), replacing a file there and making the folder
// when it is missing. The path it is kept under (beside the job when the
// move fails).
std::filesystem::path keepRawInDownload(const std::filesystem::path& jobPath);

// The base path of a database export: the path with everything from the
// first "." of its file name removed (a folder's dot stays).
std::filesystem::path databaseBase(const std::filesystem::path& path);

struct DatabaseExport {
    std::filesystem::path path;  // the export path; the base is databaseBase(path)
    int job = 0;
    int recordCount = 0;
    const int* selection = nullptr;  // recordCount flags; null selects every record
    JobSettings settings{};
    std::span<const CoordTbl> table;  // the job's coordinate table
    bool raptorA = false;             // a new database of the RaptorA model, else RaptorB
};

// The export, of the whole coordinate table when every record is selected,
// else of the selected records: 0 written; LV_ERR_NOTHING when no point qualified (the
// message has been shown, the database is not touched); otherwise the field
// database library's code (-5, -9, -11, -13), or -2 when the temporary
// coordinate file cannot be written.
int exportDatabase(const DatabaseExport& request);

// The words of a database library code: "the database cannot be opened or
// created", "reading the coordinates failed", "the database could not be
// written", ...
std::string databaseErrorText(int code);

}  // namespace linvale::frontend
