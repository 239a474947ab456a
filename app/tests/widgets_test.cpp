// The models, dialogs and the Qt host of the program, without its main
// window.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "file_dialogs.h"
#include "job_dialogs.h"
#include "job_model.h"
#include "qt_host.h"
#include "record_edits.h"
#include "settings_dialogs.h"
#include "slot_job.h"
#include "startup_dialogs.h"

using namespace linvale;
using namespace linvale::app;
using namespace linvale::app::test;
namespace fs = std::filesystem;

class WidgetsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void modelReadsRecordsOnDemand();
    void editsMarkTheJob();
    void unitsDialog();
    void commSettingsDialog();
    void downloadDialogFollowsTheRecorder();
    void chosenNames_data();
    void chosenNames();
    void patternsIgnoreCase();
    void startupChoice();
    void jobSummary();
    void hostAnswersFromTheWorkerThread();
    void fileDialogTypes();
    void duplicatePointDialogKeepsRefusedAnswers();
    void transferWindowRunsUntilTheWorkerEnds();
};

// The list model reads each row from the core job when the view asks: four
// cells by type, the style's font and colour, headings after the selected
// row, heights in the display mode of the settings.
void WidgetsTest::modelReadsRecordsOnDemand() {
    // One empty job in slot 0. The records below cover a shot, a station, a comment, an invalid
    // record and an incomplete one.
    SlotJob job;
    SurveyRecord shot = record(LV_SC_SS, "12");
    shot.HT = 1.5;
    std::strcpy(shot.Code, "FENCE \xC4");  // a byte above 127 is Latin-1
    SurveyRecord station = record(LV_SC_ST, "1");
    station.HI = 1.54;
    SurveyRecord note = record(LV_SC_CO, "");
    std::strcpy(note.Notes, "bank");
    SurveyRecord invalid = record(LV_SC_INVALID, "");
    // Column 1 of the invalid row shows the text after "Invalid Record: ", which is "XX,1".
    std::strcpy(invalid.Notes, "CO,Invalid Record: XX,1");
    invalid.Status = LV_STATUS_INVALID;
    SurveyRecord incomplete = record(LV_SC_SS, "9");
    incomplete.Status = LV_STATUS_INCOMPLETE;
    const SurveyRecord all[] = {shot, station, note, invalid, incomplete};
    // Inserting at index i keeps the rows in the same order as `all`. No model is passed, so the
    // model built afterwards finds five records already in place.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(edits::insertRecord({job.jobs, 0, nullptr}, i, all[i]));
    }
    JobModel model(job.jobs, 0);
    // The font role returns fonts of this family, with bold or italic set by each row's style.
    QFont base(QStringLiteral("Monospace"), 10);
    model.setBaseFont(base);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 4);
    auto text = [&](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    QCOMPARE(text(0, 0), QStringLiteral("Side Shot"));
    // Under the default format, HT 1.5 shows as 1' 6".
    QCOMPARE(text(0, 2), QStringLiteral("1' 6\""));
    QCOMPARE(text(0, 3), QStringLiteral("FENCE \u00C4"));
    QCOMPARE(text(1, 3), QString());  // a station without backsight
    QCOMPARE(text(3, 1), QStringLiteral("XX,1"));
    struct Look {
        int row;
        bool bold;
        bool italic;
        QColor colour;
    };
    // The rows checked and their expected styles; row 1 is not checked. The colour comes from the
    // foreground role and the weight from the font role of column 1.
    const Look looks[] = {{0, true, false, Qt::black},
                          {2, true, false, QColor(0, 0, 255)},
                          {3, false, true, QColor(255, 0, 255)},
                          {4, true, false, QColor(0, 255, 0)}};
    for (const Look& look : looks) {
        const QFont font = model.data(model.index(look.row, 1), Qt::FontRole).value<QFont>();
        QCOMPARE(font.bold(), look.bold);
        QCOMPARE(font.italic(), look.italic);
        QCOMPARE(font.family(), base.family());
        QCOMPARE(model.data(model.index(look.row, 1), Qt::ForegroundRole).value<QBrush>().color(),
                 look.colour);
    }
    // The headings follow the selected row's type; a comment keeps two.
    QSignalSpy headings(&model, &QAbstractItemModel::headerDataChanged);
    // Row 1 is the station, so its headings name the occupied and backsight points. Row 2 is the
    // comment, whose column 2 heading is empty.
    model.setHeadingsFor(1);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Occupied PN"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("BS PN"));
    model.setHeadingsFor(2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Desc"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString());
    QCOMPARE(headings.count(), 2);
    // Decimal display: every row shows again, from the records.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    frontend::ValueFormat decimal;
    decimal.distanceMode = 1;
    model.setValueFormat(decimal);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(text(0, 2), QStringLiteral("1.5000"));
    QCOMPARE(text(1, 2), QStringLiteral("1.5400"));
    // A change of a record shows at once (nothing stale is kept).
    shot.HT = LV_NO_VALUE;
    // Passing the model in edits::Job lets it learn of the change. The cleared HT shows as empty
    // text at once.
    QVERIFY(edits::updateRecord({job.jobs, 0, &model}, 0, shot));
    QCOMPARE(text(0, 2), QString());
}

void WidgetsTest::editsMarkTheJob() {
    SlotJob job;
    JobModel model(job.jobs, 0);
    int inserted = 0;
    int removed = 0;
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&] { ++inserted; });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&] { ++removed; });
    // This edit carries the model, so insertions and removals reach it as row signals, which the
    // lambdas count.
    const edits::Job edit{job.jobs, 0, &model};
    QVERIFY(edits::insertRecord(edit, 0, record(LV_SC_CO, "")));
    QVERIFY(job.jobs[0].modified);
    QVERIFY2(!job.jobs[0].needsRecalculation, "a comment changes no coordinate");
    QVERIFY(edits::insertRecord(edit, 1, record(LV_SC_MP, "7")));
    QVERIFY(job.jobs[0].needsRecalculation);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(job.jobs[0].recordCount, 2);
    // Index 5 is beyond the two rows, so the insertion fails and changes neither the job nor the
    // model.
    QVERIFY(!edits::insertRecord(edit, 5, record(LV_SC_MP, "8")));
    QCOMPARE(model.rowCount(), 2);
    // Removing at the position of an insertion takes it back.
    QVERIFY(edits::removeRecord(edit, 1));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(job.jobs[0].recordCount, 1);
    // Only the two successful insertions emitted rowsInserted.
    QCOMPARE(inserted, 2);
    QCOMPARE(removed, 1);
    // Index 3 does not exist, so only row 0 changes and the call returns 1, the number of records
    // whose status was set.
    QCOMPARE(edits::setStatuses(edit, {0, 3}, {LV_STATUS_DELETED, LV_STATUS_DELETED}), 1);
    QCOMPARE(model.record(0).Status, LV_STATUS_DELETED);
}

