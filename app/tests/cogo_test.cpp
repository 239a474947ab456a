// The COGO tools over a calculated job of their own, driven with the keyboard
// and the record list: points looked up by name and picked from the list,
// what Point Direction Distance and Intersection append, Point to Point
// Inverse, Select 2 Points, and pictures of each window.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "artefacts.h"
#include "cli.h"
#include "cogo_dialogs.h"
#include "commands.h"
#include "linvale/frontend/import_routing.h"
#include "scripted.h"
#include "slot_job.h"

using namespace linvale;
using namespace linvale::app;
using namespace linvale::app::test;
namespace values = frontend::values;

// Each slot builds its own Fixture and tool windows, and QtTest runs the slots in the order
// declared here.
class CogoTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void pointsAreLookedUpAndPicked();
    void layoutFollowsTheCoordinateOrder();
    void directionDistanceCreatesAndContinues();
    void inverseShowsAndAdvances();
    void intersectionOfLinesAndCircles();
    void intersectionCreatesAndKeepsAngleOffsets();
    void selectTwoPointsHandsBackADirection();
    void sameAsLinvaleCli();
    void badInputWritesNothingWithoutAResult();
    void pictures();
};

namespace {

// This is the whole message expected when Create is pressed with a name the job already holds,
// compared as one string against what the host collected.
const std::string kExists = "Point \"P1\" already exists. Please specify different point name.";

// strncpy copies at most sizeof r.Code - 1 characters, so a longer code is cut to that length.
SurveyRecord point(const char* name, double n, double e, double z, const char* code = "") {
    SurveyRecord r = record(LV_SC_CC, name);
    r.Northing = n;
    r.Easting = e;
    r.Elev = z;
    std::strncpy(r.Code, code, sizeof r.Code - 1);
    return r;
}

// A calculated job: P1, P2, P3 (no height), a comment, P4; its list on
// screen, decimal distances unless `feetInches`, and the messages kept.
struct Fixture : SlotJob {
    // Collects what the code under test says. installed is declared after it, and members are
    // built in declaration order, so host exists by the time installed takes it.
    ScriptedHost host;
    ui::InstalledHost installed{host};
    // These are held by pointer so the constructor can build them once the slot's settings and
    // records are in place. A test may also reset view to stand for the job window closing.
    std::unique_ptr<JobDocument> document;
    std::unique_ptr<RecordView> view;

