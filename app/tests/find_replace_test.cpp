// The Find / Replace window on a job of its own, without the main window:
// its controls, Find and Replace from the current row, Replace All as one
// step that Undo takes back byte for byte, and a job with nothing to search.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "find_replace_dialog.h"
#include "scripted.h"
#include "slot_job.h"

using namespace linvale;
using namespace linvale::app;
using namespace linvale::app::test;

class FindReplaceTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void controlsStartEmptyAndFollowTheUser();
    void findWalksFromTheCurrentRow();
    void replaceFirstFindsThenReplaces();
    void replaceAllIsOneStepAfterTheCurrentRow();
    void nothingToSearch();
    void shownOverAJob();
};

namespace {

const std::string kNotFound = "Matching Record Not Found";
const std::string kReplaceFailed = "Replace failed.";

// Types one character that QTest::keyClicks cannot (it takes ASCII only).
void typeLetter(QWidget& widget, Qt::Key key, QChar letter) {
    QTest::sendKeyEvent(QTest::Click, &widget, key, QString(letter), Qt::NoModifier);
}

SurveyRecord shot(const char* name, const char* code, double ht) {
    SurveyRecord r = record(LV_SC_SS, name);
    std::strncpy(r.Code, code, sizeof r.Code - 1);
    r.HT = ht;
    return r;
}

// A job of the given records with its list, and the dialog on it; messages
// are kept by the scripted host.
struct Fixture : SlotJob {
    ScriptedHost host;
    ui::InstalledHost installed{host};
    JobDocument document{jobs, 0};
    RecordView view;
    bool noJob = false;
    FindReplaceDialog dialog{[this] {
        return noJob ? FindTarget{} : FindTarget{&document, &view};
    }};

    explicit Fixture(const std::vector<SurveyRecord>& all) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            edits::insertRecord(document.target(), static_cast<int>(i), all[i]);
        }
        document.saved();
        view.setJobModel(&document.model());
        view.resize(600, 400);
        view.show();
        // Distances as decimals, as a metre job shows them.
        frontend::ValueFormat decimal;
        decimal.distanceMode = 1;
        document.model().setValueFormat(decimal);
    }
    std::vector<SurveyRecord> now() const { return records(0, jobs[0].recordCount); }
    std::string name(int row) { return document.model().record(row).PtNum; }
    std::vector<std::string> messages() {
        std::vector<std::string> said;
        said.swap(host.messages);
        return said;
    }
};

}  // namespace

