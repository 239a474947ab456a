// The settings dialogs with their real widgets: the job settings sheet, the
// export options sheet and the option dialogs of the exports, the ASCII
// field format dialog in its four modes, and the Settings and Options
// buttons of the Import and Export Job dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "application.h"
#include "field_format_dialog.h"
#include "file_dialogs.h"
#include "linvale/frontend/settings_rules.h"
#include "linvale/linvale.h"
#include "linvale/platform/ui_host.h"
#include "qt_dialogs.h"
#include "scripted.h"
#include "settings_actions.h"
#include "settings_dialogs.h"

using namespace linvale;
using namespace linvale::app;
using frontend::FieldFormatModel;
using frontend::FieldMode;

// Qt Test fixture: each private slot is a test run in order. A slot ending in _data fills the
// table of rows for the slot of the same name, which runs once per row. initTestCase runs once
// before all of them, and init runs before each test.
class SettingsDialogsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Points both settings hives into the temporary directory and installs the scripted host.
    // Every message box the dialogs raise is then recorded instead of shown.
    void initTestCase();
    // Resets what one test could leave for the next: recorded messages, scripted answers, the
    // sheet's remembered page and both hive files.
    void init();

    void sheetShowsTheScratchAndStoresEveryPage();
    void sheetRemembersItsPageAndCancelChangesNothing();
    void mapFactorIsCheckedOnOk_data();
    void mapFactorIsCheckedOnOk();
    void coefficientIsForcedWhileTyped_data();
    void coefficientIsForcedWhileTyped();
    void valuesTheListsCannotShowStayUntouched();

    void exportOptionsSheet();
    void textHeightRefusals_data();
    void textHeightRefusals();
    void decimalPlacesTakeOneDigitFromOneToNine();
    void civilsoftAndFbkStoreTheirChoice();

    void fieldFormatOpensInEachMode_data();
    void fieldFormatOpensInEachMode();
    void fieldFormatListsArrowsAndMoves();
    void fieldFormatDelimiters();
    void fieldFormatOkStoresOrRefuses();

    void importSettingsAndFormatOptions();
    void fileDialogButtons();
    void fileDialogButtonsOpenTheRealDialogs();
    void firstRunSetupRunsTheSettingsDialogs();
    void foreignSettingsSurviveConfirmedDialogs_data();
    void foreignSettingsSurviveConfirmedDialogs();

  private:
    // Holds the two hive files for the whole run. QTemporaryDir deletes the directory when the
    // fixture is destroyed.
    QTemporaryDir m_dir;
    // Records the text of every message box in `messages`. `answers` stays empty, so each box
    // returns its default answer. Tests compare `messages` to tell a refused OK from an accepted
    // one.
    test::ScriptedHost m_host;
    // Created in initTestCase, after the hive paths are set, and kept for the fixture's lifetime
    // so the scripted host stays installed.
    std::unique_ptr<ui::InstalledHost> m_installed;
};

namespace {

// Value-initialised settings with metres and degrees, a factor of 1.0 and a coefficient of 0.132.
// The sheet shows that factor as "1.00000000", the text a refused factor is put back to.
JobSettings metreSettings() {
    JobSettings s{};
    s.dist_unit = 'M';
    s.angle_unit = 'D';
    s.scale_factor = 1.0;
    s.cr_coefficient = 0.132;
    return s;
}

// Every field of two job settings alike, the units and carried values too.
bool same(const JobSettings& a, const JobSettings& b) {
    // Adds the units, the temperature and pressure values and their units to the fields
    // jobSettingsChanged compares. Two settings are the same only if all of these agree.
    return !frontend::jobSettingsChanged(a, b) && a.dist_unit == b.dist_unit &&
           a.angle_unit == b.angle_unit && a.temperature == b.temperature &&
           a.temperature_unit == b.temperature_unit && a.pressure == b.pressure &&
           a.pressure_unit == b.pressure_unit;
}

// Texts of the list's rows, top to bottom. Tests join them with ',' or compare them with a
// QStringList.
QStringList items(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.item(i)->text();
    }
    return texts;
}

