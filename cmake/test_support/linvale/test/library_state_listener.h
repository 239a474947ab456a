// The listener of every test executable that links the core library: after
// each test it fails the test when a job slot is left behind (a test that
// loses a slot would hand its records to the next one), empties every slot
// and puts the library's switches back to how a process starts.
#pragma once

#include <gtest/gtest.h>

#include "linvale/linvale.h"

namespace linvale::test {

class LibraryStateListener : public ::testing::EmptyTestEventListener {
  public:
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override {
        for (int slot = 0; slot < 4; ++slot) {
            int err = 0;
            CreateJob(slot, &err);
            if (err == LV_ERR_SLOT_BUSY) {
                ADD_FAILURE() << "the test left a job in slot " << slot;
            }
            DeleteTheJob(slot, &err);
        }
        SetDeferReprocess(0);
        SetPeglineMode(0);
        SetProgressDlg(nullptr);
        LinvaleDll_EnableLog(0);
        SetPointNameCheckCriteria(1, 9);
        LinvaleDll_SetCalcLogPath(nullptr);
        SetMultiUploadFormat(nullptr, nullptr, 0, 0);
    }
};

}  // namespace linvale::test