    // The job of `jobFile` instead, when one is named.
    explicit Fixture(int coordOrder = 0, bool feetInches = false, const QString& jobFile = {}) {
        // The coordinate order is set before the document and view are built, because the tools
        // lay out N and E from it.
        jobs[0].settings.coord_order = coordOrder;
        if (!jobFile.isEmpty()) {
            // A named job file supplies all the records, and the five points below are then not
            // inserted.
            jobs[0].recordCount =
                frontend::loadDataFile(jobFile.toStdString(), {}, LV_FILE_JOB, 0, jobs[0].settings)
                    .records;
        }
        document = std::make_unique<JobDocument>(jobs, 0);
        SurveyRecord comment = record(LV_SC_CO, "");
        std::strcpy(comment.Notes, "a comment");
        const std::vector<SurveyRecord> all = {
            point("P1", 1000, 2000, 100, "IP"), point("P2", 1100, 2100, 105),
            point("P3", 1000, 2100, LV_NO_VALUE), comment, point("P4", 900, 1900, 90)};
        // Inserting at rows 0 to 4 gives P1, P2, P3, the comment and P4 in that order. The tests
        // rely on this: row 1 is P2, row 3 the comment and row 4 is P4.
        for (std::size_t i = 0; jobFile.isEmpty() && i < all.size(); ++i) {
            edits::insertRecord(document->target(), static_cast<int>(i), all[i]);
        }
        int count = 0;
        int err = 0;
        // The calculated table of job 0 is made from the records now present and held by the
        // slot's table. count gives its length.
        jobs[0].table.reset(ReprocessEx(0, &jobs[0].settings, nullptr, &count, &err));
        jobs[0].tableCount = count;
        // Marks the setup edits as saved, so each test starts from an unmodified document.
        document->saved();
        view = std::make_unique<RecordView>();
        view->setJobModel(&document->model());
        // distanceMode 1 gives decimal distances, which expected texts such as 1000.0000 depend
        // on. With feetInches the model keeps its default format.
        if (!feetInches) {
            frontend::ValueFormat decimal;
            decimal.distanceMode = 1;
            document->model().setValueFormat(decimal);
        }
        view->resize(500, 300);
        view->show();
    }
    int count() const { return jobs[0].recordCount; }
    // Reads the row straight from job container 0, so it sees what the tools wrote whatever the
    // view shows.
    SurveyRecord at(int row) const {
        SurveyRecord r{};
        GetDataFromCont(0, row, &r);
        return r;
    }
    // Swapping returns the messages said since the previous call and empties the host's list, so
    // each check sees only new messages.
    std::vector<std::string> messages() {
        std::vector<std::string> said;
        said.swap(host.messages);
        return said;
    }
};

// Key clicks act through the focused widget, so each test makes its window active first and fails
// if that does not happen.
bool activate(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Types `text` over what `edit` holds, then Tab: the field reads it and the
// focus moves on.
void type(QLineEdit& edit, const QString& text) {
    // Ctrl+A selects what the field holds so the typed text replaces it. For an empty text, Delete
    // clears the selection instead.
    edit.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(&edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(&edit, text);
    }
    QTest::keyClick(&edit, Qt::Key_Tab);
}

// Expected texts with the degree sign are written as UTF-8 literals, and fromUtf8 keeps that sign
// intact.
QString degrees(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

void CogoTest::pointsAreLookedUpAndPicked() {
    Fixture f;
    // The tool works on the fixture's document and picks through its view; the file name appears
    // in the window title.
    DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(d));
    PointField& base = d.base();

    // Typed names are capitals; a job point fills and disables N, E, Z.
    type(base.nameEdit(), QStringLiteral("p1"));
    QCOMPARE(base.nameEdit().text(), QStringLiteral("P1"));
    QVERIFY(base.found());
    // Four decimals, because the fixture chose decimal distances.
    QCOMPARE(base.nEdit()->text(), QStringLiteral("1000.0000"));
    QCOMPARE(base.eEdit()->text(), QStringLiteral("2000.0000"));
    QCOMPARE(base.zEdit()->text(), QStringLiteral("100.0000"));
    QCOMPARE(base.codeEdit()->text(), QStringLiteral("IP"));
    QVERIFY(!base.nEdit()->isEnabled() && !base.zEdit()->isEnabled());
    // A found base enables the angle button. An unknown name disables it until both N and E are
    // typed.
    QVERIFY(d.angleButton().isEnabled());

    // An unknown name: empty, enabled coordinates that may be typed.
    type(base.nameEdit(), QStringLiteral("X9"));
    QVERIFY(!base.found());
    QVERIFY(base.nEdit()->text().isEmpty() && base.nEdit()->isEnabled());
    QVERIFY(base.codeEdit()->text().isEmpty());
    QVERIFY(!d.angleButton().isEnabled());
    type(*base.nEdit(), QStringLiteral("10"));
    type(*base.eEdit(), QStringLiteral("20"));
    QVERIFY(d.angleButton().isEnabled());
    // Without a base Z there is no VD.
    QVERIFY(!d.vdEdit().isEnabled());

    // Pick mode: the list's next current row; a comment is refused.
    base.pickButton().click();
    QCOMPARE(base.nameEdit().text(), QStringLiteral("Pick a Point"));
    QVERIFY(!base.nameEdit().isEnabled());
    QCOMPARE(base.pickButton().text(), QStringLiteral("Cancel"));
    // Row 3 is the comment record, so the field stays in pick mode and keeps its prompt.
    f.view->selectRecord(3);
    QVERIFY(base.inPickMode());
    QCOMPARE(base.nameEdit().text(), QStringLiteral("Pick a Point"));
    // Row 1 is P2. Taking it ends pick mode and records the row in record().
    f.view->selectRecord(1);
    QVERIFY(!base.inPickMode());
    QCOMPARE(base.nameEdit().text(), QStringLiteral("P2"));
    QCOMPARE(base.record(), 1);
    QCOMPARE(base.nEdit()->text(), QStringLiteral("1100.0000"));
    QCOMPARE(base.pickButton().text(), QStringLiteral("Name"));
    // Once delivered, the list's rows go nowhere.
    f.view->selectRecord(0);
    QCOMPARE(base.nameEdit().text(), QStringLiteral("P2"));
    // Enter on the row already current picks it.
    base.pickButton().click();
    // The view's current row is still 0 from the selection above, so Enter picks P1 without the
    // selection moving.
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QVERIFY(!base.inPickMode());
    QCOMPARE(base.nameEdit().text(), QStringLiteral("P1"));

    // Cancel leaves pick mode with an empty, enabled name.
    base.pickButton().click();
    base.pickButton().click();
    QVERIFY(!base.inPickMode());
    QVERIFY(base.nameEdit().text().isEmpty() && base.nameEdit().isEnabled());
    QCOMPARE(base.pickButton().text(), QStringLiteral("Name"));

    // Another point's pick button moves pick mode, in the same tool and
    // between the tools on the same list.
    IntersectionDialog x(*f.document, *f.view, QStringLiteral("lot.lvj"));
    PointField& one = *x.object(0).point;
    PointField& two = *x.object(1).point;
    one.pickButton().click();
    two.pickButton().click();
    QVERIFY(!one.inPickMode() && two.inPickMode());
    QCOMPARE(one.pickButton().text(), QStringLiteral("Name"));
    base.pickButton().click();
    QVERIFY(!two.inPickMode() && base.inPickMode());
    // Row 4 is P4 and goes to base alone, while the intersection field that lost pick mode stays
    // empty.
    f.view->selectRecord(4);
    QCOMPARE(base.nameEdit().text(), QStringLiteral("P4"));
    QVERIFY(two.nameEdit().text().isEmpty());
    QVERIFY(f.messages().empty());
}

void CogoTest::layoutFollowsTheCoordinateOrder() {
    // Order 0 must put N above E and order 1 the reverse, in each point field checked and in the
    // new point of Point Direction Distance.
    for (int order : {0, 1}) {
        Fixture f(order);
        DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
        InverseDialog inverse(*f.document, *f.view, QStringLiteral("lot.lvj"));
        IntersectionDialog x(*f.document, *f.view, QStringLiteral("lot.lvj"));
        for (QDialog* dialog : std::initializer_list<QDialog*>{&d, &inverse, &x}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
        }
        for (PointField* p : {&d.base(), &inverse.second(), x.object(1).point}) {
            // Positions are mapped to window coordinates so that widgets in different parent boxes
            // can be compared.
            const bool nAbove = p->nEdit()->mapTo(p->nEdit()->window(), QPoint()).y() <
                                p->eEdit()->mapTo(p->eEdit()->window(), QPoint()).y();
            QCOMPARE(nAbove, order == 0);
        }
        const bool newNAbove = d.newN().mapTo(&d, QPoint()).y() < d.newE().mapTo(&d, QPoint()).y();
        QCOMPARE(newNAbove, order == 0);
        // Enter goes through the coordinates in the order shown.
        QVERIFY(activate(d));
        // An unknown name sends the focus on to the first coordinate shown: N for order 0, E for
        // order 1. Up from there goes back to the name.
        type(d.base().nameEdit(), QStringLiteral("NEW"));
        QWidget* first = order == 0 ? static_cast<QWidget*>(d.base().nEdit()) : d.base().eEdit();
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), &d.base().nameEdit());
    }
}

