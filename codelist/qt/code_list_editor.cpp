/*
 * Implements the Qt code list editor: a folder tree beside a table of the current folder's rows,
 * item pages for the item in focus, and a compatibility error panel. Each command hands the list
 * to a free edit function, which returns an EditResult. apply and refresh then rebuild both
 * models, expand the previously expanded folders again by their label paths, and select again.
 * Edits from in-place editors and from drops are deferred with zero-time timers, so they run after
 * the view's own event has finished. m_selected follows the tree, m_pageItem names the item the
 * pages show, and m_drag is set only while a drag runs. In selection mode there are no file
 * buttons, the pages and error panel are hidden, labels, rows and drops are not editable, and a
 * double click on a tree item emits selectionConfirmed.
 */
#include "code_list_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "clt_file.h"
#include "code_list_models.h"
#include "code_records.h"
#include "compatibility.h"
#include "export_windows.h"
#include "item_pages.h"

namespace tagsmith::qt {

namespace ui = linvale::ui;

namespace {

// Format that marks a drag as one of this editor's. The payload holds the editor's address, but
// the views test only that the format is present and that m_drag is set.
const QString kDragMime = QStringLiteral("application/x-tagsmith-item");

// Hands the widget pointer over as the window handle that ui::host().message takes as the owner of
// a message box.
LvWindow* handleOf(QWidget* widget) {
    return reinterpret_cast<LvWindow*>(widget);
}

// Passes the length explicitly, so a string_view that is not null-terminated converts correctly.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The labels of the expanded folders, each as its labels from the root:
// labels are unique among siblings, so the path finds the folder again after
// the tree changed around it.
using LabelPath = std::vector<std::string>;

// Recurses only into expanded nodes, so an expanded folder inside a collapsed one is not recorded.
// path is a working stack, pushed and popped around each visit. Example: root "R" expanded with an
// expanded child "A" gives {["R"], ["R","A"]}.
void expandedFolders(const QTreeView& view, const CodeTreeModel& model, const QModelIndex& index,
                     LabelPath& path, std::set<LabelPath>& out) {
    const CodeListNode* node = model.nodeOf(index);
    // An invalid index yields no node, and a collapsed node ends its branch.
    if (node == nullptr || !view.isExpanded(index)) {
        return;
    }
    path.push_back(node->label);
    out.insert(path);
    for (int row = 0; row < model.rowCount(index); ++row) {
        expandedFolders(view, model, model.index(row, 0, index), path, out);
    }
    path.pop_back();
}

// Walks the rebuilt tree and expands each node whose label path was recorded, descending only into
// those. A folder that was renamed, or moved under another parent, therefore comes back collapsed.
void expandAgain(QTreeView& view, const CodeTreeModel& model, const QModelIndex& index,
                 LabelPath& path, const std::set<LabelPath>& expanded) {
    const CodeListNode* node = model.nodeOf(index);
    if (node == nullptr) {
        return;
    }
    path.push_back(node->label);
    if (expanded.count(path) != 0) {
        view.expand(index);
        for (int row = 0; row < model.rowCount(index); ++row) {
            expandAgain(view, model, model.index(row, 0, index), path, expanded);
        }
    }
    path.pop_back();
}

// In-place editing of a tree label: as long as the target allows, letters
// in upper case.
class LabelDelegate : public QStyledItemDelegate {
  public:
    // limit gives the maximum label length for an index. upperCase turns typed letters into
    // capitals.
    LabelDelegate(std::function<int(const QModelIndex&)> limit, bool upperCase, QObject* parent)
        : QStyledItemDelegate(parent), m_limit(std::move(limit)), m_upperCase(upperCase) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        // A limit of zero or less leaves the line edit with its default maximum length.
        const int limit = m_limit(index);
        if (limit > 0) {
            edit->setMaxLength(limit);
        }
        if (m_upperCase) {
            // textEdited is emitted only for user input and not for setText, so this handler does
            // not call itself again. The cursor is put back because setText moves it to the end.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const QString upper = text.toUpper();
                if (upper != text) {
                    const int cursor = edit->cursorPosition();
                    edit->setText(upper);
                    edit->setCursorPosition(cursor);
                }
            });
        }
        return edit;
    }

  private:
    std::function<int(const QModelIndex&)> m_limit;
    bool m_upperCase;
};

}  // namespace

// The tree: drags with either button, the context menu on a right click
// that did not drag, the Delete key, and the double click that confirms a
// selection.
class CodeTreeView : public QTreeView {
  public:
    // Qt's own drag start is off: the mouse handlers below call startDrag themselves, so that a
    // drag with the right button can bring up the drop menu. The edit triggers set here are set
    // again by updateControls.
    explicit CodeTreeView(CodeListEditor* editor) : QTreeView(editor), m_editor(editor) {
        setHeaderHidden(true);
        setAcceptDrops(true);
        setDragEnabled(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    }

  protected:
    // Every press records where it happened, with which button and on which item. A right press is
    // accepted without reaching QTreeView, so it neither selects nor starts editing; the menu is
    // decided on release.
    void mousePressEvent(QMouseEvent* event) override {
        m_pressPosition = event->position().toPoint();
        m_pressButton = event->button();
        m_pressIndex = indexAt(m_pressPosition);
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTreeView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        // A drag starts once either button has moved at least startDragDistance from a press on an
        // item, outside selection mode. The press index is cleared first, so one press makes at
        // most one drag attempt.
        const bool pressed = (event->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0;
        if (pressed && m_pressIndex.isValid() && !m_editor->m_options.selectionMode &&
            (event->position().toPoint() - m_pressPosition).manhattanLength() >=
                QApplication::startDragDistance()) {
            const NodePath path = m_editor->m_treeModel->pathOf(m_pressIndex);
            m_pressIndex = QPersistentModelIndex();
            // When canDrag refuses, the move falls through to the ordinary handling below.
            if (canDrag(path)) {
                m_editor->startDrag(this, {false, path, {}, m_pressButton});
                return;
            }
        }
        // Moves with the right button held never reach QTreeView.
        if (m_pressButton == Qt::RightButton) {
            return;
        }
        QTreeView::mouseMoveEvent(event);
    }

    // The menu appears only when the right release is over the same item as the press. After a
    // right drag, m_pressIndex has already been cleared, so no menu follows the drop.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            const QModelIndex index = indexAt(event->position().toPoint());
            if (index.isValid() && index == m_pressIndex) {
                showMenu(index, event->globalPosition().toPoint());
            }
            m_pressIndex = QPersistentModelIndex();
            return;
        }
        m_pressIndex = QPersistentModelIndex();
        QTreeView::mouseReleaseEvent(event);
    }