// Searches every descendant push button, not only direct children, and returns the first whose
// text matches exactly. Returns nullptr when none does, which callers check before clicking.
QPushButton* button(QWidget& parent, const QString& text) {
    for (auto* b : parent.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

// Types `text` into `edit`, replacing what it holds.
void retype(QWidget* edit, const QString& text) {
    // Ctrl+A then Delete empties the field by keystrokes, so each following character passes
    // through the widget's per-key checks as if the user typed it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace

// If the temporary directory cannot be made, the whole run fails here rather than writing settings
// elsewhere.
void SettingsDialogsTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The variables must be set before any Profile is created, because Profile::forProgram in each
    // test reads and writes these files.
    qputenv("LINVALE_MACHINE_HIVE", (m_dir.path() + "/machine.reg").toUtf8());
    qputenv("LINVALE_USER_HIVE", (m_dir.path() + "/user.reg").toUtf8());
    // From here on, message boxes raised by the dialogs go to m_host.
    m_installed = std::make_unique<ui::InstalledHost>(m_host);
}

void SettingsDialogsTest::init() {
    m_host.messages.clear();
    m_host.answers.clear();
    // Without this, a sheet closed by an earlier test would open on that test's page instead of
    // the Misc page.
    JobSettingsSheet::forgetPage();
    // Removing both hives makes each test start with no stored settings, so the dialogs open on
    // their defaults.
    QFile::remove(m_dir.path() + "/user.reg");
    QFile::remove(m_dir.path() + "/machine.reg");
}

// ---- Job settings sheet ------------------------------------------------------

// Opening shows the factor with 8 decimals, the coefficient with 3, the
// flags enabling their fields, the Misc page first; OK takes every page.
void SettingsDialogsTest::sheetShowsTheScratchAndStoresEveryPage() {
    // scale_adjust 1 turns map projection on while cr_adjust stays 0. The factor field is
    // therefore enabled and the coefficient field is not. zero_va 2, coord_order 1 and distance 1
    // give the texts checked below.
    JobSettings scratch = metreSettings();
    scratch.scale_adjust = 1;
    scratch.scale_factor = 0.99961234;
    scratch.cr_coefficient = 0.2;
    scratch.zero_va = 2;
    scratch.coord_order = 1;
    int distance = 1;
    int angle = 0;
    JobSettingsSheet sheet(QStringLiteral("Settings for topo.lvj"), scratch, distance, angle);
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Settings for topo.lvj"));
    QCOMPARE(sheet.pages().count(), 3);
    QCOMPARE(sheet.pages().tabText(0), QStringLiteral("Adjustment"));
    QCOMPARE(sheet.pages().tabText(1), QStringLiteral("Misc"));
    QCOMPARE(sheet.pages().tabText(2), QStringLiteral("Input/Display"));
    QCOMPARE(sheet.pages().currentIndex(), int(JobSettingsSheet::MiscPage));
    QCOMPARE(sheet.mapFactor().text(), QStringLiteral("0.99961234"));
    QCOMPARE(sheet.coefficient().currentText(), QStringLiteral("0.200"));
    // The list holds the standard 0.132 first and the scratch's 0.200 as a second item, shown with
    // three decimals.
    QCOMPARE(sheet.coefficient().count(), 2);
    QCOMPARE(sheet.coefficient().itemText(0), QStringLiteral("0.132"));
    QVERIFY(sheet.mapFactor().isEnabled());
    QVERIFY(!sheet.coefficient().isEnabled());
    // The check boxes enable and disable their fields as soon as they change, not only when the
    // sheet opens.
    sheet.curvatureRefraction().setChecked(true);
    QVERIFY(sheet.coefficient().isEnabled());
    // With map projection off, OK stores scale_adjust 0 but still keeps the factor 0.99961234, as
    // checked after accept.
    sheet.mapProjection().setChecked(false);
    QVERIFY(!sheet.mapFactor().isEnabled());
    QCOMPARE(sheet.verticalAngle().currentText(), QStringLiteral("Horizontal"));
    QCOMPARE(sheet.coordinateOrder().currentText(), QStringLiteral("ENZ"));
    QCOMPARE(sheet.distanceDisplay().currentText(), QStringLiteral("Decimal Feet / Metric"));
    QVERIFY(button(sheet, QStringLiteral("Help")) != nullptr);

    sheet.seaLevel().setChecked(true);
    // Index 0 is 0.132, so OK replaces the scratch's 0.2 with it.
    sheet.coefficient().setCurrentIndex(0);
    sheet.verticalAngle().setCurrentIndex(3);
    sheet.coordinateOrder().setCurrentIndex(0);
    sheet.horizontalAngle().setCurrentIndex(1);
    sheet.azimuth().setCurrentIndex(1);
    sheet.distanceDisplay().setCurrentIndex(0);
    sheet.angleNotation().setCurrentIndex(1);
    // OK takes the values of all three pages even though only the Misc page was current.
    sheet.accept();
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(scratch.scale_adjust, 0);
    QCOMPARE(scratch.scale_factor, 0.99961234);
    QCOMPARE(scratch.cr_adjust, 1);
    QCOMPARE(scratch.cr_coefficient, 0.132);
    QCOMPARE(scratch.sea_level_adjust, 1);
    QCOMPARE(scratch.zero_va, 3);
    QCOMPARE(scratch.coord_order, 0);
    QCOMPARE(scratch.ha_raw_data, 1);
    QCOMPARE(scratch.zero_azimuth, 1);
    QCOMPARE(scratch.dist_unit, 'M');
    QCOMPARE(distance, 0);
    QCOMPARE(angle, 1);
    // No message means OK passed every check on the first try.
    QVERIFY(m_host.messages.empty());
}

// The page a sheet closed on (OK or Cancel) is the next one's; Cancel
// leaves the scratch and the display choices as they were.
void SettingsDialogsTest::sheetRemembersItsPageAndCancelChangesNothing() {
    // The copy lets `same` show that Cancel left every field, units included, untouched.
    JobSettings scratch = metreSettings();
    const JobSettings before = scratch;
    int distance = 0;
    int angle = 0;
    {
        // Each sheet lives in its own block, so the next one is built only after this one is
        // destroyed. The remembered page is held by the class, not by a sheet.
        JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
        sheet.pages().setCurrentIndex(JobSettingsSheet::DisplayPage);
        sheet.distanceDisplay().setCurrentIndex(1);
        sheet.verticalAngle().setCurrentIndex(1);
        // Cancel does not check the factor, so "junk" raises no message and is not stored.
        sheet.mapFactor().setText(QStringLiteral("junk"));
        sheet.reject();
    }
    QVERIFY(same(scratch, before));
    QCOMPARE(distance, 0);
    // The page is remembered even though the sheet was closed with Cancel.
    QCOMPARE(JobSettingsSheet::rememberedPage(), int(JobSettingsSheet::DisplayPage));
    {
        JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
        QCOMPARE(sheet.pages().currentIndex(), int(JobSettingsSheet::DisplayPage));
        sheet.pages().setCurrentIndex(JobSettingsSheet::AdjustmentPage);
        // metreSettings keeps map projection off and the factor at 1.0, so this OK succeeds and
        // records the Adjustment page.
        sheet.accept();
    }
    JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
    QCOMPARE(sheet.pages().currentIndex(), int(JobSettingsSheet::AdjustmentPage));
}

// Rows for the factor check. `stored` is what the scratch holds afterwards. A refused row keeps
// metreSettings' 1.0, and an accepted row takes the typed number.
void SettingsDialogsTest::mapFactorIsCheckedOnOk_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("mapOn");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::addColumn<double>("stored");
    const QString invalid = QStringLiteral("Invalid value for Map Projection Factor.");
    const QString range = QStringLiteral(
        "Invalid Map Projection Factor. Value must be within the range of 0.999 to 1.001.");
    QTest::newRow("in range") << "1.0005" << true << QString() << 1.0005;
    QTest::newRow("low end") << "0.999" << true << QString() << 0.999;
    QTest::newRow("high end") << "1.001" << true << QString() << 1.001;
    // With map projection on, 1.0015 is outside 0.999 to 1.001 and gets the range message. The
    // next row shows the same text accepted when projection is off.
    QTest::newRow("out of range, on") << "1.0015" << true << range << 1.0;
    QTest::newRow("out of range, off") << "1.0015" << false << QString() << 1.0015;
    QTest::newRow("negative, on") << "-1" << true << range << 1.0;
    // A number this large still parses, so it gets the range message, not the invalid-value one.
    QTest::newRow("huge, on") << "99999999999999999999" << true << range << 1.0;
    QTest::newRow("many decimals") << "1.000012345678901" << true << QString() << 1.000012345678901;
    QTest::newRow("letters") << "abc" << true << invalid << 1.0;
    // Text that is no number is refused even with projection off; only the range check depends on
    // the check box.
    QTest::newRow("letters, off") << "abc" << false << invalid << 1.0;
    QTest::newRow("empty") << "" << true << invalid << 1.0;
    QTest::newRow("two points") << "1.0.1" << false << invalid << 1.0;
}

// OK refuses a factor that is no number, or out of 0.999 to 1.001 with map
// projection on: the message, the factor shown at opening back, the sheet
// still open on the Adjustment page, the scratch untouched.
void SettingsDialogsTest::mapFactorIsCheckedOnOk() {
    // On refusal the sheet must stay open on the Adjustment page, show the factor it opened with,
    // and store nothing.
    QFETCH(QString, typed);
    QFETCH(bool, mapOn);
    QFETCH(QString, message);
    QFETCH(double, stored);
    JobSettings scratch = metreSettings();
    scratch.scale_adjust = 1;
    int distance = 0;
    int angle = 0;
    JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
    // Shown so that isVisible after a refused OK proves the sheet stayed open.
    sheet.show();
    sheet.mapFactor().setText(typed);
    sheet.mapProjection().setChecked(mapOn);
    // A marker change on another page: zero_va stays 0 while OK is refused and becomes 1 once OK
    // succeeds, showing whether the sheet's values were taken.
    sheet.verticalAngle().setCurrentIndex(1);
    sheet.accept();
    if (message.isEmpty()) {
        QVERIFY(m_host.messages.empty());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QCOMPARE(scratch.scale_factor, stored);
        QCOMPARE(scratch.scale_adjust, mapOn ? 1 : 0);
        return;
    }
    QCOMPARE(m_host.messages, std::vector<std::string>{message.toStdString()});
    QVERIFY(sheet.isVisible());
    QCOMPARE(sheet.pages().currentIndex(), int(JobSettingsSheet::AdjustmentPage));
    // Opening text of metreSettings' 1.0 with eight decimals.
    QCOMPARE(sheet.mapFactor().text(), QStringLiteral("1.00000000"));
    QCOMPARE(scratch.scale_factor, stored);
    QCOMPARE(scratch.zero_va, 0);  // nothing is taken from a refused sheet
    // The restored factor is accepted.
    sheet.accept();
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(scratch.zero_va, 1);
}

// Rows for the coefficient: typed keys, the text left in the field, the number of corrections and
// the value OK stores. For "long", "0.123" is accepted as typed, and each of the four following
// digits is refused with one message, leaving "0.123".
void SettingsDialogsTest::coefficientIsForcedWhileTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("messages");  // one per keystroke that was corrected
    QTest::addColumn<double>("stored");
    QTest::newRow("1.5") << "1.5"
                         << "0.5" << 1 << 0.5;
    QTest::newRow("0.1325") << "0.1325"
                            << "0.132" << 1 << 0.132;
    QTest::newRow("0.2") << "0.2"
                         << "0.2" << 0 << 0.2;
    QTest::newRow("letters") << "0.ab"
                             << "0.00" << 2 << 0.0;
    QTest::newRow("comma") << "0,14"
                           << "0.14" << 1 << 0.14;
    QTest::newRow("negative") << "-0.13"
                              << "0.013" << 3 << 0.013;
    QTest::newRow("long") << "0.1234567"
                          << "0.123" << 4 << 0.123;
}

