// The printed report through Qt: the PDF of a job read back with pdftotext,
// a page rendered with pdftoppm (kept as a picture of the report), the
// print and preview commands with their range choices, a PDF that cannot
// be written, a job with nothing to print, and the Page Setup dialog.
// The rendered page is kept among the tests' artefacts.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "artefacts.h"
#include "job_document.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/ui_host.h"
#include "page_setup_dialog.h"
#include "report_printer.h"
#include "scripted.h"
#include "slot_job.h"

using namespace linvale;
using namespace linvale::app;
using frontend::PageSetupForm;
using frontend::ReportStyle;
using linvale::app::test::artefactFolder;
using linvale::app::test::ScriptedReportDialogs;

// Qt Test runs each private slot below as one test, calling init before every one of them, so each
// test starts by checking for pdftotext.
class ReportTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void pdfTextOfEveryRecordType();
    void longJobPagesAndRenderedPage();
    void previewAsksForTheRange();
    void printTakesTheDialogsRange();
    void longReportPreviewsAPageAtATime();
    void unwritablePdfLeavesNothing();
    void nothingToPrint();
    void missingFaceFallsBackToFixedPitch();
    void pageSetupInMillimetres();
    void pageSetupRefusesBadMargins();
    void pageSetupFontRows();
};

namespace {

// Keeps every message and answers with its default button.
struct KeepingHost : ui::Host {
    // Every message box text, in the order shown; tests compare it with the exact messages a
    // command must give, or check that it is empty.
    std::vector<std::string> messages;
    // Never blocks: the text is recorded and the box's own default answer is returned, so commands
    // that ask go on as if the user pressed the default button.
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.text);
        return box.defaultAnswer;
    }
    // Answers the duplicate-point dialog at once with false, the dialog's preselected value and an
    // empty string, so no test waits on it.
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*,
                                            const ui::DuplicatePointDialog& dialog) override {
        return {false, dialog.preselected, ""};
    }
};

// The shared test record with a status and the code TOPO. Each printed coordinate line ends in
// that code, which the long-job test counts to find how many records were printed.
SurveyRecord record(int sc, const char* name, int status = LV_STATUS_ACTIVE) {
    SurveyRecord r = app::test::record(sc, name);
    r.Status = status;
    std::strcpy(r.Code, "TOPO");
    return r;
}

