/*
 * Builds the settings dialogs: Units, Communications Settings, the three-page job settings sheet
 * and the export option dialogs. Each dialog edits an object it was given by reference (a
 * JobSettings scratch copy, ExportOptions, or display choices), or its own port and baud strings.
 * It writes them only from accept(), so Cancel leaves them as they were. Many values are written
 * back only when the user changed what was shown, so a stored value a widget cannot show survives
 * a confirmed dialog. Typed text is judged by the frontend rules. A refused entry is announced
 * with say, reset and refocused, and the dialog stays open. The page the job sheet was left on is
 * remembered for the rest of the run.
 */
#include "settings_dialogs.h"

#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cstdint>

#include "linvale/frontend/settings_rules.h"
#include "linvale/linvale.h"
#include "qt_host.h"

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
    // Button ids are positions in `choices`, which accept() uses to index the same array back. If
    // no choice equals `current`, nothing is checked and checkedId() stays -1.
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
    // Help is added disabled. OK and Cancel go through the virtual accept and reject, so each
    // dialog's own accept() override runs on OK.
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole)->setEnabled(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Each pair is a button text and the code stored in JobSettings. The array position is the button
// id.
constexpr std::array<std::pair<const char*, char>, 4> kAngles = {
    {{"Degrees", 'D'}, {"Gons", 'G'}, {"Mils 6400", 'M'}, {"Mils 6000", 'L'}}};
constexpr std::array<std::pair<const char*, char>, 3> kDistances = {
    {{"Feet", 'F'}, {"Meters", 'M'}, {"International Feet", 'N'}}};
// Baud rates are handled as text: they are matched against the current baud string and returned as
// the button's text.
constexpr std::array<const char*, 6> kRates = {"1200", "2400", "4800", "9600", "19200", "38400"};

// A drop-down list of `items`, showing item `current` (the first when it is
// out of range).
void fillList(QComboBox& list, std::initializer_list<const char*> items, int current) {
    for (const char* item : items) {
        list.addItem(QString::fromLatin1(item));
    }
    // A current value out of range shows the first entry. For example, 5 on a two-entry list shows
    // entry 0.
    list.setCurrentIndex(current >= 0 && current < list.count() ? current : 0);
    // The index actually shown is kept on the widget, so takeList can tell a user's choice from
    // this fallback.
    list.setProperty("shown", list.currentIndex());
}

// The position chosen in a list filled by fillList. A value the list cannot
// show (a job file written elsewhere may hold one) stays as it was unless
// the user chose another entry.
void takeList(int32_t& value, const QComboBox& list) {
    // For example, a zero_va of 7 shows as Zenith (index 0). Left alone, index 0 equals the shown
    // index and 7 is kept; picking Nadir writes 1.
    if (list.currentIndex() != list.property("shown").toInt()) {
        value = list.currentIndex();
    }
}

// A check box's flag: 1 or 0 when the user changed it, else the value as it
// was (any value other than 0 shows as ticked).
void takeFlag(int32_t& value, const QCheckBox& box) {
    // For example, a stored 2 shows ticked. Left ticked it stays 2, and unticked it becomes 0.
    if (box.isChecked() != (value != 0)) {
        value = box.isChecked() ? 1 : 0;
    }
}

QString fixedText(double value, int decimals) {
    // Gives exactly `decimals` digits. The dialogs also keep this text to compare later edits
    // against.
    return QString::number(value, 'f', decimals);  // never a decimal comma
}

std::string latin1(const QString& text) {
    // Turns widget text into the byte strings the frontend rules take.
    return text.toLatin1().toStdString();
}

// The page the next job settings sheet opens on, for the program run.
int g_sheetPage = JobSettingsSheet::MiscPage;

}  // namespace

UnitsDialog::UnitsDialog(JobSettings& scratch, QWidget* parent)
    : QDialog(parent), m_scratch(scratch) {
    setWindowTitle(QStringLiteral("Units"));
    auto* groups = new QHBoxLayout;
    // A scratch code missing from kAngles or kDistances leaves its group with no button checked.
    groups->addWidget(radioGroup(QStringLiteral(" Angle "), kAngles, scratch.angle_unit, m_angles));
    groups->addWidget(
        radioGroup(QStringLiteral(" Distance "), kDistances, scratch.dist_unit, m_distances));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(okCancelHelp(this));
}

