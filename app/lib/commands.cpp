#include "commands.h"

#include <QUndoCommand>
#include <cstring>

#include "linvale/frontend/record_forms.h"
#include "texts.h"

namespace linvale::app::commands {

namespace {

SurveyRecord recordAt(int slot, int index) {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    GetDataFromCont(slot, index, &r);
    return r;
}

// The stack runs a command as it is pushed: that first run makes the change
// and tells the caller whether it was made; a refused change makes the
// command obsolete, and the stack drops it.
class Step : public QUndoCommand {
  public:
    Step(const QString& name, bool* made) : QUndoCommand(name), m_made(made) {}

  protected:
    void ran(bool made) {
        if (m_made != nullptr) {
            *m_made = made;
            m_made = nullptr;
        }
        if (!made) {
            setObsolete(true);
        }
    }

  private:
    bool* m_made;
};

class EditRecord : public Step {
  public:
    EditRecord(JobDocument& document, int index, const SurveyRecord& after, const QString& name,
               int field, bool* made)
        : Step(name, made),
          m_document(document),
          m_index(index),
          m_field(field),
          m_before(recordAt(document.slot(), index)),
          m_after(after) {}

    int id() const override { return m_field >= 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const EditRecord*>(other);
        if (next->isObsolete() || &next->m_document != &m_document || next->m_index != m_index ||
            next->m_field != m_field) {
            return false;
        }
        m_after = next->m_after;
        return true;
    }
    void redo() override { ran(edits::updateRecord(m_document.target(), m_index, m_after)); }
    void undo() override { edits::updateRecord(m_document.target(), m_index, m_before); }

  private:
    JobDocument& m_document;
    int m_index;
    int m_field;
    SurveyRecord m_before;
    SurveyRecord m_after;
};

class InsertRecord : public Step {
  public:
    InsertRecord(JobDocument& document, int position, const SurveyRecord& record,
                 const QString& name, bool* made)
        : Step(name, made), m_document(document), m_position(position), m_record(record) {}

    void redo() override { ran(edits::insertRecord(m_document.target(), m_position, m_record)); }
    void undo() override { edits::removeRecord(m_document.target(), m_position); }

  private:
    JobDocument& m_document;
    int m_position;
    SurveyRecord m_record;
};

// The status of each changed row before and after; nothing else of a record
// changes, so this is all an undo needs, a few bytes per row.
class SetStatuses : public QUndoCommand {
  public:
    SetStatuses(JobDocument& document, std::vector<int> rows, std::vector<int> before,
                std::vector<int> after, bool deleting, const QString& name)
        : QUndoCommand(name),
          m_document(document),
          m_rows(std::move(rows)),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_deleting(deleting) {}

    void redo() override { apply(m_after, m_deleting); }
    void undo() override { apply(m_before, !m_deleting); }

  private:
    void apply(const std::vector<int>& statuses, bool deleting) {
        edits::setStatuses(m_document.target(), m_rows, statuses);
        // A row just deleted shows as deleted incomplete until the list is
        // filled again.
        m_document.model().showJustDeleted(m_rows, deleting);
    }

    JobDocument& m_document;
    std::vector<int> m_rows;
    std::vector<int> m_before;
    std::vector<int> m_after;
    bool m_deleting;
};

// The records of a replacement, before and after; a redo writes the afters
// and an undo the befores, each as one change of the list. A record the core
// refused holds its before anyway, so the undo may write it again.
class ReplaceRecords : public QUndoCommand {
  public:
    ReplaceRecords(JobDocument& document, std::vector<int> rows, std::vector<SurveyRecord> before,
                   std::vector<SurveyRecord> after, const QString& name, int* written)
        : QUndoCommand(name),
          m_document(document),
          m_rows(std::move(rows)),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_written(written) {}

