// raw_bench: loading and writing a large raw data file through the C API.
//
// Generates a raw text file of N records (default 1,000,000) with a mix of
// record types, then times, as the desktop program drives the library:
//
//   CreateJob -> OpenDataFile (file type 6, reads the file AND writes the
//   job file) -> ExportQuarnRaw (the whole job to another file) ->
//   DeleteTheJob
//
// and prints the wall time, records per second and peak resident memory of
// each step (getrusage ru_maxrss, and that peak over the resident size before
// loading), the records' own size and how far the peak outgrows it.
//
// usage: raw_bench [--records N] [--keep]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/test/job_settings.h"
#include "report.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

// ---- Memory -----------------------------------------------------------------

// A "VmXXX:  1234 kB" line of /proc/self/status, in bytes.
std::optional<double> procStatusBytes(const char* field) {
    // Takes the first line that starts with the field name directly followed by ':', so a longer
    // name that begins the same way is not matched; e.g. "VmRSS:    2048 kB" gives strtod 2048,
    // which skips the spaces and stops at " kB", and returns 2,097,152 bytes; it returns nullopt
    // if the line is missing or the file can't be read.
    std::ifstream in("/proc/self/status");
    const std::size_t length = std::strlen(field);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::strtod(line.c_str() + length + 1, nullptr) * 1024.0;
        }
    }
    return std::nullopt;
}

// Zero when the field isn't there, so the rss columns then print 0.0.
double currentRss() {
    return procStatusBytes("VmRSS").value_or(0.0);
}

// The peak resident size (ru_maxrss is in KiB). Linux takes it from the
// kernel's high-water mark, so after resetPeak() it is the peak since then.
double maxRss() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Resets the kernel's high-water mark (VmHWM, and with it ru_maxrss) to the
// current resident size, so that each step's own peak can be read.
bool resetPeak() {
    // Returns whether the write went through; run reads it once and, when it is false, each step's
    // peak is the peak since the process started, which the table then notes.
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// ---- The raw file -----------------------------------------------------------

// A small deterministic generator, so that every run reads the same file.
class Random {
  public:
    // One 64-bit linear congruential step; the value returned is the top 31 bits of the state
    // (shift by 33).
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
    // Reduces by modulo, so n must be positive; 0 would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    // A fixed seed, so every LineMaker starts the same sequence.
    std::uint64_t m_state = 0x5EED;
};

// Twelve comment lines, the "+12 header lines" in the summary; they are written before any
// generated record.
constexpr const char* kHeader =
    "CO,Quarn RAW data format V2.00\r\n"
    "CO,Dist Units: Metres\r\n"
    "CO,Angle Units: Degrees\r\n"
    "CO,Zero azimuth: North\r\n"
    "CO,Zero VA: Zenith\r\n"
    "CO,Coord Order: NEZ\r\n"
    "CO,HA Raw data: Azimuth\r\n"
    "CO,Sea Level Adjustment: Off\r\n"
    "CO,Scale Adjustment: Off\r\n"
    "CO,Scale Factor: 1.00000000\r\n"
    "CO,C & R Adjustment: On\r\n"
    "CO,C & R Coefficient: 0.1320\r\n";

// The cycle of record types of a traverse: a station, side shots, control
// and stakeout points, face pairs and coordinates of several kinds.
constexpr std::string_view kCycle[] = {"ST", "SS", "SS", "SS", "CP", "SS", "SO", "F1", "F2", "SS",
                                       "MP", "SS", "RE", "SS", "CC", "SS", "CP", "SS", "CO", "SS"};

// Collects text in memory and writes it in blocks of about kChunk bytes, so the generator doesn't
// make one fwrite per line.
class RawFileWriter {
  public:
    // Throws if the file can't be created; the reserve leaves 512 bytes over kChunk because write
    // flushes only after appending, so a buffer just under kChunk plus a text of up to 513 bytes
    // still fits without growing.
    explicit RawFileWriter(const fs::path& path) : m_file(std::fopen(path.c_str(), "wb")) {
        if (m_file == nullptr) {
            throw std::runtime_error("cannot create " + path.string());
        }
        m_buffer.reserve(kChunk + 512);
    }
    // Closes the file if close() was never reached, e.g. when a write threw, and ignores any error
    // then.
    ~RawFileWriter() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    // A copy would close the same FILE twice.
    RawFileWriter(const RawFileWriter&) = delete;
    RawFileWriter& operator=(const RawFileWriter&) = delete;

    void write(std::string_view text) {
        m_buffer += text;
        if (m_buffer.size() >= kChunk) {
            flush();
        }
    }

    // fclose errors are reported too, since buffered data may only reach the disk then; m_file is
    // cleared before the throw so the destructor does not close it again; if flush throws, m_file
    // stays set and the destructor closes it.
    void close() {
        flush();
        if (std::fclose(m_file) != 0) {
            m_file = nullptr;
            throw std::runtime_error("error writing the raw file");
        }
        m_file = nullptr;
    }

  private:
    static constexpr std::size_t kChunk = 1 << 20;

    // A short write throws and leaves the buffer as it was; it is cleared only after a full write.
    void flush() {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            throw std::runtime_error("error writing the raw file");
        }
        m_buffer.clear();
    }

    std::FILE* m_file;
    std::string m_buffer;
};

