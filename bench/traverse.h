// The generated job of the benchmarks: two known points, then setups of one
// station and 99 side shots each, the last shot of a setup being the next
// station; every name is distinct, so the coordinate table gets one entry
// per point.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "linvale/linvale.h"

namespace bench {

inline SurveyRecord fresh(int sc) {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    r.SC = sc;
    r.HA = r.VA = r.SD = r.Northing = r.Easting = r.Elev = r.HI = r.HT = r.Razim = r.TrueAz =
        LV_NO_VALUE;
    return r;
}

inline long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// --records N (default 1,000,000).
inline long recordsOption(int argc, char** argv) {
    long records = 1000000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0) {
            records = std::atol(argv[i + 1]);
        }
    }
    return records;
}

// Fills job `slot` (created here) with `records` records; returns the number
// of setups.
inline long buildTraverse(int slot, long records) {
    int err = 0;
    CreateJob(slot, &err);
    SurveyRecord known = fresh(LV_SC_MP);
    std::snprintf(known.PtNum, sizeof known.PtNum, "%s", "S0");
    known.Northing = 10000.0;
    known.Easting = 10000.0;
    known.Elev = 100.0;
    InsertRecIntoCont(&known, slot, 0, &err);
    std::snprintf(known.PtNum, sizeof known.PtNum, "%s", "B0");
    known.Northing = 10100.0;
    InsertRecIntoCont(&known, slot, 1, &err);

    long count = 2;
    long setup = 0;
    std::string station = "S0";
    std::string backsight = "B0";
    while (count < records) {
        SurveyRecord st = fresh(LV_SC_ST);
        std::snprintf(st.PtNum, sizeof st.PtNum, "%s", station.c_str());
        std::snprintf(st.BSN, sizeof st.BSN, "%s", backsight.c_str());
        st.HI = 1.5;
        st.Razim = 0.0;
        InsertRecIntoCont(&st, slot, static_cast<int>(count++), &err);
        for (int k = 0; k < 99 && count < records; ++k) {
            SurveyRecord ss = fresh(LV_SC_SS);
            if (k == 98) {
                std::snprintf(ss.PtNum, sizeof ss.PtNum, "S%d", static_cast<int>(setup + 1));
            } else {
                std::snprintf(ss.PtNum, sizeof ss.PtNum, "P%d.%d", static_cast<int>(setup), k);
            }
            ss.HT = 1.5;
            ss.SD = 50.0 + k;
            ss.HA = (k * 3.6);
            ss.VA = 89.3;
            std::snprintf(ss.Code, sizeof ss.Code, "%s", "TOPO");
            InsertRecIntoCont(&ss, slot, static_cast<int>(count++), &err);
        }
        backsight = station;
        station = "S" + std::to_string(++setup);
    }
    return setup;
}

// Metres and degrees with every correction on.
inline JobSettings traverseSettings() {
    JobSettings settings;
    std::memset(&settings, 0, sizeof settings);
    settings.dist_unit = 'M';
    settings.angle_unit = 'D';
    settings.scale_factor = 0.9996;
    settings.scale_adjust = 1;
    settings.cr_adjust = 1;
    settings.cr_coefficient = 0.132;
    settings.sea_level_adjust = 1;
    return settings;
}

}  // namespace bench
