// The job table: four slots, each holding one job as an ordered list of
// records that the library owns.
#pragma once

#include <array>
#include <deque>
#include <optional>

#include "linvale/records.h"

namespace linvale {

inline constexpr int kJobSlots = 4;

// Records are kept in a deque: appending never moves what is there, so a job
// of a million records grows without ever holding two copies of itself.
using Job = std::deque<SurveyRecord>;

// A prepared record: every double at LV_NO_VALUE, texts empty, Status 0.
SurveyRecord freshRecord(int sc = LV_SC_CO);

// True for a measurement (SS, CP, SO) with any calculated coordinate, and
// for every record of another type.
bool hasCoordinates(const SurveyRecord& record);

class JobTable {
  public:
    // 0 done, -1 number greater than 3, -2 slot busy.
    int create(int job);
    // 0 done, -3 number out of range or slot empty.
    int remove(int job);
    // The job in a slot, or null for an empty slot or a number out of range.
    Job* find(int job);

  private:
    std::array<std::optional<Job>, kJobSlots> m_slots;
};

}  // namespace linvale
