/*
 * Serves one job's records to Qt views by reading each requested row from the core job on demand
 * and formatting it through the frontend row helpers. A one-row cache holds the last record and
 * its cell texts, and forget() drops it on every change, format switch, insertion, removal and
 * reset, so no stale text is served. m_rows is the row count the view was last told, moved only
 * inside begin/end insert, remove or reset calls; m_justDeleted keeps a sorted list of rows drawn
 * as deleted that shifts with those insertions and removals.
 */
#include "job_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "record_text.h"

namespace linvale::app {

JobModel::JobModel(JobSlots& jobs, int slot, QObject* parent)
    : QAbstractTableModel(parent), m_slots(jobs), m_slot(slot), m_rows(jobs[slot].recordCount) {
    // setBaseFont fills all six styled fonts before any data request; it also signals a change
    // over every row when the job already has records.
    setBaseFont(QFont());
    // Until a row is selected the headings are those of a point.
    m_headings = {QString::fromLatin1(frontend::row_text::kType.text),
                  QString::fromLatin1(frontend::row_text::kPointName.text),
                  QString::fromLatin1(frontend::row_text::kHt.text),
                  QString::fromLatin1(frontend::row_text::kCode.text)};
}

int JobModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int JobModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

// The record is zeroed before GetDataFromCont fills it, so fields the read does not set are zero
// rather than indeterminate.
SurveyRecord JobModel::record(int row) const {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    GetDataFromCont(m_slot, row, &r);
    return r;
}

// Rereads only when a different row is asked for: the view asks for four cells and several roles
// of one row in turn, and one read serves them all. Heights format as distances through the
// model's current value format.
const JobModel::CachedRow& JobModel::cached(int row) const {
    if (m_cache.row != row) {
        m_cache.record = record(row);
        m_cache.cells = frontend::rowCells(m_cache.record, [this](double height) {
            return frontend::values::displayText(height, frontend::ValueKind::Distance, m_format);
        });
        m_cache.row = row;
    }
    return m_cache;
}

frontend::RowCells JobModel::cells(int row) const {
    return cached(row).cells;
}

int JobModel::style(int row) const {
    if (justDeleted(row)) {
        return frontend::kStyleOnDelete;
    }
    const SurveyRecord& r = cached(row).record;
    // A row is written once with styles: what it "keeps" is that of a new row.
    return frontend::rowStyle(r.SC, r.Status, 0);
}

QVariant JobModel::data(const QModelIndex& index, int role) const {
    // Rows at or past m_rows, the count the view knows, answer nothing even when the core job has
    // grown.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= 4) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return fromRecordText(
                cached(index.row()).cells[static_cast<std::size_t>(index.column())]);
        case Qt::FontRole:
            return m_fonts[static_cast<std::size_t>(style(index.row()))];
        case Qt::ForegroundRole: {
            const frontend::Rgb c =
                frontend::kRowStyles[static_cast<std::size_t>(style(index.row()))].colour;
            return QBrush(QColor(c.red, c.green, c.blue));
        }
        case Qt::BackgroundRole:
            // A record whose name the last export's format could not take.
            if (m_slots[m_slot].nameCheck.marks(index.row(), cached(index.row()).record.PtNum)) {
                return QBrush(QColor(255, 255, 200));
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

QVariant JobModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Vertical headings number rows from 1: row 0 shows 1.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= 4) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return m_headings[static_cast<std::size_t>(section)];
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

void JobModel::setValueFormat(const frontend::ValueFormat& format) {
    // An equal format changes nothing and skips the repaint; a new one drops the cache and signals
    // every row, such as rows 0 to 99 for a 100-record job.
    if (format == m_format) {
        return;
    }
    m_format = format;
    forget();
    if (m_rows > 0) {
        changed(0, m_rows - 1);
    }
}

void JobModel::setBaseFont(const QFont& font) {
    for (std::size_t s = 0; s < m_fonts.size(); ++s) {
        QFont styled = font;
        styled.setBold(frontend::kRowStyles[s].bold);
        styled.setItalic(frontend::kRowStyles[s].italic);
        m_fonts[s] = styled;
    }
    if (m_rows > 0) {
        changed(0, m_rows - 1);
    }
}

void JobModel::setHeadingsFor(int row) {
    if (row < 0 || row >= m_rows) {
        return;
    }
    // The type is read from the record afresh rather than from the cache, and a signal goes out
    // only when a heading text differs.
    const auto headings = frontend::headingsForType(record(row).SC);
    if (!headings) {
        return;
    }
    std::array<QString, 4> next;
    for (std::size_t i = 0; i < next.size(); ++i) {
        next[i] = QString::fromLatin1((*headings)[i].text);
    }
    if (next != m_headings) {
        m_headings = next;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, 3);
    }
}

void JobModel::refill() {
    beginResetModel();
    // The count is taken from the core job only inside the reset, so the view never sees a count
    // it was not told about; the deleted marks go with it.
    m_rows = m_slots[m_slot].recordCount;
    m_justDeleted.clear();
    forget();
    endResetModel();
}

void JobModel::changed(int first, int last) {
    forget();
    // A last below first, such as the default -1, is raised to first, so changed(7) covers row 7
    // alone.
    Q_EMIT dataChanged(index(first, 0), index(std::max(first, last), columnCount() - 1));
}

// Adds the given rows to the sorted marks or takes them out, sorting the input first as set_union
// and set_difference need: marks {2,5} with {5,9} on give {2,5,9}, and with {5} off give {2}. Only
// the span from the smallest to the largest given row is signalled.
void JobModel::showJustDeleted(const std::vector<int>& rows, bool on) {
    std::vector<int> sorted(rows);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> next;
    next.reserve(m_justDeleted.size() + (on ? sorted.size() : 0));
    if (on) {
        std::set_union(m_justDeleted.begin(), m_justDeleted.end(), sorted.begin(), sorted.end(),
                       std::back_inserter(next));
    } else {
        std::set_difference(m_justDeleted.begin(), m_justDeleted.end(), sorted.begin(),
                            sorted.end(), std::back_inserter(next));
    }
    m_justDeleted.swap(next);
    if (!sorted.empty()) {
        changed(sorted.front(), sorted.back());
    }
}

bool JobModel::justDeleted(int row) const {
    return std::binary_search(m_justDeleted.begin(), m_justDeleted.end(), row);
}

// Moves the marks at or after `row`: a removal first drops a mark on the removed row itself, so
// marks {3,6} after removing row 3 become {5}, while an insertion at row 3 turns {3,6} into {4,7}.
void JobModel::shiftJustDeleted(int row, int by) {
    auto from = std::lower_bound(m_justDeleted.begin(), m_justDeleted.end(), row);
    if (by < 0 && from != m_justDeleted.end() && *from == row) {
        from = m_justDeleted.erase(from);
    }
    for (auto it = from; it != m_justDeleted.end(); ++it) {
        *it += by;
    }
}

}  // namespace linvale::app
