// The undoable changes of a job's records: each is one step, undo gives the
// records back byte for byte, and "modified" follows the saved state.
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <vector>

#include "commands.h"
#include "slot_job.h"

using namespace linvale;
using namespace linvale::app;
using namespace linvale::app::test;

class CommandsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void editsMergePerFieldAndUndoExactly();
    void insertionsAreTakenBack();
    void deleteAndUndeleteFollowTheStatus();
    void modifiedFollowsTheSavedState();
    void refusedChangesLeaveNoStep();
};

namespace {

// A job of four records, saved: CO, MP 1, SS 2 (incomplete), MP 3.
struct Fixture : SlotJob {
    JobDocument document{jobs, 0};
    Fixture() {
        SurveyRecord note = record(LV_SC_CO, "");
        std::strcpy(note.Notes, "river bank \xE9tude");  // a byte above 127 stays as it is
        SurveyRecord shot = record(LV_SC_SS, "2");
        shot.Status = LV_STATUS_INCOMPLETE;
        shot.HT = 1.5;
        const SurveyRecord all[] = {note, record(LV_SC_MP, "1"), shot, record(LV_SC_MP, "3")};
        for (int i = 0; i < 4; ++i) {
            edits::insertRecord(document.target(), i, all[i]);
        }
        document.saved();
    }
    std::vector<SurveyRecord> now() const { return records(0, jobs[0].recordCount); }
};

}  // namespace

void CommandsTest::editsMergePerFieldAndUndoExactly() {
    Fixture f;
    const auto before = f.now();
    QUndoStack& stack = f.document.undoStack();
    // Typing "2", "2A", "2AB" into one field of one record is one step.
    for (const char* name : {"2", "2A", "2AB"}) {
        SurveyRecord r = f.document.model().record(1);
        std::strcpy(r.PtNum, name);
        QVERIFY(commands::editRecord(f.document, 1, r, QStringLiteral("Change Point Name"), 0));
    }
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.undoText(), QStringLiteral("Change Point Name"));
    // Another field, and the same field of another record, are steps of their own.
    SurveyRecord r = f.document.model().record(1);
    r.Elev = 12.5;
    QVERIFY(commands::editRecord(f.document, 1, r, QStringLiteral("Change Elevation"), 3));
    SurveyRecord other = f.document.model().record(3);
    other.Elev = 7.0;
    QVERIFY(commands::editRecord(f.document, 3, other, QStringLiteral("Change Elevation"), 3));
    QCOMPARE(stack.count(), 3);
    const auto after = f.now();
    QCOMPARE(QString::fromLatin1(after[1].PtNum), QStringLiteral("2AB"));
    stack.undo();
    stack.undo();
    stack.undo();
    QVERIFY(sameBytes(f.now(), before));
    stack.redo();
    stack.redo();
    stack.redo();
    QVERIFY(sameBytes(f.now(), after));
}

