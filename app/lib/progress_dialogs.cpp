/*
 * Runs a caller's operation on the GUI thread inside a modal dialog. runInside queues the
 * operation with a zero-delay timer and then enters exec, so the call is made from the dialog's
 * own event loop, and it closes the dialog with Accepted when the operation returns.
 * OperationStatusDialog adds a percent meter, a status line and an optional Cancel;
 * PleaseWaitDialog shows two fixed lines.
 */
#include "progress_dialogs.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace linvale::app {

namespace {

// Runs the operation once the window shows, then closes it.
int runInside(QDialog& dialog, const std::function<int()>& operation) {
    int result = 0;
    // A zero delay only queues the call, so it runs once exec below has started the dialog's event
    // loop.
    QTimer::singleShot(0, &dialog, [&] {
        result = operation();
        dialog.done(QDialog::Accepted);
    });
    dialog.exec();
    return result;
}

}  // namespace

OperationStatusDialog::OperationStatusDialog(const QString& caption, bool cancellable,
                                             QWidget* parent)
    : QDialog(parent), m_cancel(QStringLiteral("Cancel")) {
    setWindowTitle(caption);
    setModal(true);
    m_meter.setRange(0, 100);
    m_meter.setFormat(QStringLiteral("%p%"));
    m_meter.setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_status);
    layout->addWidget(&m_meter);
    layout->addWidget(&m_cancel, 0, Qt::AlignHCenter);
    m_cancel.setVisible(cancellable);
    // Cancel only sets the flag; an operation stops only if it reads cancelled().
    connect(&m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    resize(360, sizeHint().height());
}

int OperationStatusDialog::run(const std::function<int(OperationStatusDialog&)>& operation) {
    // Reset, so running the same dialog again starts uncancelled.
    m_cancelled = false;
    return runInside(*this, [&] { return operation(*this); });
}

void OperationStatusDialog::setProgress(int percent) {
    m_meter.setValue(percent);
    // The operation runs on this thread: let the meter and Cancel be seen.
    QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

void OperationStatusDialog::setStatus(const QString& text) {
    m_status.setText(text);
}

PleaseWaitDialog::PleaseWaitDialog(const QString& caption, const QString& line, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please wait")), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(line), 0, Qt::AlignHCenter);
}

int PleaseWaitDialog::run(const std::function<int()>& operation) {
    return runInside(*this, operation);
}

}  // namespace linvale::app
