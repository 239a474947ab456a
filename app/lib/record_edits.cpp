/*
 * Applies single changes to the records of a job held in a core container slot. Each function
 * writes through the core calls and keeps the slot's record count and its modified and
 * recalculation flags in step. When the job has a list model, it is told which rows were added,
 * removed or changed. Insert and remove hand the core write to the model's insertRow or removeRow
 * as a callback, or run it directly when there is no model. Updates write first and report the
 * changed range afterwards.
 */
#include "record_edits.h"

#include <algorithm>

namespace linvale::app::edits {

namespace {

// A change marks the job modified and, unless it touches a comment only, in
// need of a new calculation.
void changedJob(const Job& job, int sc) {
    // The Job is const, but its jobs member is a reference, so the slot itself can still be
    // changed here.
    JobSlot& slot = job.jobs[job.slot];
    slot.modified = true;
    // `sc` is the type of the changed record. For a removal it is the type of the removed record,
    // so deleting a comment (LV_SC_CO) only marks the job modified.
    if (sc != LV_SC_CO) {
        slot.needsRecalculation = true;
    }
}

// Returns a copy, starting from a zeroed record: changing it leaves the job untouched until it is
// written back.
SurveyRecord recordAt(const Job& job, int index) {
    SurveyRecord r{};
    GetDataFromCont(job.slot, index, &r);
    return r;
}

}  // namespace

bool insertRecord(const Job& job, int position, const SurveyRecord& record) {
    JobSlot& slot = job.jobs[job.slot];
    // A position equal to the count appends. With 3 records, position 3 appends and position 4 is
    // refused, with nothing changed.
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
        // The count and flags change only after the core reports no error, so a refused insertion
        // leaves them as they were.
        ++slot.recordCount;
        changedJob(job, record.SC);
        return true;
    };
    // The callback's result becomes the function's result, whether the model runs it or it runs
    // directly.
    return job.model != nullptr ? job.model->insertRow(position, apply) : apply();
}

bool removeRecord(const Job& job, int position) {
    JobSlot& slot = job.jobs[job.slot];
    // Unlike insertion, the position must name an existing record, from 0 to recordCount - 1.
    if (position < 0 || position >= slot.recordCount) {
        return false;
    }
    // The record is read before it is removed, because its type decides afterwards whether the
    // change was to a comment only.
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

// There is no range check here: the core reports a refused index through err, and then the flags
// and the model are left untouched.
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

// Pairs rows and statuses by index, so the shorter list sets how many pairs are tried. `first` and
// `last` start beyond any valid row, so the first written row sets both. For example, writing rows
// 5, 2 and 7 reports the single range 2 to 7, including unwritten rows in between.
int setStatuses(const Job& job, const std::vector<int>& rows, const std::vector<int>& statuses) {
    JobSlot& slot = job.jobs[job.slot];
    int written = 0;
    int first = slot.recordCount;
    int last = -1;
    for (std::size_t i = 0; i < rows.size() && i < statuses.size(); ++i) {
        if (rows[i] < 0 || rows[i] >= slot.recordCount) {
            continue;
        }
        SurveyRecord r = recordAt(job, rows[i]);
        r.Status = statuses[i];
        int err = 0;
        UpdateRecordInCont(&r, job.slot, rows[i], &err);
        if (err != 0) {
            continue;
        }
        ++written;
        first = std::min(first, rows[i]);
        last = std::max(last, rows[i]);
    }
    // A status change asks for a recalculation even when the record is a comment.
    if (written > 0) {
        slot.modified = true;
        slot.needsRecalculation = true;
        if (job.model != nullptr) {
            job.model->changed(first, last);
        }
    }
    return written;
}

int updateRecords(const Job& job, const std::vector<int>& rows,
                  const std::vector<SurveyRecord>& records) {
    JobSlot& slot = job.jobs[job.slot];
    int written = 0;
    int first = slot.recordCount;
    int last = -1;
    // Stays true only while every written record is a comment; a row the core refuses does not
    // count. Writing one comment and one record of any other type asks for a recalculation.
    bool onlyComments = true;
    for (std::size_t i = 0; i < rows.size() && i < records.size(); ++i) {
        int err = 0;
        UpdateRecordInCont(&records[i], job.slot, rows[i], &err);
        if (err != 0) {
            continue;
        }
        ++written;
        first = std::min(first, rows[i]);
        last = std::max(last, rows[i]);
        onlyComments = onlyComments && records[i].SC == LV_SC_CO;
    }
    // When nothing was written, the flags and the model are left as they were.
    if (written > 0) {
        slot.modified = true;
        if (!onlyComments) {
            slot.needsRecalculation = true;
        }
        if (job.model != nullptr) {
            job.model->changed(first, last);
        }
    }
    return written;
}

}  // namespace linvale::app::edits
