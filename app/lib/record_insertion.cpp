/*
 * Puts one new record into a job as a single undo step. The record's type is set from `sc`.
 * frontend::insertPosition picks the position from the run's mode, whether this run inserted
 * already, the row after the current one and the record count. On success the new row is selected
 * and the model's headings are set for it.
 */
#include "record_insertion.h"

#include "commands.h"
#include "qt_host.h"
#include "texts.h"

namespace linvale::app {

int insertNewRecord(JobDocument& document, RecordView& view, SurveyRecord record, int sc,
                    const InsertRun& run) {
    record.SC = sc;
    const int position = frontend::insertPosition(
        run.mode, run.insertedInRun, view.currentRow() + 1, document.job().recordCount);
    const bool append = run.mode == frontend::InsertMode::Append;
    if (!commands::insertRecord(
            document, position, record,
            QLatin1String(append ? step::kAppendRecord : step::kInsertRecord))) {
        // On refusal a warning is shown over the view and -1 is returned, and the selection is not
        // changed.
        say(&view, frontend::form_text::kErrorInserting.text, ui::Icon::Warning);
        return -1;
    }
    view.selectRecord(position);
    document.model().setHeadingsFor(position);
    return position;
}

}  // namespace linvale::app
