/*
 * Draws a job's plan (points plus shot, figure and backsight segments) in a widget and writes the
 * same content as SVG. The view is a centre in ground coordinates and a ground-units-per-pixel
 * scale; `toScreen` and `toWorld` convert between the two spaces, while the wheel, drags, band
 * zoom and clicks change or read that state. A spatial `plan::Grid` built over the plan answers
 * which points lie in an area and which one is nearest, for drawing, SVG output and picking.
 * `drawScene` serves both on-screen painting and `render`. Names and codes are read from the core
 * library per point at draw time, through the job number.
 */
#include "plan_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "linvale/linvale.h"
#include "linvale/platform/atomic_file.h"
#include "linvale/platform/text.h"
#include "record_text.h"

namespace linvale::app {

namespace plan = frontend::plan;

namespace {

// Beyond this many visible points the view is drawn pixel by pixel and
// without labels.
constexpr std::size_t kDrawEachUpTo = 20000;
// Labels read each record's texts one point at a time, so only views with at most this many
// visible points are labelled.
constexpr std::size_t kLabelUpTo = 1500;
// This pixel radius is converted to ground units at the current scale when a click is resolved.
constexpr int kPickRadius = 6;  // pixels

// Each listed record type gets a fixed colour, CP and MC share one, and any other value is grey.
QColor typeColour(int sc) {
    switch (sc) {
        case LV_SC_SS:
            return QColor(0x20, 0x60, 0xc0);
        case LV_SC_CP:
        case LV_SC_MC:
            return QColor(0xc0, 0x30, 0x30);
        case LV_SC_SO:
            return QColor(0xd0, 0x80, 0x00);
        case LV_SC_CC:
            return QColor(0x20, 0x90, 0x40);
        default:
            return QColor(0x60, 0x60, 0x60);
    }
}

struct RecordTexts {
    QString name;
    QString code;
};

RecordTexts textsOf(int job, int record) {
    // The record is read fresh from the core library on each call, which is why labelling and code
    // hues cost a lookup per point.
    SurveyRecord r{};
    GetDataFromCont(job, record, &r);
    return {fromRecordText(platform::fieldText(r.PtNum)),
            fromRecordText(platform::fieldText(r.Code))};
}

// A round length near `units` for the scale bar: 1, 2 or 5 times a power of ten.
double roundLength(double units) {
    // Written as `!(units > 0)` so that NaN is rejected too; zero, negative, NaN or infinite input
    // all give 1.
    if (!(units > 0) || !std::isfinite(units)) {
        return 1.0;
    }
    // Takes the largest of 5, 2 or 1 times the power of ten that does not exceed `units`: 370
    // gives a power of 100, 500 is too long, so the result is 200.
    const double power = std::pow(10.0, std::floor(std::log10(units)));
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= units) {
            return step * power;
        }
    }
    return power;
}

QString lengthText(double length) {
    // Lengths of 1 or more show as whole numbers, smaller ones with up to three significant
    // digits, so 0.05 shows as "0.05".
    return length >= 1.0 ? QString::number(length, 'f', 0) : QString::number(length, 'g', 3);
}

}  // namespace

// What one drawing covers: the world rectangle, where it goes and at which
// scale.
struct PlanView::Scene {
    plan::Bounds area;
    QRectF target;
    double ppu = 1.0;  // device units per ground unit
    // East grows to the right and north grows upward, so y is measured down from `maxN`: with
    // `minE` 100 and `ppu` 2, an east of 105 lands 10 units right of the target's left edge.
    QPointF at(double e, double n) const {
        return {target.left() + (e - area.minE) * ppu, target.top() + (area.maxN - n) * ppu};
    }
};

PlanView::PlanView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // The grid is built over the empty plan so `m_grid` is never null before `setPlan`.
    m_grid = std::make_unique<plan::Grid>(m_plan);
}

PlanView::~PlanView() = default;

void PlanView::setPlan(plan::Plan plan, int job) {
    // The old grid is destroyed before `m_plan` is replaced and a new one is built afterwards; the
    // selection is resized to the new point count.
    m_grid.reset();
    m_plan = std::move(plan);
    m_job = job;
    m_grid = std::make_unique<plan::Grid>(m_plan);
    m_selected.assign(m_plan.points.size(), false);
    m_codeHue.clear();
    // Code hues are computed only when colouring by code; otherwise they stay empty until
    // `setColours` asks for them.
    if (m_colours == Colours::ByCode) {
        computeCodeColours();
    }
    zoomToExtents();
}