// Every keystroke that breaks the form 0.NNN is corrected at once with
// "C&R Coefficient must be in 0.NNN format."; OK takes the corrected text.
void SettingsDialogsTest::coefficientIsForcedWhileTyped() {
    // Keystrokes are sent one at a time, so each is checked against the 0.NNN form as it arrives.
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, messages);
    QFETCH(double, stored);
    JobSettings scratch = metreSettings();
    // cr_adjust 1 enables the coefficient field so it takes keystrokes.
    scratch.cr_adjust = 1;
    int distance = 0;
    int angle = 0;
    JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
    // The coefficient is an editable combo box; the typing goes to its line edit.
    QLineEdit* edit = sheet.coefficient().lineEdit();
    QCOMPARE(edit->maxLength(), 7);
    // clear() sends no keystroke, so only the typed characters count as messages.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(static_cast<int>(m_host.messages.size()), messages);
    for (const std::string& message : m_host.messages) {
        QCOMPARE(message, std::string("C&R Coefficient must be in 0.NNN format."));
    }
    sheet.accept();
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(scratch.cr_coefficient, stored);
}

// A job file written elsewhere may hold values the lists and boxes cannot
// show. Confirming the sheet without touching them keeps them all, so the
// job reads as unchanged; what the user does change is taken.
void SettingsDialogsTest::valuesTheListsCannotShowStayUntouched() {
    // Every field gets a value the lists and check boxes cannot show. scale_adjust 4 is non-zero,
    // so map projection opens checked, and the factor 1.234567890123 is out of range.
    JobSettings scratch = metreSettings();
    scratch.zero_va = 7;
    scratch.coord_order = -2;
    scratch.ha_raw_data = 5;
    scratch.zero_azimuth = 9;
    scratch.scale_adjust = 4;
    scratch.cr_adjust = -1;
    scratch.sea_level_adjust = 2;
    scratch.scale_factor = 1.234567890123;
    scratch.cr_coefficient = 0.13249;
    const JobSettings before = scratch;
    int distance = 6;
    int angle = -3;
    {
        JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
        // A vertical angle the list has no entry for shows as row 0. OK must still keep the stored
        // 7.
        QCOMPARE(sheet.verticalAngle().currentIndex(), 0);
        QVERIFY(sheet.mapProjection().isChecked());
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Rejected));  // the factor is out of range
        // Toggling the box and retyping the same factor does not get past the range check while
        // projection stays on.
        sheet.mapProjection().setChecked(false);
        sheet.mapProjection().setChecked(true);
        sheet.mapFactor().setText(QStringLiteral("1.234567890123"));
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
    }
    // Drops the two range messages, so the next block can show it raised none.
    m_host.messages.clear();
    {
        JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
        // With projection off the factor is not range-checked, so OK succeeds and scale_adjust
        // becomes 0. Restoring scale_adjust afterwards shows every other stored value, the 0.13249
        // coefficient included, survived.
        sheet.mapProjection().setChecked(false);
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }
    QVERIFY(m_host.messages.empty());
    QCOMPARE(scratch.scale_adjust, 0);
    scratch.scale_adjust = before.scale_adjust;
    QVERIFY(same(scratch, before));
    // Display choices the lists cannot show also come back unchanged.
    QCOMPARE(distance, 6);
    QCOMPARE(angle, -3);

    JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
    sheet.mapProjection().setChecked(false);
    // Only the changed lists are taken: coord_order and distance change, while the untouched
    // zero_va 7 and angle -3 stay.
    sheet.coordinateOrder().setCurrentIndex(1);
    sheet.distanceDisplay().setCurrentIndex(1);
    sheet.accept();
    QCOMPARE(scratch.coord_order, 1);
    QCOMPARE(scratch.zero_va, 7);
    QCOMPARE(distance, 1);
    QCOMPARE(angle, -3);
}

// ---- Export options -----------------------------------------------------------

// "Export Options...": the DXF page and the Coordinate Exports page, OK
// storing both, 2D as 0 and 3D as 1, Space as 2 and Comma as 1; Cancel
// storing nothing.
void SettingsDialogsTest::exportOptionsSheet() {
    // The text height shows with four decimals, so 0.25 appears as "0.2500". The dimension group
    // opens on 3D (1) and the delimiters on Comma.
    frontend::ExportOptions options;
    options.includeCodes = true;
    options.includeStakeout = false;
    options.textHeight = 0.25;
    options.precision = 3;
    const frontend::ExportOptions before = options;
    {
        ExportOptionsSheet sheet(options);
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Export Options..."));
        QCOMPARE(sheet.pages().tabText(0), QStringLiteral("DXF"));
        QCOMPARE(sheet.pages().tabText(1), QStringLiteral("Coordinate Exports"));
        QCOMPARE(sheet.dxf().textHeight().text(), QStringLiteral("0.2500"));
        QVERIFY(sheet.dxf().codes().isChecked());
        QCOMPARE(sheet.decimals().value(), 3);
        QCOMPARE(sheet.dimensions().value(), 1);
        QCOMPARE(sheet.delimiters().checkedId(), int(LV_ASCII_COMMA));
        sheet.dxf().stakeout().setChecked(true);
        // Button 0 is 2D. The Cancel that follows drops it and the stakeout change, so ascii3D
        // stays 1.
        sheet.dimensions().buttons().button(0)->click();
        sheet.reject();
    }
    QCOMPARE(options.includeStakeout, before.includeStakeout);
    QCOMPARE(options.ascii3D, 1);

    ExportOptionsSheet sheet(options);
    sheet.dxf().codes().setChecked(false);
    sheet.dxf().stakeout().setChecked(true);
    sheet.dxf().textHeight().setText(QStringLiteral("2.5"));
    sheet.dimensions().buttons().button(0)->click();
    // Delimiter buttons use the LV_ASCII constants as their ids, so the id clicked is the value
    // stored.
    sheet.delimiters().button(LV_ASCII_SPACE)->click();
    sheet.decimals().setValue(9);
    sheet.accept();
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QVERIFY(!options.includeCodes);
    QVERIFY(options.includeStakeout);
    QCOMPARE(options.textHeight, 2.5);
    QCOMPARE(options.ascii3D, 0);
    QCOMPARE(options.asciiDelimiter, int(LV_ASCII_SPACE));
    QCOMPARE(options.precision, 9);
    QVERIFY(m_host.messages.empty());
}

