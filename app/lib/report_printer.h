// The printed job report on a printer, in the preview and as a PDF file:
// the report's pages (frontend/report.h) drawn with QPainter in hundredths
// of an inch from the top left corner of the printable area, in the four
// report fonts made for the output device.
//
// The commands below are what the program's Print Report, Print Preview
// and Export Report as PDF run on one job window: the job, the rows
// selected in its record view and the print setup the program keeps.
#pragma once

#include <QFont>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "linvale/frontend/report.h"

class QImage;
class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace linvale::app {

class JobDocument;

// What a report prints: the job's path (for the page header), its records
// and the coordinate order, and the records selected in its view.
struct ReportSource {
    std::string jobPath;
    int recordCount = 0;
    int coordOrder = 0;
    frontend::RecordReader reader;
    std::vector<int> selected;  // record indices, in order
};
// The report source of an open job and the rows selected in its view
// (RecordView::selectedRecords()).
ReportSource reportSource(JobDocument& document, std::vector<int> selected);

// A report font: the face (the system's fixed-pitch font when the face is
// not installed) at the size whose character cell is the font's height,
// with its weight, italic, underline and strike-out.
QFont reportFont(const frontend::ReportFont& font);
// The height of a face's character cell (ascent and descent) per em.
double cellPerEm(const QFont& font);

// The report laid out for one printer: the page frame and the line heights
// measured with the printer's fonts; pages are laid out when they are
// painted, each once.
class ReportPainter {
  public:
    // `selection`: the records to print, or nullopt for every record.
    ReportPainter(const frontend::PrintSetup& setup, const ReportSource& source,
                  std::optional<std::vector<int>> selection, QPrinter& printer,
                  const std::tm& date);

    frontend::ReportLayout& layout() { return m_layout; }

    // Paints page `number` (from 1) with `painter`, which paints on the
    // printer given to the constructor; false past the last page.
    bool paintPage(QPainter& painter, int number);
    // Paints pages `from` to `to` (0: to the last page) on the printer,
    // one sheet each. False when the printer could not be started or did
    // not finish its output.
    bool print(QPrinter& printer, int from = 1, int to = 0);

  private:
    double x(int units) const { return units * m_dpiX / 100.0; }
    double y(int units) const { return units * m_dpiY / 100.0; }
    void draw(QPainter& painter, const frontend::ReportPage& page);

    frontend::PrintSetup m_setup;
    std::string m_jobPath;
    std::tm m_date;
    std::array<QFont, frontend::kReportStyleCount> m_fonts;
    std::array<double, frontend::kReportStyleCount> m_ascents{};
    double m_dpiX = 100.0;
    double m_dpiY = 100.0;
    frontend::PageFrame m_frame;
    frontend::ReportLayout m_layout;
};

// The windows the report commands show; tests answer them from a script.
class ReportDialogs {
  public:
    virtual ~ReportDialogs() = default;
    // "Print Preview Option": "Print Range" with "All" (preselected) and
    // "Selection". True for All, false for Selection, nullopt on Cancel.
    virtual std::optional<bool> printRange(QWidget* parent) = 0;
    // The system's print dialog on `printer`, with "Selection" offered
    // when rows are selected; false on Cancel.
    virtual bool printDialog(QWidget* parent, QPrinter& printer, bool selectionAvailable) = 0;
    // The preview window: `paint` paints the report on the printer it is
    // given, as often as the window needs it.
    virtual void preview(QWidget* parent, QPrinter& printer,
                         const std::function<void(QPrinter*)>& paint) = 0;
    // The preview of a report longer than kFullPreviewPages, which shows
    // one page at a time and paints a page only when it is shown. True when
    // the user asked to print from it.
    virtual bool pagePreview(QWidget* parent, QPrinter& printer, ReportPainter& report) = 0;
    // The file Export Report as PDF writes; nullopt on Cancel.
    virtual std::optional<QString> pdfFile(QWidget* parent, const QString& proposed) = 0;
};

// The real windows: the program's range question, QPrintDialog,
// QPrintPreviewDialog and the system's save dialog.
class QtReportDialogs : public ReportDialogs {
  public:
    std::optional<bool> printRange(QWidget* parent) override;
    bool printDialog(QWidget* parent, QPrinter& printer, bool selectionAvailable) override;
    void preview(QWidget* parent, QPrinter& printer,
                 const std::function<void(QPrinter*)>& paint) override;
    bool pagePreview(QWidget* parent, QPrinter& printer, ReportPainter& report) override;
    std::optional<QString> pdfFile(QWidget* parent, const QString& proposed) override;
};

// The longest report the system's preview window shows: it paints every
// page before it shows the first, so a longer report is previewed a page at
// a time.
inline constexpr int kFullPreviewPages = 500;

// Page `number` of `report` as a picture of the whole sheet at `dpi` dots
// per inch, laid out as on `printer`; a null image past the last page.
QImage renderReportPage(ReportPainter& report, const QPrinter& printer, int number, double dpi);

// True while a report preview is open (the program does not close then).
bool reportPreviewOpen();

// Print Report: the print dialog decides between every record and the
// selected ones and the pages; then the report goes to the printer. A job
// with nothing to print says so; a printer that fails says "Command
// failed.". True when pages were printed.
bool printReport(QWidget* parent, const frontend::PrintSetup& setup, const ReportSource& source,
                 ReportDialogs& dialogs);

// Print Preview: with two or more rows selected the range question comes
// first (Cancel abandons the preview); then the preview window shows the
// report (a long one a page at a time; its Print button goes on to Print
// Report). True when the preview was shown.
bool previewReport(QWidget* parent, const frontend::PrintSetup& setup, const ReportSource& source,
                   ReportDialogs& dialogs);

// Export Report as PDF: the range question as for the preview, the file to
// write (proposed: the job's name with ".pdf"), then the report written to
// it. True when the file was written.
bool exportReportPdf(QWidget* parent, const frontend::PrintSetup& setup, const ReportSource& source,
                     ReportDialogs& dialogs);

// Writes the report of `selection` (nullopt: every record) to the PDF file
// `target`, on the default paper with a quarter inch around it that a
// printer could not print on. The pages go to a temporary file beside the
// target, which replaces the target only when it is complete: a file that
// cannot be written leaves the target as it was and no temporary file.
enum class PdfResult { Written, NothingToPrint, NotWritten };
PdfResult writeReportPdf(const frontend::PrintSetup& setup, const ReportSource& source,
                         const std::optional<std::vector<int>>& selection,
                         const std::string& target);

}  // namespace linvale::app