void PlanView::zoomToExtents() {
    if (m_plan.points.empty()) {
        m_centreE = m_centreN = 0.0;
        m_unitsPerPixel = 1.0;
        update();
        return;
    }
    plan::Bounds b = m_plan.bounds;
    // A single point, or points on one line, still get an area around them.
    const double margin = std::max({b.maxE - b.minE, b.maxN - b.minN, 1.0}) * 0.08;
    b.minE -= margin;
    b.maxE += margin;
    b.minN -= margin;
    b.maxN += margin;
    zoomTo(b);
}

void PlanView::zoomTo(const plan::Bounds& area) {
    // An empty area leaves the view as it is.
    if (area.empty()) {
        return;
    }
    m_centreE = (area.minE + area.maxE) / 2.0;
    m_centreN = (area.minN + area.maxN) / 2.0;
    const double w = std::max(width(), 1);
    const double h = std::max(height(), 1);
    // The scale must fit the area in both directions, so the larger ratio wins: 400 × 100 units in
    // an 800 × 400 widget gives 0.5 against 0.25, so 0.5. The 1e-6 floor keeps `toScreen` from
    // dividing by zero.
    m_unitsPerPixel = std::max({(area.maxE - area.minE) / w, (area.maxN - area.minN) / h, 1e-6});
    update();
}

void PlanView::setLabels(bool names, bool codes) {
    m_names = names;
    m_codes = codes;
    update();
}

void PlanView::setColours(Colours colours) {
    m_colours = colours;
    // Hues are recomputed only when their count differs from the point count, for example after
    // `setPlan` ran while colouring by type.
    if (colours == Colours::ByCode && m_codeHue.size() != m_plan.points.size()) {
        computeCodeColours();
    }
    update();
}

void PlanView::computeCodeColours() {
    m_codeHue.resize(m_plan.points.size());
    for (std::size_t i = 0; i < m_plan.points.size(); ++i) {
        const QString code = textsOf(m_job, m_plan.points[i].record).code;
        // An empty code gets 360, which `colourOf` draws grey; other codes hash into 0..359, so
        // equal codes always share a hue.
        m_codeHue[i] = code.isEmpty() ? 360u : static_cast<unsigned>(qHash(code) % 360u);
    }
}

void PlanView::setSelectedRecords(const std::vector<int>& records) {
    m_selected.assign(m_plan.points.size(), false);
    // The points are in record order: each record is found by halving.
    for (const int record : records) {
        // `lower_bound` requires the points sorted by record; records that have no point are
        // ignored.
        const auto it =
            std::lower_bound(m_plan.points.begin(), m_plan.points.end(), record,
                             [](const plan::Point& p, int value) { return p.record < value; });
        if (it != m_plan.points.end() && it->record == record) {
            m_selected[static_cast<std::size_t>(it - m_plan.points.begin())] = true;
        }
    }
    update();
}

QPointF PlanView::toScreen(double e, double n) const {
    // The view centre maps to the widget centre, and screen y grows downward while north grows
    // upward, hence the minus sign.
    return {width() / 2.0 + (e - m_centreE) / m_unitsPerPixel,
            height() / 2.0 - (n - m_centreN) / m_unitsPerPixel};
}

QPointF PlanView::toWorld(QPointF screen) const {
    return {m_centreE + (screen.x() - width() / 2.0) * m_unitsPerPixel,
            m_centreN - (screen.y() - height() / 2.0) * m_unitsPerPixel};
}

plan::Bounds PlanView::visibleArea() const {
    const QPointF topLeft = toWorld(QPointF(0, 0));
    const QPointF bottomRight = toWorld(QPointF(width(), height()));
    // The bounds are built as min E, min N, max E, max N: the top-left corner gives min E and max
    // N, the bottom-right gives max E and min N.
    return {topLeft.x(), bottomRight.y(), bottomRight.x(), topLeft.y()};
}

QColor PlanView::colourOf(std::size_t point) const {
    if (m_colours == Colours::ByCode && point < m_codeHue.size()) {
        const unsigned hue = m_codeHue[point];
        return hue >= 360u ? QColor(0x60, 0x60, 0x60)
                           : QColor::fromHsv(static_cast<int>(hue), 200, 190);
    }
    return typeColour(m_plan.points[point].sc);
}

