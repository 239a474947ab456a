// The coordinate calculation: from station setups and observations to the
// coordinates of every measured point, and the table of all known points.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "model/job_table.h"
#include "linvale/linvale.h"

namespace linvale {

// The station elevation a remote-benchmark comment gives: the number after
// "Remote BM Calc.Z=", up to the first blank or tab. Nothing for any other record,
// and for such a comment without a number.
std::optional<double> remoteBenchmarkElevation(const SurveyRecord& record);

// The coordinate table while it is built: a heap array that grows by
// realloc, so that it is handed to the caller as it stands (FreeCoordTbl
// frees it), with an index of the names for look-ups in constant time.
class CoordTable {
  public:
    CoordTable() = default;
    ~CoordTable() { std::free(m_entries); }
    CoordTable(const CoordTable&) = delete;
    CoordTable& operator=(const CoordTable&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    CoordTbl& operator[](std::size_t i) { return m_entries[i]; }
    const CoordTbl& operator[](std::size_t i) const { return m_entries[i]; }
    const CoordTbl* begin() const { return m_entries; }
    const CoordTbl* end() const { return m_entries + m_size; }

    // Room for `entries` entries without growing (an upper bound is fine).
    void reserve(std::size_t entries);
    // The first entry of that name, or npos.
    std::size_t find(std::string_view name) const;
    // Appends an entry; its name becomes findable unless an earlier entry
    // has it. Throws std::bad_alloc when the table cannot grow.
    void push_back(const CoordTbl& entry);
    // Hands the entries to the caller (null when there are none).
    CoordTbl* release();

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  private:
    void rehash(std::size_t slots);
    void grow(std::size_t capacity);
    static std::size_t hashOf(std::string_view name);

    CoordTbl* m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    // Open addressing: entry index + 1 per slot, 0 for an empty slot.
    std::vector<std::uint32_t> m_slots;
};

// Runs the calculation on `job`; fills `table` and returns err (0, 1 the
// table cannot be built, -12 the log cannot be written).
int calculate(Job& job, const JobSettings& settings, LvWindow* parent, bool reportProgress,
              CoordTable& table);

// The earth radius in the job's distance unit.
double earthRadius(char distanceUnit);

}  // namespace linvale
