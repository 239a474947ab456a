/*
 * Moves survey data between jobs and RaptorA or RaptorB databases through the raptordb conversion
 * calls. An import converts the database to a raw file whose path the library returns.
 * loadConvertedRaw loads that file into the job and keeps it beside the job as .raw; on failure it
 * removes a job file the import created. keepRawInDownload can then move that .raw into a
 * "download" folder. An export either passes a partial selection to RaptorAConv, or writes the
 * coordinate table as comma-separated lines to a temporary file that IntToRaptorA7ByFileEx
 * converts. databaseErrorText turns the resulting status codes into messages.
 */
#include "linvale/frontend/database_routing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/profile.h"
#include "linvale/platform/text.h"
#include "linvale/platform/ui_host.h"
#include "raptordb/raptordb.h"

namespace linvale::frontend {

namespace {

// Shown when an export of every record finds the coordinate table empty.
constexpr const char* kNothingToExport = "No valid coordinate data to export. File not created.";

void removeFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Uses the error_code overload, so a failed removal is ignored instead of throwing.
    std::filesystem::remove(path, ec);
}

// "LVJ~~TMP.TMP" in the program's folder, or in the temporary folder when
// that is not set.
std::filesystem::path temporaryCoordinates() {
    const std::string folder = Profile::forProgram().getString("Dir", "App", "");
    // If temp_directory_path fails it sets ec and returns an empty path, so the file name becomes
    // relative to the current directory.
    std::error_code ec;
    const std::filesystem::path base =
        folder.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(folder);
    return base / "LVJ~~TMP.TMP";
}

std::string column(double value) {
    // A missing value gives an empty column, so a point with no elevation writes ",," in that
    // place.
    return value == LV_NO_VALUE ? std::string() : platform::fixed(value, 9);
}

// A text field of the table, up to its first zero byte.
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(platform::fieldText(field));
}

// Whether a selected record gives a point of the job export: an active
// point with coordinates whose name the database takes.
bool anyPoint(int job, int count, const int* selection) {
    for (int i = 0; i < count; ++i) {
        // A null selection means every record, and a zero entry skips that record.
        if (selection != nullptr && selection[i] == 0) {
            continue;
        }
        SurveyRecord r{};
        r.SC = -1;
        GetDataFromCont(job, i, &r);
        const bool type =
            (r.SC >= LV_SC_SS && r.SC <= LV_SC_MP) || r.SC == LV_SC_MC || r.SC == LV_SC_UC;
        if (type && r.Status == LV_STATUS_ACTIVE && r.Northing != LV_NO_VALUE &&
            r.Easting != LV_NO_VALUE &&
            (CheckPointNameCompatibility(r.PtNum, 1, 9) & ~static_cast<int>(LV_NAME_TOO_LONG)) ==
                0) {
            return true;
        }
    }
    return false;
}

}  // namespace

ImportOutcome importDatabase(const std::filesystem::path& source,
                             const std::filesystem::path& jobPath, int job, JobSettings& settings) {
    // Taken before conversion, so a failed import deletes the job file only if this import created
    // it.
    const bool existed = jobFileExists(jobPath);
    char raw[200] = {};
    // The call writes the path of the raw file it produced into raw. A result of 0 or below means
    // failure.
    const int converted = ConvRaptorAToQRFByFile(&settings, source.c_str(), raw);
    if (converted <= 0) {
        ImportOutcome outcome;
        outcome.result = ImportResult::Failed;
        // -13 keeps its code and gets its own message. Every other failure reports a general open
        // error and names the source in cause.
        if (converted == -13) {
            outcome.code = -13;
            outcome.message = kIncompleteDatabase;
            outcome.cause = kIncompleteDatabase;
        } else {
            outcome.message = kErrorOpeningFile;
            outcome.cause = "cannot convert the database '" + source.string() + "'";
        }
        return outcome;
    }
    return loadConvertedRaw(raw, jobPath, LV_FILE_RAW, job, settings, existed);
}

bool jobFileExists(const std::filesystem::path& jobPath) {
    std::error_code ec;
    // symlink_status counts a dangling link as existing. A path that cannot be examined counts as
    // absent.
    return !jobPath.empty() &&
           std::filesystem::exists(std::filesystem::symlink_status(jobPath, ec));
}

ImportOutcome loadConvertedRaw(const std::filesystem::path& raw,
                               const std::filesystem::path& jobPath, int fileType, int job,
                               JobSettings& settings, bool jobExisted) {
    ImportOutcome outcome = loadDataFile(raw, jobPath, fileType, job, settings);
    std::error_code ec;
    // On success the raw file replaces any earlier .raw beside the job. If rename fails, for
    // example across file systems, it is copied instead.
    if (outcome.result == ImportResult::Done && !jobPath.empty()) {
        std::filesystem::path kept = jobPath;
        kept.replace_extension(".raw");
        std::filesystem::remove(kept, ec);
        std::filesystem::rename(raw, kept, ec);
        if (ec) {
            std::filesystem::copy_file(raw, kept, ec);
        }
    } else if (outcome.result != ImportResult::Done && !jobPath.empty() && !jobExisted) {
        // On failure only a job file this import created is removed, so an earlier job stays
        // untouched.
        removeFile(jobPath);
    }
    // The raw file is removed in every case; after a successful rename it is already gone.
    removeFile(raw);
    return outcome;
}