void PlanView::drawScene(QPainter& painter, const Scene& scene) const {
    painter.save();
    // The clip keeps a drawing passed to `render` from spilling outside its target.
    painter.setClipRect(scene.target);
    std::vector<int> visible;
    // Only the points the grid reports for the area are drawn, and their count decides between the
    // crowded and detailed modes.
    m_grid->query(scene.area, [&](int i) { visible.push_back(i); });
    const bool crowded = visible.size() > kDrawEachUpTo;
    // Lines first, under the points; a crowded view shows the backsight
    // lines only (the shot lines and the line work would cover it).
    const QPen shotPen(QColor(0xb0, 0xb0, 0xb0), 0);
    const QPen figurePen(QColor(0x20, 0x20, 0x20), 1.5);
    QPen backsightPen(QColor(0x30, 0x50, 0xa0), 0, Qt::DashLine);
    for (const plan::Segment& s : m_plan.segments) {
        if (crowded && s.kind != plan::Segment::Kind::Backsight) {
            continue;
        }
        const plan::Point& a = m_plan.points[static_cast<std::size_t>(s.from)];
        const plan::Point& b = m_plan.points[static_cast<std::size_t>(s.to)];
        // A segment is skipped when its bounding box misses the area; the others are drawn and
        // left to the clip.
        if (std::max(a.e, b.e) < scene.area.minE || std::min(a.e, b.e) > scene.area.maxE ||
            std::max(a.n, b.n) < scene.area.minN || std::min(a.n, b.n) > scene.area.maxN) {
            continue;
        }
        // A width of 0 gives a one-pixel cosmetic pen; a crowded view draws the backsight solid
        // and one pixel wide.
        painter.setPen(s.kind == plan::Segment::Kind::Shot     ? shotPen
                       : s.kind == plan::Segment::Kind::Figure ? figurePen
                       : crowded                               ? QPen(backsightPen.color(), 0)
                                                               : backsightPen);
        painter.drawLine(scene.at(a.e, a.n), scene.at(b.e, b.n));
    }
    if (crowded) {
        // Crowded: one pixel block per point, in an image the size of the target.
        QImage image(scene.target.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const int w = image.width();
        const int h = image.height();
        // One colour per record type, looked up rather than made per point.
        std::array<QRgb, 16> byType{};
        // `byType` covers types 0..15, and `p.sc & 15` below keeps any type value inside the
        // table.
        for (int sc = 0; sc < 16; ++sc) {
            byType[static_cast<std::size_t>(sc)] = typeColour(sc).rgba();
        }
        const bool byCode =
            m_colours == Colours::ByCode && m_codeHue.size() == m_plan.points.size();
        auto* bits = reinterpret_cast<QRgb*>(image.bits());
        const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        for (const int i : visible) {
            const plan::Point& p = m_plan.points[static_cast<std::size_t>(i)];
            const int x = static_cast<int>((p.e - scene.area.minE) * scene.ppu);
            const int y = static_cast<int>((scene.area.maxN - p.n) * scene.ppu);
            // Each point fills a 2 × 2 block, so it must fit wholly inside the image; points on
            // the last row or column are dropped.
            if (x >= 0 && y >= 0 && x + 1 < w && y + 1 < h) {
                const QRgb c = byCode ? colourOf(static_cast<std::size_t>(i)).rgba()
                                      : byType[static_cast<std::size_t>(p.sc) & 15u];
                QRgb* at = bits + y * stride + x;
                at[0] = at[1] = at[stride] = at[stride + 1] = c;
            }
        }
        painter.drawImage(scene.target.topLeft(), image);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The marker radius is 3 at 96 dpi and scales with the device's dpi, so other painters get the
    // same physical size.
    const double size = 3.0 * painter.device()->logicalDpiX() / 96.0;
    for (const int i : visible) {
        const std::size_t index = static_cast<std::size_t>(i);
        const plan::Point& p = m_plan.points[index];
        const QPointF at = scene.at(p.e, p.n);
        const QColor colour = colourOf(index);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(colour);
        // A station gets a hollow triangle around its dot; the brush is restored afterwards so the
        // dot is still filled.
        if (p.station) {
            QPainterPath triangle;
            triangle.moveTo(at + QPointF(0, -size * 1.8));
            triangle.lineTo(at + QPointF(size * 1.6, size * 1.2));
            triangle.lineTo(at + QPointF(-size * 1.6, size * 1.2));
            triangle.closeSubpath();
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(triangle);
            painter.setBrush(colour);
        }
        painter.drawEllipse(at, size, size);
        // Selected points get a red ring of 2.2 times the marker radius.
        if (index < m_selected.size() && m_selected[index]) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0xe0, 0x10, 0x10), 2));
            painter.drawEllipse(at, size * 2.2, size * 2.2);
        }
    }
    // Labels need a view below the label limit, names or codes switched on, and a job to read the
    // records from.
    if (visible.size() <= kLabelUpTo && (m_names || m_codes) && m_job >= 0) {
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(painter.font());
        for (const int i : visible) {
            const plan::Point& p = m_plan.points[static_cast<std::size_t>(i)];
            const RecordTexts texts = textsOf(m_job, p.record);
            QString label = m_names ? texts.name : QString();
            if (m_codes && !texts.code.isEmpty()) {
                // Name and code are joined by a space, and a code alone stands by itself.
                label += (label.isEmpty() ? QString() : QStringLiteral(" ")) + texts.code;
            }
            if (!label.isEmpty()) {
                painter.drawText(scene.at(p.e, p.n) + QPointF(size * 1.8, -size), label);
            }
        }
    }
    painter.restore();
}

