// The models the code list window shows: the tree of folders and codes, and
// the item list of the current folder. Both read the list as it is and are
// reset after every change; neither changes the list itself but hands edits
// to the window's callbacks.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <unordered_map>

#include "editing.h"

namespace tagsmith::qt {

// The icons of codes and folders, each also in the error form that marks an
// item the compatibility check flagged.
struct ItemIcons {
    QIcon code, folder, codeError, folderError;
    static const ItemIcons& get();
    const QIcon& of(bool isFolder, bool error) const;
};

// The tree: one top row, the root, and every folder's children below it.
class CodeTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit CodeTreeModel(const CodeList& list, QObject* parent = nullptr);

    // Called with the path and the new label when a label is edited in
    // place; the window renames the item (later, outside the edit).
    std::function<void(const NodePath&, const QString&)> renamed;
    // Whether labels can be edited in place.
    std::function<bool()> labelsEditable;

    void refresh();
    QModelIndex indexOf(const NodePath& path) const;
    NodePath pathOf(const QModelIndex& index) const;
    const CodeListNode* nodeOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct Place {
        const CodeListNode* parent;
        int row;
    };
    void mapPlaces();

    const CodeList& m_list;
    std::unordered_map<const CodeListNode*, Place> m_places;
};

// The item list: one row per child of the current folder, "CODE (Disp.)"
// and "Description".
class ItemListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ItemListModel(const CodeList& list, QObject* parent = nullptr);

    // Called with the row and the new display code when a code's display
    // code is edited in place.
    std::function<void(int row, const QString&)> edited;
    std::function<bool()> editable;

    void setFolder(const NodePath& folder);
    const NodePath& folder() const { return m_folder; }
    void refresh();
    const CodeListNode* nodeAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const CodeListNode* folderNode() const;

    const CodeList& m_list;
    NodePath m_folder;
};

}  // namespace tagsmith::qt
