// The records of one job as a list model: one row per record of the core
// job in four columns whose meaning follows the record's type, each cell
// formatted when the view asks for it. The model holds no text and no widget
// per row, so a job of a million records costs the view nothing but the rows
// on screen.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <array>
#include <vector>

#include "job_slots.h"
#include "linvale/frontend/record_rows.h"
#include "linvale/frontend/value_text.h"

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
    // The four texts of a row, and the style (0 to 5) it is drawn in.
    frontend::RowCells cells(int row) const;
    int style(int row) const;

    // How heights show: the distance display mode and the other answers of
    // the record list to the value fields' format questions.
    const frontend::ValueFormat& valueFormat() const { return m_format; }
    void setValueFormat(const frontend::ValueFormat& format);
    // The font of style 0; the other styles are its bold, italic and regular
    // forms.
    void setBaseFont(const QFont& font);

    // The headings follow the type of the selected row; a row of a type
    // without headings of its own leaves them as they are.
    void setHeadingsFor(int row);
    std::array<QString, 4> headings() const { return m_headings; }

    // After a change of the whole job (a calculation, new settings): every
    // row is read anew as the view needs it.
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
        forget();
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
        forget();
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
    void shiftJustDeleted(int row, int by);
    // The row read last, kept because the view asks for each cell and role
    // of a row in turn.
    struct CachedRow {
        int row = -1;
        SurveyRecord record;
        frontend::RowCells cells;
    };
    const CachedRow& cached(int row) const;
    void forget() { m_cache.row = -1; }

    JobSlots& m_slots;
    int m_slot;
    // The rows the view knows: the slot's count when the view last heard of it.
    int m_rows = 0;
    // The rows shown deleted since the last fill, sorted; they move with
    // the insertions and removals before them.
    std::vector<int> m_justDeleted;
    frontend::ValueFormat m_format;
    std::array<QFont, 6> m_fonts;
    std::array<QString, 4> m_headings;
    mutable CachedRow m_cache;
};

}  // namespace linvale::app
