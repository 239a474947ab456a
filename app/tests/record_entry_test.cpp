// Insert Record and Append Record with the real dialogs, driven with the
// keyboard: the entry form of each type, typing records and inserting them,
// the refusal of an incomplete record, the keys between the fields, and the
// type chooser that comes back after a station setup.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "linvale/frontend/record_forms.h"
#include "linvale/platform/ui_host.h"
#include "record_entry_dialogs.h"
#include "scripted.h"

using namespace linvale;
using namespace linvale::app;
using frontend::FieldKind;
using frontend::FieldRole;

class RecordEntryTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void formOfEachType();
    void sideShotTypedAndInsertedWithEnter();
    void insertButtonFollowsTheFocus();
    void incompleteRecordIsRefused();
    void keysMoveBetweenTheFields();
    void angleFieldsKeepNumbersOnly();
    void severalRecordsInOneRun();
    void stationSetupEndsForTheNextChoice();
    void commentTextIsOneLineOf127();
    void cancelInsertsNothing();
    void chooserComesBackAfterAStationSetup();
};

namespace {

struct DecimalFormat : ValueFormatSource {
    frontend::ValueFormat valueFormat() const override {
        frontend::ValueFormat format;
        format.distanceMode = 1;
        return format;
    }
};

// Keeps what the dialog hands over and answers with the next position, or
// with what `answers` says (-1: the job refused the record).
struct Inserter {
    struct Call {
        SurveyRecord record;
        int sc;
        bool insertedInRun;
    };
    std::vector<Call> calls;
    std::vector<int> answers;

    RecordInserter function() {
        return [this](const SurveyRecord& record, int sc, bool insertedInRun) {
            calls.push_back({record, sc, insertedInRun});
            const std::size_t n = calls.size() - 1;
            return n < answers.size() ? answers[n] : static_cast<int>(n);
        };
    }
};

// An entry dialog on screen with the focus, its messages answered by a
// scripted host.
struct Entry {
    test::ScriptedHost host;
    ui::InstalledHost installed{host};
    DecimalFormat format;
    Inserter inserter;
    RecordEntryDialog dialog;

    explicit Entry(int sc, int coordOrder = 0)
        : dialog(sc, coordOrder, &format, inserter.function()) {}

