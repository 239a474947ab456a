#include "format/loader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "calc/calculation.h"
#include "export/exports.h"
#include "format/instrument_readers.h"
#include "format/line_reader.h"
#include "format/raw_reader.h"
#include "format/raw_settings.h"
#include "linvale/linvale.h"
#include "linvale/platform/second_thread.h"
#include "model/diag_log.h"

namespace linvale {

namespace {

constexpr int kSettingsBlock = 20;
constexpr int kReadBlock = 16;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Loading calculates by itself only when the caller has not taken the
// calculation into its own hands. Its outcome is the calculation log's
// business: loading goes on whatever it gives.
void calculateUnlessDeferred(Job& job, const JobSettings& settings, LvWindow* parent) {
    const LibraryState& state = libraryState();
    if (state.peglineMode == 0 && state.deferReprocess == 0) {
        CoordTable table;
        calculate(job, settings, parent, false, table);
    }
}

Status writeJobFile(const Job& job, const std::string& jobPath, const JobSettings& settings,
                    int recCount) {
    if (jobPath.empty()) {
        return LV_OK;
    }
    return exports::quarnRaw(job, settings, jobPath,
                             static_cast<std::size_t>(recCount > 0 ? recCount : 0), nullptr);
}

const FileType* requireFileType(int number, Status& status) {
    const FileType* type = fileTypeOf(number);
    if (type == nullptr) {
        status = {LV_ERR_FILE_TYPE, "no reader for file type " + std::to_string(number)};
    }
    return type;
}

// A last line, one without a line end, that holds the transfer mark is cut
// right after it: the length it keeps.
std::size_t withoutTransferTail(std::string_view line) {
    const std::size_t mark = line.find("EOF :");
    return mark == std::string_view::npos ? line.size() : mark + 5;
}

// Reads at most `max` lines into `slots`; `more` turns false at the end of
// the file (or on a read error: see reader.failed()).
int readLines(LineReader& reader, LineSlot* slots, int max, bool& more) {
    bool ended = false;
    int n = 0;
    while (n < max) {
        if (!reader.next(slots[n], ended)) {
            more = false;
            break;
        }
        if (!ended) {
            slots[n].text[withoutTransferTail(slots[n].text)] = '\0';
        }
        ++n;
    }
    return n;
}

// A line of raw text as the reader of line slots gives it: up to a zero
// byte, and a piece without a line end that holds the transfer mark cut
// right after it.
std::string_view rawLine(const LinePiece& piece) {
    std::string_view line(piece.text, piece.length);
    if (const void* zero = std::memchr(line.data(), '\0', line.size()); zero != nullptr) {
        line =
            line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));
    }
    return piece.ended ? line : line.substr(0, withoutTransferTail(line));
}

// Raw text lines are read each on its own, without anything carried from
// one line to the next. So the file is read in large blocks; each block is
// cut in two at a line end, and the two halves are split into lines and
// parsed on two threads, straight into new records of the job. The settings
// lines, which make no record, are squeezed out after. The records made;
// `failed` on a read error.
int parseRawFile(std::FILE* file, Job& job, const JobSettings& jobSettings,
                 const JobSettings& fileSettings, bool& failed) {
    constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
    constexpr std::size_t kParallelBytes = std::size_t{64} << 10;  // less is not worth a thread
    std::vector<char> block(kBlockBytes);
    std::size_t held = 0;
    bool last = false;
    std::vector<LinePiece> halves[2];
    std::vector<unsigned char> made;
    int produced = 0;
    platform::SecondThread second;
    while (!last || held > 0) {
        while (!last && held < block.size()) {
            const std::size_t got = std::fread(block.data() + held, 1, block.size() - held, file);
            held += got;
            if (got == 0) {
                if (std::ferror(file) != 0) {
                    failed = true;
                    return produced;
                }
                last = true;
            }
        }
        // The second half starts behind the first line end past the middle.
        std::size_t middle = held;
        if (held >= kParallelBytes) {
            if (const void* lf = std::memchr(block.data() + held / 2, '\n', held - held / 2);
                lf != nullptr) {
                middle = static_cast<std::size_t>(static_cast<const char*>(lf) - block.data()) + 1;
            }
        }
        const bool two = middle < held;
        std::size_t split[2] = {0, 0};
        second.inParallel(two, [&](int half) {
            halves[half].clear();
            const std::size_t from = half == 0 ? 0 : middle;
            const std::size_t to = half == 0 ? middle : held;
            split[half] =
                splitLines(block.data() + from, to - from, last || to < held, halves[half]);
        });
        const std::size_t consumed = two ? middle + split[1] : split[0];

        const std::size_t base = job.size();
        const std::size_t counts[2] = {halves[0].size(), halves[1].size()};
        const std::size_t n = counts[0] + (two ? counts[1] : 0);
        job.grow(n);
        made.assign(n, 0);
        try {
            second.inParallel(two, [&](int half) {
                const std::size_t first = half == 0 ? 0 : counts[0];
                for (std::size_t i = 0; i < counts[half]; ++i) {
                    made[first + i] = raw::parseLine(rawLine(halves[half][i]), jobSettings,
                                                     fileSettings, job[base + first + i])
                                          ? 1
                                          : 0;
                }
            });
        } catch (...) {
            job.truncate(base);  // the records of the block are not whole
            throw;
        }
        std::size_t kept = base;
        for (std::size_t i = 0; i < n; ++i) {
            if (made[i] != 0) {
                if (kept != base + i) {
                    job[kept] = job[base + i];
                }
                ++kept;
            }
        }
        job.truncate(kept);
        produced += static_cast<int>(kept - base);

        // The rest of a line that goes on in the file moves to the front.
        std::memmove(block.data(), block.data() + consumed, held - consumed);
        held -= consumed;
    }
    return produced;
}

}  // namespace

