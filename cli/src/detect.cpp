/*
 * Picks the reader for an input file when the command line names none. For the binary field files
 * the extension alone decides. Otherwise sampleOf takes up to 200 lines or 32768 bytes of text,
 * and a sample that starts with the raw title line is taken as raw. Any other sample is copied
 * into a SampleFile so the caller's TrialReader can read it with each reader of textFormats().
 * Readers are ranked by the lines they read, the extension breaks a tie, and the chosen reader is
 * moved to the front of the candidates. `exclude` is left out at every step.
 */
#include "detect.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace linvale::cli {

namespace fs = std::filesystem;

namespace {

// The sample: the first lines of the file, at most this many bytes.
constexpr std::size_t kSampleBytes = 1 << 15;
// Whichever limit is reached first ends the sample: 200 lines, or kSampleBytes of text.
constexpr int kSampleLines = 200;
// Matched as a prefix at offset 0, so the file must begin with exactly these bytes; the version
// text after them on the title line does not matter.
constexpr std::string_view kRawTitle = "CO,Quarn RAW data format";

// Only the last extension, dot included, lowered byte by byte: "JOB.LVJ" gives ".lvj". The cast to
// unsigned char keeps std::tolower defined for bytes above 0x7F.
std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The text reader a file's extension names, if any.
std::string formatOfExtension(const std::string& ext) {
    // Both ".raw" and ".lvj" name the raw reader. No match gives an empty string, which is never
    // among the tied readers, so the tie then stays open.
    static const std::array<std::pair<std::string_view, std::string_view>, 6> kNames = {{
        {".raw", "raw"},
        {".lvj", "raw"},
        {".rc1", "rc1"},
        {".vxa", "vxa"},
        {".vxb", "vxb"},
        {".vxc", "vxc"},
    }};
    for (const auto& [extension, format] : kNames) {
        if (ext == extension) {
            return std::string(format);
        }
    }
    return {};
}

// The first lines of the file; nullopt when it cannot be read or holds
// bytes no text file of an instrument holds.
std::optional<std::string> sampleOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(kSampleBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount is the number of bytes actually read, so a 100-byte file leaves a 100-byte text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A NUL byte anywhere in the sample marks the file as not text, and no trial read is made.
    if (text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // Whole lines only, unless the file ends within the sample.
    std::size_t end = 0;
    int lines = 0;
    // `end` stops just after the last newline counted, at most the 200th. For example, the 5-byte
    // file "a\nb\nc" counts 2 lines with end 4; the read stopped short of kSampleBytes, so the
    // step below keeps all 5 bytes, "c" included. When the read fills all 32768 bytes, the cut-off
    // line after the last newline is dropped, and a sample with no newline becomes empty.
    for (std::size_t at = text.find('\n'); at != std::string::npos && lines < kSampleLines;
         at = text.find('\n', at + 1)) {
        end = at + 1;
        ++lines;
    }
    if (lines < kSampleLines && in.gcount() < static_cast<std::streamsize>(kSampleBytes)) {
        end = text.size();
    }
    text.resize(end);
    return text;
}

// A temporary file removed when it goes out of scope.
class SampleFile {
  public:
    // mkstemp fills in the XXXXXX in place, which is why the pattern is a writable std::string.
    // When it fails, m_path stays empty. A short write removes the file and clears m_path. Either
    // way, an empty path() is the one failure sign the caller checks.
    explicit SampleFile(const std::string& text) {
        std::string pattern = (fs::temp_directory_path() / "linvale-sample-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            return;
        }
        m_path = pattern;
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) {
            remove();
        }
    }
    ~SampleFile() { remove(); }
    // Not copyable, so exactly one destructor removes the file.
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;
    const fs::path& path() const { return m_path; }

  private:
    // Removal errors are ignored. Clearing m_path makes a second call a no-op, which the
    // destructor relies on after a failed write.
    void remove() {
        if (!m_path.empty()) {
            std::error_code ec;
            fs::remove(m_path, ec);
            m_path.clear();
        }
    }
    fs::path m_path;
};

}  // namespace

