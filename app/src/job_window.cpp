/*
 * Builds the two kinds of MDI child window. A job window stacks the record list over its own
 * status bar and routes closing through two callbacks from its owner. The single record editor
 * window refuses to close while its record fails the editor's check. Both delete themselves when
 * closed.
 */
#include "job_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QVBoxLayout>
#include <algorithm>

#include "texts.h"

namespace linvale::app {

JobWindow::JobWindow(JobSlots& jobs, int slot, const QFont& font,
                     std::function<bool(JobWindow&)> mayClose,
                     std::function<void(JobWindow&)> closed)
    : m_slot(slot),
      m_document(jobs, slot),
      m_mayClose(std::move(mayClose)),
      m_closed(std::move(closed)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The record view font of the settings; a face that is not installed, or
    // not of fixed pitch, gives the system's fixed font at that size.
    QFont listFont = font;
    if (!QFontInfo(listFont).fixedPitch()) {
        listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        listFont.setPointSize(font.pointSize());
    }
    m_document.model().setBaseFont(listFont);
    m_view.setFont(listFont);
    m_view.setJobModel(&m_document.model());
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_view);
    layout->addWidget(&m_status);
    setWidget(body);
    setTitle(QString::fromStdString(jobs[slot].title));
}

std::vector<int> JobWindow::selectedRows() const {
    return m_view.selectedRecords();
}

void JobWindow::setStatusText(const QString& text) {
    m_status.showMessage(text);
}

QString JobWindow::statusText() const {
    return m_status.currentMessage();
}

void JobWindow::setTitle(const QString& title) {
    setWindowTitle(QLatin1String(text::kBrowser.text) + title);
}

void JobWindow::closeWithoutAsking() {
    // Marks the question as answered, so closeEvent skips mayClose.
    m_asked = true;
    close();
}

void JobWindow::closeEvent(QCloseEvent* event) {
    // A close already asked about, or one without a mayClose callback, is accepted. m_asked is set
    // before closed() runs, so a later close event on the same window does not ask again.
    if (!m_asked && m_mayClose && !m_mayClose(*this)) {
        event->ignore();
        return;
    }
    m_asked = true;
    event->accept();
    if (m_closed) {
        m_closed(*this);
    }
}

EditorWindow::EditorWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(&m_editor);
    // The maximise button is removed; with the maximum size pinned below, the editor cannot grow
    // beyond its opening size.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // No larger than it opens.
    resize(sizeHint());
    setMaximumSize(sizeHint());
}

void EditorWindow::closeWithoutAsking() {
    m_closing = true;
    close();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // Unlike JobWindow, nothing is set on acceptance, so each close by the user runs the record
    // check again.
    if (!m_closing && !pendingRecordCheck()) {
        event->ignore();
        return;
    }
    event->accept();
}

void EditorWindow::setTitle(const QString& title) {
    setWindowTitle(QLatin1String(text::kEditor.text) + title);
}

}  // namespace linvale::app