void WidgetsTest::unitsDialog() {
    JobSettings scratch = metreDegrees();
    scratch.angle_unit = 'L';
    {
        // Scoped so that the cancelled dialog is gone before a fresh one is opened on the same
        // settings.
        UnitsDialog dialog(scratch);
        QCOMPARE(dialog.angles().checkedButton()->text(), QStringLiteral("Mils 6000"));
        QCOMPARE(dialog.distances().checkedButton()->text(), QStringLiteral("Meters"));
        dialog.angles().button(1)->click();     // Gons
        dialog.distances().button(2)->click();  // International Feet
        // reject leaves the referenced settings as they were; accept writes the checked buttons
        // into them.
        dialog.reject();
        QCOMPARE(scratch.angle_unit, 'L');  // Cancel keeps the scratch
    }
    UnitsDialog dialog(scratch);
    dialog.angles().button(2)->click();     // Mils 6400
    dialog.distances().button(0)->click();  // Feet
    dialog.accept();
    QCOMPARE(scratch.angle_unit, 'M');
    QCOMPARE(scratch.dist_unit, 'F');
}

void WidgetsTest::commSettingsDialog() {
    // The port name "COM3" is shown as "Com 3". After accept, port() gives back the stored form:
    // button 0 becomes COM1 and rate button 5 becomes 38400.
    CommSettingsDialog dialog(QStringLiteral("COM3"), QStringLiteral("9600"));
    QCOMPARE(dialog.ports().checkedButton()->text(), QStringLiteral("Com 3"));
    QCOMPARE(dialog.rates().checkedButton()->text(), QStringLiteral("9600"));
    dialog.ports().button(0)->click();
    dialog.rates().button(5)->click();
    dialog.accept();
    QCOMPARE(dialog.port(), QStringLiteral("COM1"));
    QCOMPARE(dialog.baud(), QStringLiteral("38400"));
    // A port set elsewhere stays in the list.
    CommSettingsDialog adapter(QStringLiteral("USB7"), QStringLiteral("4800"));
    // The four standard ports plus USB7, which is added because it is the current setting.
    QCOMPARE(adapter.ports().buttons().size(), 5);
    QCOMPARE(adapter.ports().checkedButton()->text(), QStringLiteral("USB7"));
    // Adapters found on the machine follow Com 4; a name longer than the
    // port field cannot be stored and is left out.
    const std::vector<platform::PortInfo> found = {{"COM1", "/dev/ttyS0"},
                                                   {"USB0", "/dev/ttyUSB0"},
                                                   {"ACM12", "/dev/ttyACM12"},
                                                   {"LONGNAME", "/dev/ttyX"}};
    CommSettingsDialog listed(QStringLiteral("ACM12"), QStringLiteral("4800"), found);
    QCOMPARE(listed.ports().buttons().size(), 6);
    QCOMPARE(listed.ports().button(4)->text(), QStringLiteral("USB0 (/dev/ttyUSB0)"));
    QCOMPARE(listed.ports().checkedButton()->text(), QStringLiteral("ACM12 (/dev/ttyACM12)"));
    listed.ports().button(4)->click();
    listed.accept();
    QCOMPARE(listed.port(), QStringLiteral("USB0"));
}

