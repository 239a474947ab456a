/*
 * Presents a code list to Qt's views through two models and a shared set of drawn icons.
 * CodeTreeModel shows the whole list as a tree whose only top-level row is the root. Each index
 * carries its parent node as its internal pointer, and a map from every node to its parent and row
 * lets parent(), indexOf() and pathOf() climb back up. ItemListModel shows the children of one
 * folder in two columns. Both only read the list they were given; renames and edits go out through
 * the renamed and edited callbacks, and refresh() must run after the list changes, before the
 * views read again.
 */
#include "code_list_models.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tagsmith::qt {

namespace {

QString textOf(const std::string& text) {
    return QString::fromStdString(text);
}

// Paints a 16 by 16 icon, either a folder (a small tab above a body) or a tag. For an error it
// adds a red disc with a white exclamation mark over the lower right corner.
QPixmap drawIcon(bool isFolder, bool error) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (isFolder) {
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        QPainterPath tab;
        tab.addRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
        p.drawPath(tab);
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    } else {
        // A tag: the code a point carries.
        p.setPen(QColor(40, 80, 140));
        p.setBrush(QColor(140, 190, 240));
        QPainterPath tag;
        tag.moveTo(2.5, 4.5);
        tag.lineTo(10.5, 4.5);
        tag.lineTo(14.5, 8);
        tag.lineTo(10.5, 11.5);
        tag.lineTo(2.5, 11.5);
        tag.closeSubpath();
        p.drawPath(tag);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10.5, 8), 1.2, 1.2);
    }
    if (error) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(7, 7, 9, 9));
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(11.5, 8.8), QPointF(11.5, 12.2));
        p.drawPoint(QPointF(11.5, 14));
    }
    return pixmap;
}

}  // namespace

// The four icons are drawn once, on the first call, and every later call returns the same object.
const ItemIcons& ItemIcons::get() {
    static const ItemIcons icons{QIcon(drawIcon(false, false)), QIcon(drawIcon(true, false)),
                                 QIcon(drawIcon(false, true)), QIcon(drawIcon(true, true))};
    return icons;
}

const QIcon& ItemIcons::of(bool isFolder, bool error) const {
    if (isFolder) {
        return error ? folderError : folder;
    }
    return error ? codeError : code;
}

CodeTreeModel::CodeTreeModel(const CodeList& list, QObject* parent)
    : QAbstractItemModel(parent), m_list(list) {
    mapPlaces();
}

// Resetting around mapPlaces() makes the attached views drop every index they hold, because those
// indexes carry node pointers that an edit to the list may have made invalid.
void CodeTreeModel::refresh() {
    beginResetModel();
    mapPlaces();
    endResetModel();
}

// Walks the tree depth first with an explicit stack and records each node's parent and its row
// under that parent; the root gets a null parent and row 0. For example, the second child of the
// root's first child is stored with that first child as its parent and row 1.
void CodeTreeModel::mapPlaces() {
    m_places.clear();
    m_places[&m_list.root] = {nullptr, 0};
    std::vector<const CodeListNode*> pending{&m_list.root};
    while (!pending.empty()) {
        const CodeListNode* node = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            m_places[&node->children[i]] = {node, static_cast<int>(i)};
            pending.push_back(&node->children[i]);
        }
    }
}

// An index's internal pointer is its parent node, so the node is that parent's child at the
// index's row. A null pointer marks the root.
const CodeListNode* CodeTreeModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return nullptr;
    }
    const auto* parent = static_cast<const CodeListNode*>(index.internalPointer());
    if (parent == nullptr) {
        return &m_list.root;
    }
    return &parent->children[static_cast<std::size_t>(index.row())];
}

// Gives an invalid index for a path that names no node, and also for a node missing from the map
// because the map was built before the last change.
QModelIndex CodeTreeModel::indexOf(const NodePath& path) const {
    const CodeListNode* node = tagsmith::nodeAt(m_list.root, path);
    if (node == nullptr) {
        return {};
    }
    const auto place = m_places.find(node);
    if (place == m_places.end()) {
        return {};
    }
    return createIndex(place->second.row, 0, const_cast<CodeListNode*>(place->second.parent));
}

// Climbs from the node to the root and puts each row in front of the path. The root gives an empty
// path, and the second child of the root's first child gives {0, 1}.
NodePath CodeTreeModel::pathOf(const QModelIndex& index) const {
    NodePath path;
    const CodeListNode* node = nodeOf(index);
    while (node != nullptr && node != &m_list.root) {
        const Place& place = m_places.at(node);
        path.insert(path.begin(), static_cast<std::size_t>(place.row));
        node = place.parent;
    }
    return path;
}

