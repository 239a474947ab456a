// The pre-installed set wrappers: a set imported as a job through a raw
// text file, and a job's coordinates exported into a set through a
// coordinate file or line slots. The set work is the pre-installed set
// library's.
#include <algorithm>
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
#include "prelink/prelink.h"

namespace linvale {

namespace {

// One fixed name, so every conversion that uses this folder writes, reads and removes the same
// file.
constexpr const char* kTemporaryName = "LVJ~~TMP.TMP";
// The caller's raw path buffer holds 257 bytes, so only a path of at most 256 characters fits
// together with its terminating zero.
constexpr std::size_t kRawPathSize = 257;  // what the program passes

// "LVJ~~TMP.TMP" in the "Dir"/"App" folder (made when missing), or in the
// temporary folder when that setting is empty.
std::string temporaryFile() {
    // An empty setting falls back to the system temporary folder; a named folder is created if
    // missing, and a failure to create it is ignored here and only shows later when the file
    // cannot be opened.
    const std::string folder = registryText("Dir", "App", "");
    std::error_code ec;
    std::filesystem::path base;
    if (folder.empty()) {
        base = std::filesystem::temp_directory_path(ec);
    } else {
        base = folder;
        std::filesystem::create_directories(base, ec);
    }
    // Empty only when the system temporary folder could not be found, because `ec` swallows that
    // error; callers treat an empty result as failure.
    if (base.empty()) {
        return {};
    }
    return (base / kTemporaryName).string();
}

// A missing file or a failed removal is not reported, so this can run before and after a
// conversion without checks.
void removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The set named by any of its files: the extension of the file name goes.
std::string setBase(const char* path) {
    std::filesystem::path base(path);
    // For example "C:\sets\site.pdb" becomes "C:\sets\site", while "site" stays as it is.
    if (base.has_extension() && base.filename() != base.extension()) {
        base.replace_extension();
    }
    return base.string();
}

// The job's doubles become floats and its adjust values become int16_t, so settings that go
// through the library and come back through adoptSettings carry float precision.
PreSettings converterSettings(const JobSettings& job) {
    PreSettings s{};
    s.dist_unit = job.dist_unit;
    s.angle_unit = job.angle_unit;
    s.zero_va = job.zero_va;
    s.scale_adjust = static_cast<int16_t>(job.scale_adjust);
    s.scale_factor = static_cast<float>(job.scale_factor);
    s.cr_adjust = static_cast<int16_t>(job.cr_adjust);
    s.cr_coefficient = static_cast<float>(job.cr_coefficient);
    s.coord_order = job.coord_order;
    s.zero_azimuth = job.zero_azimuth;
    return s;
}

// The set's settings that a job has too replace the job's.
void adoptSettings(const PreSettings& s, JobSettings& job) {
    job.dist_unit = s.dist_unit;
    job.angle_unit = s.angle_unit;
    job.zero_va = s.zero_va;
    job.scale_adjust = s.scale_adjust;
    job.scale_factor = static_cast<double>(s.scale_factor);
    job.cr_adjust = s.cr_adjust;
    job.cr_coefficient = static_cast<double>(s.cr_coefficient);
    job.coord_order = s.coord_order;
    job.zero_azimuth = s.zero_azimuth;
}

// Maps library codes to the caller's codes: success gives 1, open or read failure gives -13, a
// version mismatch gives -7, and anything else gives 0.
int importResult(int code) {
    if (code == PRE_OK) {
        return 1;
    }
    if (code == PRE_ERR_OPEN || code == PRE_ERR_READ) {
        return -13;
    }
    return code == PRE_ERR_VERSION ? -7 : 0;
}

// The coordinate lines of a job: "UP,NAME,ID,N,E,Z,CODE" (easting first
// for ENZ, 9 decimals) for every active, selected record of a type with
// coordinates that has them.
std::vector<std::string> coordinateLines(const JobSettings& settings, int job,
                                         const int* selection) {
    const Job& records = exportedJob(job);
    // A coord_order of 1 puts easting before northing; any other value writes northing first.
    const bool eastingFirst = settings.coord_order == 1;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        const bool type =
            (r.SC >= LV_SC_SS && r.SC <= LV_SC_MP) || r.SC == LV_SC_MC || r.SC == LV_SC_UC;
        // The selection is indexed by record position, so it must have an entry for every record
        // of the job, including records that are skipped.
        if (!type || r.Status != LV_STATUS_ACTIVE || !selected(selection, i) ||
            !hasCoordinates(r)) {
            continue;
        }
        std::string line = "UP,";
        line += platform::fieldText(r.PtNum);
        line += ',';
        line += platform::fieldText(r.PtNumId);
        line += ',';
        // With northing 5000.5 and easting 2000, the default order writes
        // "5000.500000000,2000.000000000".
        line += platform::fixed(eastingFirst ? r.Easting : r.Northing, 9);
        line += ',';
        line += platform::fixed(eastingFirst ? r.Northing : r.Easting, 9);
        line += ',';
        line += platform::fixed(r.Elev, 9);
        line += ',';
        line += platform::fieldText(r.Code);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

}  // namespace linvale

using namespace linvale;

extern "C" {

// On return, `rawPath` names the raw file that the caller reads. It is filled in even when the
// conversion fails, and in that case the file is removed.
LINVALE_API int ConvPreInstToQRFByFile(JobSettings* settings, const char* setPath, char* rawPath) {
    diagLog("ConvPreInstToQRFByFile: %s\n", setPath != nullptr ? setPath : "");
    if (settings == nullptr || setPath == nullptr || *setPath == '\0' || rawPath == nullptr) {
        return 0;
    }
    const std::string raw = temporaryFile();
    // The length must be below kRawPathSize so that the terminating zero also fits in `rawPath`.
    if (raw.empty() || raw.size() >= kRawPathSize) {
        return 0;
    }
    std::memcpy(rawPath, raw.c_str(), raw.size() + 1);
    // Clears a leftover file from an earlier run before the library writes a new one.
    removeFile(raw);
    PreSettings read = converterSettings(*settings);
    const int code = PreToIntByFile(&read, setBase(setPath).c_str(), raw.c_str());
    if (code != PRE_OK) {
        // A failed conversion leaves no raw file behind.
        removeFile(raw);
        return importResult(code);
    }
    // The job's settings change only after a successful conversion.
    adoptSettings(read, *settings);
    return 1;
}

LINVALE_API int ConvPreInstToQRFByPtr(JobSettings* settings, const char* setPath) {
    if (settings == nullptr || setPath == nullptr || *setPath == '\0') {
        return 0;
    }
    const std::string base = setBase(setPath);
    int count = 0;
    // Unlike the file variant, a version mismatch here returns 0 and not -7.
    if (const int code = GetRecCount(base.c_str(), &count); code != PRE_OK) {
        return code == PRE_ERR_VERSION ? 0 : importResult(code);
    }
    std::vector<char> slots;
    try {
        // Reserves one slot more than the record count; a failed allocation returns 0 instead of
        // throwing across the C boundary.
        slots.assign((static_cast<std::size_t>(count) + 1) * LV_LINE_SLOT, '\0');
    } catch (...) {
        return 0;
    }
    PreSettings read = converterSettings(*settings);
    const int code = PreToIntByPtr(&read, base.c_str(), count, slots.data());
    if (code != PRE_OK) {
        return code == PRE_ERR_VERSION ? 0 : importResult(code);
    }
    adoptSettings(read, *settings);
    return 1;
}

LINVALE_API int ConvQRFToPreInstByFile(JobSettings* settings, const char* base, int job,
                                       const int* selection) {
    if (settings == nullptr || base == nullptr || *base == '\0') {
        return 0;
    }
    const std::string temporary = temporaryFile();
    if (temporary.empty()) {
        return 0;
    }
    std::string text;
    for (const std::string& line : coordinateLines(*settings, job, selection)) {
        text += line;
        text += "\r\n";
    }
    // Binary mode keeps the "\r\n" endings exactly as written. A job with no matching records
    // still produces an empty file, which is passed on to the library.
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even when the write fell short, and success needs both the write and the
    // close to succeed.
    written = std::fclose(file) == 0 && written;
    int result = 0;
    if (written) {
        const PreSettings s = converterSettings(*settings);
        const int code = IntToPreByFile(&s, temporary.c_str(), nullptr, base, 1);
        // Success gives 1; any other library code is returned unchanged, without mapping.
        result = code == PRE_OK ? 1 : code;
    }
    removeFile(temporary);
    return result;
}

LINVALE_API int ConvQRFToPreInstByPtr(JobSettings* settings, int job, const char* base,
                                      const int* selection) {
    if (settings == nullptr || base == nullptr || *base == '\0') {
        return 0;
    }
    const std::vector<std::string> lines = coordinateLines(*settings, job, selection);
    std::vector<char> slots;
    try {
        // At least one slot is allocated, so `data()` points to a real buffer even for an empty
        // job.
        slots.assign(std::max<std::size_t>(lines.size(), 1) * LV_LINE_SLOT, '\0');
    } catch (...) {
        return 0;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines are cut to LV_LINE_SLOT - 1 bytes; the zero-filled slot then keeps a terminating
        // zero after each line.
        const std::size_t n = std::min<std::size_t>(lines[i].size(), LV_LINE_SLOT - 1);
        std::memcpy(slots.data() + i * LV_LINE_SLOT, lines[i].data(), n);
    }
    const PreSettings s = converterSettings(*settings);
    return IntToPreByPtr(&s, slots.data(), nullptr, static_cast<int>(lines.size()), 0, base, 1) ==
                   PRE_OK
               ? 1
               : 0;
}

}  // extern "C"