void FindReplaceTest::controlsStartEmptyAndFollowTheUser() {
    Fixture f{std::vector<SurveyRecord>{}};
    FindReplaceDialog& d = f.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Find / Replace"));
    QVERIFY(!d.isModal());
    for (QLineEdit* edit : {&d.nameEdit(), &d.codeEdit(), &d.heightEdit(), &d.newNameEdit(),
                            &d.newCodeEdit(), &d.newHeightEdit()}) {
        QVERIFY(edit->text().isEmpty());
    }
    for (QLineEdit* edit : {&d.newNameEdit(), &d.newCodeEdit(), &d.newHeightEdit()}) {
        QVERIFY(!edit->isEnabled());
    }
    for (QCheckBox* box : {&d.matchEntire(), &d.replaceNameBox(), &d.replaceCodeBox(),
                           &d.replaceHeightBox(), &d.replaceEntire()}) {
        QVERIFY(!box->isChecked());
    }
    QVERIFY(d.downButton().isChecked());
    QVERIFY(!d.upButton().isChecked());
    QCOMPARE(d.typeList().count(), 18);
    QCOMPARE(d.typeList().currentText(), QStringLiteral("(Any Types)"));
    QCOMPARE(d.heightLabel().text(), QStringLiteral("HT"));

    d.present();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // Names are typed in capitals, a Latin-1 letter too; codes as they are.
    // (QTest::keyClicks takes ASCII only: the letter e acute goes in as the
    // key event a keyboard sends for it.)
    QTest::keyClicks(&d.nameEdit(), QStringLiteral("mh"));
    typeLetter(d.nameEdit(), Qt::Key_Eacute, QChar(0xE9));
    QTest::keyClicks(&d.nameEdit(), QStringLiteral("-1"));
    QCOMPARE(d.nameEdit().text(), QString::fromUtf8("MH\u00c9-1"));
    QCOMPARE(d.criteria().name, std::string("MH\xC9-1"));
    QTest::keyClicks(&d.codeEdit(), QStringLiteral("mh"));
    QCOMPARE(d.codeEdit().text(), QStringLiteral("mh"));

    // The third text is the elevation under a coordinate filter, at once.
    d.typeList().setCurrentText(QStringLiteral("Calc Coord"));
    QCOMPARE(d.heightLabel().text(), QStringLiteral("Elev"));
    QVERIFY(d.criteria().filter == 9);
    d.typeList().setCurrentText(QStringLiteral("Side Shot"));
    QCOMPARE(d.heightLabel().text(), QStringLiteral("HT"));

    // A Replace box enables its edit and puts the focus into it.
    d.replaceCodeBox().click();
    QVERIFY(d.newCodeEdit().isEnabled());
    QVERIFY(d.newCodeEdit().hasFocus());
    d.replaceNameBox().click();
    QVERIFY(d.newNameEdit().hasFocus());
    QTest::keyClicks(&d.newNameEdit(), QStringLiteral("b"));
    QCOMPARE(d.replacement().newName, std::string("B"));
    d.replaceCodeBox().click();
    QVERIFY(!d.newCodeEdit().isEnabled());
    QVERIFY(d.replacement().name && !d.replacement().code);
}

void FindReplaceTest::findWalksFromTheCurrentRow() {
    SurveyRecord calc = record(LV_SC_CC, "C1");
    calc.Elev = 105.0;
    Fixture f({record(LV_SC_CO, ""), shot("10", "", 5.0), shot("100", "", 1.5),
               shot("A10", "", 1.2), shot("11", "", LV_NO_VALUE), calc});
    FindReplaceDialog& d = f.dialog;
    d.present();
    f.view.selectRecord(0);

    d.nameEdit().setText(QStringLiteral("10"));
    for (const int expected : {1, 2, 3}) {
        d.findButton().click();
        QCOMPARE(f.view.currentRow(), expected);
        QVERIFY(d.hasCurrentMatch());
    }
    // At the end: the message, and the current row stays.
    d.findButton().click();
    QCOMPARE(f.messages(), std::vector<std::string>{kNotFound});
    QCOMPARE(f.view.currentRow(), 3);
    QVERIFY(!d.hasCurrentMatch());

    // Upward with Match entire: only 10.
    d.upButton().click();
    d.matchEntire().click();
    d.findButton().click();
    QCOMPARE(f.view.currentRow(), 1);
    QVERIFY(f.messages().empty());

    // The height 5 in the view's decimal display: 5.0000 and 1.5000.
    d.nameEdit().clear();
    d.matchEntire().click();
    d.downButton().click();
    d.heightEdit().setText(QStringLiteral("5"));
    f.view.selectRecord(0);
    d.findButton().click();
    QCOMPARE(f.view.currentRow(), 1);
    d.findButton().click();
    QCOMPARE(f.view.currentRow(), 2);
    d.findButton().click();
    QCOMPARE(f.messages(), std::vector<std::string>{kNotFound});

    // Calc Coord searches the elevation.
    d.typeList().setCurrentText(QStringLiteral("Calc Coord"));
    d.heightEdit().setText(QStringLiteral("105"));
    f.view.selectRecord(0);
    d.findButton().click();
    QCOMPARE(f.view.currentRow(), 5);
}

