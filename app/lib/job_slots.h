// The program's side of its open jobs: one slot per job the core library
// holds, with the job's file, kind, flags, settings and coordinate table.
// The slot index is the job number of every core-library call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "linvale/linvale.h"

namespace linvale::app {

// The kind of a job that must be saved through Save As (new jobs, and jobs
// opened from a "*.qrf" file); after a Save As the kind becomes 1.
inline constexpr int kSaveAsKind = 3;

struct CoordTableDeleter {
    void operator()(CoordTbl* table) const { FreeCoordTbl(table); }
};
using CoordTable = std::unique_ptr<CoordTbl, CoordTableDeleter>;

// The records whose names the last export's point-name check listed, with
// the format and its criteria, so that the record list marks them and says
// whether a name has been corrected since.
struct NameCheckMarks {
    std::vector<int> records;  // sorted
    std::string format;
    int numericOnly = 0;
    int maxLength = 0;

    bool lists(int record) const;
    // Listed, and `currentName` still fails the format's check.
    bool marks(int record, const char* currentName) const;
    // The status text of `record` (empty when it is not listed).
    std::string statusText(int record, const char* currentName) const;
};

struct JobSlot {
    bool free = true;
    std::string path;   // the job file
    std::string title;  // its file name, shown in titles and prompts
    int kind = 0;       // type index of the dialog entry the job came from
    bool needsRecalculation = false;
    bool modified = false;
    int recordCount = 0;
    JobSettings settings{};
    CoordTable table;
    int tableCount = 0;
    bool openedAsJob = false;
    // The point-name compatibility log of the last export, for View
    // Upload/Export Log; empty when there is none.
    std::vector<std::string> compatibilityLog;
    NameCheckMarks nameCheck;

    // Back to free, with the coordinate table released.
    void release();
};

class JobSlots {
  public:
    explicit JobSlots(int count) : m_slots(static_cast<std::size_t>(count)) {}

    int count() const { return static_cast<int>(m_slots.size()); }
    JobSlot& operator[](int index) { return m_slots[static_cast<std::size_t>(index)]; }
    const JobSlot& operator[](int index) const { return m_slots[static_cast<std::size_t>(index)]; }

    int firstFree() const;
    int firstInUse() const;
    // The slot holding the job file `path` (the exact path), or -1.
    int holding(const std::string& path) const;
    int inUse() const;

    int active() const { return m_active; }
    void setActive(int index) { m_active = index; }
    // The active slot, or null.
    JobSlot* activeSlot();

  private:
    std::vector<JobSlot> m_slots;
    int m_active = -1;
};

}  // namespace linvale::app