// Data Recorder To PC: choosing a recorder fills the formats with its own;
// the format chosen last is chosen again where the recorder has it.
void WidgetsTest::downloadDialogFollowsTheRecorder() {
    const std::vector<RecorderEntry> recorders = {
        {QStringLiteral("RC-1"), {{QStringLiteral("RC-1 All"), QStringLiteral("*.rc1")}}},
        {QStringLiteral("VX-G"),
         {{QStringLiteral("Quarn Raw"), QStringLiteral("*.raw")},
          {QStringLiteral("Quarn Coordinate"), QStringLiteral("*.asc")},
          {QStringLiteral("Internal Data"), QStringLiteral("*.001")}}},
        {QStringLiteral("VX-H"),
         {{QStringLiteral("Quarn Raw"), QStringLiteral("*.raw")},
          {QStringLiteral("Quarn Coordinate"), QStringLiteral("*.asc")},
          {QStringLiteral("Internal Data"), QStringLiteral("*.001")}}},
    };
    QTemporaryDir dir;
    // The type index is one-based. 3 chooses the third format, Internal Data, of the recorder at
    // index 1.
    JobFileDialog dialog(FileDialogPurpose::Download,
                         QStringLiteral("Transfer From Data Recorder To PC"), recorders[1].formats,
                         dir.path(), 3, QString());
    dialog.setRecorders(recorders, 1, QStringLiteral("Internal Data"));
    QCOMPARE(dialog.recorderIndex(), 1);
    QCOMPARE(dialog.typeIndex(), 3);
    QCOMPARE(dialog.chooser().nameFilters().size(), 3);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the test
    // emits it by hand to make the dialog reload the formats.
    dialog.recorders().setCurrentIndex(0);
    Q_EMIT dialog.recorders().activated(0);
    QCOMPARE(dialog.chooser().nameFilters().size(), 1);
    QCOMPARE(dialog.typeIndex(), 1);
    // RC-1 All was the last format; VX-H has none such and takes its first.
    dialog.recorders().setCurrentIndex(2);
    Q_EMIT dialog.recorders().activated(2);
    // After the switch to the first recorder, its only format became the last one chosen. The
    // third recorder has no format of that name, so its first one is chosen.
    QCOMPARE(dialog.typeIndex(), 1);
}

void WidgetsTest::chosenNames_data() {
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("used");
    // Purposes travel as ints because FileDialogPurpose is not registered as a metatype for the
    // data columns.
    const int open = static_cast<int>(FileDialogPurpose::Open);
    const int save = static_cast<int>(FileDialogPurpose::SaveAs);
    const int exportJob = static_cast<int>(FileDialogPurpose::Export);
    QTest::newRow("open existing") << open << "job.lvj" << int(ChosenName::Accepted) << "job.lvj";
    // "open missing", "open empty" and "open folder" test a name that does not exist, a zero-byte
    // file and a folder. Each is refused with its own result, and none yields a used path.
    QTest::newRow("open missing") << open << "none.lvj" << int(ChosenName::NotFound) << "";
    QTest::newRow("open empty") << open << "empty.lvj" << int(ChosenName::Empty) << "";
    QTest::newRow("open folder") << open << "folder" << int(ChosenName::Invalid) << "";
    // A parent folder that does not exist, and a name made only of blanks, are both Invalid when
    // saving.
    QTest::newRow("no folder") << save << "nowhere/x.lvj" << int(ChosenName::Invalid) << "";
    QTest::newRow("blank name") << save << "  " << int(ChosenName::Invalid) << "";
    // Saving appends the pattern's extension: "new" becomes new.lvj. "job" becomes job.lvj, which
    // exists, so the user must be asked before overwriting.
    QTest::newRow("save new") << save << "new" << int(ChosenName::Accepted) << "new.lvj";
    QTest::newRow("save existing") << save << "job" << int(ChosenName::AskOverwrite) << "job.lvj";
    QTest::newRow("export keeps a given extension")
        << exportJob << "out.txt" << int(ChosenName::Accepted) << "out.txt";
}