void FindReplaceTest::replaceFirstFindsThenReplaces() {
    Fixture f({shot("1", "MH-1", 1.5), shot("2", "TREE", 1.5), shot("3", "MH-2", 1.5),
               shot("4", "MH", 1.5)});
    FindReplaceDialog& d = f.dialog;
    QUndoStack& stack = f.document.undoStack();
    d.present();
    f.view.selectRecord(0);
    d.codeEdit().setText(QStringLiteral("MH"));
    d.replaceCodeBox().click();
    d.newCodeEdit().setText(QStringLiteral("MANHOLE"));

    // No match yet: Replace only finds.
    d.replaceButton().click();
    QCOMPARE(f.view.currentRow(), 2);
    QCOMPARE(stack.count(), 0);
    QCOMPARE(QString::fromLatin1(f.document.model().record(2).Code), QStringLiteral("MH-2"));
    // Now it replaces in that record and finds the next.
    d.replaceButton().click();
    QCOMPARE(QString::fromLatin1(f.document.model().record(2).Code), QStringLiteral("MANHOLE-2"));
    QCOMPARE(f.view.currentRow(), 3);
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.undoText(), QStringLiteral("Replace"));
    QVERIFY(f.jobs[0].modified && f.jobs[0].needsRecalculation);

    // A changed find text forgets the match: the next Replace finds again.
    d.codeEdit().setText(QStringLiteral("M"));
    d.codeEdit().setText(QStringLiteral("MH"));
    QVERIFY(!d.hasCurrentMatch());
    d.replaceEntire().click();
    f.view.selectRecord(2);
    d.replaceButton().click();
    QCOMPARE(stack.count(), 1);
    QCOMPARE(f.view.currentRow(), 3);
    // Replace entire field on the last match: nothing after it.
    d.replaceButton().click();
    QCOMPARE(QString::fromLatin1(f.document.model().record(3).Code), QStringLiteral("MANHOLE"));
    QCOMPARE(f.messages(), std::vector<std::string>{kNotFound});
    QVERIFY(!d.hasCurrentMatch());
    QCOMPARE(stack.count(), 2);
    stack.undo();
    QCOMPARE(QString::fromLatin1(f.document.model().record(3).Code), QStringLiteral("MH"));

    // Showing the dialog again forgets the match too.
    f.view.selectRecord(0);
    d.replaceButton().click();
    QVERIFY(d.hasCurrentMatch());
    d.hide();
    d.present();
    QVERIFY(!d.hasCurrentMatch());

    // A record inserted above the match moves it down a row: the next Replace
    // only finds again, and the record now under the old row stays as it is.
    f.view.selectRecord(0);
    d.replaceButton().click();
    QCOMPARE(f.view.currentRow(), 3);
    QVERIFY(d.hasCurrentMatch());
    QVERIFY(
        commands::insertRecord(f.document, 0, shot("0", "MH-0", 1.5), QStringLiteral("Insert")));
    QVERIFY(!d.hasCurrentMatch());
    f.view.selectRecord(1);
    d.replaceButton().click();
    QCOMPARE(QString::fromLatin1(f.document.model().record(3).Code), QStringLiteral("MANHOLE-2"));
    QCOMPARE(QString::fromLatin1(f.document.model().record(4).Code), QStringLiteral("MH"));
    QCOMPARE(f.view.currentRow(), 4);
    QVERIFY(d.hasCurrentMatch());
    stack.undo();
    QVERIFY(!d.hasCurrentMatch());

    // A height that cannot be read fails; the search goes on.
    d.codeEdit().clear();
    d.replaceCodeBox().click();
    d.replaceHeightBox().click();
    d.newHeightEdit().setText(QStringLiteral("x"));
    f.view.selectRecord(0);
    d.findButton().click();
    QCOMPARE(f.view.currentRow(), 1);
    const auto before = f.now();
    d.replaceButton().click();
    QCOMPARE(f.messages(), std::vector<std::string>{kReplaceFailed});
    QCOMPARE(f.view.currentRow(), 2);
    QVERIFY(sameBytes(f.now(), before));

    // A match in another job is no match of the active one: Replace finds.
    d.findButton().click();
    QVERIFY(d.hasCurrentMatch());
    int err = 0;
    CreateJob(1, &err);
    f.jobs[1].free = false;
    {
        JobDocument other(f.jobs, 1);
        const SurveyRecord s = shot("9", "", 1.5);
        edits::insertRecord(other.target(), 0, s);
        edits::insertRecord(other.target(), 1, s);
        RecordView otherView;
        otherView.setJobModel(&other.model());
        otherView.selectRecord(0);
        FindTarget active{&f.document, &f.view};
        FindReplaceDialog both([&] { return active; });
        both.heightEdit().setText(QStringLiteral("1"));
        f.view.selectRecord(0);
        both.findButton().click();
        QVERIFY(both.hasCurrentMatch());
        active = {&other, &otherView};
        otherView.selectRecord(0);
        both.replaceHeightBox().click();
        both.newHeightEdit().setText(QStringLiteral("2"));
        both.replaceButton().click();
        QCOMPARE(other.undoStack().count(), 0);
        QCOMPARE(otherView.currentRow(), 1);
    }
    DeleteTheJob(1, &err);
    f.jobs[1].free = true;
}