void PlanView::render(QPainter& painter, const QRectF& target, const plan::Bounds& area,
                      double pixelsPerUnit) const {
    // Draws any area at a caller's scale onto any painter, without the scale bar or the rubber
    // band.
    Scene scene{area, target, pixelsPerUnit};
    drawScene(painter, scene);
}

void PlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The visible area fills the whole widget, at pixels per unit equal to the inverse of the
    // view's units per pixel.
    Scene scene{visibleArea(), QRectF(rect()), 1.0 / m_unitsPerPixel};
    drawScene(painter, scene);
    // The scale bar, bottom left.
    const double length = roundLength(m_unitsPerPixel * 120.0);
    const double pixels = length / m_unitsPerPixel;
    const QPointF start(12, height() - 16);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(start, start + QPointF(pixels, 0));
    painter.drawLine(start, start + QPointF(0, -5));
    painter.drawLine(start + QPointF(pixels, 0), start + QPointF(pixels, -5));
    painter.drawText(start + QPointF(pixels + 6, 4), lengthText(length));
    // The dashed rectangle is drawn only while a band drag is in progress.
    if (m_band && m_pressAt) {
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(*m_pressAt, m_lastAt).normalized());
    }
}

void PlanView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void PlanView::wheelEvent(QWheelEvent* event) {
    // Zoom about the point under the cursor, which stays where it is.
    const QPointF at = event->position();
    const QPointF world = toWorld(at);
    // One notch of 120 multiplies the scale by 0.8, zooming in; a backward turn divides by 0.8,
    // and the result stays within 1e-6..1e9.
    const double steps = event->angleDelta().y() / 120.0;
    m_unitsPerPixel = std::clamp(m_unitsPerPixel * std::pow(0.8, steps), 1e-6, 1e9);
    // The new centre solves `toWorld(at) == world` at the new scale, so the point under the cursor
    // stays put.
    m_centreE = world.x() - (at.x() - width() / 2.0) * m_unitsPerPixel;
    m_centreN = world.y() + (at.y() - height() / 2.0) * m_unitsPerPixel;
    update();
    event->accept();
}

void PlanView::mousePressEvent(QMouseEvent* event) {
    m_pressAt = event->pos();
    m_lastAt = event->pos();
    m_moved = false;
    // A band zoom starts with the right button or Shift with the left; any other press pans when
    // dragged.
    m_band = event->button() == Qt::RightButton ||
             (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF world = toWorld(event->position());
    // Emitted as north first, then east.
    Q_EMIT cursorMoved(world.y(), world.x());
    if (!m_pressAt) {
        return;
    }
    // Movement of more than 3 pixels makes the press a drag, so small jitter still counts as a
    // click.
    if ((event->pos() - *m_pressAt).manhattanLength() > 3) {
        m_moved = true;
    }
    if (!m_band) {
        // Pans by the movement since the last event: dragging right moves the centre west, so the
        // plan follows the cursor.
        const QPoint delta = event->pos() - m_lastAt;
        m_centreE -= delta.x() * m_unitsPerPixel;
        m_centreN += delta.y() * m_unitsPerPixel;
    }
    m_lastAt = event->pos();
    update();
}

void PlanView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressAt) {
        return;
    }
    const QPoint pressed = *m_pressAt;
    // The press is cleared first, so later moves neither pan nor draw the band.
    m_pressAt.reset();
    if (m_band) {
        m_band = false;
        // A band released without moving does not zoom; the repaint only erases the band.
        if (m_moved) {
            const QPointF a = toWorld(pressed);
            const QPointF b = toWorld(event->pos());
            zoomTo({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                    std::max(a.y(), b.y())});
        }
        update();
        return;
    }
    // Only a left click that did not drag picks a point; the nearest point within the pick radius
    // is reported by record, and nothing is reported when `nearest` returns -1.
    if (!m_moved && event->button() == Qt::LeftButton) {
        const QPointF world = toWorld(event->position());
        const int index = m_grid->nearest(world.x(), world.y(), kPickRadius * m_unitsPerPixel);
        if (index >= 0) {
            Q_EMIT pointClicked(m_plan.points[static_cast<std::size_t>(index)].record);
        }
    }
}