void CogoTest::directionDistanceCreatesAndContinues() {
    Fixture f;
    DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Point Direction Distance [lot.lvj]"));
    QCOMPARE(d.angleButton().toolTip(), QStringLiteral("Pick Angle(Azimuth) from 2 Points"));
    QCOMPARE(d.hdButton().toolTip(), QStringLiteral("Pick HD from 2 Points"));
    QCOMPARE(d.base().pickButton().toolTip(), QStringLiteral("Pick a Point from Browser"));
    // The tool is modeless, so the record list stays usable for picking while it is open.
    QVERIFY(!d.isModal());
    QVERIFY(activate(d));

    // Leaving a found base name skips the disabled N, E and Z and lands on Angle.
    type(d.base().nameEdit(), QStringLiteral("P1"));
    QCOMPARE(QApplication::focusWidget(), &d.angleEdit());
    type(d.angleEdit(), QStringLiteral("45"));
    type(d.hdEdit(), QStringLiteral("100"));
    type(d.vdEdit(), QStringLiteral("2"));
    QCOMPARE(d.angleEdit().text(), degrees("45° 0' 0\""));
    // Azimuth 45 and HD 100 from P1 (1000, 2000, 100) give N = 1000 + 100 cos 45 = 1070.7107 and E
    // = 2000 + 100 sin 45 = 2070.7107. Z is 100 + VD 2 = 102.
    QCOMPARE(d.newN().text(), QStringLiteral("1070.7107"));
    QCOMPARE(d.newE().text(), QStringLiteral("2070.7107"));
    QCOMPARE(d.newZ().text(), QStringLiteral("102.0000"));
    QVERIFY(d.newZ().isReadOnly());
    // Create stays disabled while the new point has no name.
    QVERIFY(!d.createButton().isEnabled());

    // A name the job holds keeps Create disabled; a new one enables it.
    type(d.newName(), QStringLiteral("p2"));
    QVERIFY(!d.createButton().isEnabled());
    type(d.newName(), QStringLiteral("n1"));
    QCOMPARE(d.newName().text(), QStringLiteral("N1"));
    QVERIFY(d.createButton().isEnabled());
    d.newCode().setText(QStringLiteral("TREE"));
    const int before = f.count();
    // The rows the append makes current are no pick for any tool.
    InverseDialog waiting(*f.document, *f.view, QStringLiteral("lot.lvj"));
    waiting.second().pickButton().click();
    d.createButton().click();
    QVERIFY(waiting.second().inPickMode());
    waiting.close();
    QVERIFY(!waiting.second().inPickMode());
    // Create appends three records: a comment naming the tool, a comment describing the inputs,
    // then the new coordinate record.
    QCOMPARE(f.count(), before + 3);
    QCOMPARE(f.at(before).SC, LV_SC_CO);
    QCOMPARE(std::string(f.at(before).Notes), std::string("COGO: Point Direction Distance"));
    QCOMPARE(std::string(f.at(before + 1).Notes),
             std::string("Pt=P1, N=1000.0000, E=2000.0000, Z=100.0000, Angle=45d 0' 0\", "
                         "HD=100.0000, VD=2.0000"));
    const SurveyRecord created = f.at(before + 2);
    QCOMPARE(created.SC, LV_SC_CC);
    QCOMPARE(std::string(created.PtNum), std::string("N1"));
    QCOMPARE(std::string(created.Code), std::string("TREE"));
    QVERIFY(std::fabs(created.Northing - (1000 + 100 * std::sqrt(0.5))) < 1e-6);
    QVERIFY(std::fabs(created.Easting - (2000 + 100 * std::sqrt(0.5))) < 1e-6);
    QCOMPARE(created.Elev, 102.0);
    // The view's current row moves to the new point.
    QCOMPARE(f.view->currentRow(), before + 2);
    // The new fields are emptied, the measurements kept, the focus on Angle.
    QVERIFY(d.newName().text().isEmpty() && d.newN().text().isEmpty());
    QVERIFY(!d.createButton().isEnabled());
    QCOMPARE(d.hdEdit().text(), QStringLiteral("100.0000"));
    QCOMPARE(QApplication::focusWidget(), &d.angleEdit());
    // Radial: the base stays.
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("P1"));

    // The new point is known by name at once, with what it was created with.
    QVERIFY(d.job().nameTaken("N1"));
    type(d.base().nameEdit(), QStringLiteral("N1"));
    QVERIFY(d.base().found());
    QCOMPARE(d.base().nEdit()->text(), QStringLiteral("1070.7107"));
    QCOMPARE(d.base().codeEdit()->text(), QStringLiteral("TREE"));

    // Continuous: the new point becomes the base; Previous goes back once.
    d.continuous().setChecked(true);
    type(d.base().nameEdit(), QStringLiteral("P1"));
    // Azimuth 90 with the kept HD 100 from P1 gives N2 at E 2000 + 100 = 2100 and N 1000, with Z
    // 100 + 2 = 102.
    type(d.angleEdit(), QStringLiteral("90"));
    // (Typing a name empties VD while the name is not yet a point with a Z.)
    QVERIFY(d.vdEdit().text().isEmpty());
    type(d.vdEdit(), QStringLiteral("2"));
    type(d.newName(), QStringLiteral("N2"));
    d.createButton().click();
    QCOMPARE(std::string(f.at(f.count() - 1).PtNum), std::string("N2"));
    QVERIFY(std::fabs(f.at(f.count() - 1).Easting - 2100.0) < 1e-6);
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("N2"));
    QCOMPARE(d.base().eEdit()->text(), QStringLiteral("2100.0000"));
    QCOMPARE(d.base().zEdit()->text(), QStringLiteral("102.0000"));
    QVERIFY(d.previousButton().isEnabled());
    QVERIFY(d.newE().text().isEmpty());
    // Previous restores the base that N2 replaced and shows the result from it again. It works
    // once, then disables itself.
    d.previousButton().click();
    QCOMPARE(d.newE().text(), QStringLiteral("2100.0000"));
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("P1"));
    QCOMPARE(d.base().eEdit()->text(), QStringLiteral("2000.0000"));
    QVERIFY(d.base().codeEdit()->text().isEmpty());
    QVERIFY(!d.previousButton().isEnabled());

    // Enter from the code field goes to Create; the release of the Enter
    // that pressed it is not taken as the next one.
    type(d.newName(), QStringLiteral("N3"));
    QTest::qWait(300);
    d.newCode().setFocus();
    QTest::keyClick(&d.newCode(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), &d.createButton());
    QVERIFY(d.createButton().isDefault());
    // Only the press is sent here. The release arrives below at Angle, where the focus moved after
    // Create, and must not press anything.
    QTest::keyPress(&d.createButton(), Qt::Key_Return);
    QCOMPARE(std::string(f.at(f.count() - 1).PtNum), std::string("N3"));
    QCOMPARE(QApplication::focusWidget(), &d.angleEdit());
    QTest::keyRelease(&d.angleEdit(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), &d.angleEdit());
    QVERIFY(!d.createButton().isDefault());

    // Nothing is written without a result; no message at all.
    const int now = f.count();
    // Clearing HD removes the result, so Create stays disabled for N4 and clicking it writes
    // nothing.
    type(d.hdEdit(), QString());
    type(d.newName(), QStringLiteral("N4"));
    QVERIFY(!d.createButton().isEnabled());
    d.createButton().click();
    QCOMPARE(f.count(), now);
    QVERIFY(f.messages().empty());
}

