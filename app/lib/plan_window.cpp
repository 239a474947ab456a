/*
 * Builds the Plan window around a PlanView: a tool row that drives the view's zoom, labels and
 * colours, a status line fed by the view's cursor signal, and the print, PDF and SVG commands.
 * Printing and exporting take the view's visible area at a scale 1:denominator. millimetresPerUnit
 * turns that scale into paper millimetres per ground unit, and the view's render or writeSvg draws
 * at that size. The constructor sets chooseFile and chooseScale to Qt dialogs, and exportAs and
 * the Print button ask through them, so replacing them changes how the path and scale are
 * obtained. refresh rebuilds the plan from the job's records and, after the first load, keeps the
 * area that was shown.
 */
#include "plan_window.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "linvale/frontend/plan.h"
#include "qt_host.h"

namespace linvale::app {

namespace {

// Paper millimetres of one ground unit when the job is in feet; metric jobs use 1000, a metre.
constexpr double kMillimetresPerFoot = 304.8006096;  // US survey foot
// Kept on each side of the page: proposedScale takes it twice off A4's 297 by 210 mm, and
// exportPdf adds it twice around the drawing.
constexpr double kMarginMillimetres = 10.0;

}  // namespace

PlanWindow::PlanWindow(int job, bool metricUnits, QWidget* parent)
    : QWidget(parent),
      m_job(job),
      m_metric(metricUnits),
      m_names(QStringLiteral("Names")),
      m_codes(QStringLiteral("Codes")) {
    auto* tools = new QHBoxLayout;
    auto* extents = new QPushButton(QStringLiteral("Extents"));
    extents->setToolTip(QStringLiteral("Zoom to the whole plan"));
    tools->addWidget(extents);
    tools->addWidget(&m_names);
    tools->addWidget(&m_codes);
    tools->addWidget(new QLabel(QStringLiteral("Colours:")));
    m_colours.addItems({QStringLiteral("By Type"), QStringLiteral("By Code")});
    m_colours.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tools->addWidget(&m_colours);
    tools->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("Print..."));
    auto* pdf = new QPushButton(QStringLiteral("PDF..."));
    auto* svg = new QPushButton(QStringLiteral("SVG..."));
    tools->addWidget(print);
    tools->addWidget(pdf);
    tools->addWidget(svg);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tools);
    layout->addWidget(&m_view, 1);
    layout->addWidget(&m_cursor);
    // Names is checked before the toggled connections below exist, so this does not call
    // setLabels; the view's own defaults (names on, codes off) already match.
    m_names.setChecked(true);
    m_cursor.setText(QStringLiteral(" "));

    connect(extents, &QPushButton::clicked, &m_view, &PlanView::zoomToExtents);
    // Both boxes share one lambda that sends both states, so either toggle passes the full pair to
    // the view.
    auto labels = [this] { m_view.setLabels(m_names.isChecked(), m_codes.isChecked()); };
    connect(&m_names, &QCheckBox::toggled, this, labels);
    connect(&m_codes, &QCheckBox::toggled, this, labels);
    // Index 1 is "By Code" from the items added above; every other index gives ByType.
    connect(&m_colours, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_view.setColours(index == 1 ? PlanView::Colours::ByCode : PlanView::Colours::ByType);
    });
    // The view sends northing first; e.g. n=1234.5, e=987.25 shows "N 1234.500   E 987.250".
    connect(&m_view, &PlanView::cursorMoved, this, [this](double n, double e) {
        m_cursor.setText(QStringLiteral("N %1   E %2")
                             .arg(QString::number(n, 'f', 3), QString::number(e, 'f', 3)));
    });
    connect(&m_view, &PlanView::pointClicked, this, &PlanWindow::pointClicked);
    connect(pdf, &QPushButton::clicked, this, [this] { exportAs(false); });
    connect(svg, &QPushButton::clicked, this, [this] { exportAs(true); });
    // Print asks only for a scale, proposing one that fits the visible area on A4; cancelling the
    // prompt prints nothing.
    connect(print, &QPushButton::clicked, this, [this] {
        if (const auto scale = chooseScale(proposedScale())) {
            this->print(*scale);
        }
    });
    // Qt's save dialog gives an empty string on cancel, and exportAs stops on an empty path.
    chooseFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter);
    };
    // Integer prompt from 1 to 100000000 starting at the proposed scale truncated to int; when it
    // is cancelled, ok stays false and nothing is returned.
    chooseScale = [this](double proposed) -> std::optional<double> {
        bool ok = false;
        const int value =
            QInputDialog::getInt(this, QStringLiteral("Plan Scale"), QStringLiteral("Scale 1:"),
                                 static_cast<int>(proposed), 1, 100000000, 1, &ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
}

void PlanWindow::refresh(int recordCount) {
    // Read before setPlan, which shows the whole new plan, so the old area has to be captured
    // first.
    const frontend::plan::Bounds shown = m_view.visibleArea();
    // With no points yet, the new plan stays shown whole instead of restoring an area from an
    // empty view.
    const bool first = m_view.plan().points.empty();
    m_view.setPlan(frontend::plan::buildPlan(m_job, recordCount), m_job);
    // Edits keep the part of the plan the user was looking at.
    if (!first) {
        m_view.zoomTo(shown);
    }
}

// E.g. metric at 1:500 gives 1000 / 500 = 2 mm per metre.
double PlanWindow::millimetresPerUnit(double denominator) const {
    return (m_metric ? 1000.0 : kMillimetresPerFoot) / denominator;
}

double PlanWindow::proposedScale() const {
    const frontend::plan::Bounds area = m_view.visibleArea();
    const double unitMm = m_metric ? 1000.0 : kMillimetresPerFoot;
    // The smallest denominator at which the width fits 277 mm and the height 190 mm. Example: 400
    // m by 100 m metric gives max(1444, 526) = 1444, power 1000, and the loop returns 2000.
    const double needed =
        std::max((area.maxE - area.minE) * unitMm / (297.0 - 2 * kMarginMillimetres),
                 (area.maxN - area.minN) * unitMm / (210.0 - 2 * kMarginMillimetres));
    // 1, 2 or 5 times a power of ten, at least as small a scale as needed.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(needed, 1.0))));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= needed) {
            return step * power;
        }
    }
    return 10.0 * power;
}

