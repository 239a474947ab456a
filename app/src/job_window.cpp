#include "job_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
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
    m_view.setModel(&m_document.model());
    m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view.setShowGrid(false);
    m_view.setWordWrap(false);
    m_view.horizontalHeader()->hide();
    m_view.setTextElideMode(Qt::ElideNone);
    m_view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of one height: the view never measures a row it does not show.
    QFont listFont = font;
    if (!QFontInfo(listFont).fixedPitch()) {
        listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        listFont.setPointSize(font.pointSize());
    }
    m_view.setFont(listFont);
    // As wide as the longest line a record gives, measured once from the
    // font, never from the rows (a million rows are never measured).
    m_view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view.horizontalHeader()->resizeSection(
        0, m_view.fontMetrics().horizontalAdvance(QString(140, QLatin1Char('0'))));
    m_view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view.verticalHeader()->setDefaultSectionSize(m_view.fontMetrics().height() + 4);
    m_view.verticalHeader()->hide();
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
    std::vector<int> rows;
    for (const QModelIndex& index : m_view.selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void JobWindow::setTitle(const QString& title) {
    setWindowTitle(QLatin1String(text::kBrowser.text) + title);
}

void JobWindow::closeWithoutAsking() {
    m_asked = true;
    close();
}

void JobWindow::closeEvent(QCloseEvent* event) {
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
    setWidget(new QLabel);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    resize(300, 420);
}

void EditorWindow::setTitle(const QString& title) {
    setWindowTitle(QLatin1String(text::kEditor.text) + title);
}

}  // namespace linvale::app