// Text heights OK must refuse: not a number, or not above 0.
void SettingsDialogsTest::textHeightRefusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("zero decimals") << "0.0000";
    QTest::newRow("negative") << "-1.5";
    QTest::newRow("decimal comma") << "1,5";
}

// A text height that is no number above 0: "Invalid value.", the field
// shows 1.0000, the sheet or dialog stays open and nothing is stored.
void SettingsDialogsTest::textHeightRefusals() {
    QFETCH(QString, typed);
    frontend::ExportOptions options;
    options.textHeight = 0.5;
    options.includeCodes = true;
    const frontend::ExportOptions before = options;

    ExportOptionsSheet sheet(options);
    // Shown, and moved to the Coordinate Exports page, so the refusal's return to page 0 and the
    // sheet staying open can both be seen.
    sheet.show();
    sheet.pages().setCurrentIndex(1);
    sheet.dxf().textHeight().setText(typed);
    // Changes on both pages alongside the bad height. A refused OK stores none of them, as the
    // three comparisons after it show.
    sheet.dxf().codes().setChecked(false);
    sheet.decimals().setValue(8);
    sheet.accept();
    QCOMPARE(m_host.messages, std::vector<std::string>{"Invalid value."});
    QVERIFY(sheet.isVisible());
    QCOMPARE(sheet.pages().currentIndex(), 0);
    QCOMPARE(sheet.dxf().textHeight().text(), QStringLiteral("1.0000"));
    QCOMPARE(options.textHeight, before.textHeight);
    QCOMPARE(options.includeCodes, before.includeCodes);
    QCOMPARE(options.precision, before.precision);
    // The height restored to 1.0000 is valid, so this OK stores 1.0.
    sheet.accept();
    QCOMPARE(options.textHeight, 1.0);

    m_host.messages.clear();
    // The stand-alone DXF dialog applies the same rule to its six-character field.
    DxfOptionsDialog dialog(options);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("DXF Export Options"));
    QCOMPARE(dialog.panel().textHeight().maxLength(), 6);
    dialog.show();
    dialog.panel().textHeight().setText(typed);
    dialog.accept();
    QCOMPARE(m_host.messages, std::vector<std::string>{"Invalid value."});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.panel().textHeight().text(), QStringLiteral("1.0000"));
}

// A decimal places field holds one digit from 1 to 9: a non-digit or 0
// typed, or an empty field left, sets it to 1 with "Please input numbers
// from 1 to 9."; the arrows stay within 1 to 9.
void SettingsDialogsTest::decimalPlacesTakeOneDigitFromOneToNine() {
    const std::string range = "Please input numbers from 1 to 9.";
    // Starts at 4. Every row of the table first sets 5, so a row's result is never the previous
    // row's.
    DecimalPlacesBox box(4);
    QCOMPARE(box.minimum(), 1);
    QCOMPARE(box.maximum(), 9);
    struct Typed {
        const char* text;
        int value;
        bool refused;
    };
    // Each row gives the key typed, the value it leaves and whether it was refused. A refused key
    // leaves 1 and one range message; digits 1 to 9 are taken as they are.
    for (const Typed& t : {Typed{"7", 7, false}, Typed{"0", 1, true}, Typed{"a", 1, true},
                           Typed{"9", 9, false}, Typed{"-", 1, true}, Typed{" ", 1, true}}) {
        m_host.messages.clear();
        box.setValue(5);
        retype(&box, QString::fromLatin1(t.text));
        QCOMPARE(box.value(), t.value);
        QCOMPARE(box.text(), QString::number(t.value));
        QCOMPARE(int(m_host.messages.size()), t.refused ? 1 : 0);
        if (t.refused) {
            QCOMPARE(m_host.messages[0], range);
        }
    }
    // A second character cannot be typed: "78" stays "7".
    box.setValue(5);
    // Only one character fits: the 8 is not taken, so the value stays 7.
    retype(&box, QStringLiteral("78"));
    QCOMPARE(box.value(), 7);

    m_host.messages.clear();
    // Emptied without keystrokes, so no message comes until focus leaves. The focus-out event then
    // sets 1 and raises the message.
    box.findChild<QLineEdit*>()->clear();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
    QCOMPARE(box.value(), 1);
    QCOMPARE(box.text(), QStringLiteral("1"));
    QCOMPARE(m_host.messages, std::vector<std::string>{range});

    box.setValue(9);
    // At 9 the up arrow has no effect; at 1 the down arrow has none.
    box.stepUp();
    QCOMPARE(box.value(), 9);
    box.setValue(1);
    box.stepDown();
    QCOMPARE(box.value(), 1);
    // The constructor limits the count to 9.
    DecimalPlacesBox huge(99);  // a count no dialog would give
    QCOMPARE(huge.value(), 9);
}

void SettingsDialogsTest::civilsoftAndFbkStoreTheirChoice() {
    frontend::ExportOptions options;
    {
        CivilSoftOptionsDialog dialog(options);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CivilSoft Export Options"));
        QCOMPARE(dialog.dimensions().value(), 1);
        // The decimals field opens on the stored civilsoftDecimals.
        QCOMPARE(dialog.decimals().value(), options.civilsoftDecimals);
        dialog.dimensions().buttons().button(0)->click();
        dialog.decimals().setValue(2);
        // Cancel leaves civilsoft3D at 1 despite the 2D click and the decimals change.
        dialog.reject();
    }
    QCOMPARE(options.civilsoft3D, 1);
    {
        CivilSoftOptionsDialog dialog(options);
        dialog.dimensions().buttons().button(0)->click();
        dialog.decimals().setValue(2);
        dialog.accept();
    }
    QCOMPARE(options.civilsoft3D, 0);
    QCOMPARE(options.civilsoftDecimals, 2);
    {
        // The FBK dialog stores its own flag. Its changes must not reach civilsoft3D, checked at
        // the end.
        FbkOptionsDialog dialog(options);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("SoftDesk FBK Export Options"));
        dialog.dimensions().buttons().button(0)->click();
        dialog.accept();
    }
    QCOMPARE(options.fbk3D, 0);
    {
        FbkOptionsDialog dialog(options);
        QCOMPARE(dialog.dimensions().value(), 0);
        dialog.dimensions().buttons().button(1)->click();
        dialog.accept();
    }
    QCOMPARE(options.fbk3D, 1);
    QCOMPARE(options.civilsoft3D, 0);
}

// ---- The field format dialog ------------------------------------------------

