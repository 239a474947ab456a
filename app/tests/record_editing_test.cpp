// The record list and the record editor in the program, driven with the
// keyboard: the editor follows the current row, every field goes into the
// job as an undoable step, an incomplete record cannot be left, records are
// inserted where the run puts them, and Delete and Undelete work on the
// selection.
#include <QApplication>
#include <QTest>
#include <cstring>

#include "linvale/frontend/file_types.h"
#include "linvale/frontend/record_forms.h"
#include "program_fixture.h"
#include "slot_job.h"

using namespace linvale;
using namespace linvale::app;
using namespace linvale::app::test;

class RecordEditingTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void editorFollowsTheCurrentRow();
    void fieldsGoIntoTheJobAndBack();
    void anIncompleteRecordCannotBeLeft();
    void insertionsGoWhereTheRunPutsThem();
    void deleteAndUndeleteTheSelection();
    void enterReadsAnInvalidLineAgain();
    void aNameTheExportRefusedIsMarked();
    void extremeRecordsAreShownUnchanged();
};

namespace {

// Metres; the records: the file's first comment, a control point, a
// station, four side shots, a comment, an unreadable line.
const char* const kJob =
    "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Metres\r\nCO,Angle Units: Degrees\r\n"
    "MP,1,,1000.0000,1000.0000,100.0000,CTRL\r\n"
    "ST,1,,2,,1.5400,0.00000,0.00000\r\n"
    "SS,3,1.5000,100.0000,90.00000,90.00000,10:15:02,TREE\r\n"
    "SS,4,1.5000,52.3170,45.30150,89.59580,10:16:40,FENCE\r\n"
    "SS,5,1.5000,60.0000,300.00000,88.00000,10:22:00,POST\r\n"
    "SS,6,1.5000,33.0000,15.00000,90.00000,10:20:11,GATE\r\n"
    "CO,river bank\r\n"
    "CO,Invalid Record: XX,not a record\r\n";

struct Opened : Program {
    JobWindow* job = nullptr;
    RecordEditor* editor = nullptr;
    Opened() {
        const std::string file = path("job.lvj");
        writeFile(file, kJob);
        open(file);
        job = window->window(window->jobs().active());
        editor = &window->editor()->editor();
        QApplication::setActiveWindow(window.get());
        job->view().setFocus();
    }
    RecordView& view() { return job->view(); }
    SurveyRecord stored(int row) { return job->model().record(row); }
    // Types into the editor's field `index` as a user would: focus, select
    // all, keys.
    void type(int index, const QString& text) {
        ValueEdit& f = editor->field(index);
        f.setFocus();
        f.selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(&f, Qt::Key_Delete);
        } else {
            QTest::keyClicks(&f, text);
        }
    }
};

}  // namespace