// Replaces the first folder part named "data", in any letter case, with "download" and gives the
// job name a .raw extension. For example, "/jobs/Data/site.lvj" becomes "/jobs/download/site.raw".
// With no such part, the result is the path beside the job.
std::filesystem::path downloadRawPath(const std::filesystem::path& jobPath) {
    std::filesystem::path kept;
    bool replaced = false;
    const std::filesystem::path folder = jobPath.parent_path();
    for (const std::filesystem::path& part : folder) {
        std::string name = part.string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!replaced && name == "data") {
            kept /= "download";
            replaced = true;
        } else {
            kept /= part;
        }
    }
    kept /= jobPath.filename();
    kept.replace_extension(".raw");
    return kept;
}

std::filesystem::path keepRawInDownload(const std::filesystem::path& jobPath) {
    std::filesystem::path beside = jobPath;
    beside.replace_extension(".raw");
    const std::filesystem::path kept = downloadRawPath(jobPath);
    // With no data folder both paths match and nothing is moved.
    if (kept == beside) {
        return beside;
    }
    std::error_code ec;
    std::filesystem::create_directories(kept.parent_path(), ec);
    // Any earlier copy in the download folder is replaced.
    std::filesystem::remove(kept, ec);
    std::filesystem::rename(beside, kept, ec);
    if (ec) {
        // Another file system: copy, and drop the first only once the copy is whole.
        if (!std::filesystem::copy_file(beside, kept, ec) || ec) {
            // A partial copy is removed and the caller gets the original location back.
            std::filesystem::remove(kept, ec);
            return beside;
        }
        removeFile(beside);
    }
    return kept;
}

// Cuts the file name at its first dot: "site.old.dbm" gives "site". A name with no dot, or one
// that starts with a dot, is returned whole.
std::filesystem::path databaseBase(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0) {
        return path;
    }
    return path.parent_path() / name.substr(0, dot);
}

int exportDatabase(const DatabaseExport& request) {
    JobSettings settings = request.settings;
    const std::string base = databaseBase(request.path).string();
    const int model = request.raptorA ? RDB_MODEL_RAPTORA : RDB_MODEL_RAPTORB;
    // True when the selection is null or none of its recordCount entries is zero. Only then is the
    // coordinate table written.
    const bool everyRecord = request.selection == nullptr ||
                             std::find(request.selection, request.selection + request.recordCount,
                                       0) == request.selection + request.recordCount;
    if (!everyRecord) {
        // A partial selection goes through RaptorAConv, and a result of 1 or more is success.
        if (RaptorAConv(&settings, base.c_str(), request.job, request.selection, model) >= 1) {
            return 0;
        }
        // The job export has shown the message when nothing qualified.
        if (anyPoint(request.job, request.recordCount, request.selection)) {
            return RDB_ERR_STORAGE_WRITE;
        }
        return LV_ERR_NOTHING;
    }
    if (request.table.empty()) {
        ui::MessageBox box;
        box.text = kNothingToExport;
        ui::host().message(nullptr, box);
        return LV_ERR_NOTHING;
    }
    const std::filesystem::path temporary = temporaryCoordinates();
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return RDB_ERR_LINE_WRITE;
    }
    // coord_order 1 writes easting before northing; any other value writes northing first.
    const bool eastingFirst = settings.coord_order == 1;
    bool written = true;
    for (const CoordTbl& entry : request.table) {
        // Only these point types carry the id column; for the rest it stays empty.
        const bool withId = entry.type == LV_SC_CP || entry.type == LV_SC_RE ||
                            entry.type == LV_SC_MC || entry.type == LV_SC_UC;
        // Example line for a point with no id and no elevation: "P1,,<north>,<east>,,TREE" plus
        // CRLF, with coord_order 0.
        const std::string line = text(entry.name) + "," + (withId ? text(entry.id) : "") + "," +
                                 column(eastingFirst ? entry.E : entry.N) + "," +
                                 column(eastingFirst ? entry.N : entry.E) + "," + column(entry.Z) +
                                 "," + text(entry.code) + "\r\n";
        // After one short write, written stays false and short-circuiting skips every later
        // fwrite.
        written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // fclose runs even after a failed write, and its failure also marks the file unwritten.
    written = std::fclose(file) == 0 && written;
    int result = RDB_ERR_LINE_WRITE;
    if (written) {
        // The library conversion runs only on a complete file; otherwise the result stays
        // RDB_ERR_LINE_WRITE.
        result = IntToRaptorA7ByFileEx(&settings, temporary.c_str(), base.c_str(), model);
    }
    // The temporary file is removed whether the conversion ran or not.
    removeFile(temporary);
    return result;
}

std::string databaseErrorText(int code) {
    switch (code) {
        case RDB_ERR_INPUT_OPEN:
            return "the coordinate file cannot be opened";
        case RDB_ERR_LINE_WRITE:
            return "writing a text file failed";
        case RDB_ERR_CLOSE:
            return "closing the text file failed";
        case RDB_ERR_OUTPUT_OPEN:
            return "the output file cannot be created";
        case RDB_ERR_INPUT_READ:
            return "reading the coordinates failed";
        case RDB_ERR_OPEN:
            return "the database cannot be opened";
        case RDB_ERR_CREATE:
            return "the database cannot be opened or created";
        case RDB_ERR_STORAGE_READ:
            return "the database is damaged: reading its records failed";
        case RDB_ERR_TOO_SMALL:
            return "the text does not fit";
        case RDB_ERR_MEMORY:
            return "memory ran out";
        // Any code not listed, including unknown ones, gets this general text.
        default:
            return "the database could not be written";
    }
}

}  // namespace linvale::frontend
