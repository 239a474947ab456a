// The plan of a large job: building it from the calculated records, drawing
// the whole job (crowded, pixel by pixel), drawing a zoomed-in part with
// labels, and finding the point under the cursor. A redraw of a million
// points should stay under 100 ms once the plan is built.
//
//   plan_bench [--records N]     (default 1,000,000; run headless with
//                                 QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "linvale/frontend/plan.h"
#include "plan_view.h"
#include "report.h"
#include "traverse.h"

using namespace linvale;

namespace {

double seconds(QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const long records = bench::recordsOption(argc, argv);
    constexpr int kSlot = 0;
    bench::buildTraverse(kSlot, records);
    JobSettings settings = bench::traverseSettings();
    int count = 0;
    int err = 0;
    FreeCoordTbl(ReprocessEx(kSlot, &settings, nullptr, &count, &err));

    QElapsedTimer timer;
    timer.start();
    frontend::plan::Plan plan = frontend::plan::buildPlan(kSlot, static_cast<int>(records));
    const double built = seconds(timer);
    const std::size_t points = plan.points.size();

    app::PlanView view;
    view.resize(1280, 800);
    timer.restart();
    view.setPlan(std::move(plan), kSlot);
    const double indexed = seconds(timer);

    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    timer.restart();
    for (int i = 0; i < 10; ++i) {
        image.fill(Qt::white);
        QPainter painter(&image);
        view.render(painter, QRectF(0, 0, 1280, 800), view.visibleArea(),
                    1.0 / view.unitsPerPixel());
    }
    const double whole = seconds(timer) / 10;

    const frontend::plan::Bounds all = view.visibleArea();
    const double w = (all.maxE - all.minE) / 200.0;
    const double h = (all.maxN - all.minN) / 200.0;
    view.zoomTo({all.minE + 100 * w, all.minN + 100 * h, all.minE + 101 * w, all.minN + 101 * h});
    timer.restart();
    for (int i = 0; i < 10; ++i) {
        image.fill(Qt::white);
        QPainter painter(&image);
        view.render(painter, QRectF(0, 0, 1280, 800), view.visibleArea(),
                    1.0 / view.unitsPerPixel());
    }
    const double zoomed = seconds(timer) / 10;

    std::printf(
        "plan of %ld records, %zu points: built %.3f s, indexed %.3f s, "
        "whole job drawn %.3f s, zoomed part %.4f s\n",
        records, points, built, indexed, whole, zoomed);
    bench::tableRow("plan build", records, built);
    bench::tableRow("plan draw all", records, whole);
    bench::tableRow("plan draw zoomed", records, zoomed);
    DeleteTheJob(kSlot, &err);
    return 0;
}
