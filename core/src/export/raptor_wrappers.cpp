// The field-database wrappers: a database imported as a job through a raw
// text file, and a job's coordinates exported into a database through an
// ASCII coordinate file or line slots. The database work is the field-
// database library's.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_file.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"
#include "model/registry_root.h"
#include "raptordb/raptordb.h"

namespace linvale {

namespace {

constexpr const char* kTemporaryName = "LVJ~~TMP.TMP";
constexpr std::size_t kOutPathSize = 200;  // what the program passes
constexpr const char* kNoValueColumn = "-999999.000000000";

// The temporary file of a conversion in the "Dir"/"App" folder, or in the
// temporary folder when that setting is empty (it lives in the machine
// hive, which a user who never installed the program does not have).
std::string temporaryFile() {
    const std::string folder = registryText("Dir", "App", "");
    std::error_code ec;
    const std::filesystem::path base =
        folder.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(folder);
    if (base.empty()) {
        return {};
    }
    return (base / kTemporaryName).string();
}

void removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The base path of a database named by any of its files: the drive, folder
// and file name, without the extension of the file name (a folder with a
// dot keeps it).
std::string basePath(const char* path) {
    std::filesystem::path base(path);
    if (base.has_extension() && base.filename() != base.extension()) {
        base.replace_extension();
    }
    return base.string();
}

// The ASCII export writes an unknown elevation as the no-value number; the
// database takes it as an empty column, so that no point gets -999999.
bool clearNoValueColumns(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(in);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        // name, three coordinate columns, code: only the coordinates.
        std::size_t column = line.find(',');
        for (int i = 0; i < 3 && column != std::string::npos; ++i) {
            const std::size_t next = line.find(',', column + 1);
            if (next == std::string::npos) {
                break;
            }
            if (line.compare(column + 1, next - column - 1, kNoValueColumn) == 0) {
                line.erase(column + 1, next - column - 1);
                column = line.find(',', column + 1);
            } else {
                column = next;
            }
        }
        out += line;
        start = end;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

std::string coordinateColumn(double value) {
    return value == LV_NO_VALUE ? std::string() : platform::fixed(value, 9);
}

}  // namespace

}  // namespace linvale

using namespace linvale;

extern "C" {

LINVALE_API int ConvRaptorAToQRFByFile(JobSettings* settings, const char* dbPath, char* outPath) {
    diagLog("ConvRaptorAToQRFByFile: %s\n", dbPath != nullptr ? dbPath : "");
    if (dbPath == nullptr || *dbPath == '\0' || outPath == nullptr) {
        return 0;
    }
    const std::string raw = temporaryFile();
    if (raw.empty() || raw.size() >= kOutPathSize) {
        return 0;
    }
    std::memcpy(outPath, raw.c_str(), raw.size() + 1);
    removeFile(raw);
    const std::string base = basePath(dbPath);
    const int result = RaptorA7ToIntByFile(settings, base.c_str(), raw.c_str());
    if (result == 0) {
        return 1;
    }
    // A failed conversion leaves no raw file behind.
    removeFile(raw);
    return result == RDB_ERR_STORAGE_READ || result == RDB_ERR_OPEN ? -13 : 0;
}

LINVALE_API int ImportRaptorAData(int fileType, const char* jobPath, const char* dbPath,
                                  JobSettings* settings) {
    if (jobPath == nullptr || *jobPath == '\0' || dbPath == nullptr || *dbPath == '\0') {
        return -15;
    }
    int err = 0;
    CreateJob(0, &err);
    if (err != 0) {
        return -18;
    }
    if (fileType != LV_FILE_VXG_RAW && fileType != LV_FILE_VXH_RAW) {
        DeleteTheJob(0, &err);
        return -18;
    }
    // A failed import removes the job file it made, never one that was
    // there before.
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(jobPath, ec));
    char raw[kOutPathSize] = {};
    const int converted = ConvRaptorAToQRFByFile(settings, dbPath, raw);
    if (converted <= 0) {
        DeleteTheJob(0, &err);
        return converted;
    }
    int count = 0;
    OpenDataFile(raw, jobPath, LV_FILE_RAW, 0, &err, &count, settings, nullptr);
    removeFile(raw);
    int result = err;
    if (err == -13 || err == -9) {
        result = -18;
    }
    int released = 0;
    DeleteTheJob(0, &released);
    if (result == 0 && released != 0) {
        result = -18;
    }
    if (result != 0 && !existed) {
        removeFile(jobPath);
    }
    return result;
}

LINVALE_API int RaptorAConv(JobSettings* settings, const char* base, int job, const int* selection,
                            int model) {
    const std::string temporary = temporaryFile();
    if (temporary.empty() || base == nullptr) {
        return 0;
    }
    const CoordExportOptions options{9, 1};
    int status = 0;
    ExportToASCII(settings, temporary.c_str(), job, LV_ASCII_COMMA, &options, selection, &status);
    int result = 0;
    if (status == 0 && clearNoValueColumns(temporary)) {
        result = IntToRaptorA7ByFile(settings, temporary.c_str(), base, model) == 0 ? 1 : 0;
    }
    removeFile(temporary);
    return result;
}

LINVALE_API int RaptorAConv2(JobSettings* settings, const char* base, int job, const int* selection,
                             int model) {
    if (base == nullptr || settings == nullptr) {
        return 0;
    }
    const Job& records = exportedJob(job);
    std::vector<char> slots;
    int lines = 0;
    try {
        slots.assign(std::max<std::size_t>(records.size(), 1) * LV_LINE_SLOT, '\0');
    } catch (...) {
        return 0;
    }
    const bool eastingFirst = settings->coord_order == 1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        const bool type =
            (r.SC >= LV_SC_SS && r.SC <= LV_SC_MP) || r.SC == LV_SC_MC || r.SC == LV_SC_UC;
        if (!type || r.Status != LV_STATUS_ACTIVE || (selection != nullptr && selection[i] == 0) ||
            !hasCoordinates(r)) {
            continue;
        }
        std::string line = std::string(platform::fieldText(r.PtNum)) + "," +
                           coordinateColumn(eastingFirst ? r.Easting : r.Northing) + "," +
                           coordinateColumn(eastingFirst ? r.Northing : r.Easting) + "," +
                           coordinateColumn(r.Elev) + ",";
        line += platform::fieldText(r.Code);
        line.resize(std::min<std::size_t>(line.size(), LV_LINE_SLOT - 1));
        line += '\n';
        std::memcpy(slots.data() + static_cast<std::size_t>(lines) * LV_LINE_SLOT, line.data(),
                    line.size());
        ++lines;
    }
    return IntToRaptorA7ByPtr(settings, slots.data(), lines, base, model) == 0 ? 1 : 0;
}