// The lines of the generated file, counted by kind.
struct Mix {
    // Indexed by LineMaker::recordType, and the summary reads it with the LV_SC_* constants, so
    // the order of codes there has to match those values.
    long long byType[16] = {};
    long long deleted = 0;
    long long invalid = 0;
};

class LineMaker {
  public:
    // One record line (without line end) for record `i`.
    std::string_view line(long long i, Mix& mix) {
        m_line.clear();
        // A few unreadable lines and deleted side shots among the others.
        if (i % 2003 == 1000) {
            ++mix.invalid;
            if (i % 2 == 0) {
                append("XX,%lld,not a record", i);
            } else {
                append("SS,,1.5000,10.0000,%s,90.00000,,NONAME", angle());  // no point name
            }
            return m_line;
        }
        std::string_view type = kCycle[i % std::size(kCycle)];
        // Replaces the cycle's type with a deleted SS, e.g. i = 500, whose cycle slot is ST; it
        // goes into deleted, not byType, and a replaced station leaves m_station at the previous
        // one.
        if (i % 997 == 500) {
            type = "SS";
            m_line += '*';
            ++mix.deleted;
        } else {
            ++mix.byType[recordType(type)];
        }
        // The station's backsight is the previous index, and at i = 0 it is 1 so that the name is
        // not negative.
        if (type == "ST") {
            m_station = i;
            append("ST,%lld,,%lld,,%.4f,%s,0.00000", i, i > 0 ? i - 1 : 1, height(1.2), angle());
        } else if (type == "SS") {
            append("SS,%lld,%.4f,%.4f,%s,%s,%s,%s", i, height(1.0), distance(), angle(), vertical(),
                   time(), code());
        } else if (type == "CP") {
            // The control point refers to one of C0 to C99.
            append("CP,%lld,C%d,%.4f,%.4f,%s,%s,%s,CONTROL", i, m_random.below(100), height(1.0),
                   distance(), angle(), vertical(), time());
        } else if (type == "SO") {
            // The stakeout refers to the current station's index with a D in front.
            append("SO,%lld,D%lld,%.4f,%.4f,%s,%s,%s,STAKE", i, m_station, height(1.0), distance(),
                   angle(), vertical(), time());
        } else if (type == "F1" || type == "F2") {
            // Face lines are named after the point following the current station, so F1 and F2
            // after the same station share a name; %.2s takes only the two type characters from
            // the string_view, which need not end in a null.
            append("%.2s,%lld,%.4f,%.4f,%s,%s,%s", type.data(), m_station + 1, height(1.0),
                   distance(), angle(), vertical(), time());
        } else if (type == "MP" || type == "RE" || type == "CC") {
            append("%.2s,%lld,,%.4f,%.4f,%.4f,%s", type.data(), i, coordinate(5000.0),
                   coordinate(3000.0), coordinate(100.0), code());
        } else {
            // Reached only by the cycle's "CO", which gives a comment line naming the current
            // station.
            append("CO,Setup %lld checked, backsight within %d mm", m_station, m_random.below(10));
        }
        return m_line;
    }

