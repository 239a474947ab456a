// The records of one job as a list model: one row per record of the core
// job, each formatted when the view asks for it - the model holds no text
// and no widget per row, so a job of a million records costs the view
// nothing but the rows on screen.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "job_slots.h"

namespace linvale::app {

class JobModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    JobModel(JobSlots& jobs, int slot, QObject* parent = nullptr);

    int slot() const { return m_slot; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The record of a row, read from the core job.
    SurveyRecord record(int row) const;

    // After a change of the whole job (a calculation, new settings): every
    // row is read again as the view needs it.
    void refill();
    // A record inserted at `row` or removed from it by `apply`, which changes
    // the core job and says whether it did; the view hears of it before and
    // after, as it must.
    template <typename Apply>
    bool insertRow(int row, Apply apply) {
        beginInsertRows(QModelIndex(), row, row);
        const bool done = apply();
        if (done) {
            ++m_rows;
            shiftJustDeleted(row, 1);
        }
        endInsertRows();
        if (!done) {
            refill();
        }
        return done;
    }
    template <typename Apply>
    bool removeRow(int row, Apply apply) {
        beginRemoveRows(QModelIndex(), row, row);
        const bool done = apply();
        if (done) {
            --m_rows;
            shiftJustDeleted(row, -1);
        }
        endRemoveRows();
        if (!done) {
            refill();
        }
        return done;
    }
    // Records `first` to `last` (or `first` alone) changed in place.
    void changed(int first, int last = -1);
    // Rows just deleted show as deleted incomplete until the next fill
    // (`on`), or as their record says again (not `on`).
    void showJustDeleted(const std::vector<int>& rows, bool on);
    bool justDeleted(int row) const;

  private:
    JobSlots& m_slots;
    int m_slot;
    // The rows the view knows: the slot's count when the view last heard of it.
    int m_rows = 0;
    // The rows shown deleted since the last fill, sorted; they move with
    // the insertions and removals before them.
    std::vector<int> m_justDeleted;
    void shiftJustDeleted(int row, int by);
};

}  // namespace linvale::app
