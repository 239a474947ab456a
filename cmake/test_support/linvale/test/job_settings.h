// The job settings the tests, fuzzers and benchmarks read and write with.
#pragma once

#include <cstring>

#include "linvale/records.h"

namespace linvale::test {

// Metres, packed degrees, zenith, NEZ, azimuth mode, North, C&R 0.132 on,
// no other correction; every byte set, so that blocks compare with memcmp.
inline JobSettings metreDegrees() {
    JobSettings s;
    std::memset(&s, 0, sizeof s);
    s.dist_unit = 'M';
    s.angle_unit = 'D';
    s.scale_factor = 1.0;
    s.cr_adjust = 1;
    s.cr_coefficient = 0.132;
    return s;
}

}  // namespace linvale::test
