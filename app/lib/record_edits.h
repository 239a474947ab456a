// Every change of a job's records goes through these functions: the core
// job, the slot's flags and the list model change together, so that a
// change can later be taken back the same way (undo) and "modified" always
// tells the truth.
#pragma once

#include "job_model.h"
#include "job_slots.h"

namespace linvale::app::edits {

// The job a change applies to: its slot and the model of its window (null
// while the job has no window yet).
struct Job {
    JobSlots& jobs;
    int slot;
    JobModel* model = nullptr;
};

// Stores `record` before `position` (the count appends). False when the
// core library refuses (nothing changed).
bool insertRecord(const Job& job, int position, const SurveyRecord& record);
// Removes record `position` (the undo of an insertion).
bool removeRecord(const Job& job, int position);
// Overwrites record `index`.
bool updateRecord(const Job& job, int index, const SurveyRecord& record);
// Marks record `index` deleted (action 1) or active (action 2).
bool markRecord(const Job& job, int index, int action);

}  // namespace linvale::app::edits
