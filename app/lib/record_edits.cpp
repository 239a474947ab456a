#include "record_edits.h"

namespace linvale::app::edits {

namespace {

// A change marks the job modified and, unless it touches a comment only, in
// need of a new calculation.
void changedJob(const Job& job, int sc) {
    JobSlot& slot = job.jobs[job.slot];
    slot.modified = true;
    if (sc != LV_SC_CO) {
        slot.needsRecalculation = true;
    }
}

SurveyRecord recordAt(const Job& job, int index) {
    SurveyRecord r{};
    GetDataFromCont(job.slot, index, &r);
    return r;
}

}  // namespace

bool insertRecord(const Job& job, int position, const SurveyRecord& record) {
    JobSlot& slot = job.jobs[job.slot];
    if (position < 0 || position > slot.recordCount) {
        return false;
    }
    // The flags change with the records, before the view hears of them.
    auto apply = [&] {
        int err = 0;
        InsertRecIntoCont(&record, job.slot, position, &err);
        if (err != 0) {
            return false;
        }
        ++slot.recordCount;
        changedJob(job, record.SC);
        return true;
    };
    return job.model != nullptr ? job.model->insertRow(position, apply) : apply();
}

bool removeRecord(const Job& job, int position) {
    JobSlot& slot = job.jobs[job.slot];
    if (position < 0 || position >= slot.recordCount) {
        return false;
    }
    const SurveyRecord removed = recordAt(job, position);
    auto apply = [&] {
        int err = 0;
        RemoveRecFromCont(job.slot, position, &err);
        if (err != 0) {
            return false;
        }
        --slot.recordCount;
        changedJob(job, removed.SC);
        return true;
    };
    return job.model != nullptr ? job.model->removeRow(position, apply) : apply();
}

bool updateRecord(const Job& job, int index, const SurveyRecord& record) {
    int err = 0;
    UpdateRecordInCont(&record, job.slot, index, &err);
    if (err != 0) {
        return false;
    }
    changedJob(job, record.SC);
    if (job.model != nullptr) {
        job.model->changed(index);
    }
    return true;
}

bool markRecord(const Job& job, int index, int action) {
    int err = 0;
    MarkEntry(job.slot, index, action, &err);
    if (err != 0) {
        return false;
    }
    changedJob(job, recordAt(job, index).SC);
    if (job.model != nullptr) {
        job.model->changed(index);
    }
    return true;
}

}  // namespace linvale::app::edits