void CogoTest::inverseShowsAndAdvances() {
    Fixture f;
    InverseDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Point to Point Inverse [lot.lvj]"));
    // Renaming the job updates the title in place.
    d.setJobName(QStringLiteral("renamed.lvj"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Point to Point Inverse [renamed.lvj]"));
    QVERIFY(activate(d));
    const int records = f.count();

    type(d.base().nameEdit(), QStringLiteral("P1"));
    type(d.second().nameEdit(), QStringLiteral("P2"));
    // P1 to P2 is 100 north and 100 east, giving azimuth 45, HD = sqrt(100² + 100²) = 141.4214 and
    // VD = 105 - 100 = 5.
    QCOMPARE(d.resultCaption().text(), QStringLiteral("P1 -> P2"));
    QCOMPARE(d.angleEdit().text(), degrees("45° 0' 0\""));
    QCOMPARE(d.hdEdit().text(), QStringLiteral("141.4214"));
    QCOMPARE(d.vdEdit().text(), QStringLiteral("5.0000"));
    // P3 has no height: no VD.
    type(d.second().nameEdit(), QStringLiteral("P3"));
    // P3 lies 100 due east of P1, so the azimuth is 90.
    QCOMPARE(d.angleEdit().text(), degrees("90° 0' 0\""));
    QVERIFY(d.vdEdit().text().isEmpty());
    // Typed coordinates under an unknown name, closer than 0.017: direction
    // 0 (azimuth 90), the distance exact.
    type(d.second().nameEdit(), QString());
    // Typing 0.01 north and 0.01 east gives HD = sqrt(0.0002) = 0.0141. That is below 0.017, so
    // the direction reads as azimuth 90.
    type(*d.second().nEdit(), QStringLiteral("1000.01"));
    type(*d.second().eEdit(), QStringLiteral("2000.01"));
    QCOMPARE(d.resultCaption().text(), QStringLiteral("P1 -> NoName"));
    QCOMPARE(d.angleEdit().text(), degrees("90° 0' 0\""));
    QCOMPARE(d.hdEdit().text(), QStringLiteral("0.0141"));

    // Continuous: leaving the second name moves the base on.
    d.base().nameEdit().setFocus();
    d.continuous().setChecked(true);
    // With continuous on, leaving a found second name moves that point into the base and empties
    // the second field.
    type(d.second().nameEdit(), QStringLiteral("P2"));
    QCOMPARE(d.resultCaption().text(), QStringLiteral("P1 -> P2"));
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("P2"));
    QCOMPARE(d.base().nEdit()->text(), QStringLiteral("1100.0000"));
    QVERIFY(d.second().nameEdit().text().isEmpty());
    QVERIFY(d.previousButton().isEnabled());
    type(d.second().nameEdit(), QStringLiteral("P4"));
    // P2 to P4 is 200 south and 200 west, giving azimuth 225 and HD = 200 sqrt 2 = 282.8427.
    QCOMPARE(d.resultCaption().text(), QStringLiteral("P2 -> P4"));
    QCOMPARE(d.hdEdit().text(), QStringLiteral("282.8427"));
    QCOMPARE(d.angleEdit().text(), degrees("225° 0' 0\""));
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("P4"));
    // Previous: the base goes back into the second point.
    d.previousButton().click();
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("P2"));
    QCOMPARE(d.second().nameEdit().text(), QStringLiteral("P4"));
    QCOMPARE(d.resultCaption().text(), QStringLiteral("P2 -> P4"));
    QVERIFY(!d.previousButton().isEnabled());
    // An empty second point leaves the base where it is.
    type(d.second().nameEdit(), QString());
    QCOMPARE(d.base().nameEdit().text(), QStringLiteral("P2"));
    QCOMPARE(f.count(), records);

    // Bearings.
    frontend::ValueFormat bearings;
    // angleNotation 1 shows bearings, so azimuth 225 reads S 45° W. The tool built after this
    // names its angle button after the notation too.
    bearings.distanceMode = 1;
    bearings.angleNotation = 1;
    f.document->model().setValueFormat(bearings);
    InverseDialog b(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(b));
    type(b.base().nameEdit(), QStringLiteral("P2"));
    type(b.second().nameEdit(), QStringLiteral("P4"));
    QCOMPARE(b.angleEdit().text(), degrees("S 45° 0' 0\" W"));
    DirectionDistanceDialog dd(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QCOMPARE(dd.angleButton().toolTip(), QStringLiteral("Pick Angle(Bearing) from 2 Points"));
    QVERIFY(f.messages().empty());
}