    // Right clicks are handled on release, so this opens a menu only when the request comes from
    // the keyboard, and only with a current item.
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()) {
            showMenu(currentIndex(), viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        }
    }

    // Delete removes the selected tree item without asking. While a label editor is open the key
    // goes on to QTreeView, so the editor keeps it.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Delete && state() != EditingState) {
            m_editor->deleteSelected(false);
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    // In selection mode a double click on an item confirms the choice instead of expanding or
    // editing. On empty space, or outside selection mode, QTreeView handles it.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (m_editor->m_options.selectionMode && indexAt(event->position().toPoint()).isValid()) {
            Q_EMIT m_editor->selectionConfirmed();
            return;
        }
        QTreeView::mouseDoubleClickEvent(event);
    }

    void dragEnterEvent(QDragEnterEvent* event) override { judge(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { judge(event); }

    void dropEvent(QDropEvent* event) override {
        const std::optional<NodePath> target = targetOf(event);
        if (!target) {
            event->ignore();
            return;
        }
        // The pending drag is copied now: startDrag resets m_drag as soon as exec returns, which
        // happens before the deferred lambda runs.
        const CodeListEditor::PendingDrag drag = *m_editor->m_drag;
        event->acceptProposedAction();
        // After the drag has ended: the drop may ask with a menu.
        QTimer::singleShot(0, m_editor, [editor = m_editor, drag, path = *target] {
            if (drag.fromList) {
                editor->dropListRows(drag.rows, path, std::nullopt);
            } else {
                editor->dropTreeItem(drag.item, path, drag.button);
            }
        });
    }

  private:
    // A target exists only for this editor's drag format, while a drag is pending, over an item.
    // Rows from the list are turned into paths in the shown folder, and every one of them must be
    // droppable on the target. Example: folder [0] with rows {1,3} checks [0,1] and [0,3], and one
    // refusal refuses the whole drop.
    std::optional<NodePath> targetOf(QDropEvent* event) const {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!event->mimeData()->hasFormat(kDragMime) || !m_editor->m_drag || !index.isValid()) {
            return std::nullopt;
        }
        const NodePath target = m_editor->m_treeModel->pathOf(index);
        const CodeListEditor::PendingDrag& drag = *m_editor->m_drag;
        if (drag.fromList) {
            for (const std::size_t row : drag.rows) {
                NodePath path = m_editor->m_itemModel->folder();
                path.push_back(row);
                if (!canDropOn(path, target)) {
                    return std::nullopt;
                }
            }
            return target;
        }
        if (!canDropOn(drag.item, target)) {
            return std::nullopt;
        }
        return target;
    }

    // Enter and move share the same test, so the cursor shows accept or refuse at every position.
    void judge(QDropEvent* event) {
        if (targetOf(event)) {
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    // Selects the item first, so the menu commands and the pages refer to it. A new menu is built
    // on each call and deleted after execMenu returns.
    void showMenu(const QModelIndex& index, const QPoint&) {
        const NodePath path = m_editor->m_treeModel->pathOf(index);
        m_editor->select(path);
        QMenu* menu = m_editor->treeMenuFor(path);
        if (menu != nullptr) {
            m_editor->execMenu(*menu);
            menu->deleteLater();
        }
    }

    CodeListEditor* m_editor;
    QPoint m_pressPosition;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    // A persistent index follows model changes between press and release, and becomes invalid if
    // its row goes away.
    QPersistentModelIndex m_pressIndex;
};

// The item list: rows dragged within the list or onto the tree, its menu
// (Add, Delete) and the double click that edits a code or opens a folder.
class ItemListView : public QTableView {
  public:
    // Rows are selected whole and several at a time. There are no edit triggers: a code is edited
    // only through the double click handled below. Row height is the font height plus 6 pixels.
    explicit ItemListView(CodeListEditor* editor) : QTableView(editor), m_editor(editor) {
        setAcceptDrops(true);
        setDragEnabled(false);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setShowGrid(false);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        horizontalHeader()->setHighlightSections(false);
        setWordWrap(false);
    }

    // The set removes the duplicates that come from several columns of one row and sorts the rows
    // ascending. deleteRows relies on that order to delete from the last row back.
    std::vector<std::size_t> selectedRows() const {
        std::set<std::size_t> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            rows.insert(static_cast<std::size_t>(index.row()));
        }
        return {rows.begin(), rows.end()};
    }

  protected:
    // The widths are set after the base resize, so the viewport width is already the new one.
    // Example: width 301 gives 100 and 201.
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        // "CODE (Disp.)" one third of the width, "Description" the rest.
        const int width = viewport()->width();
        setColumnWidth(0, width / 3);
        setColumnWidth(1, width - width / 3);
    }

    // Only a left press can start a drag from the list; any other button stores -1.
    void mousePressEvent(QMouseEvent* event) override {
        m_pressPosition = event->position().toPoint();
        m_pressRow = event->button() == Qt::LeftButton ? indexAt(m_pressPosition).row() : -1;
        QTableView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        // When the pressed row is part of the selection, all selected rows are dragged; otherwise
        // only the pressed row is. Example: selection {2,4} pressed on 4 drags {2,4}, while a
        // press on 5 drags {5}.
        if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0 &&
            !m_editor->m_options.selectionMode &&
            (event->position().toPoint() - m_pressPosition).manhattanLength() >=
                QApplication::startDragDistance()) {
            std::vector<std::size_t> rows = selectedRows();
            if (std::find(rows.begin(), rows.end(), static_cast<std::size_t>(m_pressRow)) ==
                rows.end()) {
                rows = {static_cast<std::size_t>(m_pressRow)};
            }
            m_pressRow = -1;
            m_editor->startDrag(this, {true, {}, rows, Qt::LeftButton});
            return;
        }
        QTableView::mouseMoveEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        // When nodeAt finds no node for the row under the cursor, the double click does nothing.
        const CodeListNode* node = m_editor->m_itemModel->nodeAt(index.row());
        if (node == nullptr) {
            return;
        }
        if (!node->item.isCode()) {
            // A folder row opens that folder in the tree, which also makes the list show its
            // children.
            NodePath folder = m_editor->m_itemModel->folder();
            folder.push_back(static_cast<std::size_t>(index.row()));
            m_editor->select(folder);
            return;
        }
        // The code column (column 0) is edited wherever the row was clicked. The editor opens only
        // when the model reports the cell editable, which it does not in selection mode.
        const QModelIndex code = model()->index(index.row(), 0);
        if ((model()->flags(code) & Qt::ItemIsEditable) != 0) {
            edit(code);
        }
    }

    // A row chosen with the keys; a row the view makes current by itself
    // (on taking the focus) is not chosen.
    void keyPressEvent(QKeyEvent* event) override {
        // Comparing the current row before and after tells a key that moved the current row apart
        // from one that did not.
        const int before = currentIndex().row();
        QTableView::keyPressEvent(event);
        if (currentIndex().isValid() && currentIndex().row() != before) {
            m_editor->chooseRow(currentIndex().row());
        }
    }

    // A new menu is built on each call and deleted after it closes.
    void contextMenuEvent(QContextMenuEvent*) override {
        QMenu* menu = m_editor->itemListMenu();
        if (menu != nullptr) {
            m_editor->execMenu(*menu);
            menu->deleteLater();
        }
    }

    void dragEnterEvent(QDragEnterEvent* event) override { judge(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { judge(event); }

    void dropEvent(QDropEvent* event) override {
        const auto target = targetOf(event);
        if (!target) {
            event->ignore();
            return;
        }
        // The rows are copied before the deferred call, because m_drag is cleared once the drag
        // returns.
        const std::vector<std::size_t> rows = m_editor->m_drag->rows;
        event->acceptProposedAction();
        QTimer::singleShot(0, m_editor, [editor = m_editor, rows, target = *target] {
            editor->dropListRows(rows, target.first, target.second);
        });
    }

  private:
    // Within the list only: above or below the row under the cursor (below
    // the last one under the rows).
    std::optional<std::pair<NodePath, DropPlace>> targetOf(QDropEvent* event) const {
        // Only drags that come from the list are taken here, and only when the list has rows.
        if (!event->mimeData()->hasFormat(kDragMime) || !m_editor->m_drag ||
            !m_editor->m_drag->fromList || model()->rowCount() == 0) {
            return std::nullopt;
        }
        const QPoint at = event->position().toPoint();
        int row = indexAt(at).row();
        DropPlace place = DropPlace::Below;
        // Below every row indexAt gives -1, which is taken as Below the last row.
        if (row < 0) {
            row = model()->rowCount() - 1;
        } else if (at.y() < visualRect(model()->index(row, 0)).center().y()) {
            place = DropPlace::Above;
        }
        const auto& rows = m_editor->m_drag->rows;
        // Dropping onto one of the dragged rows is refused. Example: rows {1,2} over row 2 is
        // refused, while the upper half of row 3 gives Above at folder path plus 3.
        if (std::find(rows.begin(), rows.end(), static_cast<std::size_t>(row)) != rows.end()) {
            return std::nullopt;
        }
        NodePath target = m_editor->m_itemModel->folder();
        target.push_back(static_cast<std::size_t>(row));
        return std::make_pair(target, place);
    }

    void judge(QDropEvent* event) {
        if (targetOf(event)) {
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    CodeListEditor* m_editor;
    QPoint m_pressPosition;
    // The row a left press landed on, or -1 when no list drag may start.
    int m_pressRow = -1;
};

CodeListEditor::CodeListEditor(EditorOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_list(newCodeList()) {
    m_list.directory = m_options.directory;
    m_treeModel = new CodeTreeModel(m_list, this);
    m_itemModel = new ItemListModel(m_list, this);
    m_treeModel->labelsEditable = [this] { return !m_options.selectionMode && m_list.target != 2; };
    // The rename and the row edit are deferred to a zero timer, so the model's setData returns
    // before the list and both models are rebuilt.
    m_treeModel->renamed = [this](const NodePath& path, const QString& text) {
        QTimer::singleShot(0, this, [this, path, text] { rename(path, text); });
    };
    m_itemModel->editable = [this] { return !m_options.selectionMode; };
    m_itemModel->edited = [this](int row, const QString& text) {
        QTimer::singleShot(0, this, [this, row, text] { editRow(row, text); });
    };
    // The menu, file and name prompts are held in members, so other functions can be put in their
    // place. The default menu opens at the cursor position.
    runMenu = [](QMenu& menu) { return menu.exec(QCursor::pos()); };
    chooseListFile = [](QWidget* owner, const QString& directory) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), directory,
                                            QStringLiteral("Code List (*.clt)"));
    };
    askListName = &SaveListDialog::ask;
    buildLayout();
    refresh({});
    // refresh expands only folders that were already expanded, and there are none yet, so the root
    // is expanded here to show the top level.
    m_tree->expand(m_treeModel->indexOf({}));
}

CodeListEditor::~CodeListEditor() {
    // The widgets inside go before the list they show: while they close
    // they still read it, and a page field losing the focus hands in its
    // edit, which is then ignored.
    m_refreshing = true;
    m_pages->firstTextEdited = nullptr;
    m_pages->itemEdited = nullptr;
    m_treeModel->renamed = nullptr;
    m_itemModel->edited = nullptr;
    // Only direct child widgets are deleted here; the widgets inside them go with them.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QTreeView* CodeListEditor::tree() const {
    return m_tree;
}

QTableView* CodeListEditor::itemList() const {
    return m_items;
}

// Clicking the button calls the given member on this editor. The button is kept in m_buttons,
// where button() finds it by its tool tip, so that tip text is also the key updateControls uses.
QToolButton* CodeListEditor::toolButton(const QString& text, const QString& toolTip,
                                        const QIcon& icon, void (CodeListEditor::*command)()) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(56);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
    m_buttons.push_back(button);
    return button;
}

