/*
 * Two fixed dialogs, built entirely in their constructors: a read-only form of a job's title,
 * record count and settings, and a list of log lines the user continues past or cancels. Neither
 * keeps its inputs; the summary keeps only its label and value texts, which rows() hands back.
 */
#include "job_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "setting_texts.h"

namespace linvale::app {

JobSummaryDialog::JobSummaryDialog(const JobSlot& slot, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Job Summary"));
    const JobSettings& s = slot.settings;
    auto text = [](const std::string& t) { return QString::fromStdString(t); };
    // The title shows lowercased; on/off, unit and orientation texts come from the setting-text
    // helpers as Latin-1, while the factor texts come as std::string with 8 decimals for the map
    // projection factor and 3 for the C and R coefficient.
    m_rows = {
        {QStringLiteral("File Name:"), QString::fromStdString(slot.title).toLower()},
        {QStringLiteral("Number of records:"), QString::number(slot.recordCount)},
        {QStringLiteral("Distance Units:"), QLatin1String(distanceText(s.dist_unit))},
        {QStringLiteral("Angle Units:"), QLatin1String(angleText(s.angle_unit))},
        {QStringLiteral("Map Proj Correction:"), QLatin1String(onOffText(s.scale_adjust))},
        {QStringLiteral("Map Proj Factor:"), text(factorText(s.scale_adjust, s.scale_factor, 8))},
        {QStringLiteral("C and R Correction:"), QLatin1String(onOffText(s.cr_adjust))},
        {QStringLiteral("C && R Correction Factor:"),
         text(factorText(s.cr_adjust, s.cr_coefficient, 3))},
        {QStringLiteral("Sea Level Correction:"), QLatin1String(onOffText(s.sea_level_adjust))},
        {QStringLiteral("Vertical Angle:"), QLatin1String(verticalAngleText(s.zero_va))},
        {QStringLiteral("Horizontal Angle:"), QLatin1String(horizontalAngleText(s.ha_raw_data))},
        {QStringLiteral("Coordinate Order:"), QLatin1String(coordinateOrderText(s.coord_order))},
        {QStringLiteral("Azimuth:"), QLatin1String(azimuthText(s.zero_azimuth))},
    };
    auto* form = new QFormLayout;
    // The labels are created without a parent and belong to the dialog once the form is installed
    // in its layout.
    for (const auto& [label, value] : m_rows) {
        form->addRow(new QLabel(label), new QLabel(value));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

CompatibilityWarningDialog::CompatibilityWarningDialog(const std::vector<std::string>& lines,
                                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Data Format Compatibility Warning"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Message")));
    auto* list = new QListWidget;
    for (const std::string& line : lines) {
        // Each line is read as Latin-1 up to its first null byte, since c_str() is what is passed.
        list->addItem(QString::fromLatin1(line.c_str()));
    }
    list->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox;
    // Continue takes the accept role, so it ends the dialog accepted and Cancel ends it rejected.
    buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(620, 360);
}

}  // namespace linvale::app
