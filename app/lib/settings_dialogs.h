// The settings dialogs: the Units dialog and the Communications Settings
// dialog (the units of new jobs, the serial port and rate of the transfers),
// the job settings sheet, and the export options with their sheet and the
// option dialogs of the DXF, CivilSoft and SoftDesk Field Book exports.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QTabWidget>
#include <vector>

#include "linvale/platform/serial_port.h"

#include "linvale/frontend/app_settings.h"
#include "linvale/records.h"

namespace linvale::app {

// "Units": the angle and distance unit of a scratch copy of job settings;
// OK stores the chosen letters into it, Cancel leaves it as it was.
class UnitsDialog : public QDialog {
    Q_OBJECT

  public:
    UnitsDialog(JobSettings& scratch, QWidget* parent = nullptr);
    void accept() override;

    // The radio buttons, for tests and for the program's help.
    QButtonGroup& angles() { return m_angles; }
    QButtonGroup& distances() { return m_distances; }

  private:
    JobSettings& m_scratch;
    QButtonGroup m_angles;
    QButtonGroup m_distances;
};

// "Communications Settings": the port (Com 1 to Com 4, the other serial
// ports found on the machine, and the port in use when it is none of these)
// and the baud rate, as the two texts the transfers use.
class CommSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // `found`: the serial ports present (platform::listPorts); those whose
    // names fit the port field (6 characters) are offered after Com 4.
    CommSettingsDialog(QString port, QString baud,
                       const std::vector<platform::PortInfo>& found = {},
                       QWidget* parent = nullptr);
    void accept() override;

    QString port() const { return m_port; }
    QString baud() const { return m_baud; }
    QButtonGroup& ports() { return m_ports; }
    QButtonGroup& rates() { return m_rates; }

  private:
    QString m_port;
    QString m_baud;
    QButtonGroup m_ports;
    QButtonGroup m_rates;
};

// A decimal places field (1 to 9) with its up and down arrows. The arrows
// stay within 1 to 9; a typed character other than 1 to 9, or a field left
// empty, sets it back to 1 with "Please input numbers from 1 to 9." and
// keeps the focus there with the text selected.
class DecimalPlacesBox : public QSpinBox {
    Q_OBJECT

  public:
    explicit DecimalPlacesBox(int value, QWidget* parent = nullptr);

  protected:
    QValidator::State validate(QString& text, int& position) const override;
    int valueFromText(const QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void refuse();
};

// "Settings": the job settings sheet with its pages Adjustment, Misc and
// Input/Display. It edits a scratch copy of job settings and the program's
// two display choices (distances as feet and inches 0 or decimals 1,
// directions as azimuths 0 or bearings 1). OK checks the map projection
// factor (the sheet stays open with the previous text back when it is
// refused), then stores every page into the scratch and the choices and
// closes; Cancel changes nothing. The sheet opens on the page it was
// closed on last in this program run, the Misc page the first time.
class JobSettingsSheet : public QDialog {
    Q_OBJECT

  public:
    enum Page { AdjustmentPage = 0, MiscPage = 1, DisplayPage = 2 };

    JobSettingsSheet(const QString& title, JobSettings& scratch, int& distanceDisplay,
                     int& angleNotation, QWidget* parent = nullptr);
    void accept() override;
    void done(int result) override;

    // The page the next sheet opens on; forgetPage() makes it the Misc page,
    // as at the start of the program.
    static int rememberedPage();
    static void forgetPage();

    QTabWidget& pages() { return m_pages; }
    QCheckBox& mapProjection() { return m_mapOn; }
    QLineEdit& mapFactor() { return m_factor; }
    QCheckBox& curvatureRefraction() { return m_crOn; }
    QComboBox& coefficient() { return m_coefficient; }
    QCheckBox& seaLevel() { return m_seaOn; }
    QComboBox& verticalAngle() { return m_verticalAngle; }
    QComboBox& coordinateOrder() { return m_coordOrder; }
    QComboBox& horizontalAngle() { return m_horizontalAngle; }
    QComboBox& azimuth() { return m_azimuth; }
    QComboBox& distanceDisplay() { return m_distance; }
    QComboBox& angleNotation() { return m_angleNotation; }

  private:
    QWidget* adjustmentPage();
    QWidget* miscPage();
    QWidget* displayPage();
    void coefficientEdited(const QString& typed);
    void enableFields();

