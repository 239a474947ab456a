#include "job_document.h"

namespace linvale::app {

JobDocument::JobDocument(JobSlots& jobs, int slot, QObject* parent)
    : QObject(parent),
      m_jobs(jobs),
      m_slot(slot),
      m_model(jobs, slot),
      m_changedOutside(jobs[slot].modified) {
    connect(&m_undo, &QUndoStack::cleanChanged, this, &JobDocument::followStack);
}

void JobDocument::saved() {
    m_changedOutside = false;
    m_undo.setClean();
    job().modified = false;
}

void JobDocument::changedOutsideUndo() {
    m_changedOutside = true;
    job().modified = true;
}

// A command's redo or undo marks the job modified as it runs; only the
// return to the saved state takes the mark away again.
void JobDocument::followStack(bool clean) {
    job().modified = !clean || m_changedOutside;
}

}  // namespace linvale::app