void CogoTest::intersectionOfLinesAndCircles() {
    Fixture f;
    IntersectionDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Intersection [lot.lvj]"));
    QCOMPARE(d.object(0).valueButton->toolTip(),
             QStringLiteral("Pick Radius/Angle(Azimuth) from 2 Points"));
    QCOMPARE(d.object(1).offsetButton->toolTip(), QStringLiteral("Pick Offset from 2 Points"));
    QVERIFY(activate(d));
    IntersectionDialog::Object& one = d.object(0);
    IntersectionDialog::Object& two = d.object(1);
    QCOMPARE(one.angleOffset->text(), degrees("0° 0' 0\""));

    // count is the number of solutions expected. aN, aE hold solution A, and bN, bE hold solution
    // B when there are two.
    struct Case {
        const char* name;
        bool circle1, circle2;
        const char* point1;
        const char* value1;
        const char* point2;
        const char* value2;
        const char* offset2;  // a leading "-": the other side
        int count;
        double aN, aE, bN, bE;
    };
    // P1 and P3 lie 100 apart on one northing. Circles of radius 100 about them meet at E 2050,
    // halfway between, and h = sqrt(100² - 50²) = 86.6025 either side.
    const double h = 100 * std::sqrt(0.75);
    // In line-circle, the east line through P1 at N 1000 meets the radius 50 circle about P3
    // (1000, 2100) at E 2150 and 2050. In the last line case, radius 5 with offset -10 leaves -5,
    // so there is no point.
    const Case cases[] = {
        {"line-line", false, false, "P1", "90", "P2", "180", "", 1, 1000, 2100, 0, 0},
        {"north-south, offset R", false, false, "P1", "90", "P3", "0", "5", 1, 1000, 2105, 0, 0},
        {"north-south, offset L", false, false, "P1", "90", "P3", "0", "-5", 1, 1000, 2095, 0, 0},
        {"parallel east-west", false, false, "P1", "90", "P3", "270", "", 0, 0, 0, 0, 0},
        {"parallel north-south", false, false, "P2", "0", "P3", "180", "", 0, 0, 0, 0, 0},
        {"line-circle", false, true, "P1", "90", "P3", "50", "", 2, 1000, 2150, 1000, 2050},
        {"circle-line", true, false, "P3", "50", "P1", "90", "", 2, 1000, 2150, 1000, 2050},
        {"line misses circle", false, true, "P2", "90", "P3", "50", "", 0, 0, 0, 0, 0},
        {"radius + offset below 0", false, true, "P1", "90", "P3", "5", "-10", 0, 0, 0, 0, 0},
        {"circles", true, true, "P1", "100", "P3", "100", "", 2, 1000 + h, 2050, 1000 - h, 2050},
        {"circles touching", true, true, "P1", "50", "P3", "50", "", 1, 1000, 2050, 0, 0},
        {"circles apart", true, true, "P1", "10", "P3", "10", "", 0, 0, 0, 0, 0},
        {"circles nested", true, true, "P1", "10", "P3", "500", "", 0, 0, 0, 0, 0},
        {"circles concentric", true, true, "P1", "10", "P1", "20", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const QByteArray label(c.name);
        (c.circle1 ? one.dist : one.line)->setChecked(true);
        (c.circle2 ? two.dist : two.line)->setChecked(true);
        // The labels follow the kind of each object: Radius and + for a circle, Angle and R for a
        // line. Only a line takes an angle offset.
        QCOMPARE(one.valueButton->text(), QString::fromLatin1(c.circle1 ? "Radius" : "Angle"));
        QCOMPARE(two.right->text(), QString::fromLatin1(c.circle2 ? "+" : "R"));
        QCOMPARE(two.angleOffsets->isEnabled(), !c.circle2);
        type(one.point->nameEdit(), QString::fromLatin1(c.point1));
        type(*one.value, QString::fromLatin1(c.value1));
        type(two.point->nameEdit(), QString::fromLatin1(c.point2));
        type(*two.value, QString::fromLatin1(c.value2));
        // Right is checked before each offset is typed. A case with a leading minus must therefore
        // end with Left checked and the number shown unsigned, such as 5.0000.
        two.right->setChecked(true);
        type(*two.offset, QString::fromLatin1(c.offset2));
        if (c.offset2[0] == '-') {
            QVERIFY2(two.left->isChecked(), label);
            QCOMPARE(two.offset->text(), QString::fromLatin1(c.offset2 + 1) + ".0000");
        }
        // Create is enabled for one or two solutions, but the choice of solution only for two.
        QCOMPARE(d.createButton().isEnabled(), c.count > 0);
        QCOMPARE(d.solutionBox().isEnabled(), c.count == 2);
        if (c.count == 0) {
            QVERIFY2(d.newN().text().isEmpty() && d.newE().text().isEmpty(), label);
            continue;
        }
        QVERIFY2(std::fabs(d.newN().value() - c.aN) < 1e-6, label);
        QVERIFY2(std::fabs(d.newE().value() - c.aE) < 1e-6, label);
        // The new Z comes from the first object's point: empty when that is P3, which has no
        // height, otherwise P1's 100.
        QCOMPARE(d.newZ().text(),
                 c.point1 == std::string("P3") ? QString() : QStringLiteral("100.0000"));
        if (c.count == 2) {
            QVERIFY(d.solutionA().isChecked());
            // Choosing B shows the second solution, and choosing A again brings the first back.
            d.solutionB().setChecked(true);
            QVERIFY2(std::fabs(d.newN().value() - c.bN) < 1e-6, label);
            QVERIFY2(std::fabs(d.newE().value() - c.bE) < 1e-6, label);
            d.solutionA().setChecked(true);
            QVERIFY2(std::fabs(d.newE().value() - c.aE) < 1e-6, label);
        }
    }
    QVERIFY(f.messages().empty());
}

void CogoTest::intersectionCreatesAndKeepsAngleOffsets() {
    Fixture f;
    IntersectionDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(d));
    IntersectionDialog::Object& one = d.object(0);
    IntersectionDialog::Object& two = d.object(1);
    // Each angle offset list starts with the single entry 90°.
    QCOMPARE(one.angleOffsets->count(), 1);
    QCOMPARE(one.angleOffsets->itemText(0), degrees("90° 0' 0\""));

    // A line from P1 at azimuth 0 turned by the 90 degree entry runs east.
    type(one.point->nameEdit(), QStringLiteral("P1"));
    type(*one.value, QStringLiteral("0"));
    one.angleOffsets->setFocus();
    one.angleOffsets->activated(0);
    QCOMPARE(one.angleOffset->text(), degrees("90° 0' 0\""));
    type(two.point->nameEdit(), QStringLiteral("P2"));
    type(*two.value, QStringLiteral("180"));
    QCOMPARE(d.newE().text(), QStringLiteral("2100.0000"));
    QCOMPARE(d.newN().text(), QStringLiteral("1000.0000"));

    // A typed angle offset joins both lists once.
    for (int again = 0; again < 2; ++again) {
        two.angleOffset->setFocus();
        QTest::keyClick(two.angleOffset, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(two.angleOffset, QStringLiteral("12.3"));
        QTest::keyClick(two.angleOffset, Qt::Key_Return);
    }
    QCOMPARE(d.angleOffsetValues().size(), std::size_t{2});
    for (const IntersectionDialog::Object* o : {&one, &two}) {
        QCOMPARE(o->angleOffsets->count(), 2);
        QCOMPARE(o->angleOffsets->itemText(1), degrees("12° 30' 0\""));
    }
    QCOMPARE(two.angleOffset->text(), degrees("12° 30' 0\""));
    QCOMPARE(one.angleOffset->text(), degrees("90° 0' 0\""));
    // The offset goes back to 0 so the second line again runs south and the point stays at (1000,
    // 2100).
    type(*two.angleOffset, QStringLiteral("0"));

    // A name the job holds: the message, nothing written.
    const int before = f.count();
    // P1 is taken, yet Create is enabled. Pressing it gives the message, writes nothing and
    // selects the name for retyping.
    type(d.newName(), QStringLiteral("p1"));
    QVERIFY(d.createButton().isEnabled());
    d.createButton().click();
    QCOMPARE(f.messages(), std::vector<std::string>{kExists});
    QCOMPARE(f.count(), before);
    QCOMPARE(d.newName().selectedText(), QStringLiteral("P1"));

    type(d.newName(), QStringLiteral("x1"));
    d.newCode().setText(QStringLiteral("CORNER"));
    d.createButton().click();
    // Four records are written: the tool's comment, one description per object and the point,
    // whose Z of 100 comes from P1.
    QCOMPARE(f.count(), before + 4);
    QCOMPARE(std::string(f.at(before).Notes), std::string("COGO: Intersection"));
    QCOMPARE(std::string(f.at(before + 1).Notes),
             std::string("Line: Pt=P1, N=1000.0000, E=2000.0000, Z=100.0000 Angle=90d 0' 0\", "
                         "Offset=0.0000"));
    QCOMPARE(std::string(f.at(before + 2).Notes),
             std::string("Line: Pt=P2, N=1100.0000, E=2100.0000, Z=105.0000 Angle=180d 0' 0\", "
                         "Offset=0.0000"));
    const SurveyRecord created = f.at(before + 3);
    QCOMPARE(std::string(created.PtNum), std::string("X1"));
    QCOMPARE(std::string(created.Code), std::string("CORNER"));
    QVERIFY(std::fabs(created.Northing - 1000.0) < 1e-6);
    QVERIFY(std::fabs(created.Easting - 2100.0) < 1e-6);
    QCOMPARE(created.Elev, 100.0);
    // The name stays, the rest is emptied and Create waits for a change.
    QCOMPARE(d.newName().text(), QStringLiteral("X1"));
    QVERIFY(d.newCode().text().isEmpty() && d.newE().text().isEmpty());
    // After writing, Create stays disabled until an input changes, so a second click adds nothing.
    QVERIFY(!d.createButton().isEnabled());
    d.createButton().click();
    QCOMPARE(f.count(), before + 4);

    // Found at once as a point of either object.
    type(two.point->nameEdit(), QStringLiteral("X1"));
    QVERIFY(two.point->found());
    QCOMPARE(two.point->eEdit()->text(), QStringLiteral("2100.0000"));

    // A circle's description holds its radius with the signed offset.
    two.dist->setChecked(true);
    type(two.point->nameEdit(), QStringLiteral("P3"));
    type(*two.value, QStringLiteral("60"));
    type(*two.offset, QStringLiteral("-10"));
    type(d.newName(), QStringLiteral("X2"));
    d.createButton().click();
    QCOMPARE(std::string(f.at(f.count() - 2).Notes),
             std::string("Dist: Pt=P3, N=1000.0000, E=2100.0000, Z= Radius=50.0000"));
    QVERIFY(std::fabs(f.at(f.count() - 1).Easting - 2150.0) < 1e-6);
    QVERIFY(f.messages().empty());
}

void CogoTest::selectTwoPointsHandsBackADirection() {
    Fixture f;
    DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(d));
    type(d.base().nameEdit(), QStringLiteral("P1"));
    d.angleButton().click();
    // A QPointer turns null once the dialog is deleted, which is how the checks below see it
    // close.
    QPointer<SelectTwoPointsDialog> s = d.selectTwoPoints();
    QVERIFY(s != nullptr);
    QCOMPARE(s->windowTitle(), QStringLiteral("Select 2 Points [lot.lvj]"));
    QCOMPARE(s->first().nameEdit().text(), QStringLiteral("P1"));
    QCOMPARE(s->first().pickButton().text(), QStringLiteral("Pnt 1"));
    QVERIFY(!s->okButton().isEnabled());
    // The base point and the buttons wait while it is open.
    QVERIFY(!d.angleButton().isEnabled() && !d.hdButton().isEnabled());
    QVERIFY(!d.base().nameEdit().isEnabled() && !d.base().pickButton().isEnabled());
    // Renaming the tool's job renames the open Select 2 Points too.
    d.renameJob(QStringLiteral("other.lvj"));
    QCOMPARE(s->windowTitle(), QStringLiteral("Select 2 Points [other.lvj]"));

    QVERIFY(activate(*s));
    s->second().nameEdit().setFocus();
    // p1 is the first point again. OK is enabled, but Enter shows the message and keeps the dialog
    // open.
    QTest::keyClicks(&s->second().nameEdit(), QStringLiteral("p1"));
    QVERIFY(s->okButton().isEnabled());
    QTest::keyClick(&s->second().nameEdit(), Qt::Key_Return);
    QCOMPARE(f.messages(), std::vector<std::string>{"Can't pick the same point."});
    QVERIFY(s != nullptr && s->isVisible());

    // A picked second point; Enter in it presses OK.
    s->second().pickButton().click();
    QCOMPARE(s->second().pickButton().text(), QStringLiteral("Cancel"));
    f.view->selectRecord(1);
    QCOMPARE(s->second().nameEdit().text(), QStringLiteral("P2"));
    QCOMPARE(s->second().pickButton().text(), QStringLiteral("Pnt 2"));
    s->second().nameEdit().setFocus();
    QTest::keyClick(&s->second().nameEdit(), Qt::Key_Return);
    // QTRY_VERIFY keeps processing events until the dialog is gone.
    QTRY_VERIFY(s == nullptr);
    // P1 to P2 hands azimuth 45 back to the tool.
    QCOMPARE(d.angleEdit().text(), degrees("45° 0' 0\""));
    QVERIFY(d.angleButton().isEnabled() && d.base().nameEdit().isEnabled());

    // HD from two points; Cancel hands back nothing.
    d.hdButton().click();
    s = d.selectTwoPoints();
    s->second().nameEdit().setText(QStringLiteral("P4"));
    // lookUp resolves the name set with setText, since no Tab has left the field.
    s->second().lookUp();
    s->okButton().click();
    QTRY_VERIFY(s == nullptr);
    QCOMPARE(d.hdEdit().text(), QStringLiteral("141.4214"));
    QCOMPARE(d.newN().text(), QStringLiteral("1100.0000"));
    d.hdButton().click();
    s = d.selectTwoPoints();
    // Cancel leaves HD as it was and enables the tool's buttons again.
    s->cancelButton().click();
    QTRY_VERIFY(s == nullptr);
    QCOMPARE(d.hdEdit().text(), QStringLiteral("141.4214"));
    QVERIFY(d.hdButton().isEnabled());

    // Closing the tool closes its Select 2 Points; the job window closing
    // closes the tool.
    d.angleButton().click();
    s = d.selectTwoPoints();
    // Closing the tool deletes its open Select 2 Points.
    d.close();
    QTRY_VERIFY(s == nullptr);
    d.show();
    // Destroying the view stands for the job window closing, and the tool ends up hidden even
    // though it was just shown.
    f.view.reset();
    QVERIFY(!d.isVisible());
    QVERIFY(f.messages().empty());
}

