// The plan of a job: its points drawn at their Easting and Northing, the
// station setups with their backsight and shot lines, labels with names and
// codes, zoom (wheel, rubber band, extents) and pan, a scale bar; a click
// picks the nearest point's record. Only what is visible is looked at: the
// plan's grid finds it, and a crowded view is drawn pixel by pixel.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "linvale/frontend/plan.h"

class QPainter;

namespace linvale::app {

class PlanView : public QWidget {
    Q_OBJECT

  public:
    enum class Colours { ByType, ByCode };

    explicit PlanView(QWidget* parent = nullptr);
    ~PlanView() override;

    // The plan of job slot `job` (its records give the labels and codes);
    // the view shows all of it.
    void setPlan(frontend::plan::Plan plan, int job);
    const frontend::plan::Plan& plan() const { return m_plan; }

    void zoomToExtents();
    // Shows the rectangle of world coordinates (Easting, Northing) whole.
    void zoomTo(const frontend::plan::Bounds& area);
    void setLabels(bool names, bool codes);
    void setColours(Colours colours);
    // The records whose points are drawn highlighted.
    void setSelectedRecords(const std::vector<int>& records);

    // Ground units per pixel, and the world point at a widget point.
    double unitsPerPixel() const { return m_unitsPerPixel; }
    QPointF toScreen(double e, double n) const;
    QPointF toWorld(QPointF screen) const;
    // The world rectangle the widget shows.
    frontend::plan::Bounds visibleArea() const;

    // Draws the plan's `area` into `target` of `painter` (a printer, a PDF,
    // an image), `pixelsPerUnit` device units to a ground unit.
    void render(QPainter& painter, const QRectF& target, const frontend::plan::Bounds& area,
                double pixelsPerUnit) const;
    // The plan's `area` as an SVG drawing at `unitsPerMillimetre` ground
    // units to a millimetre of paper. False when the file cannot be written.
    bool writeSvg(const QString& path, const frontend::plan::Bounds& area,
                  double unitsPerMillimetre) const;

  Q_SIGNALS:
    void pointClicked(int record);
    void cursorMoved(double n, double e);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Scene;
    void drawScene(QPainter& painter, const Scene& scene) const;
    QColor colourOf(std::size_t point) const;
    void computeCodeColours();

    frontend::plan::Plan m_plan;
    std::unique_ptr<frontend::plan::Grid> m_grid;
    int m_job = -1;
    // The world point at the widget's centre, and the scale.
    double m_centreE = 0.0;
    double m_centreN = 0.0;
    double m_unitsPerPixel = 1.0;
    bool m_names = true;
    bool m_codes = false;
    Colours m_colours = Colours::ByType;
    std::vector<unsigned> m_codeHue;  // per point, for ByCode
    std::vector<bool> m_selected;     // per point
    // Mouse: a left drag pans, a right drag (or Shift with the left) zooms
    // to its rectangle, a left click without moving picks.
    std::optional<QPoint> m_pressAt;
    QPoint m_lastAt;
    bool m_band = false;
    bool m_moved = false;
};

}  // namespace linvale::app
