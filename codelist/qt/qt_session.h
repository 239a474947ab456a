// The Qt application the code list windows run in. A Qt host (the desktop
// program, the tagsmith program) has one already; a host without Qt gets one
// for the time a window is shown.
#pragma once

#include <memory>

class QApplication;

namespace tagsmith::qt {

class QtSession {
  public:
    QtSession();
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

  private:
    std::unique_ptr<QApplication> m_owned;  // only when the host had none
};

}  // namespace tagsmith::qt