// Returns the first button with that tip, or null when there is none.
QToolButton* CodeListEditor::button(const QString& toolTip) const {
    for (QToolButton* b : m_buttons) {
        if (b->toolTip() == toolTip) {
            return b;
        }
    }
    return nullptr;
}

void CodeListEditor::buildLayout() {
    QStyle* s = style();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    const auto separator = [&] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        buttons->addWidget(line);
    };
    // The file commands exist only outside selection mode.
    if (!m_options.selectionMode) {
        buttons->addWidget(toolButton(QStringLiteral("New"), QStringLiteral("Create new Code List"),
                                      s->standardIcon(QStyle::SP_FileIcon),
                                      &CodeListEditor::newList));
        buttons->addWidget(
            toolButton(QStringLiteral("Open"), QStringLiteral("Open existing Code List"),
                       s->standardIcon(QStyle::SP_DialogOpenButton), &CodeListEditor::openList));
        buttons->addWidget(toolButton(
            QStringLiteral("Save"), QStringLiteral("Save current Code List"),
            s->standardIcon(QStyle::SP_DialogSaveButton), &CodeListEditor::saveCommandSlot));
        buttons->addWidget(toolButton(
            QStringLiteral("Save As"), QStringLiteral("Save current Code List in different file"),
            s->standardIcon(QStyle::SP_DriveFDIcon), &CodeListEditor::saveAsCommandSlot));
        buttons->addWidget(toolButton(
            QStringLiteral("Export"), QStringLiteral("Export current Code List to instrument"),
            s->standardIcon(QStyle::SP_ArrowForward), &CodeListEditor::exportList));
        separator();
    }
    const ItemIcons& icons = ItemIcons::get();
    buttons->addWidget(toolButton(QStringLiteral("Code"), QStringLiteral("Add Code"), icons.code,
                                  &CodeListEditor::addCode));
    buttons->addWidget(toolButton(QStringLiteral("Folder"), QStringLiteral("Add Folder"),
                                  icons.folder, &CodeListEditor::addFolder));
    buttons->addWidget(toolButton(QStringLiteral("SubFolder"), QStringLiteral("Add SubFolder"),
                                  s->standardIcon(QStyle::SP_FileDialogNewFolder),
                                  &CodeListEditor::addSubFolder));
    separator();
    buttons->addWidget(toolButton(QStringLiteral("Cut"), QStringLiteral("Cut"),
                                  s->standardIcon(QStyle::SP_DialogDiscardButton),
                                  &CodeListEditor::cut));
    buttons->addWidget(toolButton(QStringLiteral("Copy"), QStringLiteral("Copy"),
                                  s->standardIcon(QStyle::SP_FileDialogDetailedView),
                                  &CodeListEditor::copy));
    buttons->addWidget(toolButton(QStringLiteral("Paste"), QStringLiteral("Paste"),
                                  s->standardIcon(QStyle::SP_DialogApplyButton),
                                  &CodeListEditor::paste));
    buttons->addWidget(toolButton(QStringLiteral("Delete"), QStringLiteral("Delete"),
                                  s->standardIcon(QStyle::SP_TrashIcon),
                                  &CodeListEditor::deleteAskingSlot));
    separator();
    buttons->addWidget(toolButton(QStringLiteral("Up"), QStringLiteral("Move Up"),
                                  s->standardIcon(QStyle::SP_ArrowUp), &CodeListEditor::moveUp));
    buttons->addWidget(toolButton(QStringLiteral("Down"), QStringLiteral("Move Down"),
                                  s->standardIcon(QStyle::SP_ArrowDown),
                                  &CodeListEditor::moveDown));
    buttons->addStretch();

    m_target = new QComboBox(this);
    // A combo index equals the position in kTargets, which setTarget and updateControls both treat
    // as m_list.target.
    for (const Target& target : kTargets) {
        m_target->addItem(qs(target.name));
    }
    m_sorted = new QCheckBox(QStringLiteral("Sorted"), this);
    auto* targetRow = new QHBoxLayout;
    auto* targetLabel = new QLabel(QStringLiteral("Target Type:"), this);
    targetLabel->setBuddy(m_target);
    targetRow->addWidget(targetLabel);
    targetRow->addWidget(m_target);
    targetRow->addSpacing(12);
    targetRow->addWidget(m_sorted);
    targetRow->addStretch();
    // activated and clicked fire only on user action and not when updateControls sets the index or
    // the check, so the two never feed back into each other.
    connect(m_target, &QComboBox::activated, this, [this](int index) { setTarget(index); });
    connect(m_sorted, &QCheckBox::clicked, this, [this](bool on) { setSorted(on); });

    m_tree = new CodeTreeView(this);
    m_tree->setModel(m_treeModel);
    // Tree labels are typed in upper case, limited by labelLimit for the node's path.
    m_tree->setItemDelegate(new LabelDelegate(
        [this](const QModelIndex& index) { return labelLimit(m_list, m_treeModel->pathOf(index)); },
        true, m_tree));
    // Changes of the current tree item drive the selection. Changes made during refresh are
    // ignored through m_refreshing.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { treeSelectionChanged(); });

    m_items = new ItemListView(this);
    m_items->setModel(m_itemModel);
    // List rows have their limit from their path in the shown folder and are not forced to upper
    // case.
    m_items->setItemDelegate(new LabelDelegate(
        [this](const QModelIndex& index) {
            NodePath path = m_itemModel->folder();
            path.push_back(static_cast<std::size_t>(index.row()));
            return labelLimit(m_list, path);
        },
        false, m_items));
    // A click chooses the row for the pages without changing the tree selection.
    connect(m_items, &QTableView::clicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });

    auto* views = new QSplitter(Qt::Horizontal, this);
    views->addWidget(m_tree);
    views->addWidget(m_items);
    views->setStretchFactor(0, 2);
    views->setStretchFactor(1, 3);
    views->setChildrenCollapsible(false);

    m_pages = new ItemPages(m_options.chartix != nullptr, this);
    // The editor kind depends on whether the page item is a folder. When the page item is also the
    // tree selection, the selection follows result.selected; otherwise the tree keeps its own. The
    // message goes back to the pages rather than into a message box.
    m_pages->firstTextEdited = [this](const std::string& text) {
        const TextEditor editor =
            isFolderAt(m_list.root, m_pageItem) ? TextEditor::FolderPage : TextEditor::CodePage;
        const EditResult result = setFirstText(m_list, m_pageItem, text, editor);
        if (result.done) {
            const bool tree = m_pageItem == m_selected;
            m_pageItem = result.selected;
            refresh(tree ? result.selected : m_selected);
        }
        return result.message;
    };
    // Other field edits go through a change function, and the views are rebuilt only when
    // updateItem reports a change.
    m_pages->itemEdited = [this](const std::function<void(CodeListItem&)>& change) {
        if (updateItem(m_list, m_pageItem, change)) {
            refresh(m_selected);
        }
    };

    m_errorPanel = new QGroupBox(QStringLiteral("Compatibility"), this);
    m_errorsButton = new QPushButton(QStringLiteral("0 Error(s)"), m_errorPanel);
    m_previous = new QPushButton(QStringLiteral("Prev"), m_errorPanel);
    m_next = new QPushButton(QStringLiteral("Next"), m_errorPanel);
    m_recheck = new QPushButton(QStringLiteral("Re-Check"), m_errorPanel);
    m_reasons = new QPlainTextEdit(m_errorPanel);
    m_reasons->setReadOnly(true);
    // The reasons box is limited to four lines of text plus 12 pixels.
    m_reasons->setMaximumHeight(m_reasons->fontMetrics().height() * 4 + 12);
    auto* errorButtons = new QVBoxLayout;
    errorButtons->addWidget(m_errorsButton);
    errorButtons->addWidget(m_previous);
    errorButtons->addWidget(m_next);
    errorButtons->addWidget(m_recheck);
    errorButtons->addStretch();
    auto* errorLayout = new QHBoxLayout(m_errorPanel);
    errorLayout->addLayout(errorButtons);
    errorLayout->addWidget(m_reasons, 1);
    connect(m_errorsButton, &QPushButton::clicked, this, [this] { showError(); });
    connect(m_previous, &QPushButton::clicked, this, &CodeListEditor::previousError);
    connect(m_next, &QPushButton::clicked, this, &CodeListEditor::nextError);
    connect(m_recheck, &QPushButton::clicked, this, &CodeListEditor::recheck);

    auto* lower = new QHBoxLayout;
    lower->addWidget(m_pages, 3);
    lower->addWidget(m_errorPanel, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(targetRow);
    layout->addWidget(views, 1);
    layout->addLayout(lower);
    if (m_options.selectionMode) {
        // Compact: the tree and the list to choose from.
        m_pages->hide();
        m_errorPanel->hide();
        layout->setContentsMargins(4, 4, 4, 4);
    }
}

