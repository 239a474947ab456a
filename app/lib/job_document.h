// One open job as the program edits it: the list model over the core job and
// the job's undo stack. Whether the job has unsaved changes follows the
// stack: back at the state of the last save, the job is unmodified again,
// unless something no undo takes back (a calculation, a new job's first
// record) changed it meanwhile.
#pragma once

#include <QObject>
#include <QUndoStack>

#include "job_model.h"
#include "record_edits.h"

namespace linvale::app {

class JobDocument : public QObject {
    Q_OBJECT

  public:
    // The job of `slot`; its present "modified" flag counts as a change
    // outside the stack (a new job that was never saved).
    JobDocument(JobSlots& jobs, int slot, QObject* parent = nullptr);

    int slot() const { return m_slot; }
    JobSlot& job() { return m_jobs[m_slot]; }
    JobModel& model() { return m_model; }
    QUndoStack& undoStack() { return m_undo; }
    // Where the primitive edits apply: the core job, its flags and the model.
    edits::Job target() { return {m_jobs, m_slot, &m_model}; }

    // The job was written to its file: this state is the clean one.
    void saved();
    // The job changed in a way the stack does not take back.
    void changedOutsideUndo();

  private:
    void followStack(bool clean);

    JobSlots& m_jobs;
    int m_slot;
    JobModel m_model;
    QUndoStack m_undo;
    bool m_changedOutside;
};

}  // namespace linvale::app