void SettingsDialogsTest::fieldFormatOpensInEachMode_data() {
    // The mode is the int value of FieldMode: 0 import, 1 export, 2 RaptorB upload, 3 plain
    // upload. Import hides the decimals. Both uploads show 4 decimals and lock the delimiters and
    // decimals, while export shows options.precision.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("decimalsShown");
    QTest::addColumn<bool>("editable");  // delimiters and decimals
    QTest::newRow("import") << 0 << "ASCII Coordinate File Field Format [Import]"
                            << "PtName,N,E,Z,Code" << 6 << false << true;
    QTest::newRow("export") << 1 << "ASCII Coordinate File Field Format [Export]"
                            << "PtName,N,E,Z,Code" << 6 << true << true;
    QTest::newRow("RaptorB upload") << 2 << "RaptorB Upload Field Definition"
                                    << "PtName,PtNameID,N,E,Z,Code" << 4 << true << false;
    QTest::newRow("plain upload") << 3 << "RaptorB Upload Field Definition"
                                  << "PtName,E,N,Z,Code" << 4 << true << false;
}

void SettingsDialogsTest::fieldFormatOpensInEachMode() {
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, format);
    QFETCH(int, decimals);
    QFETCH(bool, decimalsShown);
    QFETCH(bool, editable);
    // The hives were removed in init, so each mode opens on its default definition.
    frontend::Profile profile = frontend::Profile::forProgram();
    frontend::ExportOptions options;
    options.precision = 6;
    FieldFormatDialog dialog(static_cast<FieldMode>(mode), profile, options, 1);
    // QWidget::isVisible is false for any widget whose window is hidden, so the dialog is shown
    // before the decimals group is checked.
    dialog.show();
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.format().text(), format);
    QCOMPARE(items(dialog.selected()).join(','), format);
    // Blank is always offered. PtNameID is offered only when the format does not already hold it.
    QStringList offered = {QStringLiteral("Blank"), QStringLiteral("PtNameID")};
    if (format.contains(QLatin1String("PtNameID"))) {
        offered.removeLast();
    }
    QCOMPARE(items(dialog.options()), offered);
    QCOMPARE(dialog.delimiters().checkedId(), FieldFormatModel::kComma);
    QCOMPARE(dialog.decimalsGroup().isVisible(), decimalsShown);
    QCOMPARE(dialog.decimals().value(), decimals);
    QCOMPARE(dialog.decimals().isEnabled(), editable);
    for (QAbstractButton* b : dialog.delimiters().buttons()) {
        QCOMPARE(b->isEnabled(), editable);
    }
    QCOMPARE(dialog.upButton().text(), QStringLiteral("Move Up"));
    QCOMPARE(dialog.addButton().text(), QStringLiteral("->"));
}

// "->" puts the chosen option before the selected field (which stays
// selected) or at the end; Blank may go in any number of times; "<-" takes
// the selected field back; Move Up and Down keep it selected; the Format
// line follows every change.
void SettingsDialogsTest::fieldFormatListsArrowsAndMoves() {
    frontend::Profile profile = frontend::Profile::forProgram();
    // A three-field definition leaves Blank, PtNameID, Z and Code offered, in that order.
    QVERIFY(profile.writeString("ASCII", "Export", "PtName,N,E"));
    frontend::ExportOptions options;
    FieldFormatDialog dialog(FieldMode::Export, profile, options, 0);
    QListWidget& offered = dialog.options();
    QListWidget& chosen = dialog.selected();
    QCOMPARE(items(offered), (QStringList{"Blank", "PtNameID", "Z", "Code"}));

    // Nothing selected: appended, in the order chosen.
    offered.setCurrentRow(2);  // Z
    dialog.addButton().click();
    // The added field leaves the list, and the current row stays at 2, which is now Code.
    QCOMPARE(offered.currentRow(), 2);  // now Code
    dialog.addButton().click();
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName,N,E,Z,Code"));
    // No field selected in "Field Selected", so both additions went to the end.
    QCOMPARE(chosen.currentRow(), -1);
    // Before the selected field, which stays selected.
    chosen.setCurrentRow(1);   // N
    offered.setCurrentRow(1);  // PtNameID
    dialog.addButton().click();
    offered.setCurrentRow(0);  // Blank, twice
    dialog.addButton().click();
    dialog.addButton().click();
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName,PtNameID,Blank,Blank,N,E,Z,Code"));
    QCOMPARE(chosen.currentItem()->text(), QStringLiteral("N"));
    // Only Blank is left offered: it does not leave the list when added.
    QCOMPARE(items(offered), QStringList{"Blank"});
    // A double click in "Field Selected" takes a field back to its place.
    chosen.setCurrentRow(1);
    // Row 1 is PtNameID. The double click removes it and puts it back among the options.
    Q_EMIT chosen.itemDoubleClicked(chosen.item(1));
    QCOMPARE(items(offered), (QStringList{"Blank", "PtNameID"}));
    // Row 1 is now a Blank. Removing it drops it from the format without adding a second Blank to
    // the options.
    chosen.setCurrentRow(1);  // a Blank does not go back
    dialog.removeButton().click();
    QCOMPARE(items(offered), (QStringList{"Blank", "PtNameID"}));
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName,Blank,N,E,Z,Code"));
    // A double click in "Field Option" adds.
    offered.setCurrentRow(1);
    Q_EMIT offered.itemDoubleClicked(offered.item(1));
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName,Blank,N,E,Z,Code,PtNameID"));

    // Row 6 is PtNameID. Two moves up bring it to row 4. PtName at row 0 cannot go higher, and its
    // move down swaps it with the Blank.
    chosen.setCurrentRow(6);
    dialog.upButton().click();
    dialog.upButton().click();
    QCOMPARE(chosen.currentRow(), 4);
    QCOMPARE(chosen.currentItem()->text(), QStringLiteral("PtNameID"));
    chosen.setCurrentRow(0);
    dialog.upButton().click();  // not past the top
    QCOMPARE(chosen.currentRow(), 0);
    dialog.downButton().click();
    QCOMPARE(chosen.currentRow(), 1);
    QCOMPARE(dialog.format().text(), QStringLiteral("Blank,PtName,N,E,PtNameID,Z,Code"));
    chosen.setCurrentRow(6);
    dialog.downButton().click();  // not past the end
    QCOMPARE(chosen.currentRow(), 6);
    // Arrows without a selection do nothing.
    offered.setCurrentRow(-1);
    chosen.setCurrentRow(-1);
    dialog.addButton().click();
    dialog.removeButton().click();
    dialog.upButton().click();
    // None of the arrows or moves changed the format, and none raised a message.
    QCOMPARE(dialog.format().text(), QStringLiteral("Blank,PtName,N,E,PtNameID,Z,Code"));
    QVERIFY(m_host.messages.empty());
    // Nothing is stored before OK.
    QCOMPARE(profile.getString("ASCII", "Export", ""), std::string("PtName,N,E"));
}

