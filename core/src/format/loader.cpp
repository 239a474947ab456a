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

    for (bool more = true; more;) {
        int n = 0;
        while (n < kReadBlock) {
            if (!reader.next(block[n], ended)) {
                more = false;
                break;
            }
            if (!ended) {
                // A last line that ends the transfer mark is cut right after it.
                if (char* mark = std::strstr(block[n].text, "EOF :"); mark != nullptr) {
                    mark[5] = '\0';
                }
            }
            ++n;
        }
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
