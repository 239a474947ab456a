// Records and helpers of the export tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "model/job_table.h"
#include "model/library_state.h"
#include "linvale/platform/text.h"
#include "test_support.h"

namespace linvale::test {

namespace records {

// SOURCE_DATE_EPOCH of 5 January 2004, 09:07:30 UTC.
inline constexpr const char* kJanuary5 = "1073293650";

// Builds a coordinate record of the given kind; the name and code go through copyField into its
// fixed fields.
inline SurveyRecord point(int sc, const char* name, double n, double e, double z,
                          const char* code = "") {
    SurveyRecord r = freshRecord(sc);
    platform::copyField(r.PtNum, name);
    platform::copyField(r.Code, code);
    r.Northing = n;
    r.Easting = e;
    r.Elev = z;
    return r;
}

// Builds an observation record with HA, VA, SD and HT filled and no coordinates set here.
inline SurveyRecord shot(int sc, const char* name, double ha, double va, double sd, double ht,
                         const char* code = "") {
    SurveyRecord r = freshRecord(sc);
    platform::copyField(r.PtNum, name);
    platform::copyField(r.Code, code);
    r.HA = ha;
    r.VA = va;
    r.SD = sd;
    r.HT = ht;
    return r;
}

// A station setup record with backsight name, HI and TrueAz; Razim defaults to 0.
inline SurveyRecord station(const char* name, const char* backsight, double hi, double trueAz,
                            double razim = 0.0) {
    SurveyRecord r = freshRecord(LV_SC_ST);
    platform::copyField(r.PtNum, name);
    platform::copyField(r.BSN, backsight);
    r.HI = hi;
    r.TrueAz = trueAz;
    r.Razim = razim;
    return r;
}

inline SurveyRecord comment(const char* text) {
    SurveyRecord r = freshRecord(LV_SC_CO);
    platform::copyField(r.Notes, text);
    return r;
}

// Takes the record by value, so the caller's record is untouched and the changed copy is returned.
inline SurveyRecord withStatus(SurveyRecord r, int status) {
    r.Status = status;
    return r;
}

// Appends each record at the end in order. ASSERT_EQ in a void helper returns only from fill, so
// the calling test goes on after a failed insert.
inline void fill(const JobKeeper& job, const std::vector<SurveyRecord>& records) {
    for (const SurveyRecord& r : records) {
        int err = 0;
        InsertRecIntoCont(&r, job.slot(), job.size(), &err);
        ASSERT_EQ(err, 0);
    }
}

// The point-name check criteria of a test, restored afterwards.
class Criteria {
  public:
    // Saves the criteria held in libraryState before storing the new ones, and the destructor
    // restores them, so a test's criteria do not leak into the next test. Copying is deleted so
    // the restore runs once.
    Criteria(int numericOnly, int maxLength)
        : m_numericOnly(libraryState().nameCheckNumericOnly),
          m_maxLength(libraryState().nameCheckMaxLength) {
        SetPointNameCheckCriteria(numericOnly, maxLength);
    }
    ~Criteria() { SetPointNameCheckCriteria(m_numericOnly, m_maxLength); }
    Criteria(const Criteria&) = delete;
    Criteria& operator=(const Criteria&) = delete;

  private:
    int m_numericOnly;
    int m_maxLength;
};

// Counts the entries directly in dir; used to show that a failed or empty export left no extra
// file.
inline std::size_t filesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

}  // namespace records

using records::Criteria;

}  // namespace linvale::test
