// Calculates a generated traverse through the C API and prints the time,
// the records per second and the peak memory.
//   calc_bench [--records N]     (default 1,000,000)
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "linvale/linvale.h"
#include "report.h"
#include "traverse.h"

int main(int argc, char** argv) {
    const long count = bench::recordsOption(argc, argv);
    const long setup = bench::buildTraverse(0, count);
    const JobSettings settings = bench::traverseSettings();
    int err = 0;
    // mkstemp fills in the XXXXXX of this array, so log then names a file that exists; only that
    // path is handed to the library, which is why the descriptor is closed at once.
    char log[] = "/tmp/linvale-calc-bench-XXXXXX";
    const int fd = ::mkstemp(log);
    if (fd >= 0) {
        ::close(fd);
    }
    LinvaleDll_SetCalcLogPath(log);
    SetDeferReprocess(1);

    // The peak is read before the timed call, so the last line can set the setup's share of memory
    // against the peak after the calculation.
    const long before = bench::peakKiB();
    const auto start = std::chrono::steady_clock::now();
    int entries = 0;
    CoordTbl* table = ReprocessEx(0, &settings, nullptr, &entries, &err);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The table is freed after the clock stops, so the time covers only ReprocessEx.
    FreeCoordTbl(table);
    bench::tableRow("calculate (ReprocessEx)", count, seconds);
    std::remove(log);
    std::printf("calc_bench: %ld records, %ld setups, %d table entries, err %d\n", count, setup,
                entries, err);
    std::printf("%-32s %10s %14s %12s\n", "step", "wall s", "records/s", "peak MiB");
    std::printf("%-32s %10.3f %14.0f %12.1f\n", "ReprocessEx (whole job)", seconds,
                static_cast<double>(count) / seconds,
                static_cast<double>(bench::peakKiB()) / 1024.0);
    std::printf("peak before the calculation: %.1f MiB\n", static_cast<double>(before) / 1024.0);
    DeleteTheJob(0, &err);
    // err is also handed to DeleteTheJob, so the exit code reflects whatever that call leaves in
    // it.
    return err == 0 ? 0 : 1;
}
