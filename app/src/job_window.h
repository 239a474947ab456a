// The window of one job, "Browser - <title>": the record list, a model over
// the core job, with a status bar of its own. The main window owns the job's
// slot; closing the window asks the main window whether it may close.
#pragma once

#include <QMdiSubWindow>
#include <QStatusBar>
#include <functional>
#include <vector>

#include "job_document.h"
#include "record_editor.h"
#include "record_view.h"

namespace linvale::app {

class JobWindow : public QMdiSubWindow {
    Q_OBJECT

  public:
    // `mayClose` answers whether the job may close now (it asks about
    // unsaved changes); `closed` is told when it did.
    // The list shows in `font` (the program's record view font; a face that
    // is not installed, or not of fixed pitch, gives the system's fixed font).
    JobWindow(JobSlots& jobs, int slot, const QFont& font, std::function<bool(JobWindow&)> mayClose,
              std::function<void(JobWindow&)> closed);

    int slot() const { return m_slot; }
    JobDocument& document() { return m_document; }
    JobModel& model() { return m_document.model(); }
    RecordView& view() { return m_view; }
    // The rows selected in the list, in order.
    std::vector<int> selectedRows() const;
    void setTitle(const QString& title);
    // The window's own status bar (the point-name text of the current row).
    void setStatusText(const QString& text);
    QString statusText() const;
    // Closes without asking (the job has been dealt with already).
    void closeWithoutAsking();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    int m_slot;
    JobDocument m_document;
    RecordView m_view;
    QStatusBar m_status;
    std::function<bool(JobWindow&)> m_mayClose;
    std::function<void(JobWindow&)> m_closed;
    bool m_asked = false;
};

// The record editor window, "Editor - <title>": one for the whole program,
// showing the record current in the active job's list. It cannot be closed
// while the record it shows is incomplete.
class EditorWindow : public QMdiSubWindow {
    Q_OBJECT

  public:
    EditorWindow();
    RecordEditor& editor() { return m_editor; }
    void setTitle(const QString& title);
    // Whether a command may go on: an incomplete record refuses (and says why).
    bool pendingRecordCheck(bool recheckName = false) {
        return m_editor.pendingRecordCheck(recheckName);
    }
    // Closes without the check (the last job has closed).
    void closeWithoutAsking();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    RecordEditor m_editor;
    bool m_closing = false;
};

}  // namespace linvale::app
