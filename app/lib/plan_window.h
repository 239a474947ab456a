// The Plan window of a job: the plan view with its tools (zoom to extents,
// names, codes, colours by type or code), the cursor's N and E, and the
// plan printed or written as PDF or SVG at a chosen scale.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "plan_view.h"

namespace linvale::app {

class PlanWindow : public QWidget {
    Q_OBJECT

  public:
    // `job` is the core slot the plan is read from; `metricUnits` tells
    // whether its distances are metres (else feet, for the scale).
    PlanWindow(int job, bool metricUnits, QWidget* parent = nullptr);

    PlanView& view() { return m_view; }
    // Reads the job's records again (after edits, a calculation, COGO).
    void refresh(int recordCount);
    void setMetricUnits(bool metric) { m_metric = metric; }

    // Paper millimetres of a ground unit at the scale 1:denominator.
    double millimetresPerUnit(double denominator) const;
    // The visible part of the plan, at 1:denominator, as a PDF page or an
    // SVG drawing. False when the file cannot be written.
    bool exportPdf(const QString& path, double denominator);
    bool exportSvg(const QString& path, double denominator);
    bool print(double denominator);

    // How the window asks for a file and a scale: Qt's dialogs, which tests
    // replace.
    std::function<QString(const QString& caption, const QString& filter)> chooseFile;
    std::function<std::optional<double>(double proposed)> chooseScale;

  Q_SIGNALS:
    void pointClicked(int record);

  private:
    // A round scale at which the visible area fits an A4 page.
    double proposedScale() const;
    void exportAs(bool svg);

    int m_job;
    bool m_metric;
    PlanView m_view;
    QLabel m_cursor;
    QCheckBox m_names;
    QCheckBox m_codes;
    QComboBox m_colours;
};

}  // namespace linvale::app
