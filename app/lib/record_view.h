// The record list of a job window: a table over the job's model, one row per
// record. The current row is the record the editor shows; the headings
// follow its type. Enter and a double click ask for the editor, Delete for
// Delete Record; a click beside the rows keeps the selection.
#pragma once

#include <QTableView>
#include <vector>

#include "job_model.h"
#include "value_edit.h"

namespace linvale::app {

// The list also answers the value fields' format questions: every value
// field of the program formats as the active job's list does.
class RecordView : public QTableView, public ValueFormatSource {
    Q_OBJECT

  public:
    explicit RecordView(QWidget* parent = nullptr);

    frontend::ValueFormat valueFormat() const override;

    JobModel* jobModel() const { return m_model; }
    void setJobModel(JobModel* model);

    int currentRow() const;
    // Makes `row` current and selected alone, and shows it.
    void selectRecord(int row);
    // The selected rows, in order.
    std::vector<int> selectedRecords() const;

    // Widens the columns to their texts, measured on a sample of rows: the
    // first and last rows and those on screen (a million rows are never
    // measured). Columns only grow.
    void fitColumns();
    // The width a row needs, with the columns as they are.
    int rowWidth() const;

  Q_SIGNALS:
    // The current row changed (a click, the keys, a selection by the program).
    void recordChosen(int row);
    // Enter or a double click on a row.
    void editRequested(int row);
    // The Delete key.
    void deleteRequested();

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void fitRows(int first, int last);

    JobModel* m_model = nullptr;
};

}  // namespace linvale::app