void FindReplaceTest::replaceAllIsOneStepAfterTheCurrentRow() {
    {
        Fixture f({shot("A1", "", 1.5), shot("A2", "", 1.5), shot("C3", "", 1.5)});
        FindReplaceDialog& d = f.dialog;
        d.present();
        f.view.selectRecord(0);
        const auto before = f.now();
        d.nameEdit().setText(QStringLiteral("A"));
        d.replaceNameBox().click();
        d.newNameEdit().setText(QStringLiteral("B"));
        d.replaceAllButton().click();
        QCOMPARE(f.name(0), std::string("A1"));
        QCOMPARE(f.name(1), std::string("B2"));
        QCOMPARE(f.name(2), std::string("C3"));
        QCOMPARE(f.view.currentRow(), 1);
        QVERIFY(f.messages().empty());
        QCOMPARE(f.document.undoStack().count(), 1);
        QCOMPARE(f.document.undoStack().undoText(), QStringLiteral("Replace All"));
        f.document.undoStack().undo();
        QVERIFY(sameBytes(f.now(), before));
        QVERIFY(!f.jobs[0].modified);
    }

    // Many matches: one change of the list over the changed rows, one step.
    std::vector<SurveyRecord> many;
    for (int i = 0; i < 300; ++i) {
        many.push_back(shot(("P" + std::to_string(i)).c_str(), i % 3 == 0 ? "MH-1" : "TREE", 1.5));
    }
    Fixture g(many);
    g.view.selectRecord(1);
    const auto manyBefore = g.now();
    g.dialog.codeEdit().setText(QStringLiteral("MH"));
    g.dialog.replaceCodeBox().click();
    g.dialog.newCodeEdit().setText(QStringLiteral("MANHOLE"));
    g.dialog.upButton().click();
    QSignalSpy changed(&g.document.model(), &QAbstractItemModel::dataChanged);
    g.dialog.replaceAllButton().click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 0);
    QCOMPARE(changed[0][1].toModelIndex().row(), 0);  // upward from row 1: only row 0
    QCOMPARE(g.view.currentRow(), 0);
    g.dialog.downButton().click();
    g.view.selectRecord(0);
    changed.clear();
    g.dialog.replaceAllButton().click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 3);
    QCOMPARE(changed[0][1].toModelIndex().row(), 297);
    QCOMPARE(g.view.currentRow(), 297);
    QCOMPARE(g.document.undoStack().count(), 2);
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(QString::fromLatin1(g.document.model().record(i).Code),
                 i % 3 == 0 ? QStringLiteral("MANHOLE-1") : QStringLiteral("TREE"));
    }
    // Nothing left to replace: no step, no message.
    g.view.selectRecord(0);
    g.dialog.replaceAllButton().click();
    QCOMPARE(g.document.undoStack().count(), 2);
    QVERIFY(g.messages().empty());
    g.document.undoStack().undo();
    g.document.undoStack().undo();
    QVERIFY(sameBytes(g.now(), manyBefore));
}

