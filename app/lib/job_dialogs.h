// The job's summary ("Job Summary") and the point-name compatibility
// warning of an export ("Data Format Compatibility Warning").
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "job_slots.h"

namespace linvale::app {

class JobSummaryDialog : public QDialog {
    Q_OBJECT

  public:
    JobSummaryDialog(const JobSlot& slot, QWidget* parent = nullptr);
    // The rows shown: label and value.
    const std::vector<std::pair<QString, QString>>& rows() const { return m_rows; }

  private:
    std::vector<std::pair<QString, QString>> m_rows;
};

// The log lines of the check, with "Continue" and "Cancel".
class CompatibilityWarningDialog : public QDialog {
    Q_OBJECT

  public:
    CompatibilityWarningDialog(const std::vector<std::string>& lines, QWidget* parent = nullptr);
};

}  // namespace linvale::app
