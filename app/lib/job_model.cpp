#include "job_model.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace linvale::app {

JobModel::JobModel(JobSlots& jobs, int slot, QObject* parent)
    : QAbstractTableModel(parent), m_slots(jobs), m_slot(slot), m_rows(jobs[slot].recordCount) {}

int JobModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int JobModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

SurveyRecord JobModel::record(int row) const {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    GetDataFromCont(m_slot, row, &r);
    return r;
}

QVariant JobModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) {
        return {};
    }
    const SurveyRecord r = record(index.row());
    char line[LV_LINE_SLOT];
    // A record the job file holds no line for (one being entered) shows empty.
    LinvaleDll_RecordLine(&r, &m_slots[m_slot].settings, line, sizeof line);
    return QString::fromLatin1(line);
}

QVariant JobModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    return QStringLiteral("Record");
}

void JobModel::refill() {
    beginResetModel();
    m_rows = m_slots[m_slot].recordCount;
    m_justDeleted.clear();
    endResetModel();
}

void JobModel::changed(int first, int last) {
    Q_EMIT dataChanged(index(first, 0), index(std::max(first, last), columnCount() - 1));
}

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