void UnitsDialog::accept() {
    // A group with nothing checked leaves its scratch code as it was.
    if (m_angles.checkedId() >= 0) {
        m_scratch.angle_unit = kAngles[static_cast<std::size_t>(m_angles.checkedId())].second;
    }
    if (m_distances.checkedId() >= 0) {
        m_scratch.dist_unit = kDistances[static_cast<std::size_t>(m_distances.checkedId())].second;
    }
    QDialog::accept();
}

CommSettingsDialog::CommSettingsDialog(QString port, QString baud,
                                       const std::vector<platform::PortInfo>& found,
                                       QWidget* parent)
    : QDialog(parent), m_port(std::move(port)), m_baud(std::move(baud)) {
    setWindowTitle(QStringLiteral("Communications Settings"));
    auto* ports = new QGroupBox(QStringLiteral(" ComPort "));
    auto* portLayout = new QVBoxLayout(ports);
    QStringList names = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4")};
    QStringList labels = {QStringLiteral("Com 1"), QStringLiteral("Com 2"), QStringLiteral("Com 3"),
                          QStringLiteral("Com 4")};
    // Found names longer than one less than the size of PortSettings::port are not offered.
    constexpr std::size_t kPortField = sizeof(PortSettings::port) - 1;
    // Ports found on the system follow COM1 to COM4. A name already listed, in any letter case, is
    // skipped, and each new label shows the device too.
    for (const platform::PortInfo& info : found) {
        const QString name = QString::fromStdString(info.name);
        if (info.name.size() <= kPortField && !names.contains(name, Qt::CaseInsensitive)) {
            names.append(name);
            labels.append(name + QStringLiteral(" (") + QString::fromStdString(info.device) +
                          QLatin1Char(')'));
        }
    }
    if (!names.contains(m_port, Qt::CaseInsensitive) && !m_port.isEmpty()) {
        names.append(m_port);  // a port set elsewhere stays choosable
        labels.append(m_port);
    }
    for (int i = 0; i < names.size(); ++i) {
        const QString& label = labels[i];
        auto* button = new QRadioButton(label);
        // The name is kept apart from the label because the label can carry the device text.
        button->setProperty("port", names[i]);
        m_ports.addButton(button, i);
        portLayout->addWidget(button);
        // The current port is matched ignoring letter case.
        button->setChecked(names[i].compare(m_port, Qt::CaseInsensitive) == 0);
    }
    auto* rates = new QGroupBox(QStringLiteral(" Baud "));
    auto* rateLayout = new QVBoxLayout(rates);
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kRates[i]));
        m_rates.addButton(button, static_cast<int>(i));
        rateLayout->addWidget(button);
        // A baud not in kRates leaves every rate unchecked, and accept() then keeps it.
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
    // With no button checked, the port and baud given to the constructor are kept.
    if (QAbstractButton* port = m_ports.checkedButton()) {
        m_port = port->property("port").toString();
    }
    if (QAbstractButton* rate = m_rates.checkedButton()) {
        m_baud = rate->text();
    }
    QDialog::accept();
}

// ---- Decimal places -------------------------------------------------------

DecimalPlacesBox::DecimalPlacesBox(int value, QWidget* parent) : QSpinBox(parent) {
    // The range 1 to 9 fits a single digit. When editing ends on a value the box cannot take, it
    // goes back to the previous value.
    setRange(1, 9);
    setValue(value);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // one digit
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // Each keystroke is judged at once. An empty field is let through so that a digit can be
    // retyped.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty() && !frontend::decimalPlacesValue(latin1(text))) {
            refuse();
        }
    });
}

QValidator::State DecimalPlacesBox::validate(QString& text, int&) const {
    // One character at most; which one is judged as it is typed, so that a
    // wrong one is said rather than silently ignored.
    if (text.isEmpty()) {
        return QValidator::Intermediate;
    }
    // A second character is Invalid and is never inserted. An empty field is only Intermediate
    // while editing.
    return text.size() == 1 ? QValidator::Acceptable : QValidator::Invalid;
}

int DecimalPlacesBox::valueFromText(const QString& text) const {
    // Text the rules refuse reads as 1, the same value refuse() puts back.
    return frontend::decimalPlacesValue(latin1(text)).value_or(1);
}

