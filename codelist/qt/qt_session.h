// The Qt application the code list windows run in. A Qt host (the desktop
// program, the tagsmith program) has one already; a host without Qt gets one
// for the time a window is shown. A host that shows no message boxes (the
// non-interactive one is installed) gets the library's Qt message boxes for
// that time, and its own host back afterwards.
#pragma once

#include <memory>

#include "linvale/platform/ui_host.h"

class QApplication;

namespace tagsmith::qt {

// Message boxes in Qt, owned by the window of the handle given; the other
// dialogs answer as the non-interactive host does.
class QtMessageHost : public linvale::ui::NonInteractiveHost {
  public:
    linvale::ui::Answer message(LvWindow* owner, const linvale::ui::MessageBox& box) override;
};

class QtSession {
  public:
    QtSession();
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

  private:
    std::unique_ptr<QApplication> m_owned;  // only when the host had none
    std::unique_ptr<QtMessageHost> m_messages;
    linvale::ui::Host* m_previousHost = nullptr;
};

}  // namespace tagsmith::qt