  private:
    // A linear search over eleven codes, returning LV_SC_INVALID for any other type; every type in
    // kCycle is among them.
    static int recordType(std::string_view type) {
        constexpr std::string_view codes[] = {"CO", "ST", "SS", "CP", "SO", "RE",
                                              "CC", "UP", "MP", "F1", "F2"};
        for (int sc = 0; sc < static_cast<int>(std::size(codes)); ++sc) {
            if (codes[sc] == type) {
                return sc;
            }
        }
        return LV_SC_INVALID;
    }

    // Formats into a buffer on the stack and appends vsnprintf's length clamped to 0..LV_MAX_LINE,
    // so an encoding error (a negative result) appends nothing; the format attribute lets the
    // compiler check the arguments.
    __attribute__((format(printf, 2, 3))) void append(const char* format, ...) {
        char text[LV_LINE_SLOT];
        std::va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        m_line.append(text, static_cast<std::size_t>(std::clamp(n, 0, LV_MAX_LINE)));
    }

    // Packed degrees DDD.MMSSs.
    const char* angle() { return packed(m_angle, 360); }
    const char* vertical() { return packed(m_vertical, 180); }
    // E.g. degrees 123, minutes 5, seconds 7 and tenth 4 give "123.05074"; angle and vertical
    // write to separate member buffers, so one append can use both and each text stays valid until
    // the next call of the same kind.
    const char* packed(char (&text)[16], int maxDegrees) {
        std::snprintf(text, sizeof text, "%d.%02d%02d%d", m_random.below(maxDegrees),
                      m_random.below(60), m_random.below(60), m_random.below(10));
        return text;
    }
    // From 1.0000 to 200.9999: the largest draw, 1,999,999, divided by 10,000 gives 199.9999, plus
    // 1.
    double distance() { return 1.0 + m_random.below(2'000'000) / 10'000.0; }
    // base to base + 0.999 in steps of 0.001.
    double height(double base) { return base + m_random.below(1000) / 1000.0; }
    // base to base + 9,999.9999.
    double coordinate(double base) { return base + m_random.below(100'000'000) / 10'000.0; }
    // Hours from 07 to 16, written to a member buffer that the next call overwrites.
    const char* time() {
        std::snprintf(m_time, sizeof m_time, "%02d:%02d:%02d", 7 + m_random.below(10),
                      m_random.below(60), m_random.below(60));
        return m_time;
    }
    // One of eight feature codes, each as likely as the others.
    const char* code() {
        static constexpr const char* kCodes[] = {"FENCE", "TREE", "KERB",         "TOB",
                                                 "BOB",   "MH",   "EDGE OF SEAL", "POWER POLE"};
        return kCodes[m_random.below(static_cast<int>(std::size(kCodes)))];
    }

    Random m_random;
    std::string m_line;
    // The index of the latest ST line; SO and face lines refer to it.
    long long m_station = 0;
    char m_angle[16] = {};
    char m_vertical[16] = {};
    char m_time[16] = {};
};

// ---- The run ------------------------------------------------------------------

struct Step {
    std::string name;
    double seconds = 0.0;
    long long records = 0;  // for the rate; 0: no rate
    double peak = 0.0;      // ru_maxrss after the step: the peak during it
    double rssAfter = 0.0;  // resident size after the step
};

// Resets the peak first only when resetting works, then reads the peak and resident size after
// body returns; an exception from body passes straight through and no Step is recorded.
template <typename F>
Step timed(std::string name, long long records, bool peakResets, F&& body) {
    Step step;
    step.name = std::move(name);
    step.records = records;
    if (peakResets) {
        resetPeak();
    }
    const auto start = Clock::now();
    body();
    step.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    step.peak = maxRss();
    step.rssAfter = currentRss();
    return step;
}

// Turns a library error code into an exception, so run stops at the first failing call and main
// returns 1.
void check(int err, const char* what) {
    if (err != 0) {
        throw std::runtime_error(std::string(what) + " failed with code " + std::to_string(err));
    }
}

struct Options {
    long long records = 1'000'000;
    bool keep = false;
};

// Every argument is checked: --records needs a value that strtoll reads in full, so "10k" is
// rejected and an empty value gives 0, which is below 1; anything else, including --records as the
// last argument, throws the usage error.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--records" && i + 1 < argc) {
            char* end = nullptr;
            options.records = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || options.records < 1 || options.records > 100'000'000) {
                throw std::invalid_argument("--records takes a count from 1 to 100000000");
            }
        } else if (arg == "--keep") {
            options.keep = true;
        } else {
            throw std::invalid_argument("usage: raw_bench [--records N] [--keep]");
        }
    }
    return options;
}