void DecimalPlacesBox::focusOutEvent(QFocusEvent* event) {
    // Leaving the field with empty or refused text resets it too, before the spin box's own
    // focus-out handling runs.
    if (!frontend::decimalPlacesValue(latin1(lineEdit()->text()))) {
        refuse();
    }
    QSpinBox::focusOutEvent(event);
}

void DecimalPlacesBox::refuse() {
    // The value and the visible text are both set to 1 before the range message is said.
    setValue(1);
    lineEdit()->setText(QStringLiteral("1"));
    say(this, frontend::kDecimalPlacesRange.text);
    selectAll();
    // Focus is taken back on a later turn of the event loop, after the focus change that may be
    // under way has finished.
    QTimer::singleShot(0, this, [this] { setFocus(); });
}

// ---- Job settings sheet ---------------------------------------------------

JobSettingsSheet::JobSettingsSheet(const QString& title, JobSettings& scratch, int& distanceDisplay,
                                   int& angleNotation, QWidget* parent)
    : QDialog(parent),
      m_scratch(scratch),
      m_distanceDisplay(distanceDisplay),
      m_angleDisplay(angleNotation),
      m_mapOn(QStringLiteral("Use Map Projection In Calculations")),
      m_factorLabel(QStringLiteral("Map Projection Factor (0.999 ~ 1.001)")),
      m_crOn(QStringLiteral("Use C&&R Coefficient In Calculations")),
      m_coefficientLabel(QStringLiteral("C&&R Coefficient")),
      m_seaOn(QStringLiteral("Use Sea Level Correction In Calculations")) {
    setWindowTitle(title);
    m_pages.addTab(adjustmentPage(), QStringLiteral("Adjustment"));
    m_pages.addTab(miscPage(), QStringLiteral("Misc"));
    m_pages.addTab(displayPage(), QStringLiteral("Input/Display"));
    // g_sheetPage is used directly as a tab index, so it depends on the tabs being added in this
    // order.
    m_pages.setCurrentIndex(g_sheetPage);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    // OK is the default button, so Enter confirms through accept().
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(&m_pages, 1);
    layout->addLayout(buttons);
}

QWidget* JobSettingsSheet::adjustmentPage() {
    // The texts shown are the reference for accept(), which writes a number back only when its
    // text was edited. For example, a factor of 0.99961234567 shows as 0.99961235 and keeps its
    // full precision unless changed.
    m_shownFactor = m_previousFactor = fixedText(m_scratch.scale_factor, 8);
    m_shownCoefficient = fixedText(m_scratch.cr_coefficient, 3);
    m_mapOn.setChecked(m_scratch.scale_adjust != 0);
    m_factor.setText(m_shownFactor);
    m_factorLabel.setBuddy(&m_factor);
    m_crOn.setChecked(m_scratch.cr_adjust != 0);
    m_coefficient.setEditable(true);
    // The list offers two values but adds no typed ones. Typing is still allowed and is corrected
    // by coefficientEdited.
    m_coefficient.setInsertPolicy(QComboBox::NoInsert);
    m_coefficient.addItems({QStringLiteral("0.132"), QStringLiteral("0.200")});
    m_coefficient.setCompleter(nullptr);  // no completion into the form being forced
    // Seven characters are typed at most; a longer value read from a job
    // file is shown whole rather than cut, so that it is kept unless edited.
    m_coefficient.lineEdit()->setMaxLength(
        std::max(7, static_cast<int>(m_shownCoefficient.size())));
    m_coefficient.setEditText(m_shownCoefficient);
    m_coefficientLabel.setBuddy(&m_coefficient);
    m_seaOn.setChecked(m_scratch.sea_level_adjust != 0);
    connect(m_coefficient.lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& typed) { coefficientEdited(typed); });
    connect(&m_mapOn, &QCheckBox::toggled, this, [this] { enableFields(); });
    connect(&m_crOn, &QCheckBox::toggled, this, [this] { enableFields(); });
    // Sets the fields' starting enabled state from the stored flags.
    enableFields();

    auto* page = new QWidget;
    auto* map = new QGroupBox(QStringLiteral("Map Projection"));
    auto* mapLayout = new QGridLayout(map);
    mapLayout->addWidget(&m_mapOn, 0, 0, 1, 2);
    mapLayout->addWidget(&m_factorLabel, 1, 0);
    mapLayout->addWidget(&m_factor, 1, 1);
    auto* cr = new QGroupBox(QStringLiteral("C && R"));
    auto* crLayout = new QGridLayout(cr);
    crLayout->addWidget(&m_crOn, 0, 0, 1, 2);
    crLayout->addWidget(&m_coefficientLabel, 1, 0);
    crLayout->addWidget(&m_coefficient, 1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(map);
    layout->addWidget(cr);
    layout->addWidget(&m_seaOn);
    layout->addStretch();
    return page;
}