    bool show() {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    bool focusIn(int index) { return focus() == &dialog.field(index); }
    // Types `text` where the focus is (replacing what the field holds when
    // `replace`), then presses `key` there.
    void type(const QString& text, Qt::Key key = Qt::Key_Return, bool replace = false) {
        if (replace) {
            QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        }
        QTest::keyClicks(focus(), text);
        if (key != Qt::Key_unknown) {
            QTest::keyClick(focus(), key);
        }
    }
    QString text(int index) { return dialog.field(index).text(); }
};

std::string field(const char* text) {
    return text;
}

// A time stamp of now (a few seconds of slack; midnight aside).
bool isNow(const QString& text) {
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    return time.isValid() && std::abs(time.secsTo(QTime::currentTime())) <= 5;
}

}  // namespace

// Every type of the chooser has its form: title, labels, limits, value
// fields of the coordinate kind, optional labels in blue on grey, the note.
void RecordEntryTest::formOfEachType() {
    DecimalFormat format;
    for (const frontend::TypeChoice& choice : frontend::kTypeChoices) {
        RecordEntryDialog dialog(choice.sc, 1, &format, {});
        const frontend::RecordForm form = frontend::entryForm(choice.sc, 1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter Data For New Record"));
        QCOMPARE(dialog.box().title(), QString::fromLatin1(choice.entryTitle.text));
        QCOMPARE(dialog.note().text(), QString::fromStdString(form.note));
        if (choice.sc == LV_SC_CO) {
            QVERIFY(dialog.commentText() != nullptr);
            QCOMPARE(dialog.fieldCount(), 0);
            QVERIFY(dialog.focusWidget() == dialog.commentText());
            continue;
        }
        QVERIFY(dialog.commentText() == nullptr);
        QCOMPARE(dialog.fieldCount(), static_cast<int>(form.fields.size()));
        QVERIFY(dialog.focusWidget() == &dialog.field(0));
        for (int i = 0; i < dialog.fieldCount(); ++i) {
            const frontend::FormField& f = form.fields[static_cast<std::size_t>(i)];
            const QString where = QString::fromLatin1(choice.radioText) + ' ' + f.label.text;
            QCOMPARE(dialog.label(i).text(), QString::fromLatin1(f.label.text));
            QVERIFY2(dialog.field(i).maxLength() == f.limit, qPrintable(where));
            const bool value = f.kind == FieldKind::Value;
            QVERIFY2((dialog.field(i).kind() == frontend::ValueKind::Coordinate) == value,
                     qPrintable(where));
            if (value) {
                QCOMPARE(dialog.field(i).options(), ValueEdit::Option::DigitsOnly |
                                                        ValueEdit::Option::SelectAllOnFocus |
                                                        ValueEdit::Option::NoBlanks);
            }
            const QPalette palette = dialog.label(i).palette();
            const bool blue = palette.color(QPalette::WindowText) == QColor(0, 0, 255) &&
                              palette.color(QPalette::Window) == QColor(192, 192, 192) &&
                              dialog.label(i).autoFillBackground();
            QVERIFY2(blue == f.optional, qPrintable(where));
            QVERIFY2(dialog.field(i).text().isEmpty() == (f.role != FieldRole::Time),
                     qPrintable(where));
        }
    }
    // The forms as the user sees them, spelled out for three types.
    struct Expected {
        int sc;
        QStringList labels;
        QStringList optional;
        QString note;
    };
    const QString blueNote = QStringLiteral("Note: Fields in blue are optional");
    const Expected expected[] = {
        {LV_SC_SS,
         {"Point Name", "HT", "Horiz Angle", "Vert Angle", "Slope Dist", "Timestamp", "Code"},
         {"Timestamp", "Code"},
         blueNote},
        {LV_SC_MP,
         {"Point Name", "Point Name ID", "Easting", "Northing", "Elevation", "Code"},
         {"Point Name ID", "Code"},
         blueNote},
        {LV_SC_ST,
         {"Station PN", "Station ID", "HI", "BS Name", "BS ID", "Circle Reading", "True Azimuth"},
         {"Station ID", "BS ID", "True Azimuth"},
         "Note: Must fill in either: \nStn Pn, BS Pn, and HI  or \nStn Pn, Circle Reading, and HI"},
        {LV_SC_F2,
         {"Point Name", "HT", "Horiz Angle", "Vert Angle", "Slope Dist", "Timestamp"},
         {"HT", "Slope Dist", "Timestamp"},
         blueNote},
    };
    for (const Expected& e : expected) {
        RecordEntryDialog dialog(e.sc, 1, &format, {});
        QStringList labels;
        QStringList optional;
        for (int i = 0; i < dialog.fieldCount(); ++i) {
            labels << dialog.label(i).text();
            if (dialog.label(i).autoFillBackground()) {
                optional << dialog.label(i).text();
            }
        }
        QCOMPARE(labels, e.labels);
        QCOMPARE(optional, e.optional);
        QCOMPARE(dialog.note().text(), e.note);
    }
}

// A side shot typed field by field and inserted with Enter in the last
// field: the record holds what was typed, names cut to their field; the
// form is then empty again with a new time stamp and the focus at the top.
void RecordEntryTest::sideShotTypedAndInsertedWithEnter() {
    Entry e(LV_SC_SS);
    QVERIFY(e.show());
    QVERIFY(e.focusIn(0));
    QVERIFY(isNow(e.text(5)));
    e.type(QStringLiteral("ABCDEFGHIJKLMNOPQRS"));  // 19 characters into 16
    QVERIFY(e.focusIn(1));
    e.type(QStringLiteral("1.5"));
    QCOMPARE(e.text(1), QStringLiteral("1.5000"));  // left: the display text
    e.type(QStringLiteral("45.30155"));
    e.type(QStringLiteral("90"));
    e.type(QStringLiteral("100.25"));
    QVERIFY(e.focusIn(5));
    e.type(QStringLiteral("07:15:00"), Qt::Key_Return, true);
    QVERIFY(e.focusIn(6));
    QVERIFY(e.inserter.calls.empty());
    e.type(QStringLiteral("FENCE"));

    QCOMPARE(e.inserter.calls.size(), std::size_t{1});
    const Inserter::Call& call = e.inserter.calls.front();
    QCOMPARE(call.sc, LV_SC_SS);
    QVERIFY(!call.insertedInRun);
    const SurveyRecord& r = call.record;
    QCOMPARE(r.SC, LV_SC_SS);
    QCOMPARE(field(r.PtNum), std::string("ABCDEFGHIJKLMNOP"));
    QCOMPARE(r.HT, 1.5);
    QCOMPARE(r.HA, 45.30155);
    QCOMPARE(r.VA, 90.0);
    QCOMPARE(r.SD, 100.25);
    QCOMPARE(field(r.Time), std::string("07:15:00"));
    QCOMPARE(field(r.Code), std::string("FENCE"));
    QCOMPARE(field(r.OrigPtNum), std::string("----------------"));
    QCOMPARE(r.Northing, LV_NO_VALUE);
    QVERIFY(e.host.messages.empty());

    // Ready for the next side shot of the run.
    QVERIFY(e.dialog.isVisible());
    QVERIFY(e.focusIn(0));
    for (int i = 0; i < e.dialog.fieldCount(); ++i) {
        if (i == 5) {
            QVERIFY2(isNow(e.text(i)), qPrintable(e.text(i)));
        } else {
            QVERIFY2(e.text(i).isEmpty(), qPrintable(e.text(i)));
        }
    }
    QCOMPARE(field(e.dialog.record().PtNum), std::string("----------------"));
    QCOMPARE(e.dialog.record().HT, LV_NO_VALUE);
    QCOMPARE(QString::fromLatin1(e.dialog.record().Time), e.text(5));
}

// The Insert button does nothing while the focus is in a field other than
// the last; clicked with the mouse it takes the focus, and the value being
// typed in the field left counts.
void RecordEntryTest::insertButtonFollowsTheFocus() {
    Entry e(LV_SC_F1);
    QVERIFY(e.show());
    e.type(QStringLiteral("7"));
    QVERIFY(e.focusIn(1));
    e.type(QStringLiteral("0.5"), Qt::Key_unknown);  // HT, still being typed
    QTest::keyClick(e.focus(), Qt::Key_Up);
    QTest::keyClick(e.focus(), Qt::Key_Up);  // round to Timestamp
    QVERIFY(e.focusIn(5));
    QTest::keyClick(e.focus(), Qt::Key_Up);
    e.type(QStringLiteral("12.5"), Qt::Key_Up);  // SD
    e.type(QStringLiteral("90"), Qt::Key_Up);    // VA
    e.type(QStringLiteral("10"), Qt::Key_Up);    // HA
    QVERIFY(e.focusIn(1));
    e.type(QStringLiteral("1.25"), Qt::Key_unknown, true);

    e.dialog.insertButton().click();  // the focus stays in HT
    QVERIFY(e.inserter.calls.empty());
    QVERIFY(e.host.messages.empty());
    QVERIFY(e.focusIn(1));

    QTest::mouseClick(&e.dialog.insertButton(), Qt::LeftButton);
    QCOMPARE(e.inserter.calls.size(), std::size_t{1});
    const SurveyRecord& r = e.inserter.calls.front().record;
    QCOMPARE(field(r.PtNum), std::string("7"));
    QCOMPARE(r.HT, 1.25);
    QCOMPARE(r.HA, 10.0);
    QCOMPARE(r.VA, 90.0);
    QCOMPARE(r.SD, 12.5);
    QVERIFY(e.focusIn(0));
}

// An incomplete record is refused with the entry message; nothing goes in
// and what was typed stays.
void RecordEntryTest::incompleteRecordIsRefused() {
    Entry e(LV_SC_SS);
    QVERIFY(e.show());
    e.type(QStringLiteral("12"));
    e.type(QStringLiteral("1.5"));
    e.type(QStringLiteral("45"));
    e.type(QStringLiteral("90"));
    e.type(QString());  // no slope distance
    e.type(QString());
    e.type(QStringLiteral("POST"));
    QVERIFY(e.inserter.calls.empty());
    QCOMPARE(e.host.messages,
             std::vector<std::string>{"All the required fields for this record are not "
                                      "complete.  Fields in black must be filled in with data "
                                      "before continuing."});
    QVERIFY(e.dialog.isVisible());
    QCOMPARE(e.text(0), QStringLiteral("12"));
    QCOMPARE(e.text(6), QStringLiteral("POST"));
    QVERIFY(e.focusIn(6));

    // A face record needs no HT and no slope distance.
    Entry face(LV_SC_F2);
    QVERIFY(face.show());
    face.type(QStringLiteral("8"));
    face.type(QString());
    face.type(QStringLiteral("1"));
    face.type(QStringLiteral("2"));
    face.type(QString());
    face.type(QString());
    QCOMPARE(face.inserter.calls.size(), std::size_t{1});
    QCOMPARE(face.inserter.calls.front().record.SD, LV_NO_VALUE);
    QVERIFY(face.host.messages.empty());
}

// Up, Down and Tab go round the fields; Enter moves on and inserts only
// from the last field, also when the Insert button is the default.
void RecordEntryTest::keysMoveBetweenTheFields() {
    Entry e(LV_SC_MP);
    QVERIFY(e.show());
    e.type(QStringLiteral("1"));
    e.type(QString());
    e.type(QStringLiteral("100"));
    e.type(QStringLiteral("200"));
    e.type(QStringLiteral("10"));
    QVERIFY(e.focusIn(5));  // Code: the record is complete now
    const struct {
        Qt::Key key;
        int to;
    } moves[] = {{Qt::Key_Down, 0},   {Qt::Key_Up, 5},    {Qt::Key_Tab, 0}, {Qt::Key_Tab, 1},
                 {Qt::Key_Return, 2}, {Qt::Key_Enter, 3}, {Qt::Key_Up, 2},  {Qt::Key_Backtab, 1}};
    for (const auto& move : moves) {
        QTest::keyClick(e.focus(), move.key);
        QVERIFY2(e.focusIn(move.to), qPrintable(QString::number(move.to)));
    }
    QVERIFY(e.inserter.calls.empty());
    QCOMPARE(e.text(2), QStringLiteral("100.0000"));  // visited, left as it was
    QTest::keyClick(e.focus(), Qt::Key_Up);
    QTest::keyClick(e.focus(), Qt::Key_Up);
    QVERIFY(e.focusIn(5));
    QTest::keyClick(e.focus(), Qt::Key_Return);
    QCOMPARE(e.inserter.calls.size(), std::size_t{1});
    const SurveyRecord& r = e.inserter.calls.front().record;
    QCOMPARE(r.Northing, 100.0);
    QCOMPARE(r.Easting, 200.0);
    QCOMPARE(r.Elev, 10.0);
    QCOMPARE(r.SC, LV_SC_MP);
    QVERIFY(e.host.messages.empty());
    QVERIFY(e.focusIn(0));

    // The release of an Enter pressed elsewhere (one that closed a message
    // box) does not insert again.
    QTest::keyClick(e.focus(), Qt::Key_Up);
    QVERIFY(e.focusIn(5));
    QTest::keyRelease(e.focus(), Qt::Key_Return);
    QVERIFY(e.host.messages.empty());
    QCOMPARE(e.inserter.calls.size(), std::size_t{1});
}

// An angle field takes numbers only: a refused text brings back the last
// accepted one, selected; a lone minus sign is 0; an empty field no value.
void RecordEntryTest::angleFieldsKeepNumbersOnly() {
    Entry e(LV_SC_F1);
    QVERIFY(e.show());
    e.type(QStringLiteral("1"));
    e.type(QString());
    QVERIFY(e.focusIn(2));
    QLineEdit& ha = e.dialog.field(2);
    e.type(QStringLiteral("12x"), Qt::Key_unknown);
    QCOMPARE(ha.text(), QStringLiteral("12"));
    QCOMPARE(ha.selectedText(), QStringLiteral("12"));
    QCOMPARE(e.dialog.record().HA, 12.0);
    e.type(QStringLiteral("-"), Qt::Key_unknown);  // replaces the selection
    QCOMPARE(ha.text(), QStringLiteral("-"));
    QCOMPARE(e.dialog.record().HA, 0.0);
    e.type(QStringLiteral("5.30"), Qt::Key_unknown);
    QCOMPARE(e.dialog.record().HA, -5.3);
    QTest::keyClick(&ha, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&ha, Qt::Key_Delete);
    QCOMPARE(e.dialog.record().HA, LV_NO_VALUE);
    e.type(QStringLiteral("1e"), Qt::Key_unknown);
    QCOMPARE(ha.text(), QStringLiteral("1"));
    QCOMPARE(e.dialog.record().HA, 1.0);
}

// Several records in one run: the inserter hears whether one went in
// before; a refused record (-1) does not count, and the form goes on as
// after an insertion.
void RecordEntryTest::severalRecordsInOneRun() {
    Entry e(LV_SC_UC, 1);
    e.inserter.answers = {-1, 4, 5};
    QVERIFY(e.show());
    const char* names[] = {"A", "B", "C"};
    for (const char* name : names) {
        e.type(QString::fromLatin1(name));
        e.type(QString());
        e.type(QStringLiteral("200"));  // Easting first (ENZ)
        e.type(QStringLiteral("100"));
        e.type(QStringLiteral("10"));
        e.type(QString());
        QVERIFY(e.focusIn(0));
        QVERIFY(e.text(0).isEmpty());
        QVERIFY(e.text(2).isEmpty());
    }
    QCOMPARE(e.inserter.calls.size(), std::size_t{3});
    const bool before[] = {false, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        const Inserter::Call& call = e.inserter.calls[i];
        QCOMPARE(field(call.record.PtNum), std::string(names[i]));
        QCOMPARE(call.record.Northing, 100.0);
        QCOMPARE(call.record.Easting, 200.0);
        QCOMPARE(call.sc, LV_SC_UC);
        QCOMPARE(call.insertedInRun, before[i]);
    }
    QVERIFY(e.dialog.isVisible());
}

// A station setup (name, HI and circle reading, no backsight) goes in and
// ends the dialog with the code that brings the chooser back; so does one
// the job refused.
void RecordEntryTest::stationSetupEndsForTheNextChoice() {
    for (const int answer : {0, -1}) {
        Entry e(LV_SC_ST);
        e.inserter.answers = {answer};
        QVERIFY(e.show());
        e.type(QStringLiteral("1"));
        e.type(QString());
        e.type(QStringLiteral("1.54"));
        e.type(QString());
        e.type(QString());
        e.type(QStringLiteral("0"));
        QVERIFY(e.focusIn(6));
        QVERIFY(e.inserter.calls.empty());
        e.type(QString());
        QCOMPARE(e.inserter.calls.size(), std::size_t{1});
        const SurveyRecord& r = e.inserter.calls.front().record;
        QCOMPARE(r.HI, 1.54);
        QCOMPARE(r.Razim, 0.0);
        QCOMPARE(r.TrueAz, LV_NO_VALUE);
        QCOMPARE(field(r.BSN), std::string("----------------"));
        QVERIFY(!e.dialog.isVisible());
        QCOMPARE(e.dialog.result(), frontend::kEntryNextChoice);
    }
}

// The comment text holds at most 127 characters on one line; Enter inserts
// it and empties it.
void RecordEntryTest::commentTextIsOneLineOf127() {
    Entry e(LV_SC_CO);
    QVERIFY(e.show());
    QPlainTextEdit* text = e.dialog.commentText();
    QVERIFY(e.focus() == text);
    QTest::keyClick(text, Qt::Key_Return);  // an empty comment is incomplete
    QCOMPARE(e.host.messages.size(), std::size_t{1});
    QVERIFY(e.inserter.calls.empty());

    text->insertPlainText(QStringLiteral("river\nbank "));  // pasted
    QTest::keyClicks(text, QString(130, QLatin1Char('x')));
    const QString expected = QStringLiteral("river bank ") + QString(116, QLatin1Char('x'));
    QCOMPARE(text->toPlainText(), expected);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(e.inserter.calls.size(), std::size_t{1});
    QCOMPARE(QString::fromLatin1(e.inserter.calls.front().record.Notes), expected);
    QCOMPARE(e.inserter.calls.front().sc, LV_SC_CO);
    QVERIFY(text->toPlainText().isEmpty());
    QCOMPARE(e.dialog.record().Notes[0], '\0');
    QVERIFY(e.focus() == text);
    QVERIFY(e.dialog.isVisible());
}

// Cancel ends the dialog without inserting what was typed; so does Escape.
void RecordEntryTest::cancelInsertsNothing() {
    for (const bool escape : {false, true}) {
        Entry e(LV_SC_MC);
        QVERIFY(e.show());
        e.type(QStringLiteral("9"));
        e.type(QString());
        e.type(QStringLiteral("1"));
        e.type(QStringLiteral("2"));
        e.type(QStringLiteral("3"), Qt::Key_unknown);
        if (escape) {
            QTest::keyClick(e.focus(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(&e.dialog.cancelButton(), Qt::LeftButton);
        }
        QVERIFY(!e.dialog.isVisible());
        QCOMPARE(e.dialog.result(), static_cast<int>(QDialog::Rejected));
        QVERIFY(e.inserter.calls.empty());
    }
}

// The chooser loop: a station setup brings the chooser back for the next
// choice (a new run), a comment follows, and Cancel in the entry dialog
// closes both; Cancel in the chooser ends at once.
void RecordEntryTest::chooserComesBackAfterAStationSetup() {
    test::ScriptedHost host;
    ui::InstalledHost installed(host);
    QStringList seen;                         // the windows the driver met, in order
    std::vector<int> choices = {1126, 1127};  // Station Setup, Comment
    std::size_t chosen = 0;
    std::size_t typed = 0;
    int ticks = 0;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (++ticks > 250) {  // something went wrong: do not hang
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        if (!modal->isActiveWindow()) {
            QApplication::setActiveWindow(modal);
            return;
        }
        if (auto* chooser = qobject_cast<TypeChooserDialog*>(modal)) {
            seen << chooser->windowTitle() + ' ' + chooser->choice().radioText;
            if (chosen == choices.size()) {
                chooser->reject();
                return;
            }
            chooser->choices().button(choices[chosen++])->setChecked(true);
            // The entry dialog's loop must not run inside this slot.
            QMetaObject::invokeMethod(&chooser->okButton(), &QPushButton::click,
                                      Qt::QueuedConnection);
            return;
        }
        auto* entry = qobject_cast<RecordEntryDialog*>(modal);
        if (entry == nullptr || typed == chosen) {
            return;
        }
        ++typed;
        seen << entry->box().title();
        auto type = [](const char* text) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        if (entry->sc() == LV_SC_ST) {
            for (const char* text : {"1", "", "1.5", "2", "", "", ""}) {
                type(text);
            }
        } else {
            type("bank");
            type("ditch");
            entry->cancelButton().click();
        }
    });
    driver.start(20);
    Inserter inserter;
    runRecordEntry(nullptr, frontend::InsertMode::Append, 0, nullptr, inserter.function());
    QCOMPARE(seen, (QStringList{"Append Record Manual Input", "Station Setup",
                                "Append Record Station Setup", "Comment"}));
    QCOMPARE(inserter.calls.size(), std::size_t{3});
    const struct {
        int sc;
        bool insertedInRun;
    } expected[] = {{LV_SC_ST, false}, {LV_SC_CO, false}, {LV_SC_CO, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(inserter.calls[i].sc, expected[i].sc);
        QCOMPARE(inserter.calls[i].insertedInRun, expected[i].insertedInRun);
    }
    QCOMPARE(field(inserter.calls[0].record.BSN), std::string("2"));
    QCOMPARE(inserter.calls[0].record.HI, 1.5);
    QCOMPARE(field(inserter.calls[1].record.Notes), std::string("bank"));
    QCOMPARE(field(inserter.calls[2].record.Notes), std::string("ditch"));
    QVERIFY(host.messages.empty());

    // Cancel in the chooser: no entry dialog, nothing inserted.
    seen.clear();
    choices.clear();
    chosen = typed = 0;
    ticks = 0;
    Inserter none;
    runRecordEntry(nullptr, frontend::InsertMode::Insert, 0, nullptr, none.function());
    QCOMPARE(seen, QStringList{"Insert Record Manual Input"});
    QVERIFY(none.calls.empty());
}

QTEST_MAIN(RecordEntryTest)
#include "record_entry_test.moc"