LINVALE_API int NExportToRaptorADB(int fileType, const char* coordPath, const char* base,
                                   JobSettings* settings) {
    if (coordPath == nullptr || *coordPath == '\0' || base == nullptr || *base == '\0') {
        return -15;
    }
    if (fileType != 2 && fileType != 7) {
        return -19;
    }
    if (std::FILE* probe = std::fopen(coordPath, "r"); probe != nullptr) {
        std::fclose(probe);
    } else {
        return -19;
    }
    int err = 0;
    CreateJob(0, &err);
    if (err != 0) {
        return -19;
    }
    const std::filesystem::path jobFile = std::filesystem::temp_directory_path() / "lvj~~lvj.lvj";
    int count = 0;
    OpenDataFile(coordPath, jobFile.c_str(), LV_FILE_COORDINATES, 0, &err, &count, settings,
                 nullptr);
    removeFile(jobFile.string());
    int result = 0;
    switch (err) {
        case 0:
        case -15:
        case -4:
        case -2:
            result = err;
            break;
        case -7:
        case -6:
            result = -6;
            break;
        default:
            result = -19;
            break;
    }
    if (result == 0) {
        const std::vector<int> selection(static_cast<std::size_t>(std::max(count, 0)), 1);
        result = RaptorAConv(settings, base, 0, selection.empty() ? nullptr : selection.data(),
                             fileType == 2 ? RDB_MODEL_RAPTORA : RDB_MODEL_RAPTORB) == 1
                     ? 0
                     : -19;
    }
    int released = 0;
    DeleteTheJob(0, &released);
    if (released != 0 && result == 0) {
        result = -19;
    }
    return result;
}

}  // extern "C"