QWidget* JobSettingsSheet::miscPage() {
    // List positions are the stored codes. A code out of range shows entry 0 and is kept by
    // takeList unless another entry is picked.
    fillList(m_verticalAngle, {"Zenith", "Nadir", "Horizontal", "Compass"}, m_scratch.zero_va);
    fillList(m_coordOrder, {"NEZ", "ENZ"}, m_scratch.coord_order);
    // Any nonzero ha_raw_data shows as Zero to BS and stays as stored unless the user picks
    // Azimuth.
    fillList(m_horizontalAngle, {"Azimuth", "Zero to BS"}, m_scratch.ha_raw_data != 0 ? 1 : 0);
    fillList(m_azimuth, {"North", "South"}, m_scratch.zero_azimuth);
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Vertical Angle"), &m_verticalAngle);
    layout->addRow(QStringLiteral("Coordinate Order"), &m_coordOrder);
    layout->addRow(QStringLiteral("Horizontal Angle"), &m_horizontalAngle);
    layout->addRow(QStringLiteral("Azimuth"), &m_azimuth);
    return page;
}

QWidget* JobSettingsSheet::displayPage() {
    // These two lists edit the caller's display choices, not the scratch settings.
    fillList(m_distance, {"Feet-Inch", "Decimal Feet / Metric"}, m_distanceDisplay);
    fillList(m_angleNotation, {"Azimuth", "Bearing"}, m_angleDisplay);
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Distance"), &m_distance);
    layout->addRow(QStringLiteral("Angle Notation (COGO commands)"), &m_angleNotation);
    return page;
}

void JobSettingsSheet::coefficientEdited(const QString& typed) {
    // forceCoefficientText puts the typed text into its allowed form. Only when it changed
    // something is the text replaced, the cursor put at its end and kCoefficientFormat said.
    const frontend::CoefficientText forced = frontend::forceCoefficientText(latin1(typed));
    if (!forced.changed) {
        return;
    }
    QLineEdit* edit = m_coefficient.lineEdit();
    edit->setText(QString::fromLatin1(forced.text));
    edit->setCursorPosition(static_cast<int>(forced.text.size()));
    say(this, frontend::kCoefficientFormat.text);
}

void JobSettingsSheet::enableFields() {
    // Labels and fields follow their check boxes. Disabled fields keep their text, and accept()
    // still reads it.
    m_factorLabel.setEnabled(m_mapOn.isChecked());
    m_factor.setEnabled(m_mapOn.isChecked());
    m_coefficientLabel.setEnabled(m_crOn.isChecked());
    m_coefficient.setEnabled(m_crOn.isChecked());
}

void JobSettingsSheet::accept() {
    const QString factor = m_factor.text();
    const frontend::MapFactorCheck check =
        frontend::checkMapFactor(latin1(factor), m_mapOn.isChecked());
    // A refused factor keeps the sheet open on the Adjustment page. The last accepted text is put
    // back and selected, and nothing has been written to the scratch yet.
    if (!check.value) {
        m_pages.setCurrentIndex(AdjustmentPage);
        say(this, check.refusal.text);
        m_factor.setText(m_previousFactor);
        m_factor.selectAll();
        m_factor.setFocus();
        return;
    }
    // Comparing texts rather than numbers keeps a stored factor whose extra digits the 8-decimal
    // text cannot show.
    if (factor != m_shownFactor) {
        m_scratch.scale_factor = *check.value;
    }
    const QString coefficient = m_coefficient.currentText();
    // An untouched coefficient text keeps the stored value, which coefficientValue would otherwise
    // reparse.
    if (coefficient != m_shownCoefficient) {
        m_scratch.cr_coefficient = frontend::coefficientValue(latin1(coefficient));
    }
    // Flags and list positions change only where the user changed what was shown.
    takeFlag(m_scratch.scale_adjust, m_mapOn);
    takeFlag(m_scratch.cr_adjust, m_crOn);
    takeFlag(m_scratch.sea_level_adjust, m_seaOn);
    takeList(m_scratch.zero_va, m_verticalAngle);
    takeList(m_scratch.coord_order, m_coordOrder);
    takeList(m_scratch.ha_raw_data, m_horizontalAngle);
    takeList(m_scratch.zero_azimuth, m_azimuth);
    // The display choices go back through the references given to the constructor.
    takeList(m_distanceDisplay, m_distance);
    takeList(m_angleDisplay, m_angleNotation);
    QDialog::accept();
}

