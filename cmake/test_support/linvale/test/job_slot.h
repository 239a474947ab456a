// A job in one of the core library's slots, for tests that work through its
// C interface: created empty and deleted again whatever happens.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "linvale/linvale.h"

namespace linvale::test {

class JobSlot {
  public:
    explicit JobSlot(int slot = 0) : m_slot(slot) {
        int err = 0;
        DeleteTheJob(m_slot, &err);
        CreateJob(m_slot, &err);
        EXPECT_EQ(err, 0);
    }
    ~JobSlot() {
        int err = 0;
        DeleteTheJob(m_slot, &err);
    }
    JobSlot(const JobSlot&) = delete;
    JobSlot& operator=(const JobSlot&) = delete;

    int id() const { return m_slot; }
    // The records appended through this object.
    int size() const { return m_size; }
    // The record at `index`, or one of type -1 when there is none.
    SurveyRecord record(int index) const {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        r.SC = -1;
        GetDataFromCont(m_slot, index, &r);
        return r;
    }
    // Appends through the library (the slot must hold only what this
    // object appended).
    void append(const SurveyRecord& r) {
        int err = 0;
        InsertRecIntoCont(&r, m_slot, m_size++, &err);
        EXPECT_EQ(err, 0);
    }
    // Whether the slot still holds a job (CreateJob refuses a busy slot; a
    // job it could create is deleted again).
    bool inUse() const {
        int err = 0;
        CreateJob(m_slot, &err);
        if (err == LV_ERR_SLOT_BUSY) {
            return true;
        }
        DeleteTheJob(m_slot, &err);
        return false;
    }

  private:
    int m_slot;
    int m_size = 0;
};

}  // namespace linvale::test