    void redo() override {
        const int written = edits::updateRecords(m_document.target(), m_rows, m_after);
        if (m_written != nullptr) {
            *m_written = written;
            m_written = nullptr;
            setObsolete(written == 0);
        }
    }
    void undo() override { edits::updateRecords(m_document.target(), m_rows, m_before); }

  private:
    JobDocument& m_document;
    std::vector<int> m_rows;
    std::vector<SurveyRecord> m_before;
    std::vector<SurveyRecord> m_after;
    int* m_written;
};

int changeStatuses(JobDocument& document, const std::vector<int>& rows, bool deleting) {
    std::vector<int> changed;
    std::vector<int> before;
    std::vector<int> after;
    const int count = document.job().recordCount;
    for (const int row : rows) {
        if (row < 0 || row >= count) {
            continue;
        }
        const int status = recordAt(document.slot(), row).Status;
        const int next =
            deleting ? frontend::deletedStatus(status) : frontend::undeletedStatus(status);
        if (next != status) {
            changed.push_back(row);
            before.push_back(status);
            after.push_back(next);
        }
    }
    if (changed.empty()) {
        return 0;
    }
    const int n = static_cast<int>(changed.size());
    const QString name = QLatin1String(deleting ? step::kDeleteRecord : step::kUndeleteRecord);
    document.undoStack().push(new SetStatuses(document, std::move(changed), std::move(before),
                                              std::move(after), deleting, name));
    return n;
}

}  // namespace

bool editRecord(JobDocument& document, int index, const SurveyRecord& after, const QString& name,
                int field) {
    if (index < 0 || index >= document.job().recordCount) {
        return false;
    }
    bool made = false;
    document.undoStack().push(new EditRecord(document, index, after, name, field, &made));
    return made;
}

bool insertRecord(JobDocument& document, int position, const SurveyRecord& record,
                  const QString& name) {
    // Checked first: a refused step pushed would still cut the redo steps.
    if (position < 0 || position > document.job().recordCount) {
        return false;
    }
    bool made = false;
    document.undoStack().push(new InsertRecord(document, position, record, name, &made));
    return made;
}

bool reparseRecord(JobDocument& document, int index, const std::string& line, const QString& name) {
    if (index < 0 || index >= document.job().recordCount) {
        return false;
    }
    // The core reads the line straight into the job: the record it makes is
    // taken, the old one put back, and the change made as one step.
    const SurveyRecord before = recordAt(document.slot(), index);
    if (ReParseSingleRecord(document.slot(), &document.job().settings, line.c_str(), index) != 1) {
        return false;
    }
    const SurveyRecord after = recordAt(document.slot(), index);
    if (std::memcmp(&before, &after, sizeof after) == 0) {
        return true;  // read as it was: no step
    }
    int err = 0;
    UpdateRecordInCont(&before, document.slot(), index, &err);
    return editRecord(document, index, after, name);
}

int deleteRecords(JobDocument& document, const std::vector<int>& rows) {
    return changeStatuses(document, rows, true);
}

int undeleteRecords(JobDocument& document, const std::vector<int>& rows) {
    return changeStatuses(document, rows, false);
}

int replaceRecords(JobDocument& document, const std::vector<frontend::RecordChange>& changes,
                   const QString& name) {
    std::vector<int> rows;
    std::vector<SurveyRecord> before;
    std::vector<SurveyRecord> after;
    const int count = document.job().recordCount;
    for (const frontend::RecordChange& change : changes) {
        if (change.index < 0 || change.index >= count) {
            continue;
        }
        const SurveyRecord now = recordAt(document.slot(), change.index);
        if (std::memcmp(&now, &change.after, sizeof now) == 0) {
            continue;
        }
        rows.push_back(change.index);
        before.push_back(now);
        after.push_back(change.after);
    }
    if (rows.empty()) {
        return 0;
    }
    int written = 0;
    document.undoStack().push(new ReplaceRecords(document, std::move(rows), std::move(before),
                                                 std::move(after), name, &written));
    return written;
}

}  // namespace linvale::app::commands