void WidgetsTest::chosenNames() {
    QFETCH(int, purpose);
    QFETCH(QString, name);
    QFETCH(int, expected);
    QFETCH(QString, used);
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    std::ofstream(folder / "job.lvj") << "CO,x\r\n";
    std::ofstream(folder / "empty.lvj");
    fs::create_directory(folder / "folder");
    // checkChosenName rewrites `path` with the name it would use. That path is checked only for
    // rows that give one.
    std::string path = (folder / name.toStdString()).string();
    QCOMPARE(int(checkChosenName(static_cast<FileDialogPurpose>(purpose), path,
                                 QStringLiteral("*.lvj"))),
             expected);
    if (!used.isEmpty()) {
        QCOMPARE(path, (folder / used.toStdString()).string());
    }
}

void WidgetsTest::patternsIgnoreCase() {
    // Each letter becomes a bracket class of both cases, while digits and ? stay as they are.
    // "*.*" becomes "*", so names without a dot such as README match too, which gives the count of
    // 4.
    QCOMPARE(caseInsensitivePattern(QStringLiteral("*.raw")), QStringLiteral("*.[rR][aA][wW]"));
    QCOMPARE(caseInsensitivePattern(QStringLiteral("*.00?")), QStringLiteral("*.00?"));
    QCOMPARE(caseInsensitivePattern(QStringLiteral("*.*")), QStringLiteral("*"));
    // The dialog lists files by the pattern without regard to case.
    QTemporaryDir dir;
    for (const char* name : {"A.RAW", "b.raw", "c.txt", "README"}) {
        std::ofstream((fs::path(dir.path().toStdString()) / name).string()) << "x";
    }
    const QStringList raw =
        QDir(dir.path())
            .entryList({caseInsensitivePattern(QStringLiteral("*.raw"))}, QDir::Files, QDir::Name);
    QCOMPARE(raw, (QStringList{QStringLiteral("A.RAW"), QStringLiteral("b.raw")}));
    QCOMPARE(QDir(dir.path())
                 .entryList({caseInsensitivePattern(QStringLiteral("*.*"))}, QDir::Files)
                 .size(),
             4);
}

void WidgetsTest::startupChoice() {
    int cleared = 0;
    // With an empty recent list, the recent choice (id 2) is disabled and id 0 is checked.
    StartupChoiceDialog none({}, [&] { ++cleared; });
    QVERIFY(!none.choices().button(2)->isEnabled());
    QCOMPARE(none.choices().checkedId(), 0);
    StartupChoiceDialog noTransfer(
        {}, [&] { ++cleared; }, false);
    QVERIFY(!noTransfer.choices().button(0)->isEnabled());
    QCOMPARE(noTransfer.choice(), StartupChoiceDialog::Choice::OpenJob);
    QVERIFY(!none.recent().isEnabled());

    StartupChoiceDialog some({QStringLiteral("/data/a.lvj"), QStringLiteral("/data/b.lvj")},
                             [&] { ++cleared; });
    // Choosing the recent choice enables the list, whose first entry becomes the recent job.
    some.choices().button(2)->click();
    QVERIFY(some.recent().isEnabled());
    QCOMPARE(some.recentJob(), QStringLiteral("/data/a.lvj"));
    QCOMPARE(some.choice(), StartupChoiceDialog::Choice::RecentJob);
    // Clear calls the callback once, empties the list, disables the recent choice and falls back
    // to OpenJob.
    some.clearButton().click();
    QCOMPARE(cleared, 1);
    QCOMPARE(some.recent().count(), 0);
    QCOMPARE(some.choice(), StartupChoiceDialog::Choice::OpenJob);
    QVERIFY(!some.choices().button(2)->isEnabled());
}

