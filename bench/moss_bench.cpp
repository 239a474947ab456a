// The MOSS export of a generated job of stations, side shots, faces,
// control points, coordinates and stake-out points: the plug-in converting
// the job file alone, and the whole Export Job in MOSS Format (temporary job
// file of the records, the plug-in loaded through the settings store, the
// conversion).
//   moss_bench [--records N]     (default 1,000,000)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "linvale/frontend/export_routing.h"
#include "linvale/linvale.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/job_settings.h"
#include "moss_conversion.h"
#include "report.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB; it is the process's peak so
// far and never goes down, so each row shows the highest use up to that step.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Prints one row and adds it to the shared table; a file whose size cannot be read is shown as 0
// MiB.
void report(const char* step, long records, double seconds, const std::filesystem::path& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    std::printf("%-34s %8.3f s %12.0f lines/s %10.1f MiB file %8.1f MiB peak\n", step, seconds,
                static_cast<double>(records) / seconds,
                error ? 0.0 : static_cast<double>(bytes) / 1048576.0, peakMiB());
    bench::tableRow(step, records, seconds);
}

// A job file of `count` records after its settings header (metres,
// degrees, ENZ): one station per 20 records, then its shots and the others.
bool writeJob(const std::filesystem::path& path, long count) {
    // The file is opened in binary mode, so the \r\n endings are written as they stand.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fputs(
        "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Metres\r\nCO,Angle Units: Degrees\r\n"
        "CO,Zero azimuth: North\r\nCO,Zero VA: Zenith\r\nCO,Coord Order: ENZ\r\n"
        "CO,HA Raw data: Azimuth\r\n",
        file);
    for (long i = 0; i < count; ++i) {
        // k cycles through 0 to 19: 0 a station, 1 a coordinate point, 2 a control point, 3 and 4
        // the F1 and F2 records, 5 a stake-out point, 6 a side shot coded STN, and 7 to 19 side
        // shots coded TOPO; for example i = 43 gives k = 3 and the record "F1,F43,...".
        const long k = i % 20;
        // For example i = 365 gives the angle 5.30155.
        const double angle = static_cast<double>(i % 360) + 0.30155;
        if (k == 0) {
            std::fprintf(file, "ST,S%ld,,S%ld,,1.5400,0.00000,%.5f\r\n", i, i - 20, angle);
        } else if (k == 1) {
            std::fprintf(file, "MP,P%ld,,%.4f,%.4f,100.0000,CONTROL\r\n", i,
                         5000.0 + static_cast<double>(i), 2000.0);
        } else if (k == 2) {
            std::fprintf(file, "CP,C%ld,A1,1.8000,75.2150,%.5f,91.02100,10:16:40,CONTROL\r\n", i,
                         angle);
        } else if (k == 3 || k == 4) {
            std::fprintf(file, "F%ld,F%ld,1.5000,60.0000,%.5f,88.00000,10:22:00\r\n", k - 2, i,
                         angle);
        } else if (k == 5) {
            std::fprintf(file, "SO,O%ld,101,1.5000,25.0000,%.5f,90.01000,10:20:11,STAKE\r\n", i,
                         angle);
        } else {
            std::fprintf(file, "SS,%ld,1.5000,%.4f,%.5f,89.59580,10:15:02,%s\r\n", i,
                         10.0 + static_cast<double>(k), angle, k == 6 ? "STN" : "TOPO");
        }
    }
    // Success is taken from fclose, so a failed final flush reports the file as unwritten; the
    // individual fprintf results are not checked.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1000000;
    // Only --records is read; any other word is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0) {
            count = std::atol(argv[i + 1]);
        }
    }
    char folder[] = "/tmp/linvale-moss-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = folder;
    if (!writeJob(dir / "job.lvj", count)) {
        std::fprintf(stderr, "moss_bench: the job file cannot be written\n");
        return 1;
    }
    std::printf("moss_bench: %ld records\n", count);

    auto start = std::chrono::steady_clock::now();
    // The conversion's status is printed but does not change the exit code.
    int status =
        gridferry::convertFile((dir / "job.lvj").c_str(), (dir / "plug-in.mos").c_str(), {});
    report("MOSS conversion of the job file", count, secondsSince(start), dir / "plug-in.mos");
    if (status != 0) {
        std::fprintf(stderr, "moss_bench: status %d\n", status);
    }

    // The program's way: the job loaded, the plug-in registered in a hive
    // of its own.
    ::setenv("LINVALE_MACHINE_HIVE", (dir / "machine.reg").c_str(), 1);
    ::setenv("LINVALE_USER_HIVE", (dir / "user.reg").c_str(), 1);
    ::setenv("TMPDIR", folder, 1);
    // The plug-in's registration goes into the machine hive at dir/machine.reg, the same file
    // named in LINVALE_MACHINE_HIVE above.
    linvale::platform::SettingsStore(dir / "machine.reg")
        .writeString("Software\\Quarn\\Linvale\\Plugins", "Gridferry.clsGridferry",
                     GRIDFERRY_PLUGIN);
    // The job file's own settings replace these when it is read.
    JobSettings settings = linvale::test::metreDegrees();
    settings.cr_adjust = 0;
    settings.coord_order = 1;
    SetDeferReprocess(1);
    int err = 0;
    int records = 0;
    // Slot 0 is created before OpenDataFile reads the job into it; records receives the number of
    // records that were read.
    CreateJob(0, &err);
    OpenDataFile((dir / "job.lvj").c_str(), "", LV_FILE_JOB, 0, &err, &records, &settings, nullptr);
    if (err != 0) {
        std::fprintf(stderr, "moss_bench: the job cannot be opened (%d)\n", err);
        return 1;
    }
    linvale::frontend::ExportRequest request;
    request.path = dir / "export.mos";
    request.job = 0;
    // The export and its row use the count read back from the file rather than count.
    request.recordCount = records;
    request.settings = settings;
    request.jobPath = dir / "job.lvj";
    start = std::chrono::steady_clock::now();
    const auto outcome =
        linvale::frontend::runExport(*linvale::frontend::findExportFormat("MOSS Format"), request);
    report("Export Job in MOSS Format", records, secondsSince(start), request.path);
    // A failed export is only printed; main returns 0 either way.
    if (outcome.result != linvale::frontend::ExportResult::Done) {
        std::fprintf(stderr, "moss_bench: %s\n", outcome.message.c_str());
    }
    DeleteTheJob(0, &err);
    // Removing the folder deletes the job, both outputs, both hive files and anything written to
    // TMPDIR, which points inside it.
    std::filesystem::remove_all(dir);
    return 0;
}
