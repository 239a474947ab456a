// Records as the tests build them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "linvale/records.h"

namespace linvale::test {

// A record as the core library reads one from a file: empty texts, no values.
inline SurveyRecord blankRecord(int sc, int status = LV_STATUS_ACTIVE) {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    r.SC = sc;
    r.Status = status;
    for (double* v : {&r.HA, &r.VA, &r.SD, &r.Northing, &r.Easting, &r.Elev, &r.HI, &r.HT, &r.Razim,
                      &r.TrueAz}) {
        *v = LV_NO_VALUE;
    }
    return r;
}

// Puts `text` into a record's text field, zero-filled; the text must fit.
template <std::size_t N>
void putText(char (&field)[N], std::string_view text) {
    ASSERT_LT(text.size(), N);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

}  // namespace linvale::test
