// A fuzz target for one family of line readers, chosen at build time by
// LINVALE_FUZZ_FILE_TYPE (a file type of OpenDataFile). The input is read as
// a file: cut into line slots, the settings header searched (raw text), the
// lines read block by block into a job, every record written back as a line
// of a job file and read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/loader.h"
#include "format/raw_reader.h"
#include "format/raw_settings.h"
#include "format/raw_writer.h"
#include "fuzz_input.h"
#include "model/job_table.h"
#include "model/library_state.h"

#ifndef LINVALE_FUZZ_FILE_TYPE
#error "LINVALE_FUZZ_FILE_TYPE names the file type whose reader is fuzzed"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace linvale;
    constexpr int kFileType = LINVALE_FUZZ_FILE_TYPE;
    std::vector<LineSlot> lines = fuzz::lineSlots(data, size);
    if (lines.empty()) {
        return 0;
    }

    const FileType& type = *fileTypeOf(kFileType);
    JobSettings job = fuzz::metreDegrees();
    JobSettings fileSettings = job;
    if (type.rawText) {
        const int n = lines.size() < 20 ? static_cast<int>(lines.size()) : 20;
        raw::GetQuarnRawSettings(lines.data(), &fileSettings, &job, n, kFileType);
    }

    // One job for every run: its memory is kept, so that a run costs what
    // reading its lines costs.
    static Job records;
    records.clear();
    int produced = 0;
    for (std::size_t first = 0; first < lines.size(); first += 16) {
        const int n = static_cast<int>(lines.size() - first < 16 ? lines.size() - first : 16);
        const int kept = readBlock(type, lines.data() + first, n, records, job, fileSettings);
        if (kept < 0 || kept > n) {
            std::abort();
        }
        produced += kept;
    }
    // Every reader but the raw and internal-data ones keeps one record per line.
    const bool dropsSettingsLines = type.rawText || type.reader == Reader::InternalData;
    if (static_cast<std::size_t>(produced) != records.size() ||
        (!dropsSettingsLines && records.size() != lines.size())) {
        std::abort();
    }

    // Written back as a job file and read again, each record gives one line
    // that reads as one record.
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        text.clear();
        if (!raw::appendRecordLine(text, records[i], job)) {
            continue;
        }
        SurveyRecord again;
        raw::parseLine(std::string_view(text).substr(0, text.size() - 2), job, job, again);
    }
    return 0;
}
