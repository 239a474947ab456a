// A job of the core library and of the program in slot 0, for one test, and
// the records the tests put into it.
#pragma once

#include <cstring>
#include <vector>

#include "job_slots.h"
#include "linvale/test/job_settings.h"

namespace linvale::app::test {

using linvale::test::metreDegrees;

// A record of type `sc` named `name`, at N 100, E 200, Z 10, no observation.
inline SurveyRecord record(int sc, const char* name) {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    r.SC = sc;
    std::strncpy(r.PtNum, name, sizeof r.PtNum - 1);
    r.HA = r.VA = r.SD = r.HI = r.HT = r.Razim = r.TrueAz = LV_NO_VALUE;
    r.Northing = 100.0;
    r.Easting = 200.0;
    r.Elev = 10.0;
    return r;
}

// The bytes of every record of job `slot`, to compare before and after.
inline std::vector<SurveyRecord> records(int slot, int count) {
    std::vector<SurveyRecord> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::memset(&all[static_cast<std::size_t>(i)], 0, sizeof(SurveyRecord));
        GetDataFromCont(slot, i, &all[static_cast<std::size_t>(i)]);
    }
    return all;
}

inline bool sameBytes(const std::vector<SurveyRecord>& a, const std::vector<SurveyRecord>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

struct SlotJob {
    JobSlots jobs{4};
    SlotJob() {
        int err = 0;
        CreateJob(0, &err);
        jobs[0].free = false;
        jobs[0].settings = metreDegrees();
    }
    ~SlotJob() {
        int err = 0;
        DeleteTheJob(0, &err);
    }
    SlotJob(const SlotJob&) = delete;
    SlotJob& operator=(const SlotJob&) = delete;
};

}  // namespace linvale::app::test