void CommandsTest::insertionsAreTakenBack() {
    Fixture f;
    const auto before = f.now();
    QSignalSpy inserted(&f.document.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&f.document.model(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(commands::insertRecord(f.document, 2, record(LV_SC_SS, "9"),
                                   QStringLiteral("Insert Record")));
    QVERIFY(commands::insertRecord(f.document, 5, record(LV_SC_MP, "10"),
                                   QStringLiteral("Append Record")));
    QCOMPARE(f.jobs[0].recordCount, 6);
    QCOMPARE(f.document.model().rowCount(), 6);
    QCOMPARE(QString::fromLatin1(f.document.model().record(2).PtNum), QStringLiteral("9"));
    f.document.undoStack().undo();
    f.document.undoStack().undo();
    QCOMPARE(f.document.model().rowCount(), 4);
    QVERIFY(sameBytes(f.now(), before));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(removed.count(), 2);
    f.document.undoStack().redo();
    QCOMPARE(QString::fromLatin1(f.document.model().record(2).PtNum), QStringLiteral("9"));
}

void CommandsTest::deleteAndUndeleteFollowTheStatus() {
    Fixture f;
    const auto before = f.now();
    JobModel& model = f.document.model();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Active, invalid-free comment, incomplete shot: 0 -> 2, 0 -> 2, 3 -> 4.
    QCOMPARE(commands::deleteRecords(f.document, {0, 1, 2}), 3);
    QCOMPARE(changed.count(), 2);  // the records, and the rows shown deleted: one range each
    QCOMPARE(model.record(0).Status, LV_STATUS_DELETED);
    QCOMPARE(model.record(1).Status, LV_STATUS_DELETED);
    QCOMPARE(model.record(2).Status, LV_STATUS_DELETED_INCOMPLETE);
    QVERIFY(model.justDeleted(1));
    QVERIFY(!model.justDeleted(3));
    // Deleting again changes nothing and makes no step.
    QCOMPARE(commands::deleteRecords(f.document, {0, 1}), 0);
    QCOMPARE(f.document.undoStack().count(), 1);
    // Rows shown deleted move with an insertion before them.
    QVERIFY(commands::insertRecord(f.document, 0, record(LV_SC_MP, "0"), QString()));
    QVERIFY(model.justDeleted(2) && model.justDeleted(3) && !model.justDeleted(4));
    f.document.undoStack().undo();
    QVERIFY(model.justDeleted(1));
    // Undelete: 2 -> 0, 4 -> 3.
    QCOMPARE(commands::undeleteRecords(f.document, {1, 2, 3}), 2);
    QCOMPARE(model.record(1).Status, LV_STATUS_ACTIVE);
    QCOMPARE(model.record(2).Status, LV_STATUS_INCOMPLETE);
    QVERIFY(!model.justDeleted(1));
    f.document.undoStack().undo();
    f.document.undoStack().undo();
    QVERIFY(sameBytes(f.now(), before));
    // A refill shows every row as its record says.
    f.document.undoStack().redo();
    model.refill();
    QVERIFY(!model.justDeleted(1));
}

void CommandsTest::modifiedFollowsTheSavedState() {
    Fixture f;
    JobSlot& job = f.jobs[0];
    QVERIFY(!job.modified);
    QCOMPARE(commands::deleteRecords(f.document, {3}), 1);
    QVERIFY(job.modified);
    QVERIFY(job.needsRecalculation);
    f.document.undoStack().undo();
    QVERIFY2(!job.modified, "back at the saved state");
    f.document.undoStack().redo();
    QVERIFY(job.modified);
    // Saved here: undoing now leaves the saved state.
    f.document.saved();
    QVERIFY(!job.modified);
    f.document.undoStack().undo();
    QVERIFY(job.modified);
    f.document.undoStack().redo();
    QVERIFY(!job.modified);
    // A change the stack cannot take back keeps the job modified.
    SurveyRecord r = f.document.model().record(1);
    r.Elev = 1.0;
    QVERIFY(commands::editRecord(f.document, 1, r, QString()));
    f.document.changedOutsideUndo();
    f.document.undoStack().undo();
    QVERIFY(job.modified);
}

void CommandsTest::refusedChangesLeaveNoStep() {
    Fixture f;
    const auto before = f.now();
    QVERIFY(!commands::editRecord(f.document, 4, record(LV_SC_MP, "x"), QString()));
    QVERIFY(!commands::editRecord(f.document, -1, record(LV_SC_MP, "x"), QString()));
    QVERIFY(!commands::insertRecord(f.document, 6, record(LV_SC_MP, "x"), QString()));
    QCOMPARE(commands::deleteRecords(f.document, {-1, 4, 100}), 0);
    QCOMPARE(f.document.undoStack().count(), 0);
    QVERIFY(!f.jobs[0].modified);
    QVERIFY(sameBytes(f.now(), before));
}

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
