// The rows of the benchmark table: with $LINVALE_BENCH_TABLE set, each
// benchmark appends "step<TAB>records<TAB>seconds<TAB>peak MiB" lines to that
// file, which bench/run gathers into one table over the job sizes.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

inline void tableRow(const char* step, long long records, double seconds) {
    const char* path = std::getenv("LINVALE_BENCH_TABLE");
    if (path == nullptr || *path == '\0') {
        return;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%lld\t%.6f\t%.1f\n", step, records, seconds,
                     static_cast<double>(usage.ru_maxrss) / 1024.0);
        std::fclose(file);
    }
}

}  // namespace bench