// One decimal, e.g. 1,572,864 bytes gives "1.5".
std::string mib(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bytes / kMiB);
    return text;
}

int run(const Options& options) {
    // mkdtemp fills in the X's of the string in place, so pattern then names the folder it made.
    std::string pattern = (fs::temp_directory_path() / "linvale-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    const fs::path dir = pattern;
    // Its destructor removes the folder however run exits, exceptions included, unless --keep was
    // given; the error_code form keeps a failed removal from throwing in a destructor.
    struct Cleanup {
        fs::path dir;
        bool keep;
        ~Cleanup() {
            std::error_code ec;
            if (!keep) {
                fs::remove_all(dir, ec);
            }
        }
    } cleanup{dir, options.keep};

    // The library must never see the user's real settings.
    ::setenv("LINVALE_MACHINE_HIVE", (dir / "machine.reg").c_str(), 1);
    ::setenv("LINVALE_USER_HIVE", (dir / "user.reg").c_str(), 1);

    const fs::path rawPath = dir / "bench.raw";
    const fs::path jobPath = dir / "bench.lvj";
    const fs::path exportPath = dir / "export.raw";
    const long long n = options.records;
    // Tried once; if the reset fails here, every step reports peaks since the start.
    const bool peakResets = resetPeak();

    std::vector<Step> steps;
    Mix mix;
    steps.push_back(timed("generate raw file", n, peakResets, [&] {
        RawFileWriter out(rawPath);
        out.write(kHeader);
        LineMaker maker;
        for (long long i = 0; i < n; ++i) {
            out.write(maker.line(i, mix));
            out.write("\r\n");
        }
        out.close();
    }));

    // Read after generation and before CreateJob, so growth over it is what the library adds.
    const double baseline = currentRss();
    JobSettings settings = linvale::test::metreDegrees();
    // As the desktop program does: loading only loads; the calculation is
    // measured by calc_bench.
    SetDeferReprocess(1);
    int recCount = 0;
    // Zero records, so the table shows "-" for its rate.
    steps.push_back(timed("CreateJob", 0, peakResets, [&] {
        int err = 0;
        CreateJob(0, &err);
        check(err, "CreateJob");
    }));
    steps.push_back(timed("OpenDataFile (read + job file)", n, peakResets, [&] {
        int err = 0;
        // Fills recCount, which the export and delete steps use as their record count.
        OpenDataFile(rawPath.c_str(), jobPath.c_str(), 6, 0, &err, &recCount, &settings, nullptr);
        check(err, "OpenDataFile");
    }));
    bench::tableRow("open (read raw file, write job file)", n, steps.back().seconds);
    steps.push_back(timed("ExportQuarnRaw (whole job)", recCount, peakResets, [&] {
        // A flag of 1 for each loaded record, so the export writes the whole job.
        const std::vector<int> selection(static_cast<std::size_t>(recCount), 1);
        int err = 0;
        ExportQuarnRaw(exportPath.c_str(), &settings, recCount, 0, selection.data(), &err);
        check(err, "ExportQuarnRaw");
    }));
    bench::tableRow("save (ExportQuarnRaw)", recCount, steps.back().seconds);
    // Read before DeleteTheJob, while all three files still exist.
    const auto rawSize = static_cast<double>(fs::file_size(rawPath));
    const auto jobSize = static_cast<double>(fs::file_size(jobPath));
    const auto exportSize = static_cast<double>(fs::file_size(exportPath));
    steps.push_back(timed("DeleteTheJob", recCount, peakResets, [&] {
        int err = 0;
        DeleteTheJob(0, &err);
        check(err, "DeleteTheJob");
    }));

    std::printf("raw_bench: %lld generated records (+12 header lines), %d records loaded\n", n,
                recCount);
    std::printf(
        "  mix: ST %lld  SS %lld  CP %lld  SO %lld  F1 %lld  F2 %lld  MP %lld  RE %lld  "
        "CC %lld  CO %lld  deleted *SS %lld  invalid %lld\n",
        mix.byType[LV_SC_ST], mix.byType[LV_SC_SS], mix.byType[LV_SC_CP], mix.byType[LV_SC_SO],
        mix.byType[LV_SC_F1], mix.byType[LV_SC_F2], mix.byType[LV_SC_MP], mix.byType[LV_SC_RE],
        mix.byType[LV_SC_CC], mix.byType[LV_SC_CO], mix.deleted, mix.invalid);
    std::printf("  files: raw %s MiB, job %s MiB, export %s MiB%s\n", mib(rawSize).c_str(),
                mib(jobSize).c_str(), mib(exportSize).c_str(),
                options.keep ? (", kept in " + dir.string()).c_str() : "");
    std::printf("  resident before loading (baseline): %s MiB\n\n", mib(baseline).c_str());

    std::printf("%-32s %9s %13s %12s %15s %12s\n", "step", "wall s", "records/s", "peak MiB",
                "peak MiB", "rss MiB");
    std::printf("%-32s %9s %13s %12s %15s %12s\n", "", "", "", "(ru_maxrss)", "(over baseline)",
                "(after)");
    // The maximum over all steps; generation writes through a 1 MiB buffer, so the largest peak is
    // the one from loading and exporting.
    double processPeak = 0.0;
    for (const Step& s : steps) {
        char rate[32] = "-";
        if (s.records > 0 && s.seconds > 0.0) {
            std::snprintf(rate, sizeof rate, "%.0f", static_cast<double>(s.records) / s.seconds);
        }
        // Every step after the first is measured against the baseline; generation ran before it
        // was read, so its column shows "-".
        const bool loading = &s != &steps.front();
        std::printf("%-32s %9.3f %13s %12s %15s %12s\n", s.name.c_str(), s.seconds, rate,
                    mib(s.peak).c_str(), loading ? mib(s.peak - baseline).c_str() : "-",
                    mib(s.rssAfter).c_str());
        processPeak = std::max(processPeak, s.peak);
    }
    if (!peakResets) {
        std::printf("(the high-water mark could not be reset: peaks are since the start)\n");
    }
    // The generation writes through a 1 MiB buffer, so the peak of the whole
    // run is the peak of loading and writing.
    const double loadPeak = processPeak - baseline;

    const double ownSize = static_cast<double>(sizeof(SurveyRecord)) * recCount;
    std::printf("\nrecords' own size: %d x sizeof(SurveyRecord) %zu B = %s MiB\n", recCount,
                sizeof(SurveyRecord), mib(ownSize).c_str());
    std::printf("process peak (ru_maxrss): %s MiB; growth over the %s MiB before loading: %s MiB\n",
                mib(processPeak).c_str(), mib(baseline).c_str(), mib(loadPeak).c_str());
    // E.g. growth of 300 MiB over an own size of 200 MiB prints 1.50; 0 when no records were
    // loaded.
    std::printf("peak growth / records' own size: %.2f\n", ownSize > 0 ? loadPeak / ownSize : 0.0);
    return 0;
}

}  // namespace

// Bad arguments exit with 2 and any other error with 1; invalid_argument is also a std::exception,
// so its handler has to come first.
int main(int argc, char** argv) {
    try {
        return run(parseOptions(argc, argv));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "raw_bench: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "raw_bench: %s\n", e.what());
        return 1;
    }
}
