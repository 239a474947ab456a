// The pre-installed set conversions at the size of a well-filled set: the
// coordinate lines of N points exported into a new set (ascending names and
// a few feature codes, so both indexes fill their pages and the directory),
// and a set of N points and 100,000 raw lines read back as raw text; prints
// the time of each.
//   prelink_bench [--records N] [--raw-lines M]   (default 40,000 and 100,000)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "prelink/prelink.h"
#include "report.h"

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 40000;
    long rawLines = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0) {
            count = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--raw-lines") == 0) {
            rawLines = std::atol(argv[i + 1]);
        }
    }
    char folder[] = "/tmp/linvale-prelink-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string coords = std::string(folder) + "/points.txt";
    const std::string raw = std::string(folder) + "/observations.raw";
    const std::string fresh = std::string(folder) + "/SITE";
    const std::string full = std::string(folder) + "/FULL";
    const std::string out = std::string(folder) + "/full.raw";
    static const char* const kCodes[] = {"TREE", "WALL", "FENCE", "KERB", "MH", "POST", ""};
    if (std::FILE* file = std::fopen(coords.c_str(), "wb")) {
        for (long i = 1; i <= count; ++i) {
            const auto x = static_cast<double>(i);
            std::fprintf(file, "UP,P%07ld,,%.9f,%.9f,%.9f,%s\r\n", i, 5000.0 + x * 0.731,
                         20000.0 + x * 1.237, 100.0 + static_cast<double>(i % 50) * 0.1,
                         kCodes[i % 7]);
        }
        std::fclose(file);
    }
    if (std::FILE* file = std::fopen(raw.c_str(), "wb")) {
        for (long i = 1; i <= rawLines; ++i) {
            if (i % 50 == 1) {
                std::fprintf(file, "ST,S%ld,,S%ld,,1.550,0.0000\r\n", i, i - 1);
            } else {
                std::fprintf(file, "SS,Q%ld,,1.600,%.4f,90.1020,%.4f,TOPO\r\n", i,
                             static_cast<double>(i % 360), 10.0 + static_cast<double>(i % 97));
            }
        }
        std::fclose(file);
    }
    PreSettings settings{};
    settings.dist_unit = 'M';
    settings.angle_unit = 'D';
    settings.scale_factor = 1.0f;
    settings.cr_coefficient = 0.132f;

    std::printf("prelink_bench: %ld points, %ld raw lines\n", count, rawLines);
    std::printf("%-44s %10s %14s %12s\n", "step", "wall s", "records/s", "peak MiB");
    int failures = 0;
    const auto step = [&](const char* name, long records, auto body) {
        const auto start = std::chrono::steady_clock::now();
        const int status = body();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-44s %10.3f %14.0f %12.1f%s\n", name, seconds,
                    static_cast<double>(records) / seconds, static_cast<double>(peakKiB()) / 1024.0,
                    status == 0 ? "" : "  FAILED");
        failures += status == 0 ? 0 : 1;
        bench::tableRow(name, records, seconds);
    };
    step("coordinate lines into a new set", count,
         [&] { return IntToPreByFile(&settings, coords.c_str(), nullptr, fresh.c_str(), 1); });
    step("the same points again (updates in place)", count,
         [&] { return IntToPreByFile(&settings, coords.c_str(), nullptr, fresh.c_str(), 1); });
    // The set to read: the points and the raw lines (made untimed).
    if (IntToPreByFile(&settings, coords.c_str(), raw.c_str(), full.c_str(), 1) != 0) {
        std::printf("cannot make the set to read\n");
        return 1;
    }
    step("set of points and raw lines to raw text", count + rawLines,
         [&] { return PreToIntByFile(&settings, full.c_str(), out.c_str()); });
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
