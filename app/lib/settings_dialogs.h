// The Units dialog and the Communications Settings dialog: the units of new
// jobs, and the serial port and rate of the transfers.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QString>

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

// "Communications Settings": the port (Com 1 to Com 4, or the port in use
// when it is another) and the baud rate, as the two texts the transfers use.
class CommSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    CommSettingsDialog(QString port, QString baud, QWidget* parent = nullptr);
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

}  // namespace linvale::app
