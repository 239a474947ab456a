// The coordinate calculation: from station setups and observations to the
// coordinates of every measured point, and the table of all known points.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "linvale/linvale.h"
#include "model/huge_pages.h"
#include "model/job_table.h"
#include "model/prefetch.h"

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
    // find() of the entry's name; when no entry has it, push_back(entry)
    // and npos. One walk over the index instead of two.
    std::size_t findOrPush(const CoordTbl& entry);
    // Asks the processor to fetch the index memory a later find() of this
    // name reads, so that a walk over the records need not wait for it.
    void prefetch(std::string_view name) const {
        if (!m_slots.empty()) {
            linvale::prefetch(&m_slots[hashOf(name) & (m_slots.size() - 1)]);
        }
    }
    // Hands the entries to the caller (null when there are none).
    CoordTbl* release();

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  private:
    // Open addressing: entry index + 1 per slot (0 for an empty slot) and
    // the high bits of the name's hash, which rule out almost every other
    // name without reading its entry.
    struct Slot {
        std::uint32_t index;
        std::uint32_t tag;
    };

    void rehash(std::size_t slots);
    void grow(std::size_t capacity);
    // The slot holding the name, or the empty slot where the walk ended.
    std::size_t slotOf(std::string_view name, std::uint64_t hash) const;
    void store(std::size_t slot, std::uint64_t hash);
    static std::uint64_t hashOf(std::string_view name);
    static std::uint32_t tagOf(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }

    CoordTbl* m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    ZeroedArray<Slot> m_slots;
};

// Runs the calculation on `job`; fills `table` and returns err (0, 1 the
// table cannot be built, -12 the log cannot be written).
int calculate(Job& job, const JobSettings& settings, LvWindow* parent, bool reportProgress,
              CoordTable& table);

// The earth radius in the job's distance unit.
double earthRadius(char distanceUnit);

}  // namespace linvale
