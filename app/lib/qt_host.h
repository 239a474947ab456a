// The libraries' messages and dialogs in Qt: message boxes, the
// duplicate-point dialog, the transfer window and the calculation's
// progress. The program installs one at start-up; tests install a scripted
// host instead.
//
// A transfer's worker thread may ask a question (the time-out prompt) or show
// a message while the user-interface thread runs the transfer window: such
// calls are handed to the user-interface thread, and the worker waits for the
// answer.
#pragma once

#include <QWidget>

#include "linvale/platform/ui_host.h"

namespace linvale::app {

// The window a LvWindow handle of the C API stands for: the program passes
// its widgets as handles.
inline QWidget* widgetOf(LvWindow* window) {
    return reinterpret_cast<QWidget*>(window);
}
inline LvWindow* handleOf(QWidget* widget) {
    return reinterpret_cast<LvWindow*>(widget);
}

// Shows a message of the program (caption "Linvale") through the installed
// host, so that tests script the answer.
ui::Answer say(QWidget* owner, const std::string& text, ui::Icon icon = ui::Icon::None,
               ui::Buttons buttons = ui::Buttons::Ok, ui::Answer defaultAnswer = ui::Answer::Ok);

// Receives the calculation's progress: the window the program hands to
// SetProgressDlg is a widget that implements this.
class ProgressReceiver {
  public:
    virtual ~ProgressReceiver() = default;
    virtual void setProgress(int percent) = 0;
};

class QtHost : public ui::Host {
  public:
    ui::Answer message(LvWindow* owner, const ui::MessageBox& box) override;
    ui::DuplicatePointAnswer duplicatePoint(LvWindow* parent,
                                            const ui::DuplicatePointDialog& dialog) override;
    void runTransfer(LvWindow* owner, std::string_view title,
                     ui::TransferMonitor& monitor) override;
    void calculationProgress(LvWindow* window, int index, int count) override;
    std::string openFileName(LvWindow* owner, std::string_view title,
                             std::string_view filter) override;
};

}  // namespace linvale::app