// Every message carries the tool caption and is owned by the editor's top-level window.
ui::Answer CodeListEditor::say(const std::string& text, ui::Icon icon, ui::Buttons buttons,
                               ui::Answer defaultAnswer) {
    ui::MessageBox box;
    box.text = text;
    box.caption = std::string(kToolCaption);
    box.icon = icon;
    box.buttons = buttons;
    box.defaultAnswer = defaultAnswer;
    return ui::host().message(handleOf(window()), box);
}

// Example: a modified list named LIST gives the caption, then " - [LIST *]".
QString CodeListEditor::title() const {
    const std::string name = m_list.name + (m_list.modified ? " *" : "");
    return qs(kToolCaption) + QStringLiteral(" - [") + qs(name) + QStringLiteral("]");
}

void CodeListEditor::updateTitle() {
    Q_EMIT titleChanged(title());
}

// The order matters: expansions are recorded before the model rebuild collapses everything, then
// expanded again by label. m_refreshing keeps setCurrentIndex from running treeSelectionChanged.
// The page item stays when it still exists and otherwise falls back to the selection.
void CodeListEditor::refresh(const NodePath& selectPath) {
    m_refreshing = true;
    std::set<LabelPath> expanded;
    LabelPath trail;
    expandedFolders(*m_tree, *m_treeModel, m_treeModel->indexOf({}), trail, expanded);
    m_treeModel->refresh();
    trail.clear();
    expandAgain(*m_tree, *m_treeModel, m_treeModel->indexOf({}), trail, expanded);
    NodePath path = selectPath;
    // Trims the requested path until it names an existing node. Example: [2,5] after row 5 of
    // folder 2 was deleted becomes [2].
    while (nodeAt(m_list.root, path) == nullptr) {
        path.pop_back();
    }
    m_selected = path;
    const QModelIndex index = m_treeModel->indexOf(path);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    m_itemModel->setFolder(currentFolder(m_list.root, m_selected));
    if (nodeAt(m_list.root, m_pageItem) == nullptr) {
        m_pageItem = m_selected;
    }
    m_refreshing = false;
    showPages();
    updateControls();
    updateTitle();
}