void WidgetsTest::jobSummary() {
    JobSlot slot;
    slot.title = "Site B.LVJ";
    slot.recordCount = 42;
    slot.settings = metreDegrees();
    slot.settings.scale_adjust = 1;
    slot.settings.scale_factor = 0.9996;
    slot.settings.cr_adjust = 0;
    slot.settings.zero_va = 3;
    JobSummaryDialog dialog(slot);
    // The label/value pairs are copied into a map so that each can be looked up by its label. "&&"
    // is Qt's escape for a literal & in label text.
    std::map<QString, QString> rows(dialog.rows().begin(), dialog.rows().end());
    // The title is shown in lower case, and the scale factor with eight decimals. Each row checks
    // the text the dialog builds from one setting.
    QCOMPARE(rows[QStringLiteral("File Name:")], QStringLiteral("site b.lvj"));
    QCOMPARE(rows[QStringLiteral("Number of records:")], QStringLiteral("42"));
    QCOMPARE(rows[QStringLiteral("Distance Units:")], QStringLiteral("Meters"));
    QCOMPARE(rows[QStringLiteral("Map Proj Factor:")], QStringLiteral("0.99960000"));
    QCOMPARE(rows[QStringLiteral("C && R Correction Factor:")], QStringLiteral("N/A"));
    QCOMPARE(rows[QStringLiteral("Vertical Angle:")], QStringLiteral("Compass"));
}

// The composed file dialog reports the chosen entry of its list of types,
// shows its format and enables Options for the ASCII entry only.
void WidgetsTest::fileDialogTypes() {
    const std::vector<FileTypeEntry> types = {
        {QStringLiteral("RC-1 All"), QStringLiteral("*.rc1")},
        {QStringLiteral("ASCII Coordinate"), QStringLiteral("*.asc")},
        {QStringLiteral("Quarn Raw"), QStringLiteral("*.raw")}};
    QTemporaryDir dir;
    // Type index 3, one-based, selects the third entry.
    JobFileDialog dialog(FileDialogPurpose::Import, QStringLiteral("Import Job"), types, dir.path(),
                         3, QString());
    int options = 0;
    // The Options button is tied to one-based entry 2 and is enabled only while that entry is
    // chosen. Its callback counts the clicks.
    dialog.setAsciiOptions(2, [&] { ++options; });
    QCOMPARE(dialog.typeIndex(), 3);
    auto* format = dialog.findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(format != nullptr);
    QCOMPARE(format->currentText(), QStringLiteral("Quarn Raw"));
    // Finds the Options button by its text, or returns null if there is none.
    auto optionsButton = [&] {
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Options...")) {
                return button;
            }
        }
        return static_cast<QPushButton*>(nullptr);
    };
    QVERIFY(!optionsButton()->isEnabled());
    // QFileDialog emits filterSelected only on user choice, so the test emits it after selecting,
    // to make the dialog update its type index and its combo box.
    dialog.chooser().selectNameFilter(dialog.chooser().nameFilters()[1]);
    Q_EMIT dialog.chooser().filterSelected(dialog.chooser().nameFilters()[1]);
    QCOMPARE(dialog.typeIndex(), 2);
    QCOMPARE(format->currentText(), QStringLiteral("ASCII Coordinate"));
    QVERIFY(optionsButton()->isEnabled());
    optionsButton()->click();
    QCOMPARE(options, 1);
}

// A question from a transfer's worker is asked on the user-interface thread,
// and the worker gets the answer.
void WidgetsTest::hostAnswersFromTheWorkerThread() {
    QtHost host;
    // Answers the box once it shows: Yes.
    QTimer press;
    // Runs on the GUI thread every 20 ms. It checks that the box lives on the GUI thread, then
    // presses Yes.
    connect(&press, &QTimer::timeout, this, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QVERIFY(box->thread() == qApp->thread());
            box->button(QMessageBox::Yes)->click();
        }
    });
    press.start(20);
    // Starts at Ok, so Yes can only come from the box the host shows.
    ui::Answer answer = ui::Answer::Ok;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ui::MessageBox box;
        box.text = "Timeout occurred. Continue Waiting?";
        box.buttons = ui::Buttons::YesNo;
        box.defaultAnswer = ui::Answer::No;
        // message blocks the worker until the GUI thread has shown the box and has an answer.
        answer = host.message(nullptr, box);
        done = true;
    });
    // Spinning the event loop here lets the host show the box and the timer fire. A plain wait
    // would leave the worker blocked.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    // Joining before reading `answer` makes the worker's write to it visible to this thread.
    worker.join();
    QCOMPARE(int(answer), int(ui::Answer::Yes));
}