void FindReplaceTest::nothingToSearch() {
    Fixture f{std::vector<SurveyRecord>{}};
    FindReplaceDialog& d = f.dialog;
    d.present();
    d.replaceNameBox().click();
    d.replaceEntire().click();
    for (QPushButton* button : {&d.findButton(), &d.replaceButton(), &d.replaceAllButton()}) {
        button->click();
        QCOMPARE(f.messages(), std::vector<std::string>{kNotFound});
    }
    // No job at all says the same.
    f.noJob = true;
    for (QPushButton* button : {&d.findButton(), &d.replaceButton(), &d.replaceAllButton()}) {
        button->click();
        QCOMPARE(f.messages(), std::vector<std::string>{kNotFound});
    }
    QCOMPARE(f.document.undoStack().count(), 0);
    QVERIFY(!f.jobs[0].modified);
}

void FindReplaceTest::shownOverAJob() {
    std::vector<SurveyRecord> all;
    for (int i = 1; i <= 40; ++i) {
        all.push_back(
            shot(("P" + std::to_string(i)).c_str(), i % 4 == 0 ? "MH-1" : "TREE", 1.5 + 0.01 * i));
    }
    SlotJob job;
    ScriptedHost host;
    ui::InstalledHost installed{host};
    JobDocument document{job.jobs, 0};
    for (std::size_t i = 0; i < all.size(); ++i) {
        edits::insertRecord(document.target(), static_cast<int>(i), all[i]);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Browser - topo.lvj"));
    auto* view = new RecordView(&window);
    view->setJobModel(&document.model());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FindReplaceDialog d([&] { return FindTarget{&document, view}; }, &window);
    d.present();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    view->selectRecord(0);
    d.codeEdit().setText(QStringLiteral("MH"));
    d.replaceCodeBox().click();
    d.newCodeEdit().setText(QStringLiteral("MANHOLE"));
    d.typeList().setCurrentText(QStringLiteral("(Coordinate Types)"));
    d.typeList().setCurrentText(QStringLiteral("Side Shot"));
    d.findButton().click();
    QCOMPARE(view->currentRow(), 3);

    // Centred on the window it belongs to, and every text shown whole.
    const QPoint offset = d.frameGeometry().center() - window.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, "the dialog is not centred on the job");
    for (QAbstractButton* button : d.findChildren<QAbstractButton*>()) {
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    for (QLabel* label : d.findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }

    // The dialog over the job, for people to look at.
    if (qEnvironmentVariableIsSet("LINVALE_TEST_ARTEFACTS")) {
        const QString dir = qEnvironmentVariable("LINVALE_TEST_ARTEFACTS");
        QDir().mkpath(dir);
        QPixmap shot = window.grab();
        QPainter painter(&shot);
        painter.drawPixmap(d.geometry().topLeft() - window.geometry().topLeft(), d.grab());
        painter.end();
        QVERIFY(shot.save(dir + QStringLiteral("/find_replace.png")));
    }

    // Replace All widens the list's columns to the new texts.
    const int codeWidth = view->columnWidth(3);
    d.newCodeEdit().setText(QString(33, QLatin1Char('W')));
    d.replaceEntire().click();
    d.replaceAllButton().click();
    QCOMPARE(QString::fromLatin1(document.model().record(39).Code), QString(33, QLatin1Char('W')));
    QVERIFY(view->columnWidth(3) > codeWidth);
    QVERIFY(view->columnWidth(3) >= view->fontMetrics().horizontalAdvance(QString(33, 'W')));
    document.undoStack().undo();
}

QTEST_MAIN(FindReplaceTest)
#include "find_replace_test.moc"
