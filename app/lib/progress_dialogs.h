// The modal windows inside which long operations run: the operation status
// window with its progress meter and Cancel, and the please-wait window of
// saving and exporting. Each starts its operation once it is on screen and
// closes when it has ended.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "program_dialogs.h"
#include "qt_host.h"

namespace linvale::app {

class OperationStatusDialog : public QDialog, public ProgressReceiver, public OperationContext {
    Q_OBJECT

  public:
    OperationStatusDialog(const QString& caption, bool cancellable, QWidget* parent = nullptr);

    // Runs `operation` with the window on screen and gives its result.
    int run(const std::function<int(OperationStatusDialog&)>& operation);

    void setProgress(int percent) override;
    LvWindow* window() override { return handleOf(this); }
    void setStatus(const QString& text) override;
    // Cancel was pressed; operations that can stop read it between steps.
    bool cancelled() const override { return m_cancelled; }

  private:
    QLabel m_status;
    QProgressBar m_meter;
    QPushButton m_cancel;
    bool m_cancelled = false;
};

class PleaseWaitDialog : public QDialog {
    Q_OBJECT

  public:
    PleaseWaitDialog(const QString& caption, const QString& line, QWidget* parent = nullptr);
    int run(const std::function<int()>& operation);
};

}  // namespace linvale::app