// Zero-fills the fixed-size field, then copies at most size - 1 characters, so the field always
// ends in a NUL and longer text is cut: with a size of 8, "Boundary survey" is stored as
// "Boundar".
void put(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// A job of every record type in slot 0, with a deleted side shot.
struct EveryTypeJob : app::test::SlotJob {
    // Inserts fifteen records in this order, at zero-based positions 0 to 14: the comment, the
    // station, side shot 101, CP2, SO3, the deleted GONE at 5, six coordinate records at 6 to 11,
    // F1 and F2 at 12 and 13, and the invalid record at 14. A selection of {2, 4} therefore means
    // 101 and SO3, the third and fifth rows.
    EveryTypeJob() {
        std::vector<SurveyRecord> records;
        SurveyRecord comment = record(LV_SC_CO, "");
        put(comment.Notes, sizeof comment.Notes, "Boundary survey, lot 12");
        records.push_back(comment);
        SurveyRecord station = record(LV_SC_ST, "STN1");
        station.HI = 1.52;
        put(station.BSN, sizeof station.BSN, "BS1");
        station.Razim = 0.0;
        station.TrueAz = 45.3015;
        records.push_back(station);
        // The three shots carry the same observations and coordinates, so their expected lines
        // differ only in the name.
        for (const int sc : {LV_SC_SS, LV_SC_CP, LV_SC_SO}) {
            SurveyRecord shot = record(sc, sc == LV_SC_SS ? "101" : sc == LV_SC_CP ? "CP2" : "SO3");
            shot.HT = 1.6;
            shot.HA = 123.4556;
            shot.SD = 56.789;
            shot.VA = 90.1234;
            shot.Northing = 5012.3456;
            shot.Easting = 1234.5;
            shot.Elev = 101.25;
            records.push_back(shot);
        }
        // Counted in count and read by the report, but never printed, which checks that deleted
        // records are skipped.
        SurveyRecord gone = record(LV_SC_SS, "GONE", LV_STATUS_DELETED);
        records.push_back(gone);
        // Each name is "C" followed by the record type's number, so every coordinate row can be
        // told apart in the expected text.
        for (const int sc : {LV_SC_RE, LV_SC_CC, LV_SC_UP, LV_SC_MP, LV_SC_MC, LV_SC_UC}) {
            records.push_back(record(sc, ("C" + std::to_string(sc)).c_str()));
        }
        for (const int sc : {LV_SC_F1, LV_SC_F2}) {
            SurveyRecord face = record(sc, sc == LV_SC_F1 ? "F1" : "F2");
            face.HA = 10.0;
            face.SD = 20.5;
            face.VA = 88.0;
            records.push_back(face);
        }
        // The raw line kept in Notes is what the report prints under "Invalid Record".
        SurveyRecord invalid = record(LV_SC_INVALID, "");
        invalid.Status = LV_STATUS_INVALID;
        put(invalid.Notes, sizeof invalid.Notes, "XX,unreadable line");
        records.push_back(invalid);
        int err = 0;
        for (const SurveyRecord& r : records) {
            // Each record goes in at position count, the current end, so the slot keeps the order
            // of the vector. The record count is only set on the job after the loop.
            InsertRecIntoCont(&r, 0, count, &err);
            ++count;
        }
        jobs[0].recordCount = count;
    }
    // A source for slot 0 as the print commands take it. The selection holds zero-based record
    // positions; left empty, nothing is selected.
    ReportSource source(std::vector<int> selected = {}) const {
        ReportSource s;
        s.jobPath = "/Jobs/LOT12.lvj";
        s.recordCount = count;
        s.reader = frontend::jobRecordReader(0);
        s.selected = std::move(selected);
        return s;
    }
    // All records inserted, the deleted and invalid ones included, so 15 for this job.
    int count = 0;
};

// The text of a PDF (or of one page), line by line, with the blanks at
// either end taken off (lines start at the edge of the printable area or at
// the left margin) and empty lines left out.
QStringList pdfText(const QString& pdf, int page = 0) {
    // The report's characters all have the width of the text font's: read
    // at that pitch, the columns come back blank for blank.
    QPrinter printer(QPrinter::HighResolution);
    // The pitch must be measured on a PDF printer like the report's, so that the advance is in
    // that device's pixels and matches what the report lays out.
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The text style's default font is the one whose character width sets every column.
    const QFont text = reportFont(frontend::defaultReportFont(ReportStyle::Text));
    // Turns the advance of one character from device pixels into points, which pdftotext -fixed
    // expects. For example, an advance of 120 pixels at 1200 dpi gives 120 × 72 / 1200 = 7.2
    // points.
    const double pitch = QFontMetricsF(text, &printer).horizontalAdvance(QLatin1Char('0')) * 72.0 /
                         printer.logicalDpiX();
    QStringList arguments{QStringLiteral("-fixed"), QString::number(pitch, 'f', 3)};
    // A page of 0 reads the whole PDF. A positive page sets both the first and last page to it, so
    // only that page comes back.
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    // The output file "-" makes pdftotext write to standard output, which is read below.
    arguments << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    // Waits at most a minute. A failure gives an empty list, which fails the caller's comparison
    // instead of hanging the test.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "pdftotext failed:" << process.readAllStandardError();
        return {};
    }
    QStringList lines;
    // pdftotext ends each page with a form feed. Trimming removes it along with the blanks, so
    // pages run together and only each page's header line shows where a new one begins.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed != QStringLiteral("\f")) {
            lines << trimmed;
        }
    }
    return lines;
}

// Returns the count from pdfinfo's "Pages:" line, skipping the six characters of that label. It
// returns -1 on a timeout or when no such line is found, which never equals a real count.
int pdfPages(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(60000)) {
        return -1;
    }
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

// The report dates its header with the current date, so the expected text is built the same way
// when the test runs.
QString today() {
    return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
}

// The expected first line of a page. The job path comes back in lower case, so the source's
// /Jobs/LOT12.lvj reads /jobs/lot12.lvj.
QString header(int page) {
    return QStringLiteral("Job: /jobs/lot12.lvj    Date: %1  Page: %2").arg(today()).arg(page);
}

// Sorted, so the comparison does not depend on the order in which the directory is listed.
std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Fails each test at the start with a clear reason when the tool is not on the PATH, instead of
// failing later on empty text.
void ReportTest::init() {
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed");
}

