/*
 * Prints the report of a job's records, previews it and exports it as PDF. A ReportSource snapshot
 * of the job feeds a ReportPainter, which builds the layout in hundredths of an inch from the
 * printer's paint area and fonts, then draws each page the layout yields. Each command asks its
 * questions through ReportDialogs before any painter is made: the range question or the print
 * dialog, then the check that a record is left to print. Long reports are previewed a page at a
 * time in their own window. The flag read by reportPreviewOpen is set while either kind of preview
 * runs.
 */
#include "report_printer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "job_document.h"
#include "linvale/platform/text.h"
#include "qt_host.h"
#include "record_text.h"

namespace linvale::app {

namespace {

namespace t = frontend::report_text;
using frontend::ReportStyle;

// True while a preview dialog started here is running; reportPreviewOpen reads it.
bool g_previewOpen = false;

QString qtext(const frontend::Text& text) {
    return QString::fromUtf8(text.text);
}

// Styles double as array indexes into the per-style fonts, ascents and line heights.
std::size_t index(ReportStyle style) {
    return static_cast<std::size_t>(style);
}

std::tm today() {
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    // The date in local time. It is taken once per painter or preview, so every page of a run
    // shows the same date.
    localtime_r(&now, &date);
    return date;
}

// Whole units of a length in device pixels.
int toUnits(double pixels, double dpi) {
    // Report units are hundredths of an inch: 9600 pixels at 1200 dpi give 800 units, rounded to
    // the nearest whole unit.
    return static_cast<int>(std::lround(pixels * 100.0 / dpi));
}

frontend::ReportLayout::Options layoutOptions(const frontend::PrintSetup& setup,
                                              const ReportSource& source,
                                              std::optional<std::vector<int>> selection,
                                              QPrinter& printer, const std::tm& date) {
    frontend::ReportLayout::Options o;
    o.recordCount = source.recordCount;
    o.selection = std::move(selection);
    o.coordOrder = source.coordOrder;
    o.jobPath = source.jobPath;
    o.date = date;
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    // The frame is the printable area of the page, not the whole paper.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    o.frame.width = toUnits(area.width(), dpiX);
    o.frame.height = toUnits(area.height(), dpiY);
    o.topMargin = setup.topUnits();
    o.bottomMargin = setup.bottomUnits();
    for (const ReportStyle style : frontend::kReportStyles) {
        // A line is the text height plus the font's external leading.
        const QFontMetricsF metrics(reportFont(setup.font(style)), &printer);
        // A line is at least one unit high, so the layout always moves down.
        o.heights[index(style)] = std::max(1, toUnits(metrics.lineSpacing(), dpiY));
    }
    return o;
}

void sayNothingToPrint(QWidget* parent) {
    say(parent, t::kNothingToPrint.text, ui::Icon::Information);
}

// The records to print after the range question: nullopt for every record;
// false when the user cancelled.
bool chooseRange(QWidget* parent, const ReportSource& source, ReportDialogs& dialogs,
                 std::optional<std::vector<int>>& selection) {
    selection.reset();
    // With fewer than two selected records the question is not asked, and every record is printed.
    if (source.selected.size() < 2) {
        return true;
    }
    const std::optional<bool> all = dialogs.printRange(parent);
    if (!all) {
        return false;
    }
    if (!*all) {
        // Selection chosen: the selected rows as the source holds them.
        selection = source.selected;
    }
    return true;
}

bool nothingToPrint(const ReportSource& source, const std::optional<std::vector<int>>& selection) {
    frontend::ReportLayout::Options o;
    o.recordCount = source.recordCount;
    o.selection = selection;
    // Only the record count and selection are set. That is enough for the layout to tell whether
    // any record is left, with no printer or fonts.
    return frontend::ReportLayout(source.reader, std::move(o)).empty();
}

// The range question of the preview and the PDF, then the check that the
// range holds a record to print (saying so when it does not): false when
// the command goes no further.
bool rangeToPrint(QWidget* parent, const ReportSource& source, ReportDialogs& dialogs,
                  std::optional<std::vector<int>>& selection) {
    if (!chooseRange(parent, source, dialogs, selection)) {
        return false;
    }
    if (nothingToPrint(source, selection)) {
        sayNothingToPrint(parent);
        return false;
    }
    return true;
}

}  // namespace

// Gathers what a report needs from a job document: its path, record count, coordinate order, a
// record reader and the caller's selected rows.
ReportSource reportSource(JobDocument& document, std::vector<int> selected) {
    ReportSource source;
    source.jobPath = document.job().path;
    source.recordCount = document.model().rowCount();
    source.coordOrder = document.job().settings.coord_order;
    source.reader = frontend::jobRecordReader(document.slot());
    source.selected = std::move(selected);
    return source;
}

QFont reportFont(const frontend::ReportFont& font) {
    QString family = QString::fromUtf8(font.faceName.c_str());
    if (!QFontDatabase::hasFamily(family)) {
        // Courier New is not everywhere: the report keeps its columns in
        // the system's fixed-pitch font.
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    QFont q(family);
    q.setStyleHint(QFont::TypeWriter, QFont::PreferQuality);
    q.setFixedPitch(true);
    // font.height is the cell height in hundredths of an inch. For example, 20 units are 14.4
    // points, and with a cell of 1.2 em the point size becomes 12, so ascent plus descent comes to
    // 20 units.
    q.setPointSizeF(font.height * 72.0 / 100.0 / cellPerEm(q));
    // Weights are clamped to Qt's range of 1 to 1000.
    q.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    return q;
}

double cellPerEm(const QFont& font) {
    QFont probe(font);
    // A large pixel size keeps the rounding in the metrics small.
    probe.setPixelSize(1000);
    const QFontMetricsF metrics(probe);
    const double ratio = (metrics.ascent() + metrics.descent()) / 1000.0;
    // A ratio outside 0.5–3 is ignored and 1.0 is used, so the point size is then the nominal em.
    return ratio > 0.5 && ratio < 3.0 ? ratio : 1.0;
}

ReportPainter::ReportPainter(const frontend::PrintSetup& setup, const ReportSource& source,
                             std::optional<std::vector<int>> selection, QPrinter& printer,
                             const std::tm& date)
    : m_setup(setup),
      m_jobPath(source.jobPath),
      m_date(date),
      m_dpiX(printer.logicalDpiX()),
      m_dpiY(printer.logicalDpiY()),
      m_layout(source.reader, layoutOptions(setup, source, std::move(selection), printer, date)) {
    // Fonts and their ascents are measured against the printer, so baselines match the layout's
    // line heights on that device.
    for (const ReportStyle style : frontend::kReportStyles) {
        m_fonts[index(style)] = reportFont(setup.font(style));
        m_ascents[index(style)] = QFontMetricsF(m_fonts[index(style)], &printer).ascent();
    }
    // The same frame the layout was given. It is kept here to place the header and the rule.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    m_frame.width = toUnits(area.width(), m_dpiX);
    m_frame.height = toUnits(area.height(), m_dpiY);
}

void ReportPainter::draw(QPainter& painter, const frontend::ReportPage& page) {
    const int left = m_setup.leftUnits();
    const int top = m_setup.topUnits();
    painter.setPen(Qt::black);
    painter.setFont(m_fonts[index(ReportStyle::Header)]);
    QString header = QString::fromUtf8(page.header.c_str());
    // A path too long for the paper loses its start ("...") rather than
    // the date and the page number their place on the sheet.
    const double room = x(m_frame.width - 10 - left);
    std::string path = m_jobPath;
    // path.size() > 1 ends the loop with one character left, even if the header still does not
    // fit.
    while (painter.fontMetrics().horizontalAdvance(header) > room && path.size() > 1) {
        // Bytes are dropped from the start until a whole UTF-8 character is gone, so no character
        // is cut in half. Each pass rebuilds the header with "..." before the shorter path.
        do {
            path.erase(0, 1);
        } while (!path.empty() && (static_cast<unsigned char>(path[0]) & 0xC0) == 0x80);
        header = QString::fromUtf8(frontend::pageHeader("..." + path, m_date, page.number).c_str());
    }
    // drawText takes a baseline, so the font's ascent is added to the top margin.
    painter.drawText(QPointF(x(left), y(top) + m_ascents[index(ReportStyle::Header)]), header);
    // The rule under the header, up to 10 units short of the right edge.
    const int rule = m_layout.bodyTop();
    QPen pen(Qt::black);
    // The pen is at least one device pixel. At 1200 dpi the rule is 12 pixels wide, a hundredth of
    // an inch.
    pen.setWidthF(std::max(1.0, m_dpiY / 100.0));
    painter.setPen(pen);
    painter.drawLine(QPointF(x(left), y(rule)), QPointF(x(m_frame.width - 10), y(rule)));
    painter.setPen(Qt::black);
    const int bodyTop = m_layout.bodyTop();
    for (const frontend::PlacedLine& placed : page.lines) {
        // Empty lines only take up space; nothing is drawn for them.
        if (placed.line.text.empty()) {
            continue;
        }
        const std::size_t style = index(placed.line.style);
        painter.setFont(m_fonts[style]);
        // Edge lines start at the left side of the printable area; all other lines start at the
        // left margin.
        const int start = placed.line.start == frontend::LineStart::Edge ? 0 : left;
        // A placed line's y is measured from the body's top, below the rule.
        painter.drawText(QPointF(x(start), y(bodyTop + placed.y) + m_ascents[style]),
                         fromRecordText(placed.line.text));
    }
}

bool ReportPainter::paintPage(QPainter& painter, int number) {
    // A page past the end yields nothing, and false tells the caller nothing was drawn.
    const std::optional<frontend::ReportPage> page = m_layout.page(number);
    if (!page) {
        return false;
    }
    draw(painter, *page);
    return true;
}

bool ReportPainter::print(QPrinter& printer, int from, int to) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // A from below 1 counts as 1, and a to of 0 prints through the last page. Printing 3 to 5
    // draws page 3, then starts a new sheet before pages 4 and 5. A range past the end stops at
    // the last page.
    from = std::max(from, 1);
    for (int number = from; to == 0 || number <= to; ++number) {
        const std::optional<frontend::ReportPage> page = m_layout.page(number);
        if (!page) {
            break;
        }
        // A failed newPage ends the painter and fails the whole print.
        if (number > from && !printer.newPage()) {
            painter.end();
            return false;
        }
        draw(painter, *page);
    }
    // The result of end() is the last check, so a failure when closing the output also fails the
    // print.
    return painter.end();
}

QImage renderReportPage(ReportPainter& report, const QPrinter& printer, int number, double dpi) {
    const QPageLayout page = printer.pageLayout();
    // The image holds the whole sheet: A4's 595 by 842 points at 90 dpi give 744 by 1053 pixels.
    const QSizeF paper = page.fullRectPoints().size();
    const QSize size(static_cast<int>(std::lround(paper.width() * dpi / 72.0)),
                     static_cast<int>(std::lround(paper.height() * dpi / 72.0)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The picture measures its fonts at the printer's resolution and is
    // drawn scaled down: its lines fall where the printer puts them.
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    bool painted = false;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(dpi / dpiX, dpi / dpiY);
        // Shifted by the paint rect's top-left, so the printable area sits where it lies on the
        // paper.
        painter.translate(page.paintRectPixels(printer.resolution()).topLeft());
        painted = report.paintPage(painter, number);
    }
    if (!painted) {
        // A page number past the end gives a null image, which the preview takes to mean there is
        // no such page.
        return {};
    }
    // Reset to the resolution the image was actually drawn at.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    return image;
}

namespace {

// The preview of a long report: one page on screen, painted when it is
// shown, with buttons to move through the pages, zoom and print.
class PagePreviewWindow : public QDialog {
  public:
    // Holds the printer and the painter by reference, so both must outlive the window, as they do
    // in pagePreview.
    PagePreviewWindow(QWidget* parent, const QPrinter& printer, ReportPainter& report)
        : QDialog(parent), m_printer(printer), m_report(report) {
        setWindowTitle(QStringLiteral("Print Preview"));
        auto* buttons = new QHBoxLayout;
        // No button is auto-default, so Enter does not press one of them.
        const auto button = [&](const QString& text, auto action) {
            auto* b = new QPushButton(text, this);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, action);
            buttons->addWidget(b);
            return b;
        };
        button(QStringLiteral("&Print..."), [this] {
            m_print = true;
            accept();
        });
        button(QStringLiteral("&First"), [this] { showPage(1); });
        button(QStringLiteral("Pre&vious"), [this] { showPage(m_number - 1); });
        button(QStringLiteral("&Next"), [this] { showPage(m_number + 1); });
        button(QStringLiteral("&Last"), [this] {
            // The wait cursor shows while the layout counts the pages.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const int last = m_report.layout().pageCount();
            QApplication::restoreOverrideCursor();
            showPage(last);
        });
        button(QStringLiteral("Zoom &In"), [this] { zoom(1.25); });
        button(QStringLiteral("Zoom &Out"), [this] { zoom(0.8); });
        buttons->addStretch();
        m_status = new QLabel(this);
        buttons->addWidget(m_status);
        button(QStringLiteral("&Close"), [this] { reject(); });

        m_page = new QLabel(this);
        m_page->setAlignment(Qt::AlignCenter);
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(m_page);
        scroll->setWidgetResizable(true);
        scroll->setAlignment(Qt::AlignCenter);
        scroll->setBackgroundRole(QPalette::Dark);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(scroll, 1);
        resize(900, 1000);
        // The first page is painted before the window opens.
        showPage(1);
    }

    bool printRequested() const { return m_print; }
    int pageShown() const { return m_number; }

  private:
    void showPage(int number) {
        // Numbers below 1 and pages past the end leave the shown page as it is, so Previous on
        // page 1 and Next on the last page do nothing.
        if (number < 1) {
            return;
        }
        const QImage image = renderReportPage(m_report, m_printer, number, m_dpi);
        if (image.isNull()) {
            return;
        }
        m_number = number;
        m_page->setPixmap(QPixmap::fromImage(image));
        // The total appears only once the layout knows it; until then just the page number is
        // shown.
        const std::optional<int> count = m_report.layout().knownPageCount();
        m_status->setText(count ? QStringLiteral("Page %1 of %2").arg(number).arg(*count)
                                : QStringLiteral("Page %1").arg(number));
    }
    void zoom(double factor) {
        // Each step scales by 1.25 or 0.8, held between 30 and 300 dpi: 90 becomes 112.5, then
        // 140.625.
        m_dpi = std::clamp(m_dpi * factor, 30.0, 300.0);
        showPage(m_number);
    }

    const QPrinter& m_printer;
    ReportPainter& m_report;
    QLabel* m_page = nullptr;
    QLabel* m_status = nullptr;
    int m_number = 1;
    double m_dpi = 90.0;
    bool m_print = false;
};

}  // namespace

// ---- Dialogs ---------------------------------------------------------------

std::optional<bool> QtReportDialogs::printRange(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(qtext(t::kPreviewOption));
    auto* group = new QGroupBox(qtext(t::kPrintRange), &dialog);
    auto* all = new QRadioButton(qtext(t::kAll), group);
    auto* selection = new QRadioButton(qtext(t::kSelection), group);
    all->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(all);
    groupLayout->addWidget(selection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // true for All, false for Selection; nullopt when the dialog is cancelled.
    return all->isChecked();
}

bool QtReportDialogs::printDialog(QWidget* parent, QPrinter& printer, bool selectionAvailable) {
    QPrintDialog dialog(&printer, parent);
    // The Selection choice is offered only when rows are selected.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionAvailable);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void QtReportDialogs::preview(QWidget* parent, QPrinter& printer,
                              const std::function<void(QPrinter*)>& paint) {
    QPrintPreviewDialog dialog(&printer, parent);
    // paint runs whenever the dialog asks for its pages.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.exec();
}

// Returns whether the user chose Print in the window.
bool QtReportDialogs::pagePreview(QWidget* parent, QPrinter& printer, ReportPainter& report) {
    PagePreviewWindow window(parent, printer, report);
    window.exec();
    return window.printRequested();
}

std::optional<QString> QtReportDialogs::pdfFile(QWidget* parent, const QString& proposed) {
    const QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export Report as PDF"), proposed, QStringLiteral("PDF (*.pdf)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

bool reportPreviewOpen() {
    return g_previewOpen;
}

// ---- Commands --------------------------------------------------------------

bool printReport(QWidget* parent, const frontend::PrintSetup& setup, const ReportSource& source,
                 ReportDialogs& dialogs) {
    // Every record is checked before the print dialog opens; a chosen selection is checked again
    // after it.
    if (nothingToPrint(source, std::nullopt)) {
        sayNothingToPrint(parent);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(QString::fromLocal8Bit(source.jobPath.c_str())).fileName());
    // The dialog writes the user's choices, the print range among them, into printer.
    if (!dialogs.printDialog(parent, printer, !source.selected.empty())) {
        return false;
    }
    std::optional<std::vector<int>> selection;
    if (printer.printRange() == QPrinter::Selection) {
        selection = source.selected;
        if (nothingToPrint(source, selection)) {
            sayNothingToPrint(parent);
            return false;
        }
    }
    int from = 1;
    // A to of 0 means through the last page.
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // The painter lays out against the chosen printer, so the paper and margins picked in the
    // dialog count.
    ReportPainter report(setup, source, std::move(selection), printer, today());
    if (!report.print(printer, from, to)) {
        say(parent, t::kCommandFailed.text, ui::Icon::Error);
        return false;
    }
    return true;
}

bool previewReport(QWidget* parent, const frontend::PrintSetup& setup, const ReportSource& source,
                   ReportDialogs& dialogs) {
    std::optional<std::vector<int>> selection;
    if (!rangeToPrint(parent, source, dialogs, selection)) {
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(QString::fromLocal8Bit(source.jobPath.c_str())).fileName());
    const std::tm date = today();
    {
        // This painter lives only in this block. The full preview below builds its own painter for
        // each printer it is given.
        ReportPainter report(setup, source, selection, printer, date);
        // Whether a page exists past kFullPreviewPages decides between the page window and the
        // full preview.
        if (report.layout().page(kFullPreviewPages + 1)) {
            // Too long to paint every page first: a page at a time.
            g_previewOpen = true;
            const bool print = dialogs.pagePreview(parent, printer, report);
            g_previewOpen = false;
            if (print) {
                // Print in the page window runs the Print command from the start, with its own
                // print dialog and range choice.
                printReport(parent, setup, source, dialogs);
            }
            // Returns true whether or not the print went ahead.
            return true;
        }
    }
    // Set by the paint callback, which runs inside preview(), so the result is known once
    // preview() returns.
    bool failed = false;
    g_previewOpen = true;
    dialogs.preview(parent, printer, [&](QPrinter* target) {
        // The preview paints again when its printer changes (the paper or
        // the orientation): the pages are laid out anew for it.
        ReportPainter report(setup, source, selection, *target, date);
        int from = 1;
        int to = 0;
        if (target->printRange() == QPrinter::PageRange) {
            from = target->fromPage();
            to = target->toPage();
        }
        if (!report.print(*target, from, to)) {
            // One failed painting marks the whole preview as failed.
            failed = true;
        }
    });
    g_previewOpen = false;
    if (failed) {
        say(parent, t::kCommandFailed.text, ui::Icon::Error);
        return false;
    }
    return true;
}

PdfResult writeReportPdf(const frontend::PrintSetup& setup, const ReportSource& source,
                         const std::optional<std::vector<int>>& selection,
                         const std::string& target) {
    // Nothing is created on disk when no record is left to print.
    if (nothingToPrint(source, selection)) {
        return PdfResult::NothingToPrint;
    }
    namespace fs = std::filesystem;
    const fs::path targetPath(target);
    // For a bare file name the temporary goes in the current folder, where the target also lies.
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    // A name of our own beside the target: the pages go there first.
    QString temporary;
    {
        // The Xs become a unique name. The file stays after it is closed, so the name stays
        // reserved for the printer to write to.
        QTemporaryFile reserve(QString::fromLocal8Bit((folder / ".report-XXXXXX.pdf").c_str()));
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            return PdfResult::NotWritten;
        }
        temporary = reserve.fileName();
    }
    // The temporary's path in the local 8-bit encoding, the same encoding as the target.
    const std::string temporaryPath = temporary.toLocal8Bit().toStdString();
    bool written = false;
    {
        // The printer lives only in this block, so it is done with the file before the file is
        // measured.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary);
        printer.setDocName(QString::fromLocal8Bit(targetPath.stem().c_str()));
        printer.setCreator(QStringLiteral("Linvale"));
        // A quarter inch that printers leave blank: lines that start at the
        // edge of the printable area do not start at the edge of the paper.
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        ReportPainter report(setup, source, selection, printer, today());
        // Prints all pages, from page 1 to the end.
        written = report.print(printer);
    }
    std::error_code error;
    // An empty file counts as not written. The rename then puts the finished PDF at the target
    // from the same folder.
    if (written && fs::file_size(temporaryPath, error) > 0 && !error) {
        fs::rename(temporaryPath, targetPath, error);
        if (!error) {
            return PdfResult::Written;
        }
    }
    // On any failure the temporary is removed; passing the error code keeps a failed removal from
    // throwing.
    fs::remove(temporaryPath, error);
    return PdfResult::NotWritten;
}

bool exportReportPdf(QWidget* parent, const frontend::PrintSetup& setup, const ReportSource& source,
                     ReportDialogs& dialogs) {
    std::optional<std::vector<int>> selection;
    if (!rangeToPrint(parent, source, dialogs, selection)) {
        return false;
    }
    QString proposed;
    if (!source.jobPath.empty()) {
        const QFileInfo job(QString::fromLocal8Bit(source.jobPath.c_str()));
        // The job's folder and name, with .pdf in place of the last suffix: site.a.job proposes
        // site.a.pdf in the same folder. With no job path, nothing is proposed.
        proposed = job.dir().filePath(job.completeBaseName() + QStringLiteral(".pdf"));
    }
    const std::optional<QString> file = dialogs.pdfFile(parent, proposed);
    if (!file) {
        return false;
    }
    // Converted to local 8-bit, matching writeReportPdf's use of fromLocal8Bit.
    const std::string target = file->toLocal8Bit().toStdString();
    switch (writeReportPdf(setup, source, selection, target)) {
        case PdfResult::Written:
            return true;
        case PdfResult::NothingToPrint:
            sayNothingToPrint(parent);
            return false;
        case PdfResult::NotWritten:
            break;
    }
    // NotWritten falls through to here, and the message names the target.
    say(parent, platform::strprintf(t::kPdfNotWritten.text, target.c_str()), ui::Icon::Error);
    return false;
}

}  // namespace linvale::app