    JobSettings& m_scratch;
    int& m_distanceDisplay;
    int& m_angleDisplay;
    // The texts shown at opening: a value whose text was not changed is
    // kept as it is, with all its decimals.
    QString m_shownFactor;
    QString m_shownCoefficient;
    QString m_previousFactor;  // restored when OK refuses the factor
    QTabWidget m_pages;
    QCheckBox m_mapOn;
    QLabel m_factorLabel;
    QLineEdit m_factor;
    QCheckBox m_crOn;
    QLabel m_coefficientLabel;
    QComboBox m_coefficient;
    QCheckBox m_seaOn;
    QComboBox m_verticalAngle;
    QComboBox m_coordOrder;
    QComboBox m_horizontalAngle;
    QComboBox m_azimuth;
    QComboBox m_distance;
    QComboBox m_angleNotation;
};

// The DXF options as the DXF page of the export options sheet and the DXF
// Export Options dialog show them: include codes, include stake-out points
// and the text height (4 decimals, at most 6 characters).
class DxfOptionsPanel : public QWidget {
    Q_OBJECT

  public:
    DxfOptionsPanel(const frontend::ExportOptions& options, QWidget* parent = nullptr);
    // False, after "Invalid value." and with "1.0000" in the field, when the
    // text height is no number above 0; else stores all three.
    bool apply(frontend::ExportOptions& options);

    QCheckBox& codes() { return m_codes; }
    QCheckBox& stakeout() { return m_stakeout; }
    QLineEdit& textHeight() { return m_height; }

  private:
    QCheckBox m_codes;
    QCheckBox m_stakeout;
    QLineEdit m_height;
};

// A "2D/3D" pair of radio buttons: ids 0 (2D) and 1 (3D), the value the
// export options keep.
class DimensionChoice : public QGroupBox {
    Q_OBJECT

  public:
    DimensionChoice(int threeD, QWidget* parent = nullptr);
    int value() const { return m_buttons.checkedId(); }
    QButtonGroup& buttons() { return m_buttons; }

  private:
    QButtonGroup m_buttons;
};

// "Export Options...": the pages DXF and Coordinate Exports (the ASCII
// export's 2D/3D, delimiter and decimal places). OK stores both pages into
// the options it was given; Cancel changes nothing.
class ExportOptionsSheet : public QDialog {
    Q_OBJECT

  public:
    ExportOptionsSheet(frontend::ExportOptions& options, QWidget* parent = nullptr);
    void accept() override;

    QTabWidget& pages() { return m_pages; }
    DxfOptionsPanel& dxf() { return *m_dxf; }
    DimensionChoice& dimensions() { return *m_dimensions; }
    // Ids LV_ASCII_SPACE (2) and LV_ASCII_COMMA (1).
    QButtonGroup& delimiters() { return m_delimiters; }
    DecimalPlacesBox& decimals() { return *m_decimals; }

  private:
    frontend::ExportOptions& m_options;
    QTabWidget m_pages;
    DxfOptionsPanel* m_dxf;
    DimensionChoice* m_dimensions;
    QButtonGroup m_delimiters;
    DecimalPlacesBox* m_decimals;
};

// "DXF Export Options": the DXF page as a dialog of its own.
class DxfOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    DxfOptionsDialog(frontend::ExportOptions& options, QWidget* parent = nullptr);
    void accept() override;
    DxfOptionsPanel& panel() { return *m_panel; }

  private:
    frontend::ExportOptions& m_options;
    DxfOptionsPanel* m_panel;
};

// "CivilSoft Export Options": 2D/3D and the decimal places.
class CivilSoftOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    CivilSoftOptionsDialog(frontend::ExportOptions& options, QWidget* parent = nullptr);
    void accept() override;
    DimensionChoice& dimensions() { return *m_dimensions; }
    DecimalPlacesBox& decimals() { return *m_decimals; }

  private:
    frontend::ExportOptions& m_options;
    DimensionChoice* m_dimensions;
    DecimalPlacesBox* m_decimals;
};

// "SoftDesk FBK Export Options": 2D/3D.
class FbkOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    FbkOptionsDialog(frontend::ExportOptions& options, QWidget* parent = nullptr);
    void accept() override;
    DimensionChoice& dimensions() { return *m_dimensions; }

  private:
    frontend::ExportOptions& m_options;
    DimensionChoice* m_dimensions;
};

}  // namespace linvale::app
