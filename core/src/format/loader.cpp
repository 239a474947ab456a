#include "format/loader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "model/diag_log.h"
#include "format/instrument_readers.h"
#include "format/line_reader.h"
#include "linvale/linvale.h"
#include "format/raw_reader.h"
#include "format/raw_settings.h"

namespace linvale {

namespace {

constexpr int kSettingsBlock = 20;
constexpr int kReadBlock = 16;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void writeJobFile(const char* jobPath, JobSettings* settings, int recCount, int job, int* err) {
    if (jobPath == nullptr || *jobPath == '\0') {
        return;
    }
    std::vector<int> selection(static_cast<std::size_t>(recCount > 0 ? recCount : 0), 1);
    ExportQuarnRaw(jobPath, settings, recCount, job, selection.data(), err);
}

}  // namespace

bool isRawTextType(int fileType) {
    switch (fileType) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 12:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

int parseRawLines(const LineSlot* lines, int n, Job& job, const JobSettings& jobSettings,
                  const JobSettings& fileSettings, int recIndex) {
    int produced = 0;
    SurveyRecord record;
    for (int i = 0; i < n; ++i) {
        const std::string_view line(lines[i].text, ::strnlen(lines[i].text, LV_LINE_SLOT));
        if (!raw::parseLine(line, jobSettings, fileSettings, record)) {
            continue;  // a settings line
        }
        if (recIndex < 0) {
            job.push_back(record);
        } else if (produced == 0) {
            job[static_cast<std::size_t>(recIndex)] = record;
        }
        ++produced;
    }
    return produced;
}

bool hasReader(int fileType) {
    switch (fileType) {
        case 0:
        case 1:
        case 2:
        case 7:
        case 9:
        case 11:
        case 14:
            return true;
        default:
            return isRawTextType(fileType);
    }
}

int readBlock(int fileType, const LineSlot* lines, int n, Job& job, const JobSettings& jobSettings,
              const JobSettings& fileSettings) {
    switch (fileType) {
        case 0:
            return readers::readRc1(lines, n, job, jobSettings, -1);
        case 1:
            return readers::readVxa(lines, n, job, jobSettings, -1);
        case 2:
            return readers::readCoordinateList(lines, n, job, jobSettings, -1);
        case 7:
        case 9:
            return readers::readVxc(lines, n, static_cast<int>(job.size()), job, jobSettings, -1);
        case 11:
        case 14:
            return readers::readInternalData(lines, n, job, jobSettings, -1);
        default:
            if (isRawTextType(fileType)) {
                return parseRawLines(lines, n, job, jobSettings, fileSettings, -1);
            }
            return LV_ERR_FILE_TYPE;
    }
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
            *err = LV_ERR_MEMORY;
        }
        return;
    }

    // End of the transfer.
    const int total = static_cast<int>(buffer.size());
    JobSettings fileSettings = *settings;
    if ((fileType == 3 || fileType == 5 || fileType == 12 || fileType == 16) && *err == 0) {
        raw::GetQuarnRawSettings(buffer.data(), &state.fileSettings, settings, total, fileType);
        fileSettings = state.fileSettings;
    }
    int stored = 0;
    Job* records = state.jobs.find(job);
    if (records == nullptr) {
        *err = LV_ERR_NO_JOB;
    } else {
        for (int first = 0; first < total; first += kReadBlock) {
            const int n = total - first < kReadBlock ? total - first : kReadBlock;
            const int kept =
                readBlock(fileType, buffer.data() + first, n, *records, *settings, fileSettings);
            if (kept < 0) {
                *err = kept;
                break;
            }
            stored += kept;
        }
    }
    if (records != nullptr && !state.peglineMode && !state.deferReprocess) {
        int calculationErr = 0;
        Reprocess(job, settings, parent, &calculationErr);
    }
    std::vector<LineSlot>().swap(buffer);
    *recCount = stored;
    if (records != nullptr && *err != LV_ERR_FILE_TYPE) {
        writeJobFile(jobPath, settings, stored, job, err);
    }
}

}  // namespace linvale

using namespace linvale;

