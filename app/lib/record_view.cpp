/*
 * Shows a job's records as a read-only table of four columns and turns keys, clicks and
 * current-row changes into the signals the job window acts on. setJobModel hooks the model's
 * reset, insert and one-row change signals to column fitting, which widens each column to the
 * widest text it measures but never narrows it. When the current row changes, the model's headings
 * are switched first and recordChosen is emitted after. Selections are read back as sorted row
 * numbers built from selection ranges.
 */
#include "record_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "record_text.h"

namespace linvale::app {

namespace {

// The rows measured at each end of the job when the columns are fitted.
constexpr int kSampleRows = 200;

}  // namespace

RecordView::RecordView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // No eliding: columns are widened to fit their text, so text that still does not fit is
    // clipped rather than ended with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    // Rows of one height: the view never measures a row it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // Headings take no clicks, so a click on a heading selects nothing.
    horizontalHeader()->setSectionsClickable(false);
    // Painted on white, whatever the style's base colour.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
}

frontend::ValueFormat RecordView::valueFormat() const {
    return m_model != nullptr ? m_model->valueFormat() : frontend::ValueFormat{};
}

void RecordView::setJobModel(JobModel* model) {
    m_model = model;
    setModel(model);
    // Rows are the font's line height plus 4 pixels. The height is set here because rows are fixed
    // and are never measured.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Starting widths in pixels. Fitting only widens, so these are the least each column gets.
    const int widths[] = {120, 150, 90, 230};
    for (int c = 0; c < 4; ++c) {
        horizontalHeader()->resizeSection(c, widths[c]);
    }
    // After a reset any row may be new, so the sample rows are measured again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                // One row edited: its texts may be wider now.
                if (first.row() == last.row()) {
                    fitRows(first.row(), last.row());
                }
            });
    // Every inserted row is measured, however many there are.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitRows(first, last); });
    fitColumns();
}

int RecordView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordView::selectRecord(int row) {
    // Rows outside the model, and any row before a model is set, are ignored.
    if (m_model == nullptr || row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

std::vector<int> RecordView::selectedRecords() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) {
        return rows;
    }
    // Ranges, not indexes: selecting a million rows costs one range.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // Selection ranges can overlap, so the rows are sorted and duplicates dropped.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void RecordView::fitColumns() {
    if (m_model == nullptr) {
        return;
    }
    const int rows = m_model->rowCount();
    // With 1000 rows this measures rows 0–199 here and 800–999 next. With 300 rows the second call
    // starts at 200, so no row is measured twice. With fewer than 200 rows the second call gets
    // first > last and does nothing.
    fitRows(0, std::min(rows, kSampleRows) - 1);
    fitRows(std::max(kSampleRows, rows - kSampleRows), rows - 1);
    // rowAt gives -1 for an empty view. A bottom of -1 means the rows end above the viewport's
    // foot, so the last row closes the range.
    const int top = rowAt(0);
    if (top >= 0) {
        const int bottom = rowAt(viewport()->height() - 1);
        fitRows(top, bottom >= 0 ? bottom : rows - 1);
    }
}

void RecordView::fitRows(int first, int last) {
    if (m_model == nullptr || first > last) {
        return;
    }
    // The widest text plus four blanks, in the bold form of the list's font.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Four blanks of margin, measured in the same bold font as the text.
    const int margin = 4 * metrics.horizontalAdvance(QLatin1Char(' '));
    std::array<int, 4> widest{};
    // Headings are measured too, so a column is never narrower than its heading.
    for (int c = 0; c < 4; ++c) {
        widest[static_cast<std::size_t>(c)] =
            metrics.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
    }
    for (int row = first; row <= last; ++row) {
        const frontend::RowCells cells = m_model->cells(row);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            widest[c] = std::max(widest[c], metrics.horizontalAdvance(fromRecordText(cells[c])));
        }
    }
    for (int c = 0; c < 4; ++c) {
        const int wanted = widest[static_cast<std::size_t>(c)] + margin;
        // Only grows: a column the user dragged wider keeps its width.
        if (wanted > columnWidth(c)) {
            setColumnWidth(c, wanted);
        }
    }
}

int RecordView::rowWidth() const {
    int width = 0;
    for (int c = 0; c < 4; ++c) {
        width += columnWidth(c);
    }
    // Both sides of the frame count.
    return width + 2 * frameWidth();
}

void RecordView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moving to another column of the same row signals nothing. The headings follow the new row
    // before the signal goes out.
    if (m_model != nullptr && current.isValid() &&
        (!previous.isValid() || previous.row() != current.row())) {
        m_model->setHeadingsFor(current.row());
        Q_EMIT recordChosen(current.row());
    }
}

void RecordView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter without a current row is swallowed, not passed on to the table.
            if (currentRow() >= 0) {
                Q_EMIT editRequested(currentRow());
            }
            return;
        case Qt::Key_Delete:
            Q_EMIT deleteRequested();
            return;
        default:
            QTableView::keyPressEvent(event);
    }
}

void RecordView::mousePressEvent(QMouseEvent* event) {
    // Beside the rows: the selection stays as it is.
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void RecordView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        event->accept();
        return;
    }
    // The base handling runs before editRequested is emitted.
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT editRequested(index.row());
}

}  // namespace linvale::app
