// Downloads generated lines over a pseudo-terminal at full speed through the
// C API (StartDownload, as the program calls it) and prints lines per second
// and the CPU time the download took.
//   download_bench [--records N]     (a tenth of N lines, default 100,000)
//   download_bench --lines N         (N lines)
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "linvale/linvale.h"
#include "report.h"

namespace {

// Adds user and system CPU time of the whole process, the writer thread included, in seconds; for
// example 1 s user, 0.5 s system and 250000 µs gives 1.75 s.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                        usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return static_cast<double>(micros) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    long lines = 100000;
    // The i + 1 < argc bound makes each option take the next word as its value; a last option with
    // no value is ignored, and the later of --lines and --records wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0) {
            lines = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--records") == 0) {
            // For example --records 50000 gives 5000 lines, while --records 5000 gives 500, which
            // the next line raises to 1000.
            lines = std::atol(argv[i + 1]) / 10;  // a tenth of the job benchmarks' size
            lines = lines < 1000 ? 1000 : lines;
        }
    }
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    // cfmakeraw turns off echo and line handling, and openpty applies this to the new terminal, so
    // the written bytes arrive unchanged.
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    // Only the master end is kept, for the writer thread; the slave's path is exported by name
    // instead of the open descriptor.
    close(slave);
    setenv("LINVALE_PORT_BENCH", name, 1);
    char folder[] = "/tmp/linvale-download-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    const std::string capture = std::string(folder) + "/capture.raw";
    const std::string job = std::string(folder) + "/job.lvj";

    PortSettings port;
    std::memset(&port, 0, sizeof port);
    std::snprintf(port.port, sizeof port.port, "%s", "BENCH");
    std::snprintf(port.baud, sizeof port.baud, "%s", "38400");
    DownloadParams params;
    std::memset(&params, 0, sizeof params);
    std::snprintf(params.captureFile, sizeof params.captureFile, "%s", capture.c_str());
    std::snprintf(params.jobFile, sizeof params.jobFile, "%s", job.c_str());
    // The end marker is the same 0x1a byte the writer thread sends after the last line.
    std::snprintf(params.endMarker, sizeof params.endMarker, "%s", "\x1a");
    std::snprintf(params.lineTerminator, sizeof params.lineTerminator, "%s", "\r\n");
    params.timeout = 50.0f;
    params.lineMode = LV_LINE_PLAIN;
    JobSettings settings;
    std::memset(&settings, 0, sizeof settings);
    settings.dist_unit = 'M';
    settings.angle_unit = 'D';
    settings.scale_factor = 1.0;
    SetDeferReprocess(1);

    // The writer waits 100 ms so StartDownload is already running, then sends lines in blocks of
    // just over 60000 bytes, looping over partial writes; on a failed write it stops without
    // sending the end marker.
    std::thread instrument([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string block;
        for (long i = 0; i < lines; ++i) {
            block +=
                "SS," + std::to_string(i) + ",1.5000,25.3170,45.30150,89.59580,10:15:02,TOPO\r\n";
            if (block.size() > 60000 || i + 1 == lines) {
                std::size_t done = 0;
                while (done < block.size()) {
                    const ssize_t n = write(master, block.data() + done, block.size() - done);
                    if (n <= 0) {
                        return;
                    }
                    done += static_cast<std::size_t>(n);
                }
                block.clear();
            }
        }
        const char end = 0x1a;
        if (write(master, &end, 1) != 1) {
            return;
        }
    });
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int result = StartDownload("bench", &port, 16, &settings, &params, nullptr);
    // The 0.1 s taken off is the writer's sleep before its first byte.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 0.1;
    const double cpu = cpuSeconds() - cpuBefore;
    instrument.join();
    close(master);
    std::remove(capture.c_str());
    std::remove(job.c_str());
    rmdir(folder);

    // Taken as 70 bytes a line.
    const double bytes = static_cast<double>(lines) * 70.0;
    std::printf("download_bench: %ld lines over a pseudo-terminal, result %d, %d records\n", lines,
                result, params.recordCount);
    std::printf("%-32s %10s %14s %12s %16s\n", "step", "wall s", "lines/s", "CPU s",
                "38400 baud lines/s");
    // At 38400 baud with 10 bits a byte, 3840 bytes/s divided by 70 bytes a line gives about 55
    // lines/s, the same for any line count.
    std::printf("%-32s %10.3f %14.0f %12.3f %16.0f\n", "StartDownload (capture + job)", wall,
                static_cast<double>(lines) / wall, cpu,
                38400.0 / 10.0 / (bytes / static_cast<double>(lines)));
    bench::tableRow("download over a pseudo-terminal", lines, wall);
    return result == 0 ? 0 : 1;
}