// The message is shown whether or not the edit was done. A done edit moves both the pages and the
// tree to result.selected.
void CodeListEditor::apply(const EditResult& result) {
    if (!result.message.empty()) {
        say(result.message);
    }
    if (result.done) {
        m_pageItem = result.selected;
        refresh(result.selected);
    }
}

void CodeListEditor::showPages() {
    m_pages->showItem(m_list, m_pageItem);
}

// Syncs every control with the list and the selection: the button states, the target combo, the
// sorted box (disabled for target 0), the tree edit triggers and the error navigation.
void CodeListEditor::updateControls() {
    const bool root = m_selected.empty();
    const bool folder = isFolderAt(m_list.root, m_selected);
    const auto enable = [this](const char* tip, bool on) {
        if (QToolButton* b = button(QString::fromLatin1(tip))) {
            b->setEnabled(on);
        }
    };
    enable("Add SubFolder", folder);
    enable("Cut", !root);
    enable("Delete", !root);
    enable("Paste", !m_clipboard.empty());
    enable("Move Up", canMoveUp(m_list, m_selected));
    enable("Move Down", canMoveDown(m_list, m_selected));
    // A target outside kTargets gives index -1, which leaves the combo empty.
    const int target = m_list.target >= 0 && m_list.target < kTargetCount ? m_list.target : -1;
    m_target->setCurrentIndex(target);
    m_sorted->setChecked(m_list.sorted != 0);
    m_sorted->setEnabled(m_list.target != 0);
    m_tree->setEditTriggers(m_treeModel->labelsEditable() ? QAbstractItemView::SelectedClicked |
                                                                QAbstractItemView::EditKeyPressed
                                                          : QAbstractItemView::NoEditTriggers);

    const std::size_t count = m_errors.size();
    m_errorsButton->setText(QStringLiteral("%1 Error(s)").arg(count));
    m_errorsButton->setEnabled(count > 0);
    // Prev and Next need at least two errors. Example: with 3 errors at index 0, Prev is off and
    // Next on; at index 2 it is the reverse.
    m_previous->setEnabled(count >= 2 && m_errorIndex > 0);
    m_next->setEnabled(count >= 2 && m_errorIndex + 1 < count);
    m_reasons->setEnabled(count > 0);
}

// The pages follow the tree, and the list shows the folder that currentFolder picks for the
// selection. m_refreshing is set around setFolder, so a current change the list reset causes is
// not handled again.
void CodeListEditor::treeSelectionChanged() {
    if (m_refreshing) {
        return;
    }
    m_selected = m_treeModel->pathOf(m_tree->currentIndex());
    m_pageItem = m_selected;
    m_refreshing = true;
    m_itemModel->setFolder(currentFolder(m_list.root, m_selected));
    m_refreshing = false;
    showPages();
    updateControls();
}

// A path to no node is ignored. treeSelectionChanged is called directly because setCurrentIndex on
// the index that is already current emits no currentChanged.
void CodeListEditor::select(const NodePath& path) {
    if (nodeAt(m_list.root, path) == nullptr) {
        return;
    }
    const QModelIndex index = m_treeModel->indexOf(path);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    treeSelectionChanged();
}

void CodeListEditor::chooseRow(int row) {
    const CodeListNode* node = m_itemModel->nodeAt(row);
    if (node == nullptr) {
        return;
    }
    if (node->item.isCode()) {
        // m_selection prefers secondText and falls back to firstText when that is empty; a folder
        // row clears it.
        m_selection = node->item.secondText.empty() ? node->item.firstText : node->item.secondText;
    } else {
        m_selection.clear();
    }
    // Only the pages move to the chosen row; the tree selection stays.
    m_pageItem = m_itemModel->folder();
    m_pageItem.push_back(static_cast<std::size_t>(row));
    showPages();
}

void CodeListEditor::rename(const NodePath& path, const QString& text) {
    apply(renameItem(m_list, path, text.toStdString()));
}

// Unlike apply, the tree keeps its selection while the pages move to the edited item.
void CodeListEditor::editRow(int row, const QString& text) {
    NodePath path = m_itemModel->folder();
    path.push_back(static_cast<std::size_t>(row));
    const EditResult result = setFirstText(m_list, path, text.toStdString(), TextEditor::ItemList);
    if (!result.message.empty()) {
        say(result.message);
    }
    if (result.done) {
        m_pageItem = result.selected;
        refresh(m_selected);
    }
}

void CodeListEditor::addCode() {
    // A new code goes into currentFolder of the selection, and a new folder goes into folderBeside
    // the selection.
    apply(addItem(m_list, currentFolder(m_list.root, m_selected), false));
}

void CodeListEditor::addFolder() {
    apply(addItem(m_list, folderBeside(m_selected), true));
}

void CodeListEditor::addSubFolder() {
    // The new folder goes inside the selection, whose button is enabled only when the selection is
    // a folder.
    apply(addItem(m_list, m_selected, true));
}

void CodeListEditor::addFromList() {
    // The names are checked against the rows of the list: the children of
    // the folder it shows.
    apply(addItem(m_list, m_itemModel->folder(), false));
}