// The same inputs give linvale-cli and the tools the same records, feet and
// inches (the default display) and a bearing-free azimuth included.
void CogoTest::sameAsLinvaleCli() {
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.lvj"));
    // This writes a small job in the job file's text format, with CRLF lines, feet units and two
    // measured points. Both the command line and the fixture read it.
    std::ofstream(job.toStdString(), std::ios::binary)
        << "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Feet\r\n"
           "CO,Angle Units: Degrees\r\nCO,Zero azimuth: North\r\nCO,Coord Order: NEZ\r\n"
           "CO,C & R Adjustment: Off\r\n"
           "MP,P1,,1000.0000,2000.0000,100.0000,IP\r\n"
           "MP,P2,,1100.0000,2100.0000,105.0000,\r\n";
    // The records linvale-cli appends, read back from the job it wrote.
    auto cli = [&](std::vector<std::string> args, const char* out) {
        const std::string written = dir.filePath(QString::fromLatin1(out)).toStdString();
        args.insert(args.begin(), {"cogo", job.toStdString()});
        args.insert(args.end(), {"--append", "-o", written});
        std::istringstream in;
        std::ostringstream output;
        std::ostringstream errors;
        const int status = cli::run(args, in, output, errors, false);
        std::vector<SurveyRecord> appended;
        if (status != cli::kExitOk) {
            qWarning("%s", errors.str().c_str());
            return appended;
        }
        int err = 0;
        // Container 3 is used only here, beside the fixture's job 0, and is deleted again before
        // returning.
        CreateJob(3, &err);
        JobSettings settings{};
        const int count = frontend::loadDataFile(written, {}, LV_FILE_JOB, 3, settings).records;
        appended = records(3, count);
        DeleteTheJob(3, &err);
        return appended;
    };
    const std::vector<SurveyRecord> ddCli =
        cli({"direction-distance", "--base", "p1", "--angle", "45.3015", "--hd", "100.6.1.2",
             "--vd", "2", "--name", "n1", "--code", "TREE"},
            "dd.lvj");
    const std::vector<SurveyRecord> xCli =
        cli({"intersect", "--p1", "P1", "--value1", "0", "--angoff1", "90", "--p2", "P2", "--mode2",
             "dist", "--value2", "150", "--offset2", "-10", "--solution", "B", "--name", "X1"},
            "x.lvj");
    // At least three and four records must exist before tail takes the last ones, as tail counts
    // back from end.
    QVERIFY(ddCli.size() >= 3 && xCli.size() >= 4);
    // The last records: what Create appended.
    auto tail = [](const std::vector<SurveyRecord>& all, std::size_t n) {
        return std::vector<SurveyRecord>(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
    };

    // The fixture loads the same job with the feet-and-inches display and inserts no points of its
    // own.
    Fixture f(0, true, job);
    const int loaded = f.count();
    QVERIFY(loaded >= 2);
    DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("job.lvj"));
    QVERIFY(activate(d));
    type(d.base().nameEdit(), QStringLiteral("p1"));
    type(d.angleEdit(), QStringLiteral("45.3015"));
    type(d.hdEdit(), QStringLiteral("100.6.1.2"));
    type(d.vdEdit(), QStringLiteral("2"));
    type(d.newName(), QStringLiteral("n1"));
    d.newCode().setText(QStringLiteral("TREE"));
    d.createButton().click();
    d.close();

    IntersectionDialog x(*f.document, *f.view, QStringLiteral("job.lvj"));
    QVERIFY(activate(x));
    type(x.object(0).point->nameEdit(), QStringLiteral("P1"));
    type(*x.object(0).value, QStringLiteral("0"));
    // activated(0) chooses the 90° entry for the first line, matching --angoff1 90.
    x.object(0).angleOffsets->activated(0);
    x.object(1).dist->setChecked(true);
    type(x.object(1).point->nameEdit(), QStringLiteral("P2"));
    type(*x.object(1).value, QStringLiteral("150"));
    type(*x.object(1).offset, QStringLiteral("-10"));
    x.solutionB().setChecked(true);
    type(x.newName(), QStringLiteral("X1"));
    x.createButton().click();

    const std::vector<SurveyRecord> ours = records(0, f.count());
    // The job should hold the loaded records, three from Point Direction Distance and four from
    // Intersection.
    QCOMPARE(ours.size(), static_cast<std::size_t>(loaded) + 3 + 4);
    // Point names are compared only for records that are not comments, and coordinates within
    // 1e-4.
    auto same = [](const SurveyRecord& a, const SurveyRecord& b) {
        // (A comment line of the job file keeps the text only.)
        return a.SC == b.SC && std::string(a.Notes) == b.Notes &&
               (a.SC == LV_SC_CO || std::string(a.PtNum) == b.PtNum) &&
               std::string(a.Code) == b.Code && std::fabs(a.Northing - b.Northing) < 1e-4 &&
               std::fabs(a.Easting - b.Easting) < 1e-4 && std::fabs(a.Elev - b.Elev) < 1e-4;
    };
    // The Point Direction Distance records sit just before the last four, from end - 7 to end - 4.
    const std::vector<SurveyRecord> ourDd(ours.end() - 7, ours.end() - 4);
    const std::vector<SurveyRecord> theirDd = tail(ddCli, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        QVERIFY2(same(ourDd[i], theirDd[i]), ourDd[i].Notes);
    }
    const std::vector<SurveyRecord> ourX = tail(ours, 4);
    const std::vector<SurveyRecord> theirX = tail(xCli, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        QVERIFY2(same(ourX[i], theirX[i]), ourX[i].Notes);
    }
    // Feet and inches in the texts, "d" for the degree sign.
    QCOMPARE(std::string(ourDd[1].Notes),
             std::string("Pt=P1, N=1000' 0\", E=2000' 0\", Z=100' 0\", Angle=45d 30' 15\", "
                         "HD=100' 6 1/2\", VD=2' 0\""));
    QVERIFY(f.messages().empty());
}