int parseRawLines(const LineSlot* lines, int n, Job& job, const JobSettings& jobSettings,
                  const JobSettings& fileSettings, int recIndex) {
    int produced = 0;
    SurveyRecord record;
    for (int i = 0; i < n; ++i) {
        const std::string_view line(lines[i].text, ::strnlen(lines[i].text, LV_LINE_SLOT));
        if (recIndex < 0) {
            // Appended records are read in place.
            if (raw::parseLine(line, jobSettings, fileSettings, job.append())) {
                ++produced;
            } else {
                job.pop_back();  // a settings line
            }
            continue;
        }
        if (!raw::parseLine(line, jobSettings, fileSettings, record)) {
            continue;  // a settings line
        }
        if (produced == 0 && job.contains(recIndex)) {
            job[static_cast<std::size_t>(recIndex)] = record;
        }
        ++produced;
    }
    return produced;
}

int readBlock(const FileType& type, const LineSlot* lines, int n, Job& job,
              const JobSettings& jobSettings, const JobSettings& fileSettings) {
    switch (type.reader) {
        case Reader::Rc1:
            return readers::readRc1(lines, n, job, jobSettings, -1);
        case Reader::Vxa:
            return readers::readVxa(lines, n, job, jobSettings, -1);
        case Reader::CoordinateList:
            return readers::readCoordinateList(lines, n, job, jobSettings, -1);
        case Reader::VxbVxc:
            return readers::readVxc(lines, n, static_cast<int>(job.size()), job, jobSettings, -1);
        case Reader::InternalData:
            return readers::readInternalData(lines, n, job, jobSettings, -1);
        case Reader::Raw:
            return parseRawLines(lines, n, job, jobSettings, fileSettings, -1);
    }
    return 0;
}

Status openDataFile(Job& job, const std::string& inPath, const std::string& jobPath,
                    const FileType& type, JobSettings& settings, LvWindow* parent, int& recCount) {
    recCount = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(inPath.c_str(), "rb"));
    if (!file) {
        return {LV_ERR_OPEN_INPUT,
                "cannot open '" + inPath + "': " + std::strerror(errno != 0 ? errno : ENOENT)};
    }
    const Status readError{LV_ERR_READ, "error reading '" + inPath + "'"};
    LineReader reader(file.get());
    auto block = std::make_unique<LineSlot[]>(kSettingsBlock);
    // The units and conventions the file was written in.
    JobSettings fileSettings = settings;
    bool ended = false;

    if (type.rawText) {
        // The settings header: the first lines, each cut at its line end; a
        // piece of an over-long line, or a last line without a line end,
        // counts as empty here.
        int n = 0;
        while (n < kSettingsBlock && reader.next(block[n], ended)) {
            if (!ended) {
                block[n].text[0] = '\0';
            }
            ++n;
        }
        if (reader.failed()) {
            return readError;
        }
        raw::GetQuarnRawSettings(block.get(), &fileSettings, &settings, n, type.number);
        if (type.jobFile && fileSettings.angle_unit == 'I') {
            return {LV_ERR_READ, "'" + inPath + "' is a job file in decimal degrees"};
        }
        if (!reader.rewind()) {
            return readError;
        }
    }

    if (type.reader == Reader::Raw) {
        bool failed = false;
        recCount = parseRawFile(file.get(), job, settings, fileSettings, failed);
        if (failed) {
            return readError;
        }
    }
    for (bool more = type.reader != Reader::Raw; more;) {
        const int n = readLines(reader, block.get(), kReadBlock, more);
        if (reader.failed()) {
            return readError;
        }
        if (n > 0) {
            recCount += readBlock(type, block.get(), n, job, settings, fileSettings);
        }
    }
    calculateUnlessDeferred(job, settings, parent);
    file.reset();
    if (type.jobFile) {
        return LV_OK;
    }
    return writeJobFile(job, jobPath, settings, recCount);
}