// Space outside the import removes every Blank; another delimiter offers it
// again; a definition of several fields without a delimiter says "Please
// specify the delimitor." and is not rebuilt.
void SettingsDialogsTest::fieldFormatDelimiters() {
    frontend::Profile profile = frontend::Profile::forProgram();
    // Two Blanks in the export definition, and a one-field import definition with nothing to show
    // its delimiter.
    QVERIFY(profile.writeString("ASCII", "Export", "PtName,Blank,N,Blank,E"));
    QVERIFY(profile.writeString("ASCII", "Import", "PtName"));
    frontend::ExportOptions options;
    {
        FieldFormatDialog dialog(FieldMode::Export, profile, options, 0);
        // Space removes both Blanks from the format and from the options.
        dialog.delimiters().button(FieldFormatModel::kSpace)->click();
        QCOMPARE(dialog.format().text(), QStringLiteral("PtName N E"));
        QVERIFY(!items(dialog.options()).contains(QStringLiteral("Blank")));
        // The Format line shows Tab as "|". Switching away from Space offers Blank first again.
        dialog.delimiters().button(FieldFormatModel::kTab)->click();
        QCOMPARE(dialog.format().text(), QStringLiteral("PtName|N|E"));
        QCOMPARE(items(dialog.options()).value(0), QStringLiteral("Blank"));
    }
    FieldFormatDialog dialog(FieldMode::Import, profile, options, 0);
    // A single stored field shows no delimiter, so none is checked.
    QCOMPARE(dialog.delimiters().checkedId(), -1);
    // Row 2 of the import's options is N, after Blank and PtNameID.
    dialog.options().setCurrentRow(2);  // N
    dialog.addButton().click();
    QCOMPARE(m_host.messages, std::vector<std::string>{"Please specify the delimitor."});
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName"));
    // OK is refused for the same reason, with a second message, and the dialog stays rejected.
    dialog.accept();
    QCOMPARE(int(m_host.messages.size()), 2);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Space in the import keeps Blank.
    dialog.delimiters().button(FieldFormatModel::kSpace)->click();
    dialog.options().setCurrentRow(0);
    dialog.addButton().click();
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName N Blank"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(profile.getString("ASCII", "Import", ""), std::string("PtName N Blank"));
}

// OK stores the definition under the mode's name (not the plain upload's),
// in the export mode with its decimals; OK with "Field Selected" empty is
// refused and stores nothing.
void SettingsDialogsTest::fieldFormatOkStoresOrRefuses() {
    frontend::Profile profile = frontend::Profile::forProgram();
    frontend::ExportOptions options;
    options.precision = 4;
    {
        FieldFormatDialog dialog(FieldMode::Export, profile, options, 0);
        dialog.show();
        // Removing row 0 until none is left empties "Field Selected" and the Format line.
        while (dialog.selected().count() > 0) {
            dialog.selected().setCurrentRow(0);
            dialog.removeButton().click();
        }
        QCOMPARE(dialog.format().text(), QString());
        // Decimals changed before a refused OK: the key stays absent, shown by the "none" default,
        // and precision stays 4.
        dialog.decimals().setValue(2);
        dialog.accept();
        QCOMPARE(m_host.messages, std::vector<std::string>{"Please select at least one field."});
        QVERIFY(dialog.isVisible());
        QCOMPARE(profile.getString("ASCII", "Export", "none"), std::string("none"));
        QCOMPARE(options.precision, 4);
        // The last offered entry is Code once every field is back among the options.
        dialog.options().setCurrentRow(dialog.options().count() - 1);  // Code
        dialog.addButton().click();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(profile.getString("ASCII", "Export", ""), std::string("Code"));
    QCOMPARE(options.precision, 2);
    // The export's decimals reach both the options and the Export Settings key.
    QCOMPARE(profile.getInt("Export Settings", "Precision", 0), 2);
    {
        // Row 1 of the RaptorB default is PtNameID. The rest is stored under RaptorB8Upload, and
        // the upload's decimals leave precision at 2.
        FieldFormatDialog dialog(FieldMode::RaptorBUpload, profile, options, 0);
        dialog.selected().setCurrentRow(1);
        dialog.removeButton().click();
        dialog.accept();
    }
    QCOMPARE(profile.getString("ASCII", "RaptorB8Upload", ""), std::string("PtName,N,E,Z,Code"));
    QCOMPARE(options.precision, 2);
    {
        // The plain upload stores nothing in the profile. Its result is read from definition(),
        // and the Import and Export keys are unchanged.
        FieldFormatDialog dialog(FieldMode::PlainUpload, profile, options, 0);
        dialog.selected().setCurrentRow(0);
        dialog.removeButton().click();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.definition(), QStringLiteral("N,E,Z,Code"));
    }
    QCOMPARE(profile.getString("ASCII", "Import", "none"), std::string("none"));
    QCOMPARE(profile.getString("ASCII", "Export", ""), std::string("Code"));
    // A stored definition that is not one opens as the default.
    QVERIFY(profile.writeString("ASCII", "Import", "PtName,Northing,,,"));
    FieldFormatDialog dialog(FieldMode::Import, profile, options, 0);
    QCOMPARE(dialog.format().text(), QStringLiteral("PtName,N,E,Z,Code"));
    dialog.reject();
    QCOMPARE(profile.getString("ASCII", "Import", ""), std::string("PtName,Northing,,,"));
}

// ---- The Import and Export Job dialogs' buttons ---------------------------------

// "Settings..." works on a copy of the import's settings, taken back and
// with the display choices stored only when confirmed; "Options..." opens
// the options of the chosen format, and only of those that have them.
void SettingsDialogsTest::importSettingsAndFormatOptions() {
    frontend::Profile profile = frontend::Profile::forProgram();
    frontend::ApplicationSettings program;
    program.distanceDisplay = 0;
    JobSettings importSettings = metreSettings();
    int redisplays = 0;
    FileRequest request;
    request.purpose = FileDialogPurpose::Import;
    request.importSettings = &importSettings;
    request.program = &program;
    request.profile = &profile;
    // Counts the redisplays the program is asked for when display choices change.
    request.displayChanged = [&] { ++redisplays; };

    test::ScriptedDialogs dialogs;
    // With no scripted answer, ScriptedDialogs::jobSettings returns false, so nothing is taken.
    // Its log shows the sheet was titled "Settings".
    QVERIFY(!runImportSettings(dialogs, request));  // cancelled
    QCOMPARE(dialogs.settingsRuns, std::vector<std::string>{"sheet Settings"});
    dialogs.sheetAnswers.push_back([](JobSettings& s, int& distance, int&) {
        s.zero_va = 1;
        distance = 1;
    });
    // The confirmed answer sets zero_va and the distance display. The display choice reaches the
    // program settings and the Input/Display key, with one redisplay.
    QVERIFY(runImportSettings(dialogs, request));
    QCOMPARE(importSettings.zero_va, 1);
    QCOMPARE(program.distanceDisplay, 1);
    QCOMPARE(profile.getInt("Input/Display", "Dist", 0), 1);
    QCOMPARE(redisplays, 1);
    // Only coord_order changes, so the redisplay count stays 1.
    dialogs.sheetAnswers.push_back([](JobSettings& s, int&, int&) { s.coord_order = 1; });
    QVERIFY(runImportSettings(dialogs, request));
    QCOMPARE(importSettings.coord_order, 1);
    QCOMPARE(redisplays, 1);  // the display choices did not change

    const std::vector<FileTypeEntry> importTypes = {{"Quarn Raw", "*.raw"},
                                                    {"ASCII Coordinate", "*.*"}};
    const std::vector<FileTypeEntry> exportTypes = {
        {"ASCII Coordinate", "*.*"},      {"DXF Format", "*.dxf"},       {"Quarn Raw", "*.raw"},
        {"SoftDesk Field Book", "*.fbk"}, {"Civilsoft Format", "*.csf"}, {"TDS Format", "*.rw5"}};
    struct Case {
        FileDialogPurpose purpose;
        int type;
        const char* run;  // nullptr: no options
    };
    // Type numbers start at 1 for the first entry of the list, and 0 matches none. Import offers
    // options only for ASCII (field format 0). Export offers them for ASCII, DXF, FBK and
    // CivilSoft; Quarn Raw and TDS have none.
    const Case cases[] = {
        {FileDialogPurpose::Import, 1, nullptr}, {FileDialogPurpose::Import, 2, "field format 0"},
        {FileDialogPurpose::Import, 3, nullptr}, {FileDialogPurpose::Export, 1, "field format 1"},
        {FileDialogPurpose::Export, 2, "dxf"},   {FileDialogPurpose::Export, 3, nullptr},
        {FileDialogPurpose::Export, 4, "fbk"},   {FileDialogPurpose::Export, 5, "civilsoft"},
        {FileDialogPurpose::Export, 6, nullptr}, {FileDialogPurpose::Export, 0, nullptr},
    };
    for (const Case& c : cases) {
        request.purpose = c.purpose;
        request.types = c.purpose == FileDialogPurpose::Import ? importTypes : exportTypes;
        dialogs.settingsRuns.clear();
        // One answer per case confirms any option dialog that runs; the leftover is cleared after
        // each case.
        dialogs.optionAnswers.push_back([](frontend::ExportOptions& o) { o.fbk3D = 0; });
        const bool has = hasFormatOptions(request, c.type);
        QCOMPARE(has, c.run != nullptr);
        const bool ran = runFormatOptions(dialogs, request, c.type);
        if (c.run == nullptr) {
            QVERIFY(!ran);
            QVERIFY(dialogs.settingsRuns.empty());
        } else {
            QCOMPARE(dialogs.settingsRuns, std::vector<std::string>{c.run});
        }
        dialogs.optionAnswers.clear();
    }
    // Without the program's settings no format has options.
    request.program = nullptr;
    request.types = exportTypes;
    QVERIFY(!hasFormatOptions(request, 2));
    QVERIFY(!runFormatOptions(dialogs, request, 2));
}