void CogoTest::badInputWritesNothingWithoutAResult() {
    Fixture f;
    DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(d));
    const int records = f.count();
    // An unknown base without coordinates: no result, nothing written.
    type(d.base().nameEdit(), QStringLiteral("nope"));
    type(d.angleEdit(), QStringLiteral("45"));
    type(d.hdEdit(), QStringLiteral("10"));
    type(d.newName(), QStringLiteral("N1"));
    QVERIFY(d.newN().text().isEmpty());
    QVERIFY(!d.createButton().isEnabled());
    d.createButton().click();
    QCOMPARE(f.count(), records);

    // A zero and a huge distance still give a point; a name is cut to 16.
    type(d.base().nameEdit(), QStringLiteral("P1"));
    // HD 0 leaves the new point on P1, at N 1000.
    type(d.hdEdit(), QStringLiteral("0"));
    QCOMPARE(d.newN().text(), QStringLiteral("1000.0000"));
    type(d.hdEdit(), QStringLiteral("999999999999999999999999"));
    QVERIFY(!d.newN().text().isEmpty());
    // Seventeen letters are typed, and the field keeps the first 16 in capitals.
    type(d.newName(), QStringLiteral("abcdefghijklmnopq"));
    QCOMPARE(d.newName().text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    d.createButton().click();
    QCOMPARE(f.count(), records + 3);
    QCOMPARE(std::string(f.at(records + 2).PtNum), std::string("ABCDEFGHIJKLMNOP"));
    QVERIFY(std::isfinite(f.at(records + 2).Northing));

    // Circles of a huge radius about points close together meet far away;
    // circles of no radius do not meet.
    IntersectionDialog x(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(x));
    x.object(0).dist->setChecked(true);
    x.object(1).dist->setChecked(true);
    type(x.object(0).point->nameEdit(), QStringLiteral("P1"));
    type(x.object(1).point->nameEdit(), QStringLiteral("P2"));
    // Radius 1e24 about P1 and P2 gives a finite meeting point. Radius 0 about two distinct points
    // gives none, so Create is disabled and N is empty.
    for (const char* radius : {"999999999999999999999999", "0"}) {
        type(*x.object(0).value, QString::fromLatin1(radius));
        type(*x.object(1).value, QString::fromLatin1(radius));
        const bool meet = radius[0] == '9';
        QCOMPARE(x.createButton().isEnabled(), meet);
        QCOMPARE(std::isfinite(x.newN().value()) && !x.newN().text().isEmpty(), meet);
    }
    // Only the three records of the one Direction Distance create were written.
    QCOMPARE(f.count(), records + 3);
    QVERIFY(f.messages().empty());
}