void JobSettingsSheet::done(int result) {
    // done() also runs for Cancel and closing the window, so the page last shown is remembered
    // each time the sheet closes. A refused OK never gets here.
    g_sheetPage = m_pages.currentIndex();
    QDialog::done(result);
}

int JobSettingsSheet::rememberedPage() {
    return g_sheetPage;
}

void JobSettingsSheet::forgetPage() {
    // The next sheet opens on Misc again.
    g_sheetPage = MiscPage;
}

// ---- Export options ---------------------------------------------------------

DxfOptionsPanel::DxfOptionsPanel(const frontend::ExportOptions& options, QWidget* parent)
    : QWidget(parent),
      m_codes(QStringLiteral("Include codes in DXF output")),
      m_stakeout(QStringLiteral("Include stakeout points in DXF output")) {
    m_codes.setChecked(options.includeCodes);
    m_stakeout.setChecked(options.includeStakeout);
    // This four-decimal text is what apply() compares the field against.
    const QString height = fixedText(options.textHeight, 4);
    // Six characters are typed at most; a taller height read from the
    // settings is shown whole rather than cut.
    m_height.setMaxLength(std::max(6, static_cast<int>(height.size())));
    m_height.setText(height);
    // The field is as wide as ten digits plus a margin, whatever its maximum length.
    m_height.setMaximumWidth(
        m_height.fontMetrics().horizontalAdvance(QStringLiteral("0000.00000")) + 12);
    auto* box = new QGroupBox(QStringLiteral("DXF Options"));
    auto* boxLayout = new QGridLayout(box);
    boxLayout->addWidget(&m_codes, 0, 0, 1, 2);
    boxLayout->addWidget(&m_stakeout, 1, 0, 1, 2);
    boxLayout->addWidget(new QLabel(QStringLiteral("Text Height")), 2, 0);
    boxLayout->addWidget(&m_height, 2, 1, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addStretch();
}

bool DxfOptionsPanel::apply(frontend::ExportOptions& options) {
    // textHeightValue decides what is valid. A refused text is replaced by kDefaultTextHeightText
    // and selected, and options are left untouched.
    const std::optional<double> height = frontend::textHeightValue(latin1(m_height.text()));
    if (!height) {
        say(this, frontend::kInvalidValue.text);
        m_height.setText(QString::fromLatin1(frontend::kDefaultTextHeightText));
        m_height.selectAll();
        m_height.setFocus();
        return false;
    }
    // For example, a stored 2.123456 shows as 2.1235; left as shown, the stored value is kept
    // rather than rounded.
    if (m_height.text() != fixedText(options.textHeight, 4)) {
        options.textHeight = *height;
    }
    // Unlike the height, the two check boxes are written on every apply.
    options.includeCodes = m_codes.isChecked();
    options.includeStakeout = m_stakeout.isChecked();
    return true;
}

DimensionChoice::DimensionChoice(int threeD, QWidget* parent)
    : QGroupBox(QStringLiteral("2D/3D"), parent) {
    auto* layout = new QHBoxLayout(this);
    const char* texts[] = {"2D", "3D"};
    for (int id = 0; id < 2; ++id) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[id]));
        m_buttons.addButton(button, id);
        layout->addWidget(button);
    }
    // Any nonzero threeD checks 3D.
    m_buttons.button(threeD != 0 ? 1 : 0)->setChecked(true);
}