// The Import Job dialog's "Settings..." is enabled once it has its action;
// "Options..." follows the chosen type.
void SettingsDialogsTest::fileDialogButtons() {
    const std::vector<FileTypeEntry> types = {
        {QStringLiteral("Quarn Raw"), QStringLiteral("*.raw")},
        {QStringLiteral("DXF Format"), QStringLiteral("*.dxf")}};
    QTemporaryDir dir;
    // Type 1, Quarn Raw, is chosen at first.
    JobFileDialog dialog(FileDialogPurpose::Import, QStringLiteral("Import Job"), types, dir.path(),
                         1, QString());
    QPushButton* settings = button(dialog, QStringLiteral("Settings..."));
    QPushButton* options = button(dialog, QStringLiteral("Options..."));
    QVERIFY(settings != nullptr && options != nullptr);
    // "Settings..." stays disabled until an action is set.
    QVERIFY(!settings->isEnabled());
    int settingsRuns = 0;
    std::vector<int> optionRuns;
    dialog.setSettingsAction([&] { ++settingsRuns; });
    // The predicate marks type 2 as having options. Type 1 is chosen, so "Options..." starts
    // disabled.
    dialog.setOptionsAction([](int type) { return type == 2; },
                            [&](int type) { optionRuns.push_back(type); });
    QVERIFY(settings->isEnabled());
    settings->click();
    QCOMPARE(settingsRuns, 1);
    QVERIFY(!options->isEnabled());
    // The signal is sent by hand after the programmatic selection. The button follows
    // filterSelected and passes the new type, 2, to the action.
    dialog.chooser().selectNameFilter(dialog.chooser().nameFilters()[1]);
    Q_EMIT dialog.chooser().filterSelected(dialog.chooser().nameFilters()[1]);
    QVERIFY(options->isEnabled());
    options->click();
    QCOMPARE(optionRuns, std::vector<int>{2});
}

// Through the program's dialogs: the Export Job dialog's "Options..." on
// "DXF Format" opens the DXF options over it, whose OK reaches the program's
// options; Import Job's "Settings..." opens the sheet on the import's
// settings, taken back on OK.
void SettingsDialogsTest::fileDialogButtonsOpenTheRealDialogs() {
    frontend::Profile profile = frontend::Profile::forProgram();
    frontend::ApplicationSettings program;
    program.exportOptions.textHeight = 1.0;
    JobSettings importSettings = metreSettings();
    QTemporaryDir dir;
    QtDialogs dialogs;
    FileRequest request;
    request.directory = dir.path();
    request.program = &program;
    request.profile = &profile;

    // Runs `step` on the next modal dialog once it shows.
    auto onNextDialog = [](std::function<void(QDialog&)> step) {
        QTimer::singleShot(0, [step] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            step(*dialog);
        });
    };
    bool enabled = false;
    bool optionsOpened = false;
    request.purpose = FileDialogPurpose::Export;
    request.caption = QStringLiteral("Export Job");
    request.types = {{QStringLiteral("DXF Format"), QStringLiteral("*.dxf")}};
    request.typeIndex = 1;
    onNextDialog([&](QDialog& file) {
        QPushButton* options = button(file, QStringLiteral("Options..."));
        enabled = options != nullptr && options->isEnabled();
        if (enabled) {
            // Queued before the click, so it runs inside the DXF dialog's own modal loop and then
            // returns to the file dialog.
            onNextDialog([&](QDialog& dxf) {
                optionsOpened = dxf.windowTitle() == QStringLiteral("DXF Export Options");
                if (auto* panel = dxf.findChild<DxfOptionsPanel*>()) {
                    panel->textHeight().setText(QStringLiteral("0.8"));
                }
                dxf.accept();
            });
            options->click();
        }
        // Cancelling the file dialog makes chooseFile return nothing. The DXF dialog's OK has
        // already reached program.exportOptions.
        file.reject();
    });
    QVERIFY(!dialogs.chooseFile(request));
    QVERIFY(enabled);
    QVERIFY(optionsOpened);
    QCOMPARE(program.exportOptions.textHeight, 0.8);

    bool settingsOpened = false;
    request.purpose = FileDialogPurpose::Import;
    request.caption = QStringLiteral("Import Job");
    request.types = {{QStringLiteral("Quarn Raw"), QStringLiteral("*.raw")}};
    request.importSettings = &importSettings;
    onNextDialog([&](QDialog& file) {
        QPushButton* settings = button(file, QStringLiteral("Settings..."));
        QPushButton* options = button(file, QStringLiteral("Options..."));
        // Quarn Raw has no options, but "Settings..." is enabled because the request carries the
        // import's settings.
        QVERIFY(options != nullptr && !options->isEnabled());  // Quarn Raw has none
        QVERIFY(settings != nullptr && settings->isEnabled());
        onNextDialog([&](QDialog& sheet) {
            settingsOpened = sheet.windowTitle() == QStringLiteral("Settings");
            // The cast guards the change; the accept happens either way, so the title check
            // decides the flag.
            if (auto* s = qobject_cast<JobSettingsSheet*>(&sheet)) {
                s->coordinateOrder().setCurrentIndex(1);
            }
            sheet.accept();
        });
        settings->click();
        file.reject();
    });
    QVERIFY(!dialogs.chooseFile(request));
    QVERIFY(settingsOpened);
    QCOMPARE(importSettings.coord_order, 1);
}

