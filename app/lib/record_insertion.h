// Inserting a new record into a job: Insert Record and Append Record (the
// record entry dialog) and the COGO tools' Create all come through here.
#pragma once

#include <functional>

#include "job_document.h"
#include "linvale/frontend/record_forms.h"
#include "record_view.h"

namespace linvale::app {

// One run of the record entry dialog, or one COGO tool: whether records go
// before the current row (Insert) or at the end (Append), and whether one was
// inserted in this run already (the next then goes after it).
struct InsertRun {
    frontend::InsertMode mode = frontend::InsertMode::Append;
    bool insertedInRun = false;
};

// Stores `record` as a record of type `sc` where `run` puts it, as one undo
// step, and makes its row current in `view` (the editor follows the current
// row); in append mode the row is scrolled into view. The new record's
// position, or -1 when the core library refused (after "Error inserting
// record." was shown; the job and the list stay as they were).
int insertNewRecord(JobDocument& document, RecordView& view, SurveyRecord record, int sc,
                    const InsertRun& run);

// What the entry dialog calls for each complete record it inserts, telling
// whether it has inserted one already in this run (it clears that at each
// OK of the type chooser); the answer is that of insertNewRecord.
using RecordInserter = std::function<int(const SurveyRecord& record, int sc, bool insertedInRun)>;

}  // namespace linvale::app
