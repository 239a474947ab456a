// The code list window's contents: the tool buttons, the "Target Type:"
// and "Sorted" controls, the tree of folders and codes, the item list of the
// current folder, the property pages and the compatibility error panel. It
// owns the list being edited and runs the file, editing and export
// commands on it; every message goes through the user-interface host with
// the caption "Code List Tool".
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editing.h"
#include "linvale/platform/ui_host.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QTreeView;

namespace tagsmith::qt {

class CodeTreeModel;
class ItemListModel;
class ItemPages;
class CodeTreeView;
class ItemListView;

// What the host gives the window.
struct EditorOptions {
    std::string directory;     // the code list directory
    std::string registryBase;  // ends with a backslash
    bool menu = false;         // the window has a menu bar
    void* chartix = nullptr;   // a Chartix context: the Chartix page is shown
    bool selectionMode = false;
};

class CodeListEditor : public QWidget {
    Q_OBJECT
  public:
    explicit CodeListEditor(EditorOptions options, QWidget* parent = nullptr);
    ~CodeListEditor() override;

    const CodeList& list() const { return m_list; }
    const EditorOptions& options() const { return m_options; }
    // "Code List Tool - [NAME]", with " *" after the name while modified.
    QString title() const;
    // 1 once a list was opened, or a modified list saved; else 0.
    int changedResult() const { return m_changed ? 1 : 0; }
    // Selection mode: the stored code (the display code when none is
    // stored) of the item last chosen in the item list; empty for a folder.
    const std::string& selection() const { return m_selection; }

    // The list named by the host at start.
    void openStartupList(const std::string& name);

    // File commands. save() and saveAs() give true when the list was
    // written.
    void newList();
    void openList();
    bool save();
    bool saveAs();
    void exportList();
    // Leaving the window: a modified list asks "Save before exit?"; false
    // when the user said Yes and the save did not happen.
    bool confirmLeave();

    // Editing commands on the tree's selection.
    void addCode();
    void addFolder();
    void addSubFolder();
    void cut();
    void copy();
    void paste();
    // The Delete button asks first; the Delete key and the tree menu do not.
    void deleteSelected(bool ask);
    void moveUp();
    void moveDown();
    void setTarget(int target);
    void setSorted(bool sorted);
    void recheck();
    void previousError();
    void nextError();

    // Drops: an item of the tree dropped on the tree with the left or right
    // button (right: the Move/Copy menu), rows of the item list dropped in
    // the list (`place` above or below row `target`) or on the tree (the
    // menu).
    void dropTreeItem(const NodePath& dragged, const NodePath& target, Qt::MouseButton button);
    void dropListRows(const std::vector<std::size_t>& rows, const NodePath& target,
                      std::optional<DropPlace> place);

    void select(const NodePath& path);
    NodePath selected() const { return m_selected; }
    // The item list's row chosen (clicked or made current).
    void chooseRow(int row);

    QTreeView* tree() const;
    QTableView* itemList() const;
    CodeTreeModel* treeModel() const { return m_treeModel; }
    ItemListModel* itemModel() const { return m_itemModel; }
    ItemPages* pages() const { return m_pages; }
    QComboBox* targetBox() const { return m_target; }
    QCheckBox* sortedBox() const { return m_sorted; }
    QPushButton* errorsButton() const { return m_errorsButton; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* recheckButton() const { return m_recheck; }
    QPlainTextEdit* reasonsPanel() const { return m_reasons; }
    // The tool button with this tool tip, or null.
    QToolButton* button(const QString& toolTip) const;

    // The menus (tree, item list, drop): null for one not shown. Tests
    // replace `runMenu` to read and choose the entries.
    QMenu* treeMenuFor(const NodePath& path);
    QMenu* itemListMenu();
    std::function<QAction*(QMenu&)> runMenu;
    // The Open command's file: a path, or empty when cancelled.
    std::function<QString(QWidget*, const QString& directory)> chooseListFile;
    // The "Save CodeList" window: a name, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget*, const QString& directory)> askListName;

  Q_SIGNALS:
    void titleChanged(const QString& title);
    // Selection mode: a double click in the tree closes with the selection.
    void selectionConfirmed();

  private:
    friend class CodeTreeView;
    friend class ItemListView;

    linvale::ui::Answer say(const std::string& text,
                            linvale::ui::Icon icon = linvale::ui::Icon::Warning,
                            linvale::ui::Buttons buttons = linvale::ui::Buttons::Ok,
                            linvale::ui::Answer defaultAnswer = linvale::ui::Answer::Ok);
    void buildLayout();
    QToolButton* toolButton(const QString& text, const QString& toolTip, const QIcon& icon,
                            void (CodeListEditor::*command)());
    // After every change: the views, the pages, the buttons and the title.
    void refresh(const NodePath& select);
    void apply(const EditResult& result);
    void updateControls();
    void updateTitle();
    void showPages();
    void treeSelectionChanged();
    void rename(const NodePath& path, const QString& text);
    void editRow(int row, const QString& text);
    void check(bool announce);
    void showError();
    bool discardChanges();
    bool saveCommand(bool asNewName);
    void saveCommandSlot();
    void saveAsCommandSlot();
    void deleteAskingSlot();
    void afterOpen();
    QAction* execMenu(QMenu& menu);
    std::optional<std::pair<DropAction, DropPlace>> askDrop(const DropMenu& entries);
    void expandAll(const NodePath& path, bool expand);
    // An item as the labels from the root down, which find it again after
    // the tree's order changed.
    std::vector<std::string> labelsOf(const NodePath& path) const;
    NodePath pathOfLabels(const std::vector<std::string>& labels) const;
    void deleteRows();
    void addFromList();

    // The item being dragged: a tree item, or rows of the item list, and
    // the button that drags it.
    struct PendingDrag {
        bool fromList = false;
        NodePath item;
        std::vector<std::size_t> rows;
        Qt::MouseButton button = Qt::LeftButton;
    };
    void startDrag(QWidget* source, PendingDrag drag);
    std::optional<PendingDrag> m_drag;

    EditorOptions m_options;
    CodeList m_list;
    Clipboard m_clipboard;
    NodePath m_selected;
    NodePath m_pageItem;  // the item the pages show
    bool m_changed = false;
    std::string m_selection;
    std::vector<NodePath> m_errors;
    std::size_t m_errorIndex = 0;
    bool m_refreshing = false;

    CodeTreeModel* m_treeModel = nullptr;
    ItemListModel* m_itemModel = nullptr;
    CodeTreeView* m_tree = nullptr;
    ItemListView* m_items = nullptr;
    ItemPages* m_pages = nullptr;
    QComboBox* m_target = nullptr;
    QCheckBox* m_sorted = nullptr;
    QPushButton* m_errorsButton = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_recheck = nullptr;
    QPlainTextEdit* m_reasons = nullptr;
    QWidget* m_errorPanel = nullptr;
    std::vector<QToolButton*> m_buttons;
};

// The "Save CodeList" window: a "Name:" field and the "Existing Lists" of
// the code list directory (a click copies one into the field). OK is
// offered while the name is a file name.
class SaveListDialog : public QDialog {
    Q_OBJECT
  public:
    SaveListDialog(const QString& directory, QWidget* parent = nullptr);
    QString name() const;
    QLineEdit* nameField() const { return m_name; }
    QListWidget* existingLists() const { return m_existing; }

    static std::optional<QString> ask(QWidget* parent, const QString& directory);

  private:
    QLineEdit* m_name;
    QListWidget* m_existing;
};

}  // namespace tagsmith::qt