// The first-run setup's "Set Export..." and "Set Misc..." (the sheet
// "Miscellaneous Settings" on the default job settings) reach what the
// setup writes.
void SettingsDialogsTest::firstRunSetupRunsTheSettingsDialogs() {
    frontend::Profile profile = frontend::Profile::forProgram();
    frontend::ApplicationSettings setup = frontend::loadApplicationSettings(profile);
    test::ScriptedDialogs dialogs;
    // ScriptedDialogs::firstRunSetup runs units, export, comm and misc in order. Units is
    // confirmed with M and D, and comm is cancelled because no answer is set. Only the option
    // dialogs and the sheet are logged in settingsRuns.
    dialogs.optionAnswers.push_back([](frontend::ExportOptions& o) {
        o.precision = 7;
        o.textHeight = 0.75;
    });
    dialogs.sheetAnswers.push_back([](JobSettings& s, int& distance, int& angle) {
        s.zero_va = 2;
        s.coord_order = 1;
        distance = 1;
        angle = 1;
    });
    QVERIFY(runFirstRunSetup(dialogs, setup, profile));
    QCOMPARE(dialogs.settingsRuns,
             (std::vector<std::string>{"export options", "sheet Miscellaneous Settings"}));
    // Read back from the profile, proving the setup wrote the values and did not only change
    // `setup`.
    const frontend::ApplicationSettings read = frontend::loadApplicationSettings(profile);
    QCOMPARE(read.exportOptions.precision, 7);
    QCOMPARE(read.exportOptions.textHeight, 0.75);
    QCOMPARE(read.defaultJob.zero_va, 2);
    QCOMPARE(read.defaultJob.coord_order, 1);
    QCOMPARE(read.distanceDisplay, 1);
    QCOMPARE(read.angleNotation, 1);

    // Cancelled dialogs change nothing.
    frontend::ApplicationSettings again = read;
    // With no answers, the option dialog and the sheet are cancelled. runFirstRunSetup still
    // returns true, and what the first run wrote stays.
    test::ScriptedDialogs cancelling;
    QVERIFY(runFirstRunSetup(cancelling, again, profile));
    const frontend::ApplicationSettings kept = frontend::loadApplicationSettings(profile);
    QCOMPARE(kept.exportOptions.precision, 7);
    QCOMPARE(kept.defaultJob.zero_va, 2);
    QCOMPARE(kept.distanceDisplay, 1);
}

void SettingsDialogsTest::foreignSettingsSurviveConfirmedDialogs_data() {
    // Each row's text is written to every key the dialogs show. The rows cover text, empty, huge,
    // negative, long-decimal and zero values.
    QTest::addColumn<QString>("text");  // written to every key of the dialogs
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("huge") << "99999999999999999999999";
    QTest::newRow("negative") << "-7";
    QTest::newRow("many decimals") << "1.000123456789";
    QTest::newRow("zero") << "0";
}

// A settings file with foreign values for every key these dialogs show:
// the program reads what it can, and confirming each dialog untouched
// changes nothing of it.
void SettingsDialogsTest::foreignSettingsSurviveConfirmedDialogs() {
    QFETCH(QString, text);
    const std::string value = text.toStdString();
    frontend::Profile profile = frontend::Profile::forProgram();
    for (const char* key : {"VA", "MapOn", "MapFactor", "C&ROn", "C&RFactor", "SeaOn", "CoordOrder",
                            "HA", "Azimuth"}) {
        QVERIFY(profile.writeString("Settings", key, value));
    }
    for (const char* key : {"Precision", "TextHeight", "Code", "Stakeout"}) {
        QVERIFY(profile.writeString("Export Settings", key, value));
    }
    for (const char* key : {"Dist", "Angle"}) {
        QVERIFY(profile.writeString("Input/Display", key, value));
    }
    for (const char* key : {"Import", "Export", "RaptorB8Upload"}) {
        QVERIFY(profile.writeString("ASCII", key, value));
    }
    // Reading takes what it can from the foreign text. `loaded` keeps the result, and every dialog
    // below must give it back unchanged.
    frontend::ApplicationSettings read = frontend::loadApplicationSettings(profile);
    const frontend::ApplicationSettings loaded = read;

    JobSettings scratch = read.defaultJob;
    int distance = read.distanceDisplay;
    int angle = read.angleNotation;
    {
        JobSettingsSheet sheet(QStringLiteral("Settings"), scratch, distance, angle);
        // A factor out of range with map projection on is refused until
        // the user says otherwise.
        sheet.accept();
        // A loaded factor out of range with map projection on makes OK refuse once. The factor and
        // flag are checked to be the reason, then the sheet is cancelled.
        if (sheet.result() != QDialog::Accepted) {
            QCOMPARE(m_host.messages.size(), std::size_t(1));
            QVERIFY(loaded.defaultJob.scale_adjust != 0);
            QVERIFY(loaded.defaultJob.scale_factor < 0.999 ||
                    loaded.defaultJob.scale_factor > 1.001);
            sheet.reject();
        }
    }
    // Whether OK succeeded or was cancelled, the scratch and the display choices equal what was
    // read.
    QVERIFY(same(scratch, loaded.defaultJob));
    QCOMPARE(distance, loaded.distanceDisplay);
    QCOMPARE(angle, loaded.angleNotation);

    frontend::ExportOptions options = read.exportOptions;
    auto sameOptions = [&loaded](const frontend::ExportOptions& o) {
        const frontend::ExportOptions& l = loaded.exportOptions;
        return o.includeCodes == l.includeCodes && o.textHeight == l.textHeight &&
               o.includeStakeout == l.includeStakeout && o.precision == l.precision &&
               o.ascii3D == l.ascii3D && o.asciiDelimiter == l.asciiDelimiter &&
               o.civilsoftDecimals == l.civilsoftDecimals && o.civilsoft3D == l.civilsoft3D &&
               o.fbk3D == l.fbk3D;
    };
    {
        // Confirming the export sheet and then each option dialog untouched must leave every
        // option as read.
        ExportOptionsSheet sheet(options);
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }
    {
        DxfOptionsDialog dxf(options);
        dxf.accept();
        CivilSoftOptionsDialog civilsoft(options);
        civilsoft.accept();
        FbkOptionsDialog fbk(options);
        fbk.accept();
    }
    QVERIFY(sameOptions(options));
    // OK in each mode must be accepted. Its definition must equal what a fresh profile reads for
    // that mode, so what it stored reads back the same.
    for (FieldMode mode : {FieldMode::Import, FieldMode::Export, FieldMode::RaptorBUpload}) {
        FieldFormatDialog dialog(mode, profile, options, 0);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(
            dialog.definition().toStdString(),
            frontend::FieldDefinition::forMode(mode, frontend::Profile::forProgram(), 0).text());
    }
    // The export mode's OK also stores its decimals, which must still match the precision read.
    QVERIFY(sameOptions(options));
}

// Creates the QApplication the widgets need and runs every slot of the fixture.
QTEST_MAIN(SettingsDialogsTest)
#include "settings_dialogs_test.moc"
