#include "settings_dialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

namespace linvale::app {

namespace {

// A group box of radio buttons, one per choice; the button whose value is
// `current` is checked. Each button's id is its position.
template <typename Value, std::size_t N>
QGroupBox* radioGroup(const QString& title,
                      const std::array<std::pair<const char*, Value>, N>& choices, Value current,
                      QButtonGroup& group) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    for (std::size_t i = 0; i < N; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(choices[i].first));
        group.addButton(button, static_cast<int>(i));
        layout->addWidget(button);
        button->setChecked(choices[i].second == current);
    }
    return box;
}

QDialogButtonBox* okCancelHelp(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole)->setEnabled(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

constexpr std::array<std::pair<const char*, char>, 4> kAngles = {
    {{"Degrees", 'D'}, {"Gons", 'G'}, {"Mils 6400", 'M'}, {"Mils 6000", 'L'}}};
constexpr std::array<std::pair<const char*, char>, 3> kDistances = {
    {{"Feet", 'F'}, {"Meters", 'M'}, {"International Feet", 'N'}}};
constexpr std::array<const char*, 6> kRates = {"1200", "2400", "4800", "9600", "19200", "38400"};

}  // namespace

UnitsDialog::UnitsDialog(JobSettings& scratch, QWidget* parent)
    : QDialog(parent), m_scratch(scratch) {
    setWindowTitle(QStringLiteral("Units"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(radioGroup(QStringLiteral(" Angle "), kAngles, scratch.angle_unit, m_angles));
    groups->addWidget(
        radioGroup(QStringLiteral(" Distance "), kDistances, scratch.dist_unit, m_distances));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(okCancelHelp(this));
}

void UnitsDialog::accept() {
    if (m_angles.checkedId() >= 0) {
        m_scratch.angle_unit = kAngles[static_cast<std::size_t>(m_angles.checkedId())].second;
    }
    if (m_distances.checkedId() >= 0) {
        m_scratch.dist_unit = kDistances[static_cast<std::size_t>(m_distances.checkedId())].second;
    }
    QDialog::accept();
}

CommSettingsDialog::CommSettingsDialog(QString port, QString baud, QWidget* parent)
    : QDialog(parent), m_port(std::move(port)), m_baud(std::move(baud)) {
    setWindowTitle(QStringLiteral("Communications Settings"));
    auto* ports = new QGroupBox(QStringLiteral(" ComPort "));
    auto* portLayout = new QVBoxLayout(ports);
    QStringList names = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4")};
    if (!names.contains(m_port, Qt::CaseInsensitive) && !m_port.isEmpty()) {
        names.append(m_port);  // a port set elsewhere (an adapter) stays choosable
    }
    for (int i = 0; i < names.size(); ++i) {
        const QString label = i < 4 ? QStringLiteral("Com %1").arg(i + 1) : names[i];
        auto* button = new QRadioButton(label);
        button->setProperty("port", names[i]);
        m_ports.addButton(button, i);
        portLayout->addWidget(button);
        button->setChecked(names[i].compare(m_port, Qt::CaseInsensitive) == 0);
    }
    auto* rates = new QGroupBox(QStringLiteral(" Baud "));
    auto* rateLayout = new QVBoxLayout(rates);
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kRates[i]));
        m_rates.addButton(button, static_cast<int>(i));
        rateLayout->addWidget(button);
        button->setChecked(m_baud == QLatin1String(kRates[i]));
    }
    auto* groups = new QHBoxLayout;
    groups->addWidget(ports);
    groups->addWidget(rates);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(okCancelHelp(this));
}

void CommSettingsDialog::accept() {
    if (QAbstractButton* port = m_ports.checkedButton()) {
        m_port = port->property("port").toString();
    }
    if (QAbstractButton* rate = m_rates.checkedButton()) {
        m_baud = rate->text();
    }
    QDialog::accept();
}

}  // namespace linvale::app