void CodeListEditor::cut() {
    apply(cutToClipboard(m_list, m_selected, m_clipboard));
    // updateControls follows so Paste is enabled as soon as the clipboard holds something. Copy
    // leaves the list unchanged, so it needs no refresh.
    updateControls();
}

void CodeListEditor::copy() {
    copyToClipboard(m_list, m_selected, m_clipboard);
    updateControls();
}

void CodeListEditor::paste() {
    apply(tagsmith::paste(m_list, currentFolder(m_list.root, m_selected), m_clipboard));
}

void CodeListEditor::deleteSelected(bool ask) {
    // The root, an empty path, is never deleted. When asked, the default answer is No.
    if (m_selected.empty()) {
        return;
    }
    if (ask && say(std::string(kDeleteQuestion), ui::Icon::Question, ui::Buttons::YesNo,
                   ui::Answer::No) != ui::Answer::Yes) {
        return;
    }
    apply(deleteItem(m_list, m_selected));
}

void CodeListEditor::deleteRows() {
    const std::vector<std::size_t> rows = m_items->selectedRows();
    const NodePath folder = m_itemModel->folder();
    bool done = false;
    // Deleting from the highest row down keeps the paths of the rows still to go valid. Example:
    // rows {1,3} delete 3 and then 1; ascending order would shift row 3 to 2 first.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        NodePath path = folder;
        path.push_back(*row);
        // The messages of single deletions are dropped; done is true when any deletion took place.
        done = deleteItem(m_list, path).done || done;
    }
    if (done) {
        m_pageItem = folder;
        // The pages show the folder. A tree selection strictly below the folder moves up to the
        // folder, and any other selection stays.
        refresh(isSelfOrBelow(m_selected, folder) && m_selected != folder ? folder : m_selected);
    }
}

void CodeListEditor::moveUp() {
    apply(tagsmith::moveUp(m_list, m_selected));
}

void CodeListEditor::moveDown() {
    apply(tagsmith::moveDown(m_list, m_selected));
}

// Collects the labels of each node along the path, starting at the root's child, and expects every
// step to exist. Example: [0,2] gives the label of child 0, then that of its child 2.
std::vector<std::string> CodeListEditor::labelsOf(const NodePath& path) const {
    std::vector<std::string> labels;
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
        labels.push_back(nodeAt(m_list.root, NodePath(path.begin(), path.begin() + depth))->label);
    }
    return labels;
}

// Inverse of labelsOf: it takes the first child with each label and stops at the first label not
// found, returning the deepest prefix that still exists. Example: ["A","X"] with X gone gives the
// path of A.
NodePath CodeListEditor::pathOfLabels(const std::vector<std::string>& labels) const {
    NodePath path;
    for (const std::string& label : labels) {
        const CodeListNode& parent = *nodeAt(m_list.root, path);
        std::size_t i = 0;
        while (i < parent.children.size() && parent.children[i].label != label) {
            ++i;
        }
        if (i == parent.children.size()) {
            break;
        }
        path.push_back(i);
    }
    return path;
}

void CodeListEditor::setTarget(int target) {
    // An invalid or unchanged target only brings the controls back in line with the list.
    if (target < 0 || target >= kTargetCount || target == m_list.target) {
        updateControls();
        return;
    }
    // The selected item keeps its selection through a new order.
    const std::vector<std::string> selected = labelsOf(m_selected);
    // The new target may reorder the tree, so the selection is found again by its labels. The
    // compatibility check follows and announces any errors.
    chooseTarget(m_list, target);
    m_pageItem = pathOfLabels(selected);
    refresh(m_pageItem);
    check(true);
}

void CodeListEditor::setSorted(bool sorted) {
    const std::int32_t value = sorted ? 1 : 0;
    // Ignored for target 0, where the box is disabled, and when the value is unchanged.
    if (m_list.target == 0 || value == m_list.sorted) {
        updateControls();
        return;
    }
    const std::vector<std::string> selected = labelsOf(m_selected);
    m_list.sorted = value;
    m_list.modified = true;
    // Turning sorting on sorts the whole tree; turning it off keeps the current order and only
    // clears the flag.
    if (sorted) {
        sortTree(m_list.root);
    }
    m_pageItem = pathOfLabels(selected);
    refresh(m_pageItem);
}

void CodeListEditor::check(bool announce) {
    // checkCompatibility marks the nodes, and m_errors is rebuilt from those marks as paths, with
    // the index back to the first error.
    const std::vector<CodeListNode*> flagged = checkCompatibility(m_list);
    m_errors.clear();
    m_errorIndex = 0;
    // The flagged nodes in check order (pre-order) as paths.
    std::vector<std::pair<const CodeListNode*, NodePath>> pending{{&m_list.root, {}}};
    while (!pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        if (node->item.compatibility != 0) {
            m_errors.push_back(path);
        }
        // Children are pushed last to first, so child 0 is popped first. Example: root with A and
        // B, where A has one child, gives root, [0], [0,0], [1]; the root counts when it is
        // marked.
        for (std::size_t i = node->children.size(); i-- > 0;) {
            NodePath child = path;
            child.push_back(i);
            pending.emplace_back(&node->children[i], std::move(child));
        }
    }
    // The refresh shows the new marks before the first error is selected.
    refresh(m_selected);
    m_reasons->clear();
    if (!m_errors.empty()) {
        showError();
    }
    if (announce && !flagged.empty()) {
        say(recheckMessage(flagged.size()));
    }
}

// An index past the end does nothing. When the path no longer names a node, the reasons box is
// cleared and nothing is selected. CR LF pairs become single line breaks for the text box.
void CodeListEditor::showError() {
    if (m_errorIndex >= m_errors.size()) {
        return;
    }
    const NodePath path = m_errors[m_errorIndex];
    const CodeListNode* node = nodeAt(m_list.root, path);
    m_reasons->setPlainText(node != nullptr
                                ? qs(compatibilityReasons(m_list, *node))
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                : QString());
    if (node != nullptr) {
        select(path);
    }
    updateControls();
}

void CodeListEditor::recheck() {
    check(false);
    // check shows no message here, so this message with the count is the only one, a warning when
    // errors remain.
    say(recheckMessage(m_errors.size()),
        m_errors.empty() ? ui::Icon::Information : ui::Icon::Warning);
}

void CodeListEditor::previousError() {
    // Steps stay inside the list of errors, matching the enabled state of the buttons.
    if (m_errors.size() >= 2 && m_errorIndex > 0) {
        --m_errorIndex;
        showError();
    }
}

void CodeListEditor::nextError() {
    if (m_errors.size() >= 2 && m_errorIndex + 1 < m_errors.size()) {
        ++m_errorIndex;
        showError();
    }
}

