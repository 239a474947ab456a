#include "job_model.h"

#include <cstring>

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
    endResetModel();
}

void JobModel::changed(int row) {
    Q_EMIT dataChanged(index(row, 0), index(row, 0));
}

}  // namespace linvale::app
