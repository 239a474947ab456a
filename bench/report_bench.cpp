// The printed report of a large job: the first page of a preview (laid out
// and painted without the pages after it), a page far into the report, the
// page count, and PDF files of 20,000 pages and of the whole job. Pages are
// laid out once each however far the report goes, so these grow with the
// pages asked for, not with their square.
//
//   report_bench [--records N]     (default 1,000,000; run headless with
//                                   QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <string>

#include "linvale/frontend/report.h"
#include "linvale/platform/ui_host.h"
#include "report.h"
#include "report_printer.h"
#include "traverse.h"

using namespace linvale;
using namespace linvale::app;

namespace {

double seconds(QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The processor time of the process so far (on a busy machine the wall
// time says little).
double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void toPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const long records = bench::recordsOption(argc, argv);
    QTemporaryDir dir;
    const long setups = bench::buildTraverse(0, records);
    ReportSource source;
    source.jobPath = "/jobs/traverse.lvj";
    source.recordCount = static_cast<int>(records) + 2;
    source.reader = frontend::jobRecordReader(0);
    const frontend::PrintSetup setup;
    std::tm date{};

    std::printf("report_bench: %ld records, %ld setups\n", records, setups);
    std::printf("%-40s %9s %9s %12s %12s\n", "step", "wall s", "cpu s", "pages", "peak MiB");
    double cpu = cpuSeconds();
    auto row = [&](const char* step, double s, long pages) {
        const double now = cpuSeconds();
        std::printf("%-40s %9.3f %9.3f %12ld %12.1f\n", step, s, now - cpu, pages,
                    static_cast<double>(bench::peakKiB()) / 1024.0);
        bench::tableRow(step, records, s);
        cpu = now;
    };

    QElapsedTimer timer;
    {
        cpu = cpuSeconds();
        // What the preview shows first: page 1, laid out and painted.
        timer.start();
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir.filePath("first.pdf"));
        ReportPainter report(setup, source, std::nullopt, printer, date);
        const bool printed = report.print(printer, 1, 1);
        row("report: first page (layout + PDF)", seconds(timer), printed ? 1 : 0);
    }
    long pageCount = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir.filePath("unused.pdf"));
        ReportPainter report(setup, source, std::nullopt, printer, date);
        timer.restart();
        cpu = cpuSeconds();
        const int far = 20000;
        const bool reached = report.layout().page(far).has_value();
        row("report: page 20,000 straight away", seconds(timer), reached ? far : 0);
        timer.restart();
        const std::optional<frontend::ReportPage> before = report.layout().page(far - 1);
        row("report: page 19,999 after it", seconds(timer), before ? 1 : 0);
        timer.restart();
        pageCount = report.layout().pageCount();
        row("report: page count (every page laid out)", seconds(timer), pageCount);
    }
    for (const long pages : {20000L, 0L}) {
        QPrinter printer(QPrinter::HighResolution);
        const QString file = dir.filePath(pages == 0 ? "whole.pdf" : "part.pdf");
        toPdf(printer, file);
        timer.restart();
        cpu = cpuSeconds();
        ReportPainter report(setup, source, std::nullopt, printer, date);
        const bool written = report.print(printer, 1, static_cast<int>(pages));
        const double s = seconds(timer);
        const long printed = pages == 0 ? pageCount : std::min(pages, pageCount);
        row(pages == 0 ? "report: PDF of the whole job" : "report: PDF of 20,000 pages", s,
            written ? printed : 0);
        std::printf("  %.1f MiB, %.2f ms per page\n",
                    static_cast<double>(QFileInfo(file).size()) / 1048576.0,
                    s * 1000.0 / static_cast<double>(std::max(printed, 1L)));
        QFile::remove(file);
    }
    int err = 0;
    DeleteTheJob(0, &err);
    return 0;
}