void CodeListEditor::expandAll(const NodePath& path, bool expand) {
    const QModelIndex index = m_treeModel->indexOf(path);
    if (expand) {
        m_tree->expandRecursively(index);
        return;
    }
    // Collapsing walks every descendant with a stack, so inner folders are also closed when the
    // folder is opened again.
    std::vector<QModelIndex> pending{index};
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        m_tree->collapse(at);
        for (int row = 0; row < m_treeModel->rowCount(at); ++row) {
            pending.push_back(m_treeModel->index(row, 0, at));
        }
    }
}

// Without a runMenu function, every menu counts as cancelled.
QAction* CodeListEditor::execMenu(QMenu& menu) {
    return runMenu ? runMenu(menu) : nullptr;
}

// Returns null for a path to no node. The actions capture the path by value, so they act on that
// item whatever is selected when they run. Delete here does not ask.
QMenu* CodeListEditor::treeMenuFor(const NodePath& path) {
    if (nodeAt(m_list.root, path) == nullptr) {
        return nullptr;
    }
    const TreeMenu entries = treeMenu(m_list, path);
    auto* menu = new QMenu(this);
    if (entries.folderEntries) {
        menu->addAction(QStringLiteral("Add Code"), this,
                        [this, path] { apply(addItem(m_list, path, false)); });
        menu->addAction(QStringLiteral("Add SubFolder"), this,
                        [this, path] { apply(addItem(m_list, path, true)); });
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("Move Up"), this,
                    [this, path] { apply(tagsmith::moveUp(m_list, path)); })
        ->setEnabled(entries.canMoveUp);
    menu->addAction(QStringLiteral("Move Down"), this,
                    [this, path] { apply(tagsmith::moveDown(m_list, path)); })
        ->setEnabled(entries.canMoveDown);
    menu->addSeparator();
    // Rename opens the in-place editor; the new text then arrives through the model's renamed
    // callback.
    QAction* rename = menu->addAction(QStringLiteral("Rename"), this,
                                      [this, path] { m_tree->edit(m_treeModel->indexOf(path)); });
    rename->setEnabled(entries.canRename && !m_options.selectionMode);
    menu->addAction(QStringLiteral("Delete"), this,
                    [this, path] { apply(deleteItem(m_list, path)); })
        ->setEnabled(entries.canDelete);
    if (entries.folderEntries) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Expand All"), this,
                        [this, path] { expandAll(path, true); });
        menu->addAction(QStringLiteral("Collapse All"), this,
                        [this, path] { expandAll(path, false); });
    }
    return menu;
}

// Add puts a code into the shown folder. Delete removes the selected rows without asking and is
// disabled when none are selected.
QMenu* CodeListEditor::itemListMenu() {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Add"), this, [this] { addFromList(); });
    menu->addAction(QStringLiteral("Delete"), this, [this] { deleteRows(); })
        ->setEnabled(!m_items->selectedRows().empty());
    return menu;
}

// Builds Move and Copy submenus with three places each, six entries, enabled by the DropMenu. A
// chosen entry counts only when it is enabled; a cancel gives nullopt.
std::optional<std::pair<DropAction, DropPlace>> CodeListEditor::askDrop(const DropMenu& entries) {
    QMenu menu(this);
    std::vector<std::pair<QAction*, std::pair<DropAction, DropPlace>>> choices;
    for (const auto& [name, action] :
         {std::pair{"Move", DropAction::Move}, std::pair{"Copy", DropAction::Copy}}) {
        QMenu* sub = menu.addMenu(QString::fromLatin1(name));
        for (const auto& [placeName, place] : {std::pair{"Insert Above", DropPlace::Above},
                                               std::pair{"Insert Below", DropPlace::Below},
                                               std::pair{"Insert as Child", DropPlace::AsChild}}) {
            QAction* entry = sub->addAction(QString::fromLatin1(placeName));
            entry->setEnabled(entries.enabled(action, place));
            choices.push_back({entry, {action, place}});
        }
    }
    QAction* chosen = execMenu(menu);
    for (const auto& [entry, choice] : choices) {
        if (entry == chosen && entry->isEnabled()) {
            return choice;
        }
    }
    return std::nullopt;
}

void CodeListEditor::dropTreeItem(const NodePath& dragged, const NodePath& target,
                                  Qt::MouseButton button) {
    // The drop is checked again when the deferred call runs.
    if (m_options.selectionMode || !canDropOn(dragged, target)) {
        return;
    }
    // A left-button drop lets dropItemLeft decide without a menu; a right-button drop asks.
    if (button != Qt::RightButton) {
        apply(dropItemLeft(m_list, dragged, target));
        return;
    }
    const auto choice = askDrop(dropMenu(m_list, dragged, target));
    if (!choice) {
        return;
    }
    const EditResult result = dropItem(m_list, dragged, target, choice->first, choice->second);
    apply(result);
    // The parent of the dropped item is expanded, so the result is visible.
    if (result.done) {
        m_tree->expand(
            m_treeModel->indexOf(NodePath(result.selected.begin(), result.selected.end() - 1)));
    }
}

// A given place means a drop within the list, which is always a Move to that place. No place means
// a drop on the tree, which asks with a menu. The tree selection is kept by labels because moving
// rows can change its indices.
void CodeListEditor::dropListRows(const std::vector<std::size_t>& rows, const NodePath& target,
                                  std::optional<DropPlace> place) {
    if (m_options.selectionMode) {
        return;
    }
    const NodePath folder = m_itemModel->folder();
    const std::vector<std::string> treeSelection = labelsOf(m_selected);
    std::optional<std::pair<DropAction, DropPlace>> choice;
    if (place) {
        choice = std::pair{DropAction::Move, *place};
    } else {
        if (rows.empty()) {
            return;
        }
        NodePath first = folder;
        first.push_back(rows.front());
        DropMenu entries = dropMenu(m_list, first, target);
        // Rows of one folder: Copy beside is refused in that folder alone.
        const bool inFolder =
            !target.empty() && NodePath(target.begin(), target.end() - 1) == folder;
        // Both Copy Above and Copy Below follow Move Above, and are off when the target's parent
        // is the rows' folder. Example: folder [1] with target [1,4] turns copy-beside off, while
        // target [2] leaves it on.
        entries.copyAbove = entries.copyBelow = entries.moveAbove && !inFolder;
        choice = askDrop(entries);
    }
    if (!choice) {
        return;
    }
    const EditResult result =
        tagsmith::dropRows(m_list, folder, rows, target, choice->first, choice->second);
    if (!result.message.empty()) {
        say(result.message);
    }
    if (result.done) {
        m_pageItem = result.selected;
        // Within the list the tree keeps its selection.
        refresh(place ? pathOfLabels(treeSelection) : result.selected);
        m_tree->expand(
            m_treeModel->indexOf(NodePath(result.selected.begin(), result.selected.end() - 1)));
    }
}

