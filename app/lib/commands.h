// The changes a user makes to a job's records, each one undoable step on the
// job's undo stack: the record editor, the record entry dialog, Delete and
// Undelete Record, and later find and replace and COGO call these; none of
// them writes the job directly. Undo gives back the records byte for byte.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "job_document.h"
#include "linvale/frontend/find_replace.h"

namespace linvale::app::commands {

// Overwrites record `index` with `after`. Steps of one field typed into one
// record (the same `field`, not -1) in a row merge into one undo step, named
// `name`. False when the core library refuses (nothing changed, no step).
bool editRecord(JobDocument& document, int index, const SurveyRecord& after, const QString& name,
                int field = -1);

// Reads `line` (a raw-format line) into record `index` in the job's
// settings, valid or invalid, as one step. False when the record does not
// exist.
bool reparseRecord(JobDocument& document, int index, const std::string& line, const QString& name);

// Stores `record` before `position` (the record count appends). False when
// the core library refuses.
bool insertRecord(JobDocument& document, int position, const SurveyRecord& record,
                  const QString& name);

// Deletes (active and invalid records become deleted, incomplete ones
// deleted incomplete) or undeletes (the reverse) the records of `rows`, in
// one step; rows whose status does not change are left alone. The number of
// records changed (no step when none).
int deleteRecords(JobDocument& document, const std::vector<int>& rows);
int undeleteRecords(JobDocument& document, const std::vector<int>& rows);

// Overwrites the records of `changes` (each index at most once) in one step
// named `name`, such as Replace All: the step keeps the records before and
// after of these records only, and the list hears of the changed range once.
// Records that the core refuses, and records that would stay the same, are
// left out. The number of records changed (no step when none).
int replaceRecords(JobDocument& document, const std::vector<frontend::RecordChange>& changes,
                   const QString& name);

}  // namespace linvale::app::commands
