// The single changes of a job's records under the undo steps of commands.h
// (and the program's own changes, such as a new job's first comment): the
// core job, the slot's flags and the list model change together, so the
// list never shows what the job does not hold.
#pragma once

#include "job_model.h"
#include "job_slots.h"

#include <vector>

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
// Gives record rows[i] the status statuses[i], every other byte kept; the
// model hears of the whole range once. Marks the job modified and in need of
// a calculation. The number of records written.
int setStatuses(const Job& job, const std::vector<int>& rows, const std::vector<int>& statuses);
// Overwrites record rows[i] with records[i]; the model hears of the whole
// range once, however many records change. Marks the job modified and,
// unless only comments changed, in need of a calculation. The number of
// records written (a row the core refuses is skipped).
int updateRecords(const Job& job, const std::vector<int>& rows,
                  const std::vector<SurveyRecord>& records);

}  // namespace linvale::app::edits