void CogoTest::pictures() {
    // PNGs go under artefactFolder, created first. The feet-and-inches display is kept, so the new
    // N ends with an inch mark.
    const QString folder = artefactFolder();
    QVERIFY(QDir().mkpath(folder));
    Fixture f(0, true);
    DirectionDistanceDialog d(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(d));
    type(d.base().nameEdit(), QStringLiteral("P1"));
    type(d.angleEdit(), QStringLiteral("45.3015"));
    type(d.hdEdit(), QStringLiteral("100.6.1.2"));
    type(d.newName(), QStringLiteral("N1"));
    QVERIFY(d.newN().text().endsWith(QLatin1Char('"')));
    QVERIFY(d.grab().save(folder + QStringLiteral("/cogo-direction-distance.png")));
    d.angleButton().click();
    SelectTwoPointsDialog* s = d.selectTwoPoints();
    QVERIFY(s != nullptr);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));
    QVERIFY(s->grab().save(folder + QStringLiteral("/cogo-select-2-points.png")));
    // Cancel closes Select 2 Points before the next tool is opened.
    s->cancelButton().click();

    InverseDialog inverse(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(inverse));
    type(inverse.base().nameEdit(), QStringLiteral("P1"));
    type(inverse.second().nameEdit(), QStringLiteral("P2"));
    QVERIFY(inverse.grab().save(folder + QStringLiteral("/cogo-inverse.png")));

    IntersectionDialog x(*f.document, *f.view, QStringLiteral("lot.lvj"));
    QVERIFY(activate(x));
    x.object(1).dist->setChecked(true);
    type(x.object(0).point->nameEdit(), QStringLiteral("P1"));
    type(*x.object(0).value, QStringLiteral("90"));
    type(x.object(1).point->nameEdit(), QStringLiteral("P3"));
    type(*x.object(1).value, QStringLiteral("50"));
    // The line meets the circle in two points, so the solution choice shows enabled in the
    // picture.
    QVERIFY(x.solutionBox().isEnabled());
    QVERIFY(x.grab().save(folder + QStringLiteral("/cogo-intersection.png")));
}

// QTEST_MAIN supplies main, creating the QApplication the widgets need and running each slot.
QTEST_MAIN(CogoTest)
#include "cogo_test.moc"