extern "C" LINVALE_API void OpenDataFile(const char* inPath, const char* jobPath, int fileType,
                                         int job, int* err, int* recCount, JobSettings* settings,
                                         LvWindow* parent) {
    int errDummy = 0;
    int countDummy = 0;
    int& result = err != nullptr ? *err : errDummy;
    int& count = recCount != nullptr ? *recCount : countDummy;
    result = 0;
    count = 0;
    try {
        LibraryState& state = libraryState();
        Job* records = state.jobs.find(job);
        if (records == nullptr) {
            result = LV_ERR_NO_JOB;
            return;
        }
        if (settings == nullptr || inPath == nullptr) {
            result = LV_ERR_OPEN_INPUT;
            return;
        }
        if (!hasReader(fileType)) {
            result = LV_ERR_FILE_TYPE;
            return;
        }
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(inPath, "rb"));
        if (!file) {
            result = LV_ERR_OPEN_INPUT;
            return;
        }
        LineReader reader(file.get());
        auto block = std::make_unique<LineSlot[]>(kSettingsBlock);
        JobSettings fileSettings = *settings;
        bool ended = false;

        if (isRawTextType(fileType)) {
            // The settings header: the first lines, each cut at its line end;
            // a piece of an over-long line, or a last line without a line end,
            // counts as empty here.
            int n = 0;
            while (n < kSettingsBlock && reader.next(block[n], ended)) {
                if (!ended) {
                    block[n].text[0] = '\0';
                }
                ++n;
            }
            if (reader.failed()) {
                result = LV_ERR_READ;
                return;
            }
            raw::GetQuarnRawSettings(block.get(), &state.fileSettings, settings, n, fileType);
            fileSettings = state.fileSettings;
            if (fileType == 4 && fileSettings.angle_unit == 'I') {
                result = LV_ERR_READ;
                return;
            }
            if (!reader.rewind()) {
                result = LV_ERR_READ;
                return;
            }
        }

        bool more = true;
        while (result == 0 && more) {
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
                result = LV_ERR_READ;
                break;
            }
            if (n > 0) {
                const int kept =
                    readBlock(fileType, block.get(), n, *records, *settings, fileSettings);
                if (kept < 0) {
                    result = kept;
                    break;
                }
                count += kept;
            }
        }
        // Loading calculates by itself only when the caller has not taken
        // the calculation into its own hands.
        if (!state.peglineMode && !state.deferReprocess && result == 0) {
            int calculationErr = 0;
            Reprocess(job, settings, parent, &calculationErr);
        }
        file.reset();
        if (result != 0 || fileType == 4) {
            return;
        }
        writeJobFile(jobPath, settings, count, job, &result);
    } catch (const std::bad_alloc&) {
        result = LV_ERR_MEMORY;
    } catch (...) {
        result = LV_ERR_READ;
    }
}

extern "C" LINVALE_API int QuarnRawToInt(const char* lines, int n, int job, int* err,
                                         const JobSettings* jobSettings,
                                         const JobSettings* fileSettings, int recIndex) {
    int dummy = 0;
    int& result = err != nullptr ? *err : dummy;
    result = 0;
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr) {
        result = LV_ERR_NO_JOB;
        return 0;
    }
    if (recIndex >= 0 && !records->contains(recIndex)) {
        result = LV_ERR_INDEX;
        return 0;
    }
    if (lines == nullptr || jobSettings == nullptr || n <= 0) {
        return 0;
    }
    try {
        return parseRawLines(reinterpret_cast<const LineSlot*>(lines), n, *records, *jobSettings,
                             fileSettings != nullptr ? *fileSettings : *jobSettings, recIndex);
    } catch (...) {
        result = LV_ERR_MEMORY;
        return 0;
    }
}

extern "C" LINVALE_API int ReParseSingleRecord(int job, const JobSettings* settings,
                                               const char* line, int recIndex) {
    LineSlot slot{};
    if (line != nullptr) {
        std::strncpy(slot.text, line, LV_MAX_LINE);
    }
    // A negative index would append: only a record of the job is re-read.
    const Job* records = libraryState().jobs.find(job);
    if (records == nullptr || !records->contains(recIndex)) {
        return 0;
    }
    int err = 0;
    QuarnRawToInt(slot.text, 1, job, &err, settings, settings, recIndex);
    return err == 0 ? 1 : 0;
}
