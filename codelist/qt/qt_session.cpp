/*
 * Runs the code list windows inside a Qt application and shows the platform's message boxes as Qt
 * dialogs. QtSession creates a QApplication only when none exists. It installs a QtMessageHost
 * only when no host is installed or the installed one is exactly the non-interactive host, and its
 * destructor puts the earlier host back. QtMessageHost::message turns a box's buttons into
 * QMessageBox buttons, then maps the clicked one, or the way the dialog was closed, back to an
 * answer.
 */
#include "qt_session.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <clocale>
#include <typeinfo>

namespace tagsmith::qt {

namespace ui = linvale::ui;

namespace {

// QApplication keeps references to its arguments for its whole life.
int g_argc = 1;
// Kept as a writable array because argv entries are char*, not const char*.
char g_name[] = "tagsmith";
char* g_argv[] = {g_name, nullptr};

QMessageBox::Icon iconOf(ui::Icon icon) {
    switch (icon) {
        case ui::Icon::Information:
            return QMessageBox::Information;
        case ui::Icon::Warning:
            return QMessageBox::Warning;
        case ui::Icon::Error:
            return QMessageBox::Critical;
        case ui::Icon::Question:
            return QMessageBox::Question;
        case ui::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// True when the installed host shows nothing: none installed (the
// non-interactive fallback answers) or the non-interactive one itself (a
// host derived from it shows what it wants).
bool silentHost(ui::Host* installed) {
    return installed == nullptr || typeid(*installed) == typeid(ui::NonInteractiveHost);
}

}  // namespace

ui::Answer QtMessageHost::message(LvWindow* owner, const ui::MessageBox& box) {
    QMessageBox dialog(iconOf(box.icon), QString::fromStdString(box.caption),
                       QString::fromStdString(box.text), QMessageBox::NoButton,
                       reinterpret_cast<QWidget*>(owner));
    std::vector<std::pair<QPushButton*, ui::Answer>> answers;
    // Each button is stored with its answer so the click can be mapped back after exec; the button
    // whose answer equals box.defaultAnswer becomes the dialog's default.
    const auto add = [&](const char* text, QMessageBox::ButtonRole role, ui::Answer answer) {
        QPushButton* button = dialog.addButton(QString::fromLatin1(text), role);
        answers.emplace_back(button, answer);
        if (answer == box.defaultAnswer) {
            dialog.setDefaultButton(button);
        }
    };
    switch (box.buttons) {
        case ui::Buttons::Ok:
            add("OK", QMessageBox::AcceptRole, ui::Answer::Ok);
            break;
        case ui::Buttons::OkCancel:
            add("OK", QMessageBox::AcceptRole, ui::Answer::Ok);
            add("Cancel", QMessageBox::RejectRole, ui::Answer::Cancel);
            break;
        case ui::Buttons::YesNo:
            add("&Yes", QMessageBox::YesRole, ui::Answer::Yes);
            add("&No", QMessageBox::NoRole, ui::Answer::No);
            break;
        case ui::Buttons::YesNoCancel:
            add("&Yes", QMessageBox::YesRole, ui::Answer::Yes);
            add("&No", QMessageBox::NoRole, ui::Answer::No);
            add("Cancel", QMessageBox::RejectRole, ui::Answer::Cancel);
            break;
    }
    dialog.exec();
    for (const auto& [button, answer] : answers) {
        if (dialog.clickedButton() == button) {
            return answer;
        }
    }
    // Closed with Escape: the box's Cancel, else its No, else OK.
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::No}) {
        for (const auto& entry : answers) {
            if (entry.second == answer) {
                return answer;
            }
        }
    }
    return ui::Answer::Ok;
}

QtSession::QtSession() {
    if (QApplication::instance() == nullptr) {
        m_owned = std::make_unique<QApplication>(g_argc, g_argv);
        // Qt takes the user's locale; numbers are read and written with a
        // decimal point.
        std::setlocale(LC_NUMERIC, "C");
    }
    // setHost returns the host it replaces, so setting null and putting that host straight back
    // reads the installed host without changing it.
    ui::Host* installed = ui::setHost(nullptr);
    ui::setHost(installed);
    // A QtMessageHost installed by the host, as the tagsmith program does, has a different dynamic
    // type from NonInteractiveHost, so it is kept and no second one is stacked on top.
    if (silentHost(installed)) {
        m_messages = std::make_unique<QtMessageHost>();
        m_previousHost = ui::setHost(m_messages.get());
    }
}

QtSession::~QtSession() {
    // Only a session that installed its own host restores the earlier one; this body runs before
    // m_messages is destroyed, so the platform never holds a pointer to a dead host.
    if (m_messages) {
        ui::setHost(m_previousHost);
    }
}

}  // namespace tagsmith::qt