// The file is asked for first and then the scale; cancelling either ends quietly, and only a
// failed write shows the warning.
void PlanWindow::exportAs(bool svg) {
    const QString path = chooseFile(
        svg ? QStringLiteral("Export Plan as SVG") : QStringLiteral("Export Plan as PDF"),
        svg ? QStringLiteral("SVG drawing (*.svg)") : QStringLiteral("PDF document (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    const auto scale = chooseScale(proposedScale());
    if (!scale) {
        return;
    }
    if (!(svg ? exportSvg(path, *scale) : exportPdf(path, *scale))) {
        say(this, "The plan could not be written to \"" + path.toStdString() + "\".",
            ui::Icon::Warning);
    }
}

bool PlanWindow::exportSvg(const QString& path, double denominator) {
    // writeSvg wants ground units per millimetre, the inverse: metric at 1:500 gives 0.5 m per mm.
    return m_view.writeSvg(path, m_view.visibleArea(), 1.0 / millimetresPerUnit(denominator));
}

bool PlanWindow::exportPdf(const QString& path, double denominator) {
    const frontend::plan::Bounds area = m_view.visibleArea();
    const double mm = millimetresPerUnit(denominator);
    // Paper size of the drawing: 400 m by 100 m at 1:2000 metric is 200 by 50 mm.
    const QSizeF drawing((area.maxE - area.minE) * mm, (area.maxN - area.minN) * mm);
    // An empty size, a non-finite width, or a side over 5000 mm fails before any file is touched.
    if (drawing.isEmpty() || !std::isfinite(drawing.width()) || drawing.width() > 5000.0 ||
        drawing.height() > 5000.0) {
        return false;
    }
    // The page is written beside the target and renamed over it when whole.
    const QString part = path + QStringLiteral(".part");
    {
        // The writer is scoped to this block, so it is destroyed before the .part file is renamed
        // below.
        QPdfWriter writer(part);
        writer.setResolution(300);
        // The page is the drawing plus a margin on each side; with equal page margins the paint
        // area is exactly the drawing.
        writer.setPageSize(
            QPageSize(drawing + QSizeF(2 * kMarginMillimetres, 2 * kMarginMillimetres),
                      QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres,
                                        kMarginMillimetres),
                              QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Plan 1:%1").arg(denominator, 0, 'f', 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            QFile::remove(part);
            return false;
        }
        // At 300 dpi this is about 11.81 dots per mm, so at 1:2000 metric (0.5 mm per m) one metre
        // is about 5.9 device units.
        const double dotsPerMm = writer.resolution() / 25.4;
        m_view.render(painter,
                      QRectF(0, 0, drawing.width() * dotsPerMm, drawing.height() * dotsPerMm), area,
                      mm * dotsPerMm);
        painter.end();
    }
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing, and on failure the
    // partial file is removed.
    std::filesystem::rename(part.toStdString(), path.toStdString(), ec);
    if (ec) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// False when the print dialog is cancelled or painting cannot start; otherwise the result of
// ending the painter.
bool PlanWindow::print(double denominator) {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const frontend::plan::Bounds area = m_view.visibleArea();
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const double dotsPerMm = printer.resolution() / 25.4;
    const double mm = millimetresPerUnit(denominator);
    // The target is the whole printable area in device pixels; how much ground it holds is set by
    // the scale passed to render as device units per ground unit.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    m_view.render(painter, QRectF(0, 0, page.width(), page.height()), area, mm * dotsPerMm);
    return painter.end();
}

}  // namespace linvale::app