void RecordEditingTest::editorFollowsTheCurrentRow() {
    Opened p;
    QCOMPARE(p.view().currentRow(), 0);
    QCOMPARE(p.editor->title(), QStringLiteral("Comment"));
    QTest::keyClick(&p.view(), Qt::Key_Down);
    QCOMPARE(p.editor->title(), QStringLiteral("Manual Input"));
    QCOMPARE(p.editor->field(0).text(), QStringLiteral("1"));
    QTest::keyClick(&p.view(), Qt::Key_Down);
    QCOMPARE(p.editor->position(), 2);
    QCOMPARE(p.editor->title(), QStringLiteral("Station Setup"));
    QCOMPARE(p.job->model().headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Occupied PN"));
    QTest::keyClick(&p.view(), Qt::Key_Down);
    QCOMPARE(p.editor->title(), QStringLiteral("Side Shot"));
    QCOMPARE(p.job->model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Point Name"));
    // Metres shown as feet and inches, as the list shows them by default.
    QCOMPARE(p.job->model().cells(3)[2], std::string("1' 6\""));
    QCOMPARE(p.editor->field(4).text(), QStringLiteral("1' 6\""));
    QCOMPARE(p.editor->field(5).text(), QStringLiteral("90.00000"));
    QVERIFY2(!p.editor->field(1).isEnabled(), "coordinates of a measurement are calculated");
    QTest::keyClick(&p.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(p.editor->position(), 8);
    QCOMPARE(p.editor->title(), QStringLiteral("Invalid Record"));
    QCOMPARE(p.editor->textArea().toPlainText(), QStringLiteral("XX,not a record"));
    // Enter on a row brings up the editor with its first field.
    QTest::keyClick(&p.view(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&p.view(), Qt::Key_Down);
    QTest::keyClick(&p.view(), Qt::Key_Return);
    QCOMPARE(p.window->area().activeSubWindow(), p.window->editor());
    QCOMPARE(QApplication::focusWidget(), &p.editor->field(0));
}

void RecordEditingTest::fieldsGoIntoTheJobAndBack() {
    Opened p;
    p.view().selectRecord(3);
    const SurveyRecord before = p.stored(3);
    p.type(9, QStringLiteral("OAK"));
    QCOMPARE(QString::fromLatin1(p.stored(3).Code), QStringLiteral("OAK"));
    QVERIFY(p.active().modified);
    QCOMPARE(p.job->model().cells(3)[3], std::string("OAK"));
    // Typing one field is one step, named after it.
    QCOMPARE(p.window->undoAction()->text(), QStringLiteral("&Undo Change Code"));

    // Angles: a text that is no number brings back the last one, selected; a
    // lone minus is 0; an empty field has no value.
    p.type(5, QStringLiteral("12"));
    QCOMPARE(p.stored(3).HA, 12.0);
    QTest::keyClick(&p.editor->field(5), Qt::Key_X);
    QCOMPARE(p.editor->field(5).text(), QStringLiteral("12"));
    QCOMPARE(p.editor->field(5).selectedText(), QStringLiteral("12"));
    QCOMPARE(p.stored(3).HA, 12.0);
    p.type(5, QStringLiteral("-"));
    QCOMPARE(p.stored(3).HA, 0.0);
    p.type(5, QString());
    QCOMPARE(p.stored(3).HA, LV_NO_VALUE);
    p.type(5, QStringLiteral("45.30150"));

    // An emptied HT is 0 once the field is left.
    p.type(4, QString());
    QCOMPARE(p.stored(3).HT, LV_NO_VALUE);
    QTest::keyClick(&p.editor->field(4), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &p.editor->field(5));
    QCOMPARE(p.stored(3).HT, 0.0);

    // Undo takes every step back to the bytes of the record as opened, and
    // the job is unmodified again; the editor shows what the job holds.
    while (p.window->undoAction()->isEnabled()) {
        p.window->undoAction()->trigger();
    }
    const SurveyRecord after = p.stored(3);
    QVERIFY(std::memcmp(&before, &after, sizeof before) == 0);
    QVERIFY(!p.active().modified);
    QCOMPARE(p.editor->field(9).text(), QStringLiteral("TREE"));
    p.window->redoAction()->trigger();
    QCOMPARE(QString::fromLatin1(p.stored(3).Code), QStringLiteral("OAK"));
}

void RecordEditingTest::anIncompleteRecordCannotBeLeft() {
    Opened p;
    p.view().selectRecord(4);
    p.type(7, QString());  // Slope Dist
    QCOMPARE(p.stored(4).SD, LV_NO_VALUE);
    const std::string message = frontend::incompleteMessage(frontend::form_text::kSideShotRequires);
    // The editor's Next, the list's keys and the job commands are refused.
    p.editor->navigationButton(RecordEditor::Next).click();
    QVERIFY(p.said(message));
    QCOMPARE(p.editor->position(), 4);
    p.host.messages.clear();
    QTest::keyClick(&p.view(), Qt::Key_Down);
    QVERIFY(p.said(message));
    QCOMPARE(p.view().currentRow(), 4);
    QCOMPARE(p.editor->position(), 4);
    p.host.messages.clear();
    p.window->trigger(command::kSaveJob);
    QVERIFY(p.said(message));
    QVERIFY(p.active().modified);
    // Leaving the editor for the list by a click on a row: one message, the
    // row stays, and the editor comes back.
    p.window->area().setActiveSubWindow(p.window->editor());
    p.host.messages.clear();
    p.window->area().setActiveSubWindow(p.job);
    p.view().selectRecord(6);
    QCOMPARE(p.host.messages.size(), std::size_t{1});
    QCOMPARE(p.view().currentRow(), 4);
    QTRY_COMPARE(p.window->area().activeSubWindow(), p.window->editor());
    // Complete again: the user may go.
    p.type(7, QStringLiteral("60"));
    p.editor->navigationButton(RecordEditor::Next).click();
    QCOMPARE(p.editor->position(), 5);
    // A face without slope distance passes.
    SurveyRecord face = frontend::newRecord(LV_SC_F1);
    std::strcpy(face.PtNum, "7");
    face.HA = 1.0;
    face.VA = 90.0;
    QVERIFY(!frontend::missingFields(face).has_value());
}

void RecordEditingTest::insertionsGoWhereTheRunPutsThem() {
    Opened p;
    auto shot = [](const char* name) {
        SurveyRecord r = frontend::newRecord(LV_SC_SS);
        std::strcpy(r.PtNum, name);
        r.HT = 1.5;
        r.HA = r.VA = 90.0;
        r.SD = 10.0;
        return r;
    };
    // Row 5 current: three side shots in one run land at rows 5, 6 and 7,
    // the former row 5 moves to row 8.
    p.view().selectRecord(4);
    p.dialogs.entries.push_back(
        {{LV_SC_SS, shot("A")}, {LV_SC_SS, shot("B")}, {LV_SC_SS, shot("C")}});
    p.window->trigger(command::kInsertRecord);
    QCOMPARE(p.dialogs.entryModes.back(), frontend::InsertMode::Insert);
    QCOMPARE(p.dialogs.inserted, (std::vector<int>{4, 5, 6}));
    QCOMPARE(QString::fromLatin1(p.stored(7).PtNum), QStringLiteral("4"));
    QCOMPARE(p.active().recordCount, 12);
    QCOMPARE(p.view().currentRow(), 6);
    QCOMPARE(QString::fromLatin1(p.editor->editRecord().PtNum), QStringLiteral("C"));
    QVERIFY(p.active().needsRecalculation);
    // Append: at the end, whatever the current row.
    p.dialogs.inserted.clear();
    p.dialogs.entries.push_back({{LV_SC_SS, shot("D")}});
    p.window->trigger(command::kAppendRecord);
    QCOMPARE(p.dialogs.inserted, (std::vector<int>{12}));
    QCOMPARE(p.view().currentRow(), 12);
    // Each record is one step: four undos give the job back.
    for (int i = 0; i < 4; ++i) {
        p.window->undoAction()->trigger();
    }
    QCOMPARE(p.active().recordCount, 9);
    QCOMPARE(QString::fromLatin1(p.stored(4).PtNum), QStringLiteral("4"));
    QVERIFY(!p.active().modified);
}

void RecordEditingTest::deleteAndUndeleteTheSelection() {
    Opened p;
    // Rows 4 and 5 selected with Shift+Down, deleted with the Delete key.
    p.view().selectRecord(3);
    QTest::keyClick(&p.view(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(p.job->selectedRows(), (std::vector<int>{3, 4}));
    QTest::keyClick(&p.view(), Qt::Key_Delete);
    QCOMPARE(p.stored(3).Status, LV_STATUS_DELETED);
    QCOMPARE(p.stored(4).Status, LV_STATUS_DELETED);
    QCOMPARE(p.job->model().style(3), frontend::kStyleOnDelete);
    QVERIFY(p.active().modified && p.active().needsRecalculation);
    // The shown record is deleted: its fields are disabled, its title says so.
    QVERIFY(p.editor->title().startsWith(QStringLiteral("Deleted ")));
    QVERIFY(p.editor->enabledFields().empty());
    QVERIFY(!p.window->action(command::kDeleteRecord)->isEnabled());
    QVERIFY(p.window->action(command::kUndeleteRecord)->isEnabled());
    p.window->trigger(command::kUndeleteRecord);
    QCOMPARE(p.stored(3).Status, LV_STATUS_ACTIVE);
    QCOMPARE(p.stored(4).Status, LV_STATUS_ACTIVE);
    QCOMPARE(p.job->model().style(3), 0);
    QVERIFY(!p.editor->enabledFields().empty());
}

void RecordEditingTest::enterReadsAnInvalidLineAgain() {
    Opened p;
    QPlainTextEdit& text = p.editor->textArea();
    // A comment is one line of the job file: a pasted line break is a blank.
    p.view().selectRecord(7);
    text.moveCursor(QTextCursor::End);
    text.insertPlainText(QStringLiteral("\nfar side"));
    QCOMPARE(QString::fromLatin1(p.stored(7).Notes), QStringLiteral("river bank far side"));
    QCOMPARE(text.toPlainText(), QStringLiteral("river bank far side"));

    p.view().selectRecord(8);
    text.setFocus();
    text.selectAll();
    QTest::keyClicks(&text, QStringLiteral("SS,9,1.5000,20.0000,10.00000,90.00000,,NEW"));
    QCOMPARE(QString::fromLatin1(p.stored(8).Notes),
             QStringLiteral("SS,9,1.5000,20.0000,10.00000,90.00000,,NEW"));
    QTest::keyClick(&text, Qt::Key_Return);
    const SurveyRecord read = p.stored(8);
    QCOMPARE(read.SC, static_cast<int>(LV_SC_SS));
    QCOMPARE(QString::fromLatin1(read.Code), QStringLiteral("NEW"));
    QCOMPARE(p.editor->title(), QStringLiteral("Side Shot"));
    QCOMPARE(p.job->model().cells(8)[0], std::string("Side Shot"));
    // Reading the line again is one step too.
    p.window->undoAction()->trigger();
    QCOMPARE(p.stored(8).SC, static_cast<int>(LV_SC_INVALID));
}

// After an export whose format refused a name, the record's row is marked
// and its status text names the format, until the name is corrected.
void RecordEditingTest::aNameTheExportRefusedIsMarked() {
    Opened p;
    p.view().selectRecord(1);
    p.type(0, QStringLiteral("A1"));  // TDS takes numbers only
    const int tds = frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "TDS Format");
    p.dialogs.files = {chosen(p.path("out.rw5"), tds)};
    p.dialogs.continueAfterWarning = false;
    p.window->trigger(command::kExportJob);
    QCOMPARE(p.dialogs.warnings.size(), std::size_t{1});
    QVERIFY(p.job->model().data(p.job->model().index(1, 0), Qt::BackgroundRole).isValid());
    QVERIFY(!p.job->model().data(p.job->model().index(2, 0), Qt::BackgroundRole).isValid());
    p.view().selectRecord(2);
    QCOMPARE(p.job->statusText(), QString());
    p.view().selectRecord(1);
    QCOMPARE(p.job->statusText(), QStringLiteral("Point Name Incompatible with TDS Format."));
    // Corrected in the editor: said when the name field is left.
    p.type(0, QStringLiteral("11"));
    QTest::keyClick(&p.editor->field(0), Qt::Key_Tab);
    QCOMPARE(p.job->statusText(),
             QStringLiteral("Point Name Incompatible with TDS Format. (Corrected)"));
    QVERIFY(!p.job->model().data(p.job->model().index(1, 0), Qt::BackgroundRole).isValid());
}

// Full fields, bytes above 127, no values at all, the program's own
// statuses: every record is listed and shown in the editor, and walking
// through them changes no byte of the job.
void RecordEditingTest::extremeRecordsAreShownUnchanged() {
    Opened p;
    const edits::Job target = p.job->document().target();
    auto fill = [](char* field, std::size_t size, char c) {
        std::memset(field, c, size - 1);
        field[size - 1] = '\0';
    };
    for (int row = 0; row < p.active().recordCount; ++row) {
        SurveyRecord r = p.stored(row);
        fill(r.PtNum, sizeof r.PtNum, '9');
        fill(r.Code, sizeof r.Code, '\xE9');
        fill(r.Notes, sizeof r.Notes, r.SC == LV_SC_CO ? 'n' : '\xFF');
        fill(r.BSN, sizeof r.BSN, 'B');
        fill(r.Time, sizeof r.Time, '1');
        if (row % 2 == 1) {
            r.HA = r.VA = r.SD = r.HT = r.HI = r.Northing = r.Easting = r.Elev = r.Razim =
                r.TrueAz = LV_NO_VALUE;
        }
        r.Status = row % 3 == 0 ? LV_STATUS_INCOMPLETE : LV_STATUS_DELETED_INCOMPLETE;
        QVERIFY(edits::updateRecord(target, row, r));
    }
    std::vector<SurveyRecord> before;
    for (int row = 0; row < p.active().recordCount; ++row) {
        before.push_back(p.stored(row));
    }
    p.view().selectRecord(0);
    for (int row = 0; row < p.active().recordCount; ++row) {
        const frontend::RowCells cells = p.job->model().cells(row);
        QVERIFY(!cells[0].empty());
        QCOMPARE(p.editor->position(), row);
        QVERIFY(!p.editor->title().isEmpty());
        // Incomplete records refuse to be left: a user would complete or
        // delete them; the list moves on without asking here.
        p.view().selectionModel()->setCurrentIndex(p.job->model().index(row + 1, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        p.window->editor()->editor().showRecord(&p.job->document(), row + 1, &p.view());
    }
    for (int row = 0; row < p.active().recordCount; ++row) {
        const SurveyRecord now = p.stored(row);
        QVERIFY2(std::memcmp(&now, &before[static_cast<std::size_t>(row)], sizeof now) == 0,
                 qPrintable(QString::number(row)));
    }
    QCOMPARE(p.job->document().undoStack().count(), 0);
}

QTEST_MAIN(RecordEditingTest)
#include "record_editing_test.moc"