void StoreRawData(const char* lines, int numRec, int fileType, int* err, JobSettings* settings,
                  int job, const char* jobPath, int* recCount, LvWindow* parent) {
    LibraryState& state = libraryState();
    std::vector<LineSlot>& buffer = state.downloadBuffer;
    diagLog("StoreRawData: NumRec=%d dist_unit=%c (%s %d)\n", numRec, settings->dist_unit,
            "parseqrf", __LINE__);
    if (numRec < 0) {
        std::vector<LineSlot>().swap(buffer);
        return;
    }
    if (numRec > 0) {
        try {
            const auto* slots = reinterpret_cast<const LineSlot*>(lines);
            buffer.insert(buffer.end(), slots, slots + numRec);
        } catch (const std::bad_alloc&) {
            std::vector<LineSlot>().swap(buffer);
            *err = report({LV_ERR_MEMORY, "the download buffer cannot be enlarged"});
        }
        return;
    }

    // End of the transfer.
    Status status;
    const int total = static_cast<int>(buffer.size());
    int stored = 0;
    const FileType* type = requireFileType(fileType, status);
    Job* records = state.jobs.find(job);
    if (records == nullptr) {
        status = noSuchJob(job);
    }
    if (type != nullptr && records != nullptr) {
        JobSettings fileSettings = *settings;
        if (type->settingsInDownload && *err == 0) {
            raw::GetQuarnRawSettings(buffer.data(), &fileSettings, settings, total, fileType);
        }
        for (int first = 0; first < total; first += kReadBlock) {
            const int n = total - first < kReadBlock ? total - first : kReadBlock;
            stored += readBlock(*type, buffer.data() + first, n, *records, *settings, fileSettings);
        }
        calculateUnlessDeferred(*records, *settings, parent);
    }
    std::vector<LineSlot>().swap(buffer);
    *recCount = stored;
    if (status.ok()) {
        status = writeJobFile(*records, jobPath != nullptr ? jobPath : "", *settings, stored);
    }
    if (!status.ok()) {
        *err = report(status);
    }
}

}  // namespace linvale

using namespace linvale;

extern "C" LINVALE_API void OpenDataFile(const char* inPath, const char* jobPath, int fileType,
                                         int job, int* err, int* recCount, JobSettings* settings,
                                         LvWindow* parent) {
    int count = 0;
    reportTo(err, [&]() -> Status {
        Job* records = libraryState().jobs.find(job);
        if (records == nullptr) {
            return noSuchJob(job);
        }
        if (settings == nullptr || inPath == nullptr) {
            return {LV_ERR_OPEN_INPUT, "no input file or no job settings"};
        }
        Status status;
        const FileType* type = requireFileType(fileType, status);
        if (type == nullptr) {
            return status;
        }
        return openDataFile(*records, inPath, pathText(jobPath), *type, *settings, parent, count);
    });
    if (recCount != nullptr) {
        *recCount = count;
    }
}

extern "C" LINVALE_API int QuarnRawToInt(const char* lines, int n, int job, int* err,
                                         const JobSettings* jobSettings,
                                         const JobSettings* fileSettings, int recIndex) {
    int produced = 0;
    reportTo(err, [&]() -> Status {
        Status status;
        Job* records = jobToReadInto(job, recIndex, status);
        if (records != nullptr && lines != nullptr && jobSettings != nullptr && n > 0) {
            produced =
                parseRawLines(reinterpret_cast<const LineSlot*>(lines), n, *records, *jobSettings,
                              fileSettings != nullptr ? *fileSettings : *jobSettings, recIndex);
        }
        return status;
    });
    return produced;
}

extern "C" LINVALE_API int ReParseSingleRecord(int job, const JobSettings* settings,
                                               const char* line, int recIndex) {
    LineSlot slot{};
    if (line != nullptr) {
        std::strncpy(slot.text, line, LV_MAX_LINE);
    }
    // A negative index would append: only a record of the job is re-read.
    Status status;
    if (jobToReadInto(job, recIndex < 0 ? INT_MAX : recIndex, status) == nullptr) {
        report(status);
        return 0;
    }
    int err = 0;
    QuarnRawToInt(slot.text, 1, job, &err, settings, settings, recIndex);
    return err == 0 ? 1 : 0;
}