// The duplicate-point dialog stays open while the library refuses the
// answer ("Linvale Error"), then gives the accepted one.
void WidgetsTest::duplicatePointDialogKeepsRefusedAnswers() {
    ui::DuplicatePointDialog d;
    d.windowTitle = "Duplicate Point Options";
    d.choices = {"replace", "rename", "keep", "replace all", "keep all", "rule"};
    d.preselected = 0;
    d.renameChoice = 1;
    // Returns refusal text, or an empty string for an accepted answer. Renaming to "7" is refused,
    // and so is renaming to an empty name.
    d.check = [](int choice, const std::string& name) -> std::string {
        if (choice == 1 && name == "7") {
            return "Point name already exists";
        }
        return choice == 1 && name.empty() ? "Point name must have a valid entry." : "";
    };
    std::vector<QString> errors;
    int step = 0;
    QTimer driver;
    // A visible refusal box is handled first: its text is recorded and OK is clicked through the
    // queue. Only when no such box is visible is the duplicate-point dialog itself driven.
    connect(&driver, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box != nullptr && box->isVisible()) {
                errors.push_back(box->text());
                QMetaObject::invokeMethod(box->button(QMessageBox::Ok), &QAbstractButton::click,
                                          Qt::QueuedConnection);
                return;
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->windowTitle() != QStringLiteral("Duplicate Point Options")) {
            return;
        }
        auto radios = modal->findChildren<QRadioButton*>();
        auto* name = modal->findChild<QLineEdit*>();
        QPushButton* ok = nullptr;
        for (auto* b : modal->findChildren<QPushButton*>()) {
            if (b->text().contains(QStringLiteral("OK"))) {
                ok = b;
            }
        }
        if (step == 0) {
            radios[1]->click();
            name->setText(QStringLiteral("7"));
            ++step;
            // Clicked from the event loop: the refusal's own loop must not
            // run inside this timer's slot, which would stop the timer.
            QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
        } else if (step == 1 && name->text().isEmpty()) {
            name->setText(QStringLiteral("7A"));
            ++step;
            QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    driver.start(20);
    QtHost host;
    // Runs the dialog modally on this thread, so the timer set up above does the clicking.
    const ui::DuplicatePointAnswer answer = host.duplicatePoint(nullptr, d);
    QVERIFY(!answer.abort);
    QCOMPARE(answer.choice, 1);
    QCOMPARE(answer.name, std::string("7A"));
    QCOMPARE(errors, std::vector<QString>{QStringLiteral("Point name already exists")});
}

// The transfer window polls its worker, shows its lines and status, and its
// Cancel reaches the worker; it closes once the worker has ended.
void WidgetsTest::transferWindowRunsUntilTheWorkerEnds() {
    // The worker thread writes done and the GUI thread reads cancelled, so both are atomic. The
    // two texts are fixed, so the window always has an echo line to show.
    struct Monitor : ui::TransferMonitor {
        std::atomic<bool> done{false};
        std::atomic<bool> cancelled{false};
        bool finished() const override { return done.load(); }
        void cancel() override { cancelled = true; }
        std::string echoText() const override { return "SS,1,1.5,25,90,89,,\r\n"; }
        std::string statusText() const override { return "Elapsed: 00:01"; }
    } monitor;
    QString echo;
    QTimer driver;
    // Copies the echo the window shows, and clicks Cancel only after that echo has appeared. This
    // proves the lines were displayed before cancelling.
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (auto* text = modal->findChild<QPlainTextEdit*>()) {
            echo = text->toPlainText();
        }
        for (auto* b : modal->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Cancel") && b->isEnabled() && !echo.isEmpty()) {
                b->click();
            }
        }
    });
    driver.start(50);
    // The worker ends once it sees Cancel.
    std::thread worker([&] {
        while (!monitor.cancelled.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        monitor.done = true;
    });
    QtHost host;
    // Blocks in the window's modal loop until the monitor reports finished.
    host.runTransfer(nullptr, "Transfer Data Recorder to PC", monitor);
    worker.join();
    QVERIFY(monitor.cancelled.load());
    // startsWith ignores whatever follows the echoed line in the text view, such as its line
    // break.
    QVERIFY(echo.startsWith(QStringLiteral("SS,1,1.5,25,90,89,,")));
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