void CodeListEditor::startDrag(QWidget* source, PendingDrag drag) {
    // m_drag must be set before exec, because the views' drop tests read it during the drag. exec
    // blocks until the drop or the cancel, and the reset afterwards makes any later test refuse.
    m_drag = std::move(drag);
    auto* mime = new QMimeData;
    mime->setData(kDragMime, QByteArray::number(reinterpret_cast<quintptr>(this)));
    auto* qdrag = new QDrag(source);
    qdrag->setMimeData(mime);
    qdrag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    m_drag.reset();
}

bool CodeListEditor::discardChanges() {
    // An unmodified list passes without a question; otherwise Yes discards, and Yes is the
    // default.
    return !m_list.modified ||
           say("The current Code List has been changed. Discard the change?", ui::Icon::Question,
               ui::Buttons::YesNo, ui::Answer::Yes) == ui::Answer::Yes;
}

void CodeListEditor::newList() {
    if (m_options.selectionMode || !discardChanges()) {
        return;
    }
    // The new list is built the same way as in the constructor: empty, with the options directory,
    // no errors, and the root selected and expanded.
    m_list = newCodeList();
    m_list.directory = m_options.directory;
    m_errors.clear();
    m_reasons->clear();
    m_pageItem = {};
    refresh({});
    m_tree->expand(m_treeModel->indexOf({}));
}

void CodeListEditor::afterOpen() {
    // m_changed is set, the old error list is dropped, and the check announces any errors in the
    // opened list.
    m_changed = true;
    m_errors.clear();
    m_pageItem = {};
    refresh({});
    m_tree->expand(m_treeModel->indexOf({}));
    check(true);
}

void CodeListEditor::openStartupList(const std::string& name) {
    // An empty name opens nothing. The file is looked up in the options directory, and a failure
    // is reported in a message.
    if (name.empty()) {
        return;
    }
    const auto path = listPath(m_options.directory, name);
    const LoadResult result = tagsmith::openList(m_list, path);
    if (result.status != LoadStatus::Ok) {
        say(loadMessage(result, path));
        return;
    }
    afterOpen();
}

void CodeListEditor::openList() {
    if (m_options.selectionMode || !discardChanges()) {
        return;
    }
    // The dialog starts in the options directory and shows .clt files. An empty answer means
    // cancel.
    const QString file = chooseListFile(window(), qs(m_options.directory));
    if (file.isEmpty()) {
        return;
    }
    const std::filesystem::path path(file.toStdString());
    const LoadResult result = tagsmith::openList(m_list, path);
    if (result.status != LoadStatus::Ok) {
        say(loadMessage(result, path));
        return;
    }
    afterOpen();
}

bool CodeListEditor::saveCommand(bool asNewName) {
    if (m_options.selectionMode) {
        return false;
    }
    // Save refuses an empty list before asking for a name; Save As asks first and leaves the test
    // to saveList.
    if (!asNewName && m_list.root.children.empty()) {
        say(std::string(kListEmpty));
        return false;
    }
    const std::string oldName = m_list.name;
    // A name is asked for on Save As, or while the list still has kNoName. A cancelled dialog or
    // an empty name saves nothing.
    if (asNewName || m_list.name == kNoName) {
        const std::optional<QString> name = askListName(window(), qs(m_list.directory));
        if (!name || name->isEmpty()) {
            return false;
        }
        m_list.name = name->toStdString();
    }
    bool changed = false;
    // On Empty or Failed the old name comes back. On success, changed is folded into m_changed and
    // refresh updates the title. true is returned only after a successful save.
    const SaveStatus status = saveList(m_list, asNewName, changed);
    if (status == SaveStatus::Empty) {
        m_list.name = oldName;
        say(std::string(kListEmpty));
        return false;
    }
    if (status == SaveStatus::Failed) {
        // Nothing else changes: the list keeps the name it had.
        m_list.name = oldName;
        say(std::string(kSaveFailed));
        updateTitle();
        return false;
    }
    m_changed = m_changed || changed;
    refresh(m_selected);
    return true;
}

bool CodeListEditor::save() {
    return saveCommand(false);
}

bool CodeListEditor::saveAs() {
    return saveCommand(true);
}

// Zero-argument wrappers for toolButton, which takes a member with no parameters.
void CodeListEditor::saveCommandSlot() {
    save();
}

void CodeListEditor::saveAsCommandSlot() {
    saveAs();
}

void CodeListEditor::deleteAskingSlot() {
    deleteSelected(true);
}

void CodeListEditor::exportList() {
    if (m_options.selectionMode) {
        return;
    }
    const ExportOutcome outcome = runExportCommand(window(), m_list, m_options.registryBase);
    // With compatibility errors, check fills the panel without a second message; otherwise refresh
    // makes the views and title follow the list.
    if (outcome == ExportOutcome::CompatibilityErrors) {
        // The command has told the count: the panel shows the items.
        check(false);
    } else {
        refresh(m_selected);
    }
}

bool CodeListEditor::confirmLeave() {
    // true means the editor may be left. No leaves without saving; Yes leaves only when the save
    // succeeds.
    if (m_options.selectionMode || !m_list.modified) {
        return true;
    }
    if (say("The Code List has been changed. Save before exit?", ui::Icon::Question,
            ui::Buttons::YesNo, ui::Answer::Yes) != ui::Answer::Yes) {
        return true;
    }
    return save();
}

// Lists the existing .clt files of the directory, sorted by name. A click copies a name into the
// field and a double click accepts it. OK is enabled only while name() is not empty, that is after
// trimming and the checks.
SaveListDialog::SaveListDialog(const QString& directory, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Save CodeList"));
    m_name = new QLineEdit(this);
    m_existing = new QListWidget(this);
    const QStringList files =
        QDir(directory).entryList({QStringLiteral("*.clt")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // Drops the four characters of ".clt". Example: "TAGS.clt" is shown as "TAGS".
        m_existing->addItem(file.left(file.size() - 4));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    connect(m_name, &QLineEdit::textChanged, this,
            [this, ok] { ok->setEnabled(!name().isEmpty()); });
    connect(m_existing, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_name->setText(item->text()); });
    connect(m_existing, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_name->setText(item->text());
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), this));
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);
    layout->addWidget(new QLabel(QStringLiteral("Existing Lists"), this));
    layout->addWidget(m_existing);
    layout->addWidget(buttons);
}

QString SaveListDialog::name() const {
    // A file name in the list directory: no folder part, no ".clt" twice.
    QString name = m_name->text().trimmed();
    // Examples: " Tags.CLT " gives "Tags", and "a/b" or ".." gives an empty name.
    if (name.endsWith(QStringLiteral(".clt"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    if (name.contains(QLatin1Char('/')) || name == QStringLiteral(".") ||
        name == QStringLiteral("..")) {
        return {};
    }
    return name;
}

std::optional<QString> SaveListDialog::ask(QWidget* parent, const QString& directory) {
    SaveListDialog dialog(directory, parent);
    // A cancel or an empty name gives nullopt. The name is read again from the field after exec.
    if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty()) {
        return std::nullopt;
    }
    return dialog.name();
}

}  // namespace tagsmith::qt