// Covers the path a job window takes: JobDocument to reportSource must pass on the record count
// and the selection unchanged.
void ReportTest::pdfTextOfEveryRecordType() {
    EveryTypeJob job;
    // The source as a job window hands it over.
    job.jobs[0].path = "/Jobs/LOT12.lvj";
    JobDocument document(job.jobs, 0);
    const ReportSource source = reportSource(document, {2, 4});
    QCOMPARE(source.recordCount, job.count);
    QCOMPARE(source.selected, (std::vector<int>{2, 4}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lot12.pdf"));
    // With std::nullopt as the range, the whole job is printed even though the source carries the
    // selection {2, 4}.
    QCOMPARE(writeReportPdf(frontend::PrintSetup(), source, std::nullopt, pdf.toStdString()),
             PdfResult::Written);

    // Every type under its heading, in record order, the deleted side shot
    // left out; a side shot, control point or stakeout prints its
    // observations and then its coordinates.
    const QStringList expected{
        header(1),
        "*** Boundary survey, lot 12 ***",
        "Station Setup",
        "STN1        1.5200               BS1        0.0000       45.3015",
        "Side Shot",
        "101        1.6000      123.4556       56.7890       90.1234",
        "101      5012.3456      1234.5000       101.2500  TOPO",
        "Control Point",
        "CP2        1.6000      123.4556       56.7890       90.1234",
        "CP2      5012.3456      1234.5000       101.2500  TOPO",
        "Stakeout Point",
        "SO3        1.6000      123.4556       56.7890       90.1234",
        "SO3      5012.3456      1234.5000       101.2500  TOPO",
        "Resection Coordinates",
        "C5       100.0000       200.0000        10.0000  TOPO",
        "Calculated Coordinates",
        "C6       100.0000       200.0000        10.0000  TOPO",
        "Uploaded Coordinates",
        "C7       100.0000       200.0000        10.0000  TOPO",
        "Manual Input",
        "C8       100.0000       200.0000        10.0000  TOPO",
        "Manual Control Pt",
        "C12       100.0000       200.0000        10.0000  TOPO",
        "Upload Control Pt",
        "C13       100.0000       200.0000        10.0000  TOPO",
        "Face 1",
        // No HT: twelve blanks in its column.
        "F1                     10.0000       20.5000       88.0000",
        // The next page repeats the header.
        header(2),
        "Face 2",
        "F2                     10.0000       20.5000       88.0000",
        "Invalid Record",
        "XX,unreadable line",
    };
    // The PDF is copied to the artefacts before the text is compared, so it is kept even when the
    // comparison fails.
    QVERIFY(QDir().mkpath(artefactFolder()));
    const QString kept = QDir(artefactFolder()).filePath(QStringLiteral("report-every-type.pdf"));
    // QFile::copy does not overwrite an existing file, so the copy from an earlier run is removed
    // first.
    QFile::remove(kept);
    QVERIFY(QFile::copy(pdf, kept));
    // The 32 expected lines fill two pages. The page break falls after Face 1, and the header is
    // repeated before Face 2's heading.
    QCOMPARE(pdfText(pdf), expected);
    QCOMPARE(pdfPages(pdf), 2);

    // In ENZ order the easting comes first.
    ReportSource enz = job.source({2, 3});
    // 1 selects ENZ order, as the expected coordinate line shows: 1234.5000 (easting) before
    // 5012.3456 (northing).
    enz.coordOrder = 1;
    // An explicit range overrides the source's selection {2, 3}: only record 2 is printed, under
    // its own heading.
    QCOMPARE(writeReportPdf(frontend::PrintSetup(), enz, std::vector<int>{2}, pdf.toStdString()),
             PdfResult::Written);
    QCOMPARE(pdfText(pdf),
             (QStringList{header(1), "Side Shot",
                          "101        1.6000      123.4556       56.7890       90.1234",
                          "101      1234.5000      5012.3456       101.2500  TOPO"}));
}

// Builds 400 records where every 50th one (0, 50, …, 350) is a station: 8 stations and 392 side
// shots.
void ReportTest::longJobPagesAndRenderedPage() {
    app::test::SlotJob job;
    int err = 0;
    const int count = 400;
    for (int i = 0; i < count; ++i) {
        SurveyRecord shot = record(i % 50 == 0 ? LV_SC_ST : LV_SC_SS, std::to_string(i).c_str());
        shot.HT = 1.5;
        shot.HA = 12.3456;
        shot.SD = 100.0 + i;
        shot.VA = 90.0;
        // Appends at position i, so the records keep their loop order.
        InsertRecIntoCont(&shot, 0, i, &err);
    }
    ReportSource source;
    source.jobPath = "/Jobs/LOT12.lvj";
    source.recordCount = count;
    source.reader = frontend::jobRecordReader(0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QCOMPARE(writeReportPdf(frontend::PrintSetup(), source, std::nullopt, pdf.toStdString()),
             PdfResult::Written);

    // As many pages as the layout on the same printer counts.
    QPrinter printer(QPrinter::HighResolution);
    // Sets the same format and quarter-inch margins that, as the test expects, writeReportPdf
    // uses, so the page count worked out here must match the file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    std::tm date{};
    // A zeroed date is passed; only the page count is read from this layout.
    ReportPainter layout(frontend::PrintSetup(), source, std::nullopt, printer, date);
    const int pages = layout.layout().pageCount();
    // More than five pages makes sure that several page breaks are checked, not just one.
    QVERIFY(pages > 5);
    QCOMPARE(pdfPages(pdf), pages);

    // Each page has its header and repeats the heading of its first record;
    // together the pages hold every record once.
    int shots = 0;
    // On every page, the first line must be that page's header and the next one a heading, since a
    // page always starts by repeating the heading of its first record.
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = pdfText(pdf, page);
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines[0], header(page));
        QVERIFY2(lines[1] == "Side Shot" || lines[1] == "Station Setup", qPrintable(lines[1]));
        for (const QString& line : lines) {
            // Station lines print no code, so only side shots end in TOPO: 400 - 400 / 50 = 392
            // are expected.
            shots += line.endsWith(QStringLiteral("TOPO")) ? 1 : 0;
        }
    }
    QCOMPARE(shots, count - count / 50);

    // Page 1 as a picture, kept for people to look at.
    const QString folder = artefactFolder();
    QVERIFY(QDir().mkpath(folder));
    const QString stem = QDir(folder).filePath(QStringLiteral("report-page"));
    // Removed first so that an image from an earlier run cannot pass the checks if pdftoppm writes
    // nothing.
    QFile::remove(stem + QStringLiteral(".png"));
    QProcess render;
    // At 100 dpi, page 1 only; -singlefile names the output stem.png without a page suffix.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                  QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    QImage image(stem + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    qInfo("report page rendered to %s", qPrintable(stem + QStringLiteral(".png")));
    // A sheet of paper at 100 dots per inch, printed on below the top
    // margin (half an inch and the quarter inch of the printable area) and
    // blank above it.
    QVERIFY(image.width() >= 820 && image.width() <= 860);
    QVERIFY(image.height() >= 1090 && image.height() <= 1180);
    // Counts rows that have at least one pixel darker than mid-gray; the inner loop stops at the
    // first such pixel, so each row counts once.
    const auto darkRows = [&](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // Half an inch of margin plus the quarter inch of the printable area is 0.75 inch, which is 75
    // pixels at 100 dpi, so rows 0 to 73 must be blank.
    QCOMPARE(darkRows(0, 74), 0);
    QVERIFY(darkRows(75, 100) > 5);      // the header and its rule
    QVERIFY(darkRows(100, 1000) > 300);  // the records
}

void ReportTest::previewAsksForTheRange() {
    EveryTypeJob job;
    KeepingHost host;
    ui::InstalledHost installed(host);
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::vector<int> selected;
        // true stands for All, false for Selection, and std::nullopt for Cancel in the range
        // question.
        std::optional<bool> answer;  // All, Selection, Cancel
        bool asked;
        bool shown;
        QStringList text;  // empty: the whole job
    };
    // The question is asked only when at least two rows are selected; with none or one, the whole
    // job is previewed without asking.
    const Case cases[] = {
        {"nothing selected: every record, no question", {}, true, false, true, {}},
        {"one row selected: every record, no question", {2}, true, false, true, {}},
        {"two rows, All", {2, 4}, true, true, true, {}},
        {"two rows, Selection: rows 3 and 5",
         {2, 4},
         false,
         true,
         true,
         {header(1), "Side Shot", "101        1.6000      123.4556       56.7890       90.1234",
          "101      5012.3456      1234.5000       101.2500  TOPO", "Stakeout Point",
          "SO3        1.6000      123.4556       56.7890       90.1234",
          "SO3      5012.3456      1234.5000       101.2500  TOPO"}},
        {"two rows, Cancel", {2, 4}, std::nullopt, true, false, {}},
    };
    // Each case gets fresh scripted dialogs and a removed output file, so the counters and the
    // existence check refer to this case alone.
    for (const Case& c : cases) {
        ScriptedReportDialogs dialogs;
        dialogs.output = dir.filePath(QStringLiteral("preview.pdf"));
        QFile::remove(dialogs.output);
        // One scripted answer per case, used only if the range question is asked.
        dialogs.ranges = {c.answer};
        const bool shown =
            previewReport(nullptr, frontend::PrintSetup(), job.source(c.selected), dialogs);
        QVERIFY2(shown == c.shown, c.what);
        QVERIFY2(dialogs.rangeQuestions == (c.asked ? 1 : 0), c.what);
        QVERIFY2(dialogs.previews == (c.shown ? 1 : 0), c.what);
        // Once the command returns, no preview may still be recorded as open, whether it was shown
        // or cancelled.
        QVERIFY(!reportPreviewOpen());
        if (!c.shown) {
            QVERIFY(!QFile::exists(dialogs.output));
            continue;
        }
        const QStringList text = pdfText(dialogs.output);
        if (c.text.isEmpty()) {
            // The whole job gives the 32 lines checked in pdfTextOfEveryRecordType; "Invalid
            // Record", the last heading, shows that its end was reached.
            QVERIFY2(text.size() == 32 && text.contains("Invalid Record"), c.what);
        } else {
            QCOMPARE(text, c.text);
        }
    }
    // Neither choosing a range nor cancelling shows a message box.
    QVERIFY(host.messages.empty());
}

void ReportTest::longReportPreviewsAPageAtATime() {
    KeepingHost host;
    ui::InstalledHost installed(host);
    app::test::SlotJob job;
    int err = 0;
    // At most 20 side shots a page: more pages than the system's preview is
    // given.
    const int count = 20 * (kFullPreviewPages + 20);
    for (int i = 0; i < count; ++i) {
        SurveyRecord shot = record(LV_SC_SS, std::to_string(i).c_str());
        shot.HT = 1.5;
        InsertRecIntoCont(&shot, 0, i, &err);
    }
    ReportSource source;
    source.jobPath = "/jobs/long.lvj";
    source.recordCount = count;
    source.reader = frontend::jobRecordReader(0);

    QTemporaryDir dir;
    ScriptedReportDialogs dialogs;
    dialogs.output = dir.filePath(QStringLiteral("printed.pdf"));
    dialogs.printFromPreview = true;
    QVERIFY(previewReport(nullptr, frontend::PrintSetup(), source, dialogs));
    // Past that many pages, the command uses the page-at-a-time preview instead of the full one,
    // so previews stays at zero.
    QCOMPARE(dialogs.previews, 0);
    QCOMPARE(dialogs.pagePreviews, 1);
    QVERIFY(dialogs.lazy);  // the pages after the first were not all laid out
    QVERIFY(!dialogs.firstPage.isNull());
    QVERIFY(dialogs.firstPage.width() > 400 && dialogs.firstPage.height() > 500);
    // More than a thousand dark pixels shows that the first page image really has the report drawn
    // on it, not just blank paper.
    int dark = 0;
    for (int y = 0; y < dialogs.firstPage.height(); ++y) {
        for (int x = 0; x < dialogs.firstPage.width(); ++x) {
            dark += qGray(dialogs.firstPage.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    QVERIFY(dark > 1000);
    QVERIFY(QDir().mkpath(artefactFolder()));
    QVERIFY(dialogs.firstPage.save(
        QDir(artefactFolder()).filePath(QStringLiteral("report-preview-page.png"))));
    // Print... in the preview goes on to Print Report.
    QCOMPARE(dialogs.printDialogs, 1);
    QVERIFY(QFile::exists(dialogs.output));

    // The real window: Next, Last, then Print...
    QPrinter printer(QPrinter::HighResolution);
    std::tm date{};
    ReportPainter report(frontend::PrintSetup(), source, std::nullopt, printer, date);
    QStringList shown;
    // A zero-delay single-shot timer fires inside the modal loop of pagePreview, once the window
    // is the active modal widget. The buttons are then clicked from within that loop.
    QTimer::singleShot(0, [&shown] {
        QWidget* window = QApplication::activeModalWidget();
        QVERIFY(window != nullptr);
        // Buttons are found by their text including the & mnemonic. A missing button fails the
        // test with its text as the message.
        const auto click = [window](const QString& text) {
            for (QPushButton* b : window->findChildren<QPushButton*>()) {
                if (b->text() == text) {
                    b->click();
                    return;
                }
            }
            QFAIL(qPrintable(text));
        };
        // The status label is the one whose text starts with "Page "; an empty string means no
        // such label was found.
        const auto status = [window] {
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("Page "))) {
                    return label->text();
                }
            }
            return QString();
        };
        shown << status();
        click(QStringLiteral("&Next"));
        shown << status();
        click(QStringLiteral("&Last"));
        shown << status();
        click(QStringLiteral("&Next"));  // nothing after the last page
        shown << status();
        click(QStringLiteral("&Print..."));
    });
    QtReportDialogs real;
    // Pressing Print... in the window ends pagePreview, which then returns true.
    QVERIFY(real.pagePreview(nullptr, printer, report));
    const int pages = report.layout().pageCount();
    QVERIFY(pages > kFullPreviewPages);
    const QString last = QStringLiteral("Page %1 of %1").arg(pages);
    // Before the end is reached, the status shows "Page n" without a total. After Last, it reads
    // "Page N of N", and Next on the last page leaves it unchanged.
    QCOMPARE(shown, (QStringList{"Page 1", "Page 2", last, last}));
}

void ReportTest::printTakesTheDialogsRange() {
    EveryTypeJob job;
    KeepingHost host;
    ui::InstalledHost installed(host);
    QTemporaryDir dir;
    ScriptedReportDialogs dialogs;
    dialogs.output = dir.filePath(QStringLiteral("printed.pdf"));

    // The print dialog's "Selection": rows 3 and 5 only.
    dialogs.choosePrintRange = [](QPrinter& printer) {
        // Stands for the user choosing Selection in the print dialog. This is only possible
        // because rows are selected.
        printer.setPrintRange(QPrinter::Selection);
    };
    QVERIFY(printReport(nullptr, frontend::PrintSetup(), job.source({2, 4}), dialogs));
    QVERIFY(dialogs.selectionOffered);
    QStringList text = pdfText(dialogs.output);
    // Seven lines: the header, then Side Shot with 101's two lines, then Stakeout Point with SO3's
    // two lines.
    QCOMPARE(text.size(), 7);
    QCOMPARE(text[2], "101        1.6000      123.4556       56.7890       90.1234");
    QCOMPARE(text[4], "Stakeout Point");

    // All pages: every record; no selection offered without selected rows.
    dialogs.choosePrintRange = nullptr;
    QVERIFY(printReport(nullptr, frontend::PrintSetup(), job.source(), dialogs));
    QVERIFY(!dialogs.selectionOffered);
    QCOMPARE(pdfText(dialogs.output).size(), 32);

    // Cancel in the print dialog prints nothing.
    QFile::remove(dialogs.output);
    dialogs.acceptPrint = false;
    QVERIFY(!printReport(nullptr, frontend::PrintSetup(), job.source(), dialogs));
    QVERIFY(!QFile::exists(dialogs.output));

    // A printer that cannot start says "Command failed.".
    dialogs.acceptPrint = true;
    // A missing folder stops the printer from starting. "Command failed." must then be the only
    // message over the whole test, since the earlier prints showed none.
    dialogs.output = dir.filePath(QStringLiteral("no/such/folder/printed.pdf"));
    QVERIFY(!printReport(nullptr, frontend::PrintSetup(), job.source(), dialogs));
    QCOMPARE(host.messages, std::vector<std::string>{"Command failed."});
}

void ReportTest::unwritablePdfLeavesNothing() {
    EveryTypeJob job;
    KeepingHost host;
    ui::InstalledHost installed(host);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();

    // A folder that does not exist, and a target that is a folder: nothing
    // is written, nothing is left behind.
    std::filesystem::create_directory(folder / "taken.pdf");
    for (const std::string& target :
         {(folder / "missing" / "report.pdf").string(), (folder / "taken.pdf").string()}) {
        QCOMPARE(writeReportPdf(frontend::PrintSetup(), job.source(), std::nullopt, target),
                 PdfResult::NotWritten);
        // After each failure, the folder still holds only taken.pdf: no partial or temporary file
        // is left.
        QCOMPARE(folderEntries(folder), std::vector<std::string>{"taken.pdf"});
        QVERIFY(std::filesystem::is_directory(folder / "taken.pdf"));
    }

    // Through the command: the message names the file.
    ScriptedReportDialogs dialogs;
    dialogs.pdf = QString::fromStdString((folder / "missing" / "report.pdf").string());
    // The export command shows the failure as a message that quotes the full target path.
    QVERIFY(!exportReportPdf(nullptr, frontend::PrintSetup(), job.source(), dialogs));
    QCOMPARE(host.messages,
             std::vector<std::string>{"The report could not be written to \"" +
                                      (folder / "missing" / "report.pdf").string() + "\"."});

    // A good target replaces an older file whole; the file proposed is
    // the job's name with ".pdf".
    {
        // An older file with other content at the target. The 32 lines read back below show that
        // it was replaced whole.
        std::ofstream old(folder / "report.pdf");
        old << "old report";
    }
    dialogs.pdf = QString::fromStdString((folder / "report.pdf").string());
    QVERIFY(exportReportPdf(nullptr, frontend::PrintSetup(), job.source(), dialogs));
    // The proposed name is the job path with .lvj replaced by .pdf.
    QCOMPARE(dialogs.proposedPdf, QStringLiteral("/Jobs/LOT12.pdf"));
    // Only the two names remain, so replacing the old file leaves no temporary file beside it.
    QCOMPARE(folderEntries(folder), (std::vector<std::string>{"report.pdf", "taken.pdf"}));
    QCOMPARE(pdfText(dialogs.pdf.value()).size(), 32);
}

void ReportTest::nothingToPrint() {
    KeepingHost host;
    ui::InstalledHost installed(host);
    app::test::SlotJob empty;
    ReportSource source;
    source.jobPath = "/jobs/empty.lvj";
    source.reader = frontend::jobRecordReader(0);
    QTemporaryDir dir;
    ScriptedReportDialogs dialogs;
    dialogs.output = dir.filePath(QStringLiteral("out.pdf"));
    dialogs.pdf = dialogs.output;

    // No records at all, then only deleted ones.
    for (int round = 0; round < 2; ++round) {
        host.messages.clear();
        QVERIFY(!printReport(nullptr, frontend::PrintSetup(), source, dialogs));
        QVERIFY(!previewReport(nullptr, frontend::PrintSetup(), source, dialogs));
        QVERIFY(!exportReportPdf(nullptr, frontend::PrintSetup(), source, dialogs));
        QCOMPARE(writeReportPdf(frontend::PrintSetup(), source, std::nullopt,
                                dialogs.output.toStdString()),
                 PdfResult::NothingToPrint);
        // The three commands each show the message once. writeReportPdf only returns
        // NothingToPrint and shows none.
        QCOMPARE(host.messages, std::vector<std::string>(3, "There are no records to print."));
        // The message comes before any dialog, so no print, preview or file dialog is opened and
        // the directory stays empty.
        QCOMPARE(dialogs.printDialogs + dialogs.previews + dialogs.pdfQuestions, 0);
        QVERIFY(QDir(dir.path()).isEmpty());

        int err = 0;
        const SurveyRecord gone = record(LV_SC_SS, "1", LV_STATUS_DELETED);
        InsertRecIntoCont(&gone, 0, 0, &err);
        // Both inserts go in at position 0; they are the same deleted record, so their order does
        // not matter.
        InsertRecIntoCont(&gone, 0, 0, &err);
        source.recordCount = 2;
    }
}

void ReportTest::missingFaceFallsBackToFixedPitch() {
    frontend::ReportFont missing;
    missing.faceName = "No Such Face Anywhere";
    const QFont font = reportFont(missing);
    // An unknown face falls back to the system's fixed-width font and must still be fixed pitch.
    QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QVERIFY(QFontInfo(font).fixedPitch());
    // Its character cell is 18 hundredths of an inch on the printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QFontMetricsF metrics(font, &printer);
    // Ascent plus descent in device pixels, times 100 and divided by the printer's vertical dpi,
    // gives the cell height in hundredths of an inch.
    const double cell = (metrics.ascent() + metrics.descent()) * 100.0 / printer.logicalDpiY();
    QVERIFY2(std::abs(cell - 18.0) < 0.3, qPrintable(QString::number(cell)));
    QCOMPARE(font.weight(), QFont::Normal);

    frontend::ReportFont heading = frontend::defaultReportFont(ReportStyle::Heading);
    const QFont headingFont = reportFont(heading);
    QVERIFY(QFontInfo(headingFont).fixedPitch());
    QCOMPARE(headingFont.weight(), QFont::Bold);
    QVERIFY(headingFont.underline());
}

namespace {

// Keeps the settings file in a temporary folder. Each store() opens a new SettingsStore on the
// same file, so reads see whatever the dialog saved.
struct PageSetupStore {
    QTemporaryDir dir;
    platform::SettingsStore store() const {
        return platform::SettingsStore(dir.filePath(QStringLiteral("hive.reg")).toStdString());
    }
    frontend::Profile profile() const {
        return frontend::Profile(store(), platform::Hive::Machine);
    }
    std::optional<std::string> text(const char* name) const {
        return store().readString(std::string(frontend::kSettingsRoot) + "Print Setup", name);
    }
};

// Clicks Close of the Page Setup dialog once it is open.
void closePageSetupSoon(const std::function<void(PageSetupDialog&)>& before = {}) {
    // Must be called before runPageSetup. The zero-delay timer fires inside the dialog's modal
    // loop, runs before against the open dialog, then clicks Close.
    QTimer::singleShot(0, [before] {
        auto* dialog = qobject_cast<PageSetupDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        if (before) {
            before(*dialog);
        }
        dialog->closeButton()->click();
    });
}

}  // namespace

void ReportTest::pageSetupInMillimetres() {
    PageSetupStore settings;
    frontend::Profile profile = settings.profile();
    frontend::PrintSetup setup = frontend::loadPrintSetup(profile);

    closePageSetupSoon([](PageSetupDialog& dialog) {
        // The default top margin is 0.5 inch. Switching to millimetres converts the shown text:
        // 0.5 × 25.4 = 12.7, and the left margin's 2.54 mm is 0.1 inch.
        QCOMPARE(dialog.marginEdit(PageSetupForm::Top)->text(), QStringLiteral("0.5"));
        QVERIFY(dialog.inchButton()->isChecked());
        dialog.millimetreButton()->click();
        QCOMPARE(dialog.marginEdit(PageSetupForm::Top)->text(), QStringLiteral("12.7"));
        QCOMPARE(dialog.marginEdit(PageSetupForm::Left)->text(), QStringLiteral("2.54"));
        // 25.4 mm is one inch. Margins are stored in inches with six decimals, so "1.000000", and
        // the Unit value is 1 once millimetres are chosen.
        dialog.marginEdit(PageSetupForm::Bottom)->setText(QStringLiteral("25.4"));
    });
    QVERIFY(runPageSetup(nullptr, profile, setup));
    QCOMPARE(settings.text("TopMargin"), std::optional<std::string>("0.500000"));
    QCOMPARE(settings.text("BottomMargin"), std::optional<std::string>("1.000000"));
    QCOMPARE(
        settings.store().readDword(std::string(frontend::kSettingsRoot) + "Print Setup", "Unit"),
        std::optional<std::uint32_t>(1));
    // One inch comes back as 100 bottom units.
    QCOMPARE(setup.bottomUnits(), 100);

    // Opened again in millimetres; back to inches converts what is shown.
    closePageSetupSoon([](PageSetupDialog& dialog) {
        QVERIFY(dialog.millimetreButton()->isChecked());
        QCOMPARE(dialog.marginEdit(PageSetupForm::Bottom)->text(), QStringLiteral("25.4"));
        dialog.inchButton()->click();
        // Switching back converts the shown text: 25.4 mm becomes "1".
        QCOMPARE(dialog.marginEdit(PageSetupForm::Bottom)->text(), QStringLiteral("1"));
    });
    QVERIFY(runPageSetup(nullptr, profile, setup));
    QCOMPARE(setup.unit, frontend::MarginUnit::Inch);
    // A profile opened anew loads what was saved, equal to the setup just edited.
    QCOMPARE(frontend::loadPrintSetup(settings.profile()), setup);
}

void ReportTest::pageSetupRefusesBadMargins() {
    KeepingHost host;
    ui::InstalledHost installed(host);
    struct Case {
        QString text;
        bool accepted;
        double inches;
    };
    // Refused: text that is not a number, an empty field, a negative value, values above 10
    // inches, a value that overflows a double, and a decimal comma. Accepted values keep every
    // digit and may have surrounding spaces.
    const Case cases[] = {
        {QStringLiteral("abc"), false, 0},
        {QString(), false, 0},
        {QStringLiteral("-0.5"), false, 0},
        {QStringLiteral("99999999"), false, 0},
        {QStringLiteral("1e400"), false, 0},
        {QStringLiteral("0,5"), false, 0},
        {QStringLiteral("0.123456789"), true, 0.123456789},
        {QStringLiteral(" 1.25 "), true, 1.25},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        // A new dialog per case, shown and exposed, so that focus and visibility can be checked
        // after Close.
        PageSetupDialog dialog{frontend::PrintSetup()};
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.marginEdit(PageSetupForm::Left)->setText(c.text);
        dialog.closeButton()->click();
        QCOMPARE(dialog.QDialog::result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            QVERIFY(host.messages.empty());
            QCOMPARE(dialog.printSetup().leftMargin, c.inches);
        } else {
            QCOMPARE(host.messages, std::vector<std::string>{
                                        "Please enter a margin from 0 to 10 inches (254 mm)."});
            // A refused margin keeps the dialog open and puts focus back in the edit that was
            // refused.
            QVERIFY(dialog.isVisible());
            QCOMPARE(QApplication::focusWidget(), dialog.marginEdit(PageSetupForm::Left));
        }
    }
}

void ReportTest::pageSetupFontRows() {
    std::deque<std::optional<QFont>> choices{QFont(QStringLiteral("DejaVu Sans Mono"), 10),
                                             std::nullopt};
    std::vector<QFont> offered;
    // The chooser is replaced by one that records the font it is offered and returns the next
    // scripted choice; std::nullopt stands for Cancel.
    PageSetupDialog dialog(frontend::PrintSetup(), nullptr, [&](QWidget*, const QFont& initial) {
        offered.push_back(initial);
        const std::optional<QFont> choice = choices.front();
        choices.pop_front();
        return choice;
    });
    // The size the report prints with, whatever the screen: a cell of 18
    // hundredths of an inch is an 11-point Courier New (or DejaVu Sans Mono
    // in its place).
    for (const ReportStyle style : frontend::kReportStyles) {
        // Every style starts as the default 11-point Courier New.
        QCOMPARE(dialog.fontLabel(style)->text(), QStringLiteral("Courier New, 11 pt"));
    }
    dialog.changeButton(ReportStyle::Text)->click();
    QCOMPARE(offered.size(), std::size_t{1});
    // The chooser is offered the current font at its report size, rounded to 11 points.
    QCOMPARE(std::lround(offered[0].pointSizeF()), 11L);
    QCOMPARE(dialog.fontLabel(ReportStyle::Text)->text(),
             QStringLiteral("DejaVu Sans Mono, 10 pt"));
    // Cancel in the chooser keeps the font.
    dialog.changeButton(ReportStyle::Header)->click();
    // The second choice is Cancel, so the Header row keeps its font.
    QCOMPARE(dialog.fontLabel(ReportStyle::Header)->text(), QStringLiteral("Courier New, 11 pt"));

    dialog.closeButton()->click();
    const frontend::ReportFont text = dialog.printSetup().font(ReportStyle::Text);
    QCOMPARE(text.faceName, std::string("DejaVu Sans Mono"));
    // The stored height is the character cell of the chosen font, and the weight of 400 is normal
    // weight.
    QCOMPARE(text.height, 16);  // the cell of a 10-point DejaVu Sans Mono
    QCOMPARE(text.weight, 400);
    // Only the Text style was changed; Header still equals its default.
    QCOMPARE(dialog.printSetup().font(ReportStyle::Header),
             frontend::defaultReportFont(ReportStyle::Header));
}

QTEST_MAIN(ReportTest)
#include "report_test.moc"