ExportOptionsSheet::ExportOptionsSheet(frontend::ExportOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setWindowTitle(QString::fromLatin1(frontend::kExportOptionsTitle.text));
    m_dxf = new DxfOptionsPanel(options);
    m_pages.addTab(m_dxf, QStringLiteral("DXF"));

    auto* coordinates = new QWidget;
    auto* ascii = new QGroupBox(QStringLiteral("ASCII Coordinate"));
    m_dimensions = new DimensionChoice(options.ascii3D);
    auto* delimiters = new QGroupBox(QStringLiteral("Delimiter"));
    auto* delimiterLayout = new QHBoxLayout(delimiters);
    // Button ids are the LV_ASCII_ delimiter codes, so checkedId() is stored as it is.
    for (auto [text, id] : {std::pair{"Space", LV_ASCII_SPACE}, {"Comma", LV_ASCII_COMMA}}) {
        auto* button = new QRadioButton(QString::fromLatin1(text));
        m_delimiters.addButton(button, id);
        delimiterLayout->addWidget(button);
    }
    // Any delimiter other than space checks Comma, so accept() always stores one of the two codes.
    m_delimiters.button(options.asciiDelimiter == LV_ASCII_SPACE ? LV_ASCII_SPACE : LV_ASCII_COMMA)
        ->setChecked(true);
    m_decimals = new DecimalPlacesBox(options.precision);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("Number of decimal places on Export")));
    decimals->addWidget(m_decimals);
    auto* asciiLayout = new QVBoxLayout(ascii);
    auto* choices = new QHBoxLayout;
    choices->addWidget(m_dimensions);
    choices->addWidget(delimiters);
    asciiLayout->addLayout(choices);
    asciiLayout->addLayout(decimals);
    auto* coordinateLayout = new QVBoxLayout(coordinates);
    coordinateLayout->addWidget(ascii);
    coordinateLayout->addStretch();
    m_pages.addTab(coordinates, QStringLiteral("Coordinate Exports"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_pages);
    layout->addWidget(okCancelHelp(this));
}

void ExportOptionsSheet::accept() {
    // The DXF tab is checked first. If it refuses, the sheet switches to that tab and none of the
    // coordinate choices are written.
    if (!m_dxf->apply(m_options)) {
        m_pages.setCurrentWidget(m_dxf);
        m_dxf->textHeight().setFocus();
        return;
    }
    // These three are written on every confirm, whether or not they were changed.
    m_options.ascii3D = m_dimensions->value();
    m_options.asciiDelimiter = m_delimiters.checkedId();
    m_options.precision = m_decimals->value();
    QDialog::accept();
}

DxfOptionsDialog::DxfOptionsDialog(frontend::ExportOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options), m_panel(new DxfOptionsPanel(options)) {
    setWindowTitle(QStringLiteral("DXF Export Options"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(okCancelHelp(this));
}

void DxfOptionsDialog::accept() {
    // The dialog stays open while the panel refuses the text height.
    if (m_panel->apply(m_options)) {
        QDialog::accept();
    }
}

CivilSoftOptionsDialog::CivilSoftOptionsDialog(frontend::ExportOptions& options, QWidget* parent)
    : QDialog(parent),
      m_options(options),
      m_dimensions(new DimensionChoice(options.civilsoft3D)),
      m_decimals(new DecimalPlacesBox(options.civilsoftDecimals)) {
    setWindowTitle(QStringLiteral("CivilSoft Export Options"));
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("Number of decimal places on Export")));
    decimals->addWidget(m_decimals);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_dimensions);
    layout->addLayout(decimals);
    layout->addWidget(okCancelHelp(this));
}

void CivilSoftOptionsDialog::accept() {
    m_options.civilsoft3D = m_dimensions->value();
    m_options.civilsoftDecimals = m_decimals->value();
    QDialog::accept();
}

FbkOptionsDialog::FbkOptionsDialog(frontend::ExportOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options), m_dimensions(new DimensionChoice(options.fbk3D)) {
    setWindowTitle(QStringLiteral("SoftDesk FBK Export Options"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_dimensions);
    layout->addWidget(okCancelHelp(this));
}

void FbkOptionsDialog::accept() {
    m_options.fbk3D = m_dimensions->value();
    QDialog::accept();
}

}  // namespace linvale::app