bool PlanView::writeSvg(const QString& path, const plan::Bounds& area,
                        double unitsPerMillimetre) const {
    // Rejects an empty area, and a scale that is zero, negative or NaN.
    if (area.empty() || !(unitsPerMillimetre > 0)) {
        return false;
    }
    // With 0.5 ground units per millimetre, each unit is 2 mm, so a 100-unit-wide area makes a 200
    // mm-wide drawing.
    const double mm = 1.0 / unitsPerMillimetre;  // millimetres per ground unit
    const double w = (area.maxE - area.minE) * mm;
    const double h = (area.maxN - area.minN) * mm;
    QString text;
    QTextStream out(&text);
    // Coordinates are written in fixed notation with 4 decimals.
    out.setRealNumberPrecision(4);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "mm\" height=\"" << h
        << "mm\" viewBox=\"0 0 " << w << ' ' << h << "\">\n";
    // Y is flipped against north, as in `Scene::at`, so north is up in the SVG.
    const auto x = [&](double e) { return (e - area.minE) * mm; };
    const auto y = [&](double n) { return (area.maxN - n) * mm; };
    // Stroke widths and font sizes are in viewBox units, which are millimetres here.
    out << "<g stroke-width=\"0.13\" fill=\"none\">\n";
    for (const plan::Segment& s : m_plan.segments) {
        const plan::Point& a = m_plan.points[static_cast<std::size_t>(s.from)];
        const plan::Point& b = m_plan.points[static_cast<std::size_t>(s.to)];
        if (std::max(a.e, b.e) < area.minE || std::min(a.e, b.e) > area.maxE ||
            std::max(a.n, b.n) < area.minN || std::min(a.n, b.n) > area.maxN) {
            continue;
        }
        out << "<line x1=\"" << x(a.e) << "\" y1=\"" << y(a.n) << "\" x2=\"" << x(b.e) << "\" y2=\""
            << y(b.n) << "\" stroke=\""
            << (s.kind == plan::Segment::Kind::Backsight ? "#3050a0"
                : s.kind == plan::Segment::Kind::Figure  ? "#202020"
                                                         : "#b0b0b0")
            << "\"/>\n";
    }
    out << "</g>\n<g font-family=\"sans-serif\" font-size=\"1.8\">\n";
    // The points come from the same grid query as on screen, so the SVG holds what the grid
    // reports for the area.
    m_grid->query(area, [&](int i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const plan::Point& p = m_plan.points[index];
        out << "<circle cx=\"" << x(p.e) << "\" cy=\"" << y(p.n) << "\" r=\"0.5\" fill=\""
            << colourOf(index).name() << "\"/>\n";
        if ((m_names || m_codes) && m_job >= 0) {
            const RecordTexts texts = textsOf(m_job, p.record);
            QString label = m_names ? texts.name : QString();
            if (m_codes && !texts.code.isEmpty()) {
                label += (label.isEmpty() ? QString() : QStringLiteral(" ")) + texts.code;
            }
            if (!label.isEmpty()) {
                // The label is HTML-escaped so names and codes with markup characters stay valid
                // XML.
                out << "<text x=\"" << x(p.e) + 0.9 << "\" y=\"" << y(p.n) - 0.5 << "\">"
                    << label.toHtmlEscaped() << "</text>\n";
            }
        }
    });
    out << "</g>\n</svg>\n";
    out.flush();
    // Written whole, then put in place of an older file.
    platform::AtomicFile file;
    if (file.open(path.toStdString()) != platform::AtomicFile::Status::Ok) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // True only when the whole file was committed in place.
    return file.commit() == platform::AtomicFile::Status::Ok;
}

}  // namespace linvale::app
