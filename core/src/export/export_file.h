// What the exports share: the output file, written beside the target and
// renamed over it only when every write succeeded; the runner that turns an
// export's body into its status code; the job's records, the selection test
// and the station-coordinate search of the field books.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "linvale/linvale.h"
#include "linvale/platform/atomic_file.h"
#include "linvale/platform/text.h"
#include "model/job_table.h"
#include "model/status.h"

namespace linvale {

class ExportFile {
  public:
    // 0, or -2 when the file cannot be created (an empty path too), with the
    // reason.
    Status open(const std::string& path);

    // The text still to be written; append to it and call flushIfFull().
    std::string& text() { return m_text; }
    void flushIfFull() {
        if (m_text.size() >= kChunk) {
            flush();
        }
    }

    // Writes what is still to be written, then `more`.
    void write(std::string_view more) {
        flush();
        m_file.write(more);
    }

    // Writes what is left and replaces the target: 0, -2 or -3 with the
    // reason. On failure the target is left as it was.
    Status commit();
    // Drops everything written; the target is left as it was.
    void abandon();

  private:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;
    void flush();

    platform::AtomicFile m_file;
    std::string m_text;
};

// Where a station's coordinates come from in the field-book exports: the
// nearest earlier active record of a coordinate-bearing type (SS to MP, MC,
// UC) with the station's point name. The export notes every record as it
// walks the job in order, so each look-up takes constant time; only the
// names of station setups are followed.
class PointHistory {
  public:
    explicit PointHistory(const Job& records) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].SC == LV_SC_ST) {
                m_latest.emplace(platform::fieldText(records[i].PtNum), nullptr);
            }
        }
    }
    void note(const SurveyRecord& r) {
        if (r.Status == LV_STATUS_ACTIVE &&
            ((r.SC >= LV_SC_SS && r.SC <= LV_SC_MP) || r.SC == LV_SC_MC || r.SC == LV_SC_UC)) {
            if (const auto it = m_latest.find(platform::fieldText(r.PtNum)); it != m_latest.end()) {
                it->second = &r;
            }
        }
    }
    // The record noted last with the name of a station setup, or null.
    const SurveyRecord* latest(std::string_view name) const {
        const auto it = m_latest.find(name);
        return it != m_latest.end() ? it->second : nullptr;
    }

  private:
    std::unordered_map<std::string_view, const SurveyRecord*> m_latest;
};

// The records of job slot `job`; an empty job when the slot holds none.
const Job& exportedJob(int job);

// Whether selection flag `index` lets a record into an export.
inline bool selected(const int* selection, std::size_t index) {
    return selection == nullptr || selection[index] != 0;
}

}  // namespace linvale
