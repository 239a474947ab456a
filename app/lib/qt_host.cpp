/*
 * Carries the libraries' messages and dialogs into Qt widgets. Message boxes, the duplicate-point
 * dialog and the open-file dialog pass through onUserInterfaceThread, so a request from a worker
 * thread runs on the user-interface thread while the worker blocks for the answer. runTransfer
 * instead builds its window on the calling thread and re-enters it modally, with a 100 ms timer
 * refreshing it from the TransferMonitor until the monitor reports finished. calculationProgress
 * forwards percentages to a window that implements ProgressReceiver. say builds a MessageBox and
 * sends it through the installed host rather than straight to Qt.
 */
#include "qt_host.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace linvale::app {

namespace {

// Runs `ask` on the user-interface thread and gives its answer; a call from
// that thread runs at once, one from a worker waits for it.
template <typename Result, typename Ask>
Result onUserInterfaceThread(Ask ask) {
    // Qt widgets may only be made on the thread of qApp, so only a call from that thread runs
    // `ask` directly.
    if (QThread::currentThread() == qApp->thread()) {
        return ask();
    }
    // Default-constructed so the lambda can assign into it; Result must therefore be
    // default-constructible and assignable.
    Result result{};
    // BlockingQueuedConnection waits until the lambda has run on qApp's thread, so the references
    // the lambda captures stay valid while it runs; from that thread itself this would never
    // return, which is why the check above comes first.
    QMetaObject::invokeMethod(
        qApp, [&] { result = ask(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Maps the library's answer to the button made the default.
QMessageBox::StandardButton buttonOf(ui::Answer answer) {
    switch (answer) {
        case ui::Answer::Ok:
            return QMessageBox::Ok;
        case ui::Answer::Cancel:
            return QMessageBox::Cancel;
        case ui::Answer::Yes:
            return QMessageBox::Yes;
        case ui::Answer::No:
            return QMessageBox::No;
    }
    // Reached only with a value outside the enumeration; falls back to Ok.
    return QMessageBox::Ok;
}

// Any button other than Cancel, Yes or No, Ok included, reads as Ok.
ui::Answer answerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return ui::Answer::Cancel;
        case QMessageBox::Yes:
            return ui::Answer::Yes;
        case QMessageBox::No:
            return ui::Answer::No;
        default:
            return ui::Answer::Ok;
    }
}

// None and any value outside the enumeration end at NoIcon.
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

// Builds the box with no buttons first, then adds the set named by box.buttons; the caption
// becomes the window title.
ui::Answer showMessage(QWidget* owner, const ui::MessageBox& box) {
    QMessageBox dialog(iconOf(box.icon), QString::fromStdString(box.caption),
                       QString::fromStdString(box.text), QMessageBox::NoButton, owner);
    switch (box.buttons) {
        case ui::Buttons::Ok:
            dialog.setStandardButtons(QMessageBox::Ok);
            break;
        case ui::Buttons::OkCancel:
            dialog.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case ui::Buttons::YesNo:
            dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case ui::Buttons::YesNoCancel:
            dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    dialog.setDefaultButton(buttonOf(box.defaultAnswer));
    const int pressed = dialog.exec();
    // With no clicked button the box was shut without one: a box with only Ok then reads as Ok,
    // any other as Cancel.
    if (dialog.clickedButton() == nullptr) {
        return box.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    return answerOf(pressed);
}

// The duplicate-point dialog: the old and the new point, the six choices,
// the new name of the rename choice; OK keeps it open while the library
// refuses the answer.
class DuplicatePointWindow : public QDialog {
  public:
    // `d` is kept by reference, so it must outlive the window; the constructor lays out a heading,
    // a grid of the old and new rows, the radio choices, and OK and Abort.
    DuplicatePointWindow(QWidget* parent, const ui::DuplicatePointDialog& d)
        : QDialog(parent), m_dialog(d) {
        setWindowTitle(QString::fromStdString(d.windowTitle));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QString::fromStdString(d.heading)));
        auto* table = new QGridLayout;
        // Column 0 holds the row labels, so the two static heads take columns 1 and 2 and the
        // three value columns fill 3 to 5.
        table->addWidget(new QLabel(QString::fromStdString(d.staticHeads[0])), 0, 1);
        table->addWidget(new QLabel(QString::fromStdString(d.staticHeads[1])), 0, 2);
        for (int c = 0; c < 3; ++c) {
            table->addWidget(new QLabel(QString::fromStdString(d.columns[c])), 0, 3 + c);
        }
        int row = 1;
        // Row 1 shows the old point, row 2 the new one.
        for (const auto* r : {&d.oldRow, &d.newRow}) {
            table->addWidget(new QLabel(QString::fromStdString(r->label)), row, 0);
            table->addWidget(new QLabel(QString::fromStdString(r->typeCode)), row, 1);
            table->addWidget(new QLabel(QString::fromStdString(r->name)), row, 2);
            for (int c = 0; c < 3; ++c) {
                table->addWidget(new QLabel(QString::fromStdString(r->values[c])), row, 3 + c);
            }
            ++row;
        }
        layout->addLayout(table);
        auto* choices = new QGroupBox;
        auto* choiceLayout = new QVBoxLayout(choices);
        for (std::size_t c = 0; c < d.choices.size(); ++c) {
            auto* button = new QRadioButton(QString::fromStdString(d.choices[c]));
            // The radio's id is its index in d.choices, which is what checkedId and the check
            // callback receive.
            m_choices.addButton(button, static_cast<int>(c));
            choiceLayout->addWidget(button);
            // The name field sits directly under the rename choice; if renameChoice matches no
            // index, it is never added to the layout.
            if (static_cast<int>(c) == d.renameChoice) {
                m_name.setMaxLength(d.maxNameLength);
                choiceLayout->addWidget(&m_name);
            }
        }
        // button() gives null for an id with no button, so an out-of-range preselection leaves
        // nothing checked and checkedId then gives -1.
        if (auto* preselected = m_choices.button(d.preselected)) {
            preselected->setChecked(true);
        }
        layout->addWidget(choices);
        auto* buttons = new QDialogButtonBox;
        buttons->addButton(QDialogButtonBox::Ok);
        // Abort takes the reject role, so it, Escape and closing the window all end in reject.
        buttons->addButton(QStringLiteral("Abort"), QDialogButtonBox::RejectRole);
        // OK goes through tryAccept rather than accept, so the library can veto the answer.
        connect(buttons, &QDialogButtonBox::accepted, this, &DuplicatePointWindow::tryAccept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

    ui::DuplicatePointAnswer answer() const {
        ui::DuplicatePointAnswer a;
        // Any result but Accepted sets abort; choice and name are filled either way.
        a.abort = result() != QDialog::Accepted;
        a.choice = m_choices.checkedId();
        a.name = m_name.text().toStdString();
        return a;
    }

  private:
    void tryAccept() {
        // With no check callback every answer is accepted; an empty string from the callback
        // accepts as well.
        const std::string refusal =
            m_dialog.check ? m_dialog.check(m_choices.checkedId(), m_name.text().toStdString())
                           : std::string();
        if (refusal.empty()) {
            accept();
            return;
        }
        QMessageBox::warning(this, QStringLiteral("Linvale Error"),
                             QString::fromStdString(refusal));
        // After a refusal only the name is cleared, and the dialog stays open for another try.
        m_name.clear();
    }

    // Refers into the caller's dialog description, which lives only while duplicatePoint runs.
    const ui::DuplicatePointDialog& m_dialog;
    // Members rather than children made with new; the radio buttons themselves belong to the group
    // box.
    QButtonGroup m_choices;
    QLineEdit m_name;
};

}  // namespace

// Goes through ui::host() rather than showMessage, so whichever host is installed gives the
// answer.
ui::Answer say(QWidget* owner, const std::string& text, ui::Icon icon, ui::Buttons buttons,
               ui::Answer defaultAnswer) {
    ui::MessageBox box;
    box.text = text;
    box.icon = icon;
    box.buttons = buttons;
    box.defaultAnswer = defaultAnswer;
    return ui::host().message(handleOf(owner), box);
}

ui::Answer QtHost::message(LvWindow* owner, const ui::MessageBox& box) {
    // The lambda's references to `owner` and `box` stay valid because the caller waits for the
    // answer.
    return onUserInterfaceThread<ui::Answer>([&] { return showMessage(widgetOf(owner), box); });
}

ui::DuplicatePointAnswer QtHost::duplicatePoint(LvWindow* parent,
                                                const ui::DuplicatePointDialog& dialog) {
    return onUserInterfaceThread<ui::DuplicatePointAnswer>([&] {
        // The window lives on the user-interface thread's stack and is gone once its answer has
        // been copied out.
        DuplicatePointWindow window(widgetOf(parent), dialog);
        window.exec();
        return window.answer();
    });
}

// A cancelled dialog gives an empty QString, so the caller receives an empty string.
std::string QtHost::openFileName(LvWindow* owner, std::string_view title,
                                 std::string_view filter) {
    return onUserInterfaceThread<std::string>([&] {
        return QFileDialog::getOpenFileName(
                   widgetOf(owner),
                   QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), QString(),
                   QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())))
            .toStdString();
    });
}

// Not routed through onUserInterfaceThread: the window is built on the calling thread, which must
// therefore be the user-interface thread while the transfer's worker runs elsewhere.
void QtHost::runTransfer(LvWindow* owner, std::string_view title, ui::TransferMonitor& monitor) {
    QDialog window(widgetOf(owner));
    window.setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
    window.setModal(true);
    auto* layout = new QVBoxLayout(&window);
    auto* echo = new QPlainTextEdit;
    echo->setReadOnly(true);
    auto* status = new QLabel;
    status->setAlignment(Qt::AlignRight);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    layout->addWidget(echo);
    layout->addWidget(status);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // Cancel only asks the monitor to stop; the window stays until the monitor reports finished,
    // and the button is disabled so it is pressed once.
    QObject::connect(cancel, &QPushButton::clicked, [&] {
        monitor.cancel();
        cancel->setEnabled(false);
    });
    // The window cannot be closed while the worker runs: Escape cancels.
    QObject::connect(&window, &QDialog::rejected, [&] { monitor.cancel(); });
    // Every 100 ms the timer copies the monitor's echo and status into the window and ends the
    // dialog once finished.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Latin-1 takes each byte as one character, so any byte sequence shows without a decoding
        // failure.
        const QString text = QString::fromLatin1(monitor.echoText().c_str());
        // Replacing the text only when it changed keeps the view from being reset on every tick.
        if (echo->toPlainText() != text) {
            echo->setPlainText(text);
        }
        status->setText(QString::fromLatin1(monitor.statusText().c_str()));
        if (monitor.finished()) {
            window.done(QDialog::Accepted);
        }
    });
    poll.start(100);
    // exec can return before the worker is done, as when Escape rejects the dialog; the loop
    // reopens the window until finished is true, so the user cannot leave early.
    while (!monitor.finished()) {
        window.exec();
    }
}

// dynamic_cast tells whether the widget implements ProgressReceiver; any other window, or a null
// one, gets no progress.
void QtHost::calculationProgress(LvWindow* window, int index, int count) {
    auto* receiver = dynamic_cast<ProgressReceiver*>(widgetOf(window));
    if (receiver == nullptr || count <= 0) {
        return;
    }
    // Only a change of the percentage reaches the screen: a million records
    // are a hundred updates.
    const int percent = static_cast<int>(static_cast<long long>(index) * 100 / count);
    const int before =
        index == 0 ? -1 : static_cast<int>(static_cast<long long>(index - 1) * 100 / count);
    if (percent != before) {
        receiver->setProgress(percent);
    }
}

}  // namespace linvale::app
