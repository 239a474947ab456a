// Exports a generated, calculated job in every format and prints the time,
// the records per second, the file size and the peak memory of each.
//   export_bench [--records N]     (default 1,000,000)
// Every name passes the point-name check (any name of up to 16 characters),
// so every qualifying record is written.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "linvale/frontend/ascii_fields.h"
#include "linvale/linvale.h"
#include "report.h"
#include "traverse.h"

namespace {

// One row of the table: its label, the output file's name inside the temporary folder, and a
// callable that writes that file and returns 0 on success.
struct Export {
    const char* name;
    const char* file;
    std::function<int(const std::string& path)> run;
};

}  // namespace

int main(int argc, char** argv) {
    const long count = bench::recordsOption(argc, argv);
    bench::buildTraverse(0, count);
    const JobSettings settings = bench::traverseSettings();
    char folder[] = "/tmp/linvale-export-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // The calculation log is put in the temporary folder, so the remove_all at the end deletes it
    // with the exports.
    LinvaleDll_SetCalcLogPath((std::string(folder) + "/reproc.txt").c_str());
    SetDeferReprocess(1);
    int err = 0;
    int entries = 0;
    // The calculation runs once, untimed; its table stays alive for the SoftFBK export and is
    // freed only after the loop.
    CoordTbl* table = ReprocessEx(0, &settings, nullptr, &entries, &err);
    if (err != 0) {
        std::fprintf(stderr, "export_bench: calculation failed (%d)\n", err);
        return 1;
    }
    SetPointNameCheckCriteria(0, 16);

    // The count is narrowed to int for the export calls and the flag vector.
    const int records = static_cast<int>(count);
    // One flag per record, all set to 1, so each export is asked for every record in the job.
    const std::vector<int> all(static_cast<std::size_t>(records), 1);
    const CoordExportOptions coordinates = {4, 1};
    // The field definition is parsed once, outside the timed loop, so parsing does not enter the
    // ASCII row's time.
    const auto ascii = linvale::frontend::FieldDefinition::parse(
        "PtName,N,E,Z,Code", linvale::frontend::FieldMode::Export, 4);
    const std::vector<Export> exports = {
        {"ExportQuarnRaw", "job.lvj",
         [&](const std::string& path) {
             int status = 0;
             ExportQuarnRaw(path.c_str(), &settings, records, 0, all.data(), &status);
             return status;
         }},
        {"ExportToASCII", "points.txt",
         [&](const std::string& path) {
             int status = 0;
             ExportToASCII(&settings, path.c_str(), 0, LV_ASCII_COMMA, &coordinates, all.data(),
                           &status);
             return status;
         }},
        {"ExportToCivilsoft", "store.txt",
         [&](const std::string& path) {
             int status = 0;
             ExportToCivilsoft(&settings, path.c_str(), 0, &coordinates, all.data(), &status);
             return status;
         }},
        {"ExportToDXF", "site.dxf",
         [&](const std::string& path) {
             DxfExportOptions dxf;
             std::memset(&dxf, 0, sizeof dxf);
             std::snprintf(dxf.fileName, sizeof dxf.fileName, "%s", path.c_str());
             dxf.withCodes = 1;
             dxf.textHeight = 1.0;
             int status = 0;
             ExportToDXF(&dxf, 0, all.data(), &status);
             return status;
         }},
        {"ExportToLandSoft", "book.txt",
         [&](const std::string& path) {
             int status = 0;
             ExportToLandSoft(&settings, path.c_str(), 0, all.data(), &status);
             return status;
         }},
        {"ExportToSDR2x", "job.sdr",
         [&](const std::string& path) {
             int status = 0;
             ExportToSDR2x(&settings, path.c_str(), 0, all.data(), &status);
             return status;
         }},
        {"ExportToTDS", "job.rw5",
         [&](const std::string& path) {
             int status = 0;
             ExportToTDS(&settings, path.c_str(), 0, all.data(), &status);
             return status;
         }},
        {"ExportToSoftFBK", "job.fbk",
         [&](const std::string& path) {
             int status = 0;
             ExportToSoftFBK(&settings, path.c_str(), 0, &coordinates, all.data(), table, entries,
                             &status);
             return status;
         }},
        {"ASCII with a field definition", "fields.txt",
         [&](const std::string& path) {
             // A negative result from exportAsciiFile is turned into -3, so the loop counts it as
             // a failure like the other exports' nonzero status.
             return linvale::frontend::exportAsciiFile(path, 0, records, all.data(), *ascii) < 0
                        ? -3
                        : 0;
         }},
    };

    std::printf("export_bench: %ld records, %d table entries\n", count, entries);
    std::printf("%-32s %10s %14s %12s %12s\n", "export", "wall s", "records/s", "file MiB",
                "peak MiB");
    int failures = 0;
    for (const Export& e : exports) {
        // Each export writes its own file, and the files stay until the loop ends so their sizes
        // can be read.
        const std::string path = std::string(folder) + "/" + e.file;
        const auto start = std::chrono::steady_clock::now();
        const int status = e.run(path);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The error_code overload keeps a missing or unreadable file from throwing.
        std::error_code ec;
        const double size = static_cast<double>(std::filesystem::file_size(path, ec));
        // Records per second uses the job's record count, not the number of records the export
        // actually wrote.
        std::printf("%-32s %10.3f %14.0f %12.1f %12.1f%s\n", e.name, seconds,
                    static_cast<double>(count) / seconds, size / 1048576.0,
                    static_cast<double>(bench::peakKiB()) / 1024.0, status == 0 ? "" : "  FAILED");
        // A failure does not stop the loop; the exit code is 1 if any export failed.
        failures += status == 0 ? 0 : 1;
        bench::tableRow((std::string("export ") + e.name).c_str(), count, seconds);
    }
    std::filesystem::remove_all(folder);
    FreeCoordTbl(table);
    DeleteTheJob(0, &err);
    return failures == 0 ? 0 : 1;
}
