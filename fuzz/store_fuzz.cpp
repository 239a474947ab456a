// A fuzz target for the download store: the input's lines are handed to
// StoreRawData in chunks of random sizes, as a transfer delivers them, then
// read into a job at the end of the transfer and calculated. The job must
// hold exactly the records that reading all the lines at once gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/loader.h"
#include "format/raw_settings.h"
#include "format/raw_writer.h"
#include "fuzz_input.h"
#include "linvale/linvale.h"
#include "linvale/platform/ui_host.h"
#include "model/job_table.h"
#include "model/library_state.h"

namespace {

// The file types a transfer stores.
constexpr int kFileTypes[] = {0, 1, 2, 3, 5, 7, 9, 11, 12, 14, 16};

// Answers every box and dialog without a word.
class SilentHost : public linvale::ui::Host {
  public:
    linvale::ui::Answer message(LvWindow*, const linvale::ui::MessageBox& box) override {
        return box.defaultAnswer;
    }
    linvale::ui::DuplicatePointAnswer duplicatePoint(
        LvWindow*, const linvale::ui::DuplicatePointDialog& d) override {
        return {false, d.preselected, ""};
    }
};

std::string lineOf(const SurveyRecord& r, const JobSettings& settings) {
    std::string text = std::to_string(r.SC) + ' ' + std::to_string(r.Status) + ' ';
    linvale::raw::appendRecordLine(text, r, settings);
    text.append(r.Notes, ::strnlen(r.Notes, sizeof r.Notes));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static SilentHost host;
    linvale::ui::setHost(&host);
    static char log[] = "/tmp/linvale-store-fuzz-XXXXXX";
    const int fd = ::mkstemp(log);
    if (fd >= 0) {
        ::close(fd);
    }
    LinvaleDll_SetCalcLogPath(log);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace linvale;
    if (size < 5) {
        return 0;
    }
    const int fileType = kFileTypes[data[0] % (sizeof kFileTypes / sizeof kFileTypes[0])];
    std::uint32_t seed = 0;
    std::memcpy(&seed, data + 1, 4);
    data += 5;
    size -= 5;

    const std::vector<LineSlot> lines = fuzz::lineSlots(data, size);

    // The lines in chunks of 1 to 8.
    const JobSettings start = fuzz::metreDegrees();
    JobSettings settings = start;
    int err = 0;
    DeleteTheJob(0, &err);
    CreateJob(0, &err);
    SetDeferReprocess(1);
    err = 0;
    for (std::size_t first = 0; first < lines.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(1 + (seed >> 16) % 8, lines.size() - first);
        StoreRawData(reinterpret_cast<const char*>(lines.data() + first), static_cast<int>(n),
                     fileType, &err, &settings, 0, nullptr, nullptr, nullptr);
        first += n;
    }
    int count = 0;
    StoreRawData(nullptr, 0, fileType, &err, &settings, 0, nullptr, &count, nullptr);
    const Job* stored = libraryState().jobs.find(0);
    if (err != 0 || stored == nullptr || static_cast<std::size_t>(count) != stored->size()) {
        std::abort();
    }

    // All at once, as a file is read.
    JobSettings job = start;
    JobSettings fileSettings = start;
    const FileType& type = *fileTypeOf(fileType);
    if (type.settingsInDownload) {
        raw::GetQuarnRawSettings(lines.data(), &fileSettings, &job, static_cast<int>(lines.size()),
                                 fileType);
    }
    static Job reference;
    reference.clear();
    for (std::size_t first = 0; first < lines.size(); first += 16) {
        const int n = static_cast<int>(std::min<std::size_t>(16, lines.size() - first));
        readBlock(type, lines.data() + first, n, reference, job, fileSettings);
    }
    if (reference.size() != stored->size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (lineOf(reference[i], job) != lineOf((*stored)[i], settings)) {
            std::abort();
        }
    }

    // The calculation of what arrived.
    Reprocess(0, &settings, nullptr, &err);
    return 0;
}