// Among readers with equal scores, the candidates keep this order, because the sort below is
// stable.
const std::vector<std::string>& textFormats() {
    static const std::vector<std::string> kFormats = {
        "raw", "rc1", "vxa", "vxb", "vxc", "vxg-internal", "vxh-internal", "coord"};
    return kFormats;
}

Detection detectFormat(const fs::path& file, const TrialReader& read, const std::string& exclude) {
    Detection detection;
    const std::string ext = lowerExtension(file);
    // The binary field files are known by their names.
    if (ext == ".dbm") {
        // Both raptor readers are offered; when one is excluded, the other is chosen. front() has
        // an element because `exclude` can remove at most one of the two.
        for (const char* format : {"raptora", "raptorb"}) {
            if (format != exclude) {
                detection.candidates.emplace_back(format);
            }
        }
        detection.format = detection.candidates.front();
        detection.why = "by its name";
        return detection;
    }
    // Any of these five extensions decides for preinst. When preinst is excluded, detection goes
    // on to the sample.
    for (const char* member : {".qjb", ".qrw", ".qcd", ".qcp", ".qcc"}) {
        if (ext == member && exclude != "preinst") {
            detection.format = "preinst";
            detection.candidates = {"preinst"};
            detection.why = "by its name";
            return detection;
        }
    }
    const std::optional<std::string> text = sampleOf(file);
    // When the sample cannot be read, is not text, or is empty, the result has no format and no
    // candidates.
    if (!text || text->empty()) {
        return detection;
    }
    // Raw text and job files begin with the format's title line.
    if (text->rfind(kRawTitle, 0) == 0 && exclude != "raw") {
        detection.format = "raw";
        detection.candidates = {"raw"};
        detection.why = "by its first line";
        return detection;
    }
    // The TrialReader takes a path, so the sample gets a file of its own. That file lives until
    // this function returns.
    const SampleFile sample(*text);
    if (sample.path().empty()) {
        return detection;
    }
    struct Score {
        std::string format;
        TrialRead read;
        int good() const { return read.records - read.invalid; }
    };
    std::vector<Score> scores;
    for (const std::string& format : textFormats()) {
        if (format == exclude) {
            continue;
        }
        const std::optional<TrialRead> result = read(format, sample.path());
        // A reader that cannot read most lines is not one the file was
        // written for (a field file may hold a few damaged lines).
        if (result && result->records > 0 && result->invalid * 2 < result->records) {
            scores.push_back({format, *result});
        }
    }
    // Most good records come first; on equal good, fewer invalid. For example, A with 10 records
    // and 2 invalid and B with 9 records and 1 invalid both have good 8, so B leads.
    std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) {
        return a.good() != b.good() ? a.good() > b.good() : a.read.invalid < b.read.invalid;
    });
    for (const Score& score : scores) {
        detection.candidates.push_back(score.format);
    }
    if (scores.empty()) {
        return detection;
    }
    // Every reader that ties with the leader on both keys.
    std::vector<std::string> best;
    for (const Score& score : scores) {
        if (score.good() == scores.front().good() &&
            score.read.invalid == scores.front().read.invalid) {
            best.push_back(score.format);
        }
    }
    // A single leader is chosen. A tie is settled only when the extension's reader is among the
    // tied readers. Otherwise format stays empty, while candidates still lists every reader that
    // passed.
    if (best.size() == 1) {
        detection.format = best.front();
        detection.why = "by its lines";
    } else if (const std::string named = formatOfExtension(ext);
               std::find(best.begin(), best.end(), named) != best.end()) {
        detection.format = named;
        detection.why = "by its name and its lines";
    }
    if (!detection.format.empty()) {
        // The chosen reader leads the list.
        auto& c = detection.candidates;
        // Moves the chosen reader to the front and keeps the rest in ranked order. This is needed
        // because a reader chosen by its extension may not be first after the sort.
        std::stable_partition(c.begin(), c.end(),
                              [&](const std::string& f) { return f == detection.format; });
    }
    return detection;
}

}  // namespace linvale::cli
