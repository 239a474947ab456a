// The field-database conversions at the size where the 16-bit point index
// is nearly full: a coordinate file of N lines into a new database, and the
// database of N points back to raw text; prints the time of each.
//   raptordb_bench [--records N]     (default 12,000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "linvale/test/job_settings.h"
#include "raptordb/raptordb.h"
#include "report.h"
#include "traverse.h"

// Only --records is read, with atol; other arguments are ignored, and a final --records without a
// value is skipped because the loop needs i + 1 < argc.
int main(int argc, char** argv) {
    long count = 12000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0) {
            count = std::atol(argv[i + 1]);
        }
    }
    char folder[] = "/tmp/linvale-raptordb-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string coords = std::string(folder) + "/points.txt";
    const std::string base = std::string(folder) + "/SITE";
    const std::string raw = std::string(folder) + "/site.raw";
    // Each line is name,x,y,z,code, with TREE on every fifth point and an empty code otherwise; if
    // the file can't be created, nothing is written and the steps still run.
    if (std::FILE* file = std::fopen(coords.c_str(), "wb")) {
        for (long i = 1; i <= count; ++i) {
            const auto x = static_cast<double>(i);
            std::fprintf(file, "%ld,%.3f,%.3f,%.3f,%s\r\n", i, 5000.0 + x * 0.731,
                         20000.0 + x * 1.237, 100.0 + static_cast<double>(i % 50) * 0.1,
                         i % 5 == 0 ? "TREE" : "");
        }
        std::fclose(file);
    }
    const JobSettings settings = linvale::test::metreDegrees();
    std::printf("raptordb_bench: %ld points\n", count);
    std::printf("%-40s %10s %14s %12s\n", "step", "wall s", "records/s", "peak MiB");
    int failures = 0;
    // Each step's rate divides count by its seconds, and a nonzero status from the conversion
    // prints FAILED and is counted.
    const auto step = [&](const char* name, auto body) {
        const auto start = std::chrono::steady_clock::now();
        const int status = body();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-40s %10.3f %14.0f %12.1f%s\n", name, seconds,
                    static_cast<double>(count) / seconds,
                    static_cast<double>(bench::peakKiB()) / 1024.0, status == 0 ? "" : "  FAILED");
        failures += status == 0 ? 0 : 1;
        bench::tableRow(name, count, seconds);
    };
    step("coordinate file into a new database", [&] {
        return IntToRaptorA7ByFile(&settings, coords.c_str(), base.c_str(), RDB_MODEL_RAPTORB);
    });
    step("database to raw text",
         [&] { return RaptorA7ToIntByFile(&settings, base.c_str(), raw.c_str()); });
    // The folder is removed whether or not a step failed; the exit code is 1 if any step failed.
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