// The top level holds only the root, at row 0 with a null pointer. Below it, a row past the node's
// children gives an invalid index.
QModelIndex CodeTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row == 0 ? createIndex(0, 0, nullptr) : QModelIndex();
    }
    const CodeListNode* node = nodeOf(parent);
    if (static_cast<std::size_t>(row) >= node->children.size()) {
        return {};
    }
    return createIndex(row, 0, const_cast<CodeListNode*>(node));
}

// The child's internal pointer is its parent node, and that node's own place supplies the row and
// grandparent that build the parent's index. The root's place, a null parent at row 0, rebuilds
// the root's own index.
QModelIndex CodeTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalPointer() == nullptr) {
        return {};
    }
    const auto* parent = static_cast<const CodeListNode*>(child.internalPointer());
    const Place& place = m_places.at(parent);
    return createIndex(place.row, 0, const_cast<CodeListNode*>(place.parent));
}

// Under the view's invisible top there is exactly one row, the list's root.
int CodeTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return 1;
    }
    return static_cast<int>(nodeOf(parent)->children.size());
}

int CodeTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

// The root and every item that is not a code are drawn as folders; a nonzero compatibility value
// adds the error mark.
QVariant CodeTreeModel::data(const QModelIndex& index, int role) const {
    const CodeListNode* node = nodeOf(index);
    if (node == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return textOf(node->label);
        case Qt::DecorationRole:
            return ItemIcons::get().of(node == &m_list.root || !node->item.isCode(),
                                       node->item.compatibility != 0);
        default:
            return {};
    }
}

// A rename is handed to the renamed callback together with the node's path, and the model itself
// changes nothing. The edit is refused when no callback is set.
bool CodeTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || nodeOf(index) == nullptr || !renamed) {
        return false;
    }
    renamed(pathOf(index), value.toString());
    return true;
}

// Every item, and the empty space below the items, accepts drops. Labels can be edited only while
// the labelsEditable callback is set and returns true.
Qt::ItemFlags CodeTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (labelsEditable && labelsEditable()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

ItemListModel::ItemListModel(const CodeList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list) {}

void ItemListModel::setFolder(const NodePath& folder) {
    beginResetModel();
    m_folder = folder;
    endResetModel();
}

// When the shown path no longer names a folder, currentFolder() picks a path from it. That path is
// then cut back one step at a time until it names a folder or becomes empty.
void ItemListModel::refresh() {
    beginResetModel();
    if (!isFolderAt(m_list.root, m_folder)) {
        m_folder = currentFolder(m_list.root, m_folder);
        while (!m_folder.empty() && !isFolderAt(m_list.root, m_folder)) {
            m_folder.pop_back();
        }
    }
    endResetModel();
}

// Null when the path does not name a folder, which makes the list show no rows.
const CodeListNode* ItemListModel::folderNode() const {
    return isFolderAt(m_list.root, m_folder) ? tagsmith::nodeAt(m_list.root, m_folder) : nullptr;
}

const CodeListNode* ItemListModel::nodeAt(int row) const {
    const CodeListNode* folder = folderNode();
    if (folder == nullptr || row < 0 || static_cast<std::size_t>(row) >= folder->children.size()) {
        return nullptr;
    }
    return &folder->children[static_cast<std::size_t>(row)];
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    const CodeListNode* folder = folderNode();
    return parent.isValid() || folder == nullptr ? 0 : static_cast<int>(folder->children.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

// Column 0 shows the first text with the icon, and column 1 shows the third text. A folder without
// a third text shows "Sub Code List" there instead.
QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    const CodeListNode* node = nodeAt(index.row());
    if (node == nullptr) {
        return {};
    }
    const bool isFolder = !node->item.isCode();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == 0) {
            return textOf(node->item.firstText);
        }
        if (isFolder && node->item.thirdText.empty()) {
            return QStringLiteral("Sub Code List");
        }
        return textOf(node->item.thirdText);
    }
    if (role == Qt::DecorationRole && index.column() == 0) {
        return ItemIcons::get().of(isFolder, node->item.compatibility != 0);
    }
    return {};
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return section == 0 ? QStringLiteral("CODE (Disp.)") : QStringLiteral("Description");
    }
    return {};
}

// Only the code column can be edited. The edit is handed to the edited callback with its row, and
// the model itself changes nothing.
bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0 || nodeAt(index.row()) == nullptr || !edited) {
        return false;
    }
    edited(index.row(), value.toString());
    return true;
}

// An invalid index has row -1, so it and rows past the folder's end accept only drops. The code
// cell of a code item is editable only while the editable callback is set and returns true.
Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const {
    const CodeListNode* node = nodeAt(index.row());
    if (node == nullptr) {
        return Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && node->item.isCode() && editable && editable()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

}  // namespace tagsmith::qt
