#include "qt_session.h"

#include <QApplication>

namespace tagsmith::qt {

namespace {

// QApplication keeps references to its arguments for its whole life.
int g_argc = 1;
char g_name[] = "tagsmith";
char* g_argv[] = {g_name, nullptr};

}  // namespace

QtSession::QtSession() {
    if (QApplication::instance() == nullptr) {
        m_owned = std::make_unique<QApplication>(g_argc, g_argv);
    }
}

QtSession::~QtSession() = default;

}  // namespace tagsmith::qt
