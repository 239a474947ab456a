// The code list window driven headless: editing through the tree's model,
// the title and the modified mark, Save and reopening, the target's hold on
// the order, the delete question, the drop menu, the pages' refusals, the
// compatibility panel, Tsm_RunTagsmith in both modes and the message boxes
// a host without its own gets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <deque>
#include <functional>

#include "clt_file.h"
#include "code_list_editor.h"
#include "code_list_models.h"
#include "item_pages.h"
#include "linvale/platform/ui_host.h"
#include "qt_session.h"
#include "tagsmith/tagsmith.h"
#include "tagsmith_window.h"

using namespace tagsmith;
using namespace tagsmith::qt;
namespace ui = linvale::ui;

namespace {

// Keeps every message with its caption and answers from a script, else
// with the box's default button.
class ScriptedHost : public ui::Host {
  public:
    // answers is a queue of replies given one per message box. messages and captions record every
    // box in the order shown.
    std::deque<ui::Answer> answers;
    std::vector<std::string> messages;
    std::vector<std::string> captions;

    // Records the box, then returns the next scripted answer, or the box's default once the script
    // runs out.
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.text);
        captions.push_back(box.caption);
        if (answers.empty()) {
            return box.defaultAnswer;
        }
        const ui::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Always gives the same fixed answer, since no case here raises this dialog.
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
};

// A host of its own that is not the non-interactive one.
class OtherHost : public ui::Host {
  public:
    // Answers every box with its default. Its only role is to be a host other than the
    // non-interactive one.
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override { return box.defaultAnswer; }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
};

// Builds a folder or a code whose label is also its firstText.
CodeListNode node(const std::string& label, bool folder, std::vector<CodeListNode> children = {}) {
    CodeListNode n{label, newItem(folder ? 1 : 0), std::move(children)};
    n.item.firstText = label;
    return n;
}

// Reads the labels under the node that path reaches in the editor's list. An empty path means the
// root.
std::vector<std::string> childLabels(const CodeListEditor& editor, const NodePath& path) {
    return tagsmith::childLabels(*nodeAt(editor.list().root, path));
}

// The entry `place` of the submenu `action` of a drop menu.
QAction* dropEntry(QMenu& menu, const QString& action, const QString& place) {
    for (QAction* entry : menu.actions()) {
        if (entry->menu() != nullptr && entry->text() == action) {
            for (QAction* sub : entry->menu()->actions()) {
                if (sub->text() == place) {
                    return sub;
                }
            }
        }
    }
    return nullptr;
}

// Lists each entry's text, skips separators, and marks disabled entries " (off)", so one
// comparison checks both names and states.
QStringList entryTexts(QMenu& menu) {
    QStringList texts;
    for (QAction* entry : menu.actions()) {
        if (!entry->isSeparator()) {
            texts << entry->text() + (entry->isEnabled() ? "" : " (off)");
        }
    }
    return texts;
}

// The tool window shown by Tsm_RunTagsmith.
TagsmithWindow* shownWindow() {
    // Returns the first visible TagsmithWindow among the top-level widgets, or nullptr if there is
    // none.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TagsmithWindow*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Runs `act` on the tool window once Tsm_RunTagsmith shows it.
void whenShown(std::function<void(TagsmithWindow&)> act) {
    // Tsm_RunTagsmith blocks in the window's own event loop, so the checks are queued before the
    // call and run once that loop starts. A failing QVERIFY only returns from this lambda.
    QTimer::singleShot(0, [act = std::move(act)] {
        TagsmithWindow* window = shownWindow();
        QVERIFY(window != nullptr);
        // A check that fails leaves the window open: it is closed anyway.
        QTimer::singleShot(5000, window, [window] { window->done(QDialog::Rejected); });
        act(*window);
    });
}

}  // namespace

class TagsmithEditorTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();
    void addAndRenameThroughTheModel();
    void inPlaceEditorTypesUpperCaseWithinTheTargetLimit();
    void saveAsksANameAndTheListReopens();
    void emptyListIsNotSavedAndLeavingAsks();
    void openAsksBeforeDiscardingAndKeepsTheListOnARefusal();
    void targetZeroSortsAndLocksTheOrder();
    void deleteButtonAsksTheKeyDoesNot();
    void menusOfTheTreeAndTheDrop();
    void itemListShowsTheFolderAndAddsByItsRows();
    void pagesFollowTheTargetAndRefuseWithTheirHint();
    void compatibilityPanelAfterOpening();
    void exportRefusedByTheCheckFillsThePanel();
    void chartixPageOnlyWithAContext();
    void runTagsmithOpensTheStartupListAndReportsASave();
    void runTagsmithWithoutAListLeavesNoName();
    void selectionModeReturnsTheStoredCode();
    void qtMessagesOnlyForAHostWithoutThem();

  private:
    // m_installed refers to m_host, so cleanup releases it first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedHost> m_host;
    std::unique_ptr<ui::InstalledHost> m_installed;

    std::string directory() const { return m_dir->path().toStdString(); }
    // A list file `name` in the test's directory.
    void writeList(const std::string& name, int target, int sorted,
                   std::vector<CodeListNode> children) {
        // Saves a fresh list to the path that listPath gives for name in the scratch directory,
        // where editorOn(name) opens it.
        CodeList list = newCodeList();
        list.name = name;
        list.target = target;
        list.sorted = sorted;
        list.root.label = name;
        list.root.children = std::move(children);
        QVERIFY(saveCodeList(list, listPath(directory(), name)));
    }
    std::unique_ptr<CodeListEditor> editorOn(const std::string& name = {}) {
        // An empty name opens no list, and the editor starts on NO_NAME.
        auto editor = std::make_unique<CodeListEditor>(EditorOptions{directory(), "Software\\T\\"});
        editor->openStartupList(name);
        return editor;
    }
};

void TagsmithEditorTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both settings hives are files inside this case's temporary directory, so no case sees
    // another's settings.
    qputenv("LINVALE_MACHINE_HIVE", (m_dir->path() + "/machine.reg").toUtf8());
    qputenv("LINVALE_USER_HIVE", (m_dir->path() + "/user.reg").toUtf8());
    m_host = std::make_unique<ScriptedHost>();
    // Installs the scripted host, so every message box in the case is recorded and answered from
    // the script.
    m_installed = std::make_unique<ui::InstalledHost>(*m_host);
}

// Releases in reverse order: first the installed host, then the host it refers to, then the
// directory.
void TagsmithEditorTest::cleanup() {
    m_installed.reset();
    m_host.reset();
    m_dir.reset();
}

void TagsmithEditorTest::addAndRenameThroughTheModel() {
    auto editor = editorOn();
    QCOMPARE(editor->title(), QString("Code List Tool - [NO_NAME]"));
    editor->setTarget(1);
    editor->setSorted(false);
    QVERIFY(!editor->sortedBox()->isChecked());
    editor->select({});
    for (int i = 0; i < 3; ++i) {
        // New codes are numbered NEW_CODE0, NEW_CODE1 and so on. With sorting off, each is
        // appended and becomes the selection.
        editor->button("Add Code")->click();
    }
    QCOMPARE(childLabels(*editor, {}),
             (std::vector<std::string>{"NEW_CODE0", "NEW_CODE1", "NEW_CODE2"}));
    QCOMPARE(editor->selected(), NodePath{2});
    QCOMPARE(editor->title(), QString("Code List Tool - [NO_NAME *]"));

    CodeTreeModel& model = *editor->treeModel();
    // Row 0 of the tree model is the list's root, shown under the list name.
    const QModelIndex root = model.index(0, 0);
    QCOMPARE(model.data(root, Qt::DisplayRole).toString(), QString("NO_NAME"));
    QCOMPARE(model.rowCount(root), 3);
    // setData returns at once, but the rename lands later, so QTRY waits for it.
    QVERIFY(model.setData(model.index(1, 0, root), "KERB", Qt::EditRole));
    QTRY_COMPARE(childLabels(*editor, {})[1], std::string("KERB"));
    QCOMPARE(nodeAt(editor->list().root, {1})->item.firstText, std::string("KERB"));
    // The new code takes NEW_CODE1 again, because the rename freed that number.
    editor->button("Add Code")->click();
    QCOMPARE(childLabels(*editor, {}).back(), std::string("NEW_CODE1"));

    // A sibling folder's label is refused with the tool's caption.
    editor->button("Add Folder")->click();
    QCOMPARE(childLabels(*editor, {}).back(), std::string("NEW_TREE0"));
    // Renaming a code to a sibling folder's label is refused with the SubTree message, and the
    // code keeps its label.
    QVERIFY(model.setData(model.index(0, 0, root), "NEW_TREE0", Qt::EditRole));
    QTRY_COMPARE(m_host->messages.size(), std::size_t{1});
    QCOMPARE(m_host->messages[0], std::string("SubTree \"NEW_TREE0\" already exists."));
    QCOMPARE(m_host->captions[0], std::string("Code List Tool"));
    QCOMPARE(childLabels(*editor, {})[0], std::string("NEW_CODE0"));
    // The folder and the code icons differ, and so do their error forms.
    const ItemIcons& icons = ItemIcons::get();
    QVERIFY(icons.code.pixmap(16).toImage() != icons.folder.pixmap(16).toImage());
    QVERIFY(icons.code.pixmap(16).toImage() != icons.codeError.pixmap(16).toImage());
}

void TagsmithEditorTest::inPlaceEditorTypesUpperCaseWithinTheTargetLimit() {
    auto editor = editorOn();
    editor->show();
    editor->setTarget(1);
    editor->button("Add Code")->click();
    QTreeView* tree = editor->tree();
    const QModelIndex index = editor->treeModel()->indexOf({0});
    tree->edit(index);
    auto* edit = tree->findChild<QLineEdit*>();
    QVERIFY(edit != nullptr);
    // For target 1 the in-place editor allows 16 characters and turns typed letters into upper
    // case.
    QCOMPARE(edit->maxLength(), 16);
    edit->selectAll();
    QTest::keyClicks(edit, "pole 1");
    QCOMPARE(edit->text(), QString("POLE 1"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(childLabels(*editor, {}), (std::vector<std::string>{"POLE 1"}));

    // RaptorA/B names are edited in the pages only.
    editor->setTarget(2);
    // Under target 2, names are not editable in the tree.
    QVERIFY(!(editor->treeModel()->flags(editor->treeModel()->indexOf({0})) & Qt::ItemIsEditable));
}

void TagsmithEditorTest::saveAsksANameAndTheListReopens() {
    auto editor = editorOn();
    editor->setTarget(3);
    editor->button("Add Folder")->click();
    editor->button("Add Code")->click();
    QStringList asked;
    // Replaces the name dialog. Saving a list that has no name yet asks for one in the list
    // directory.
    editor->askListName = [&](QWidget*, const QString& dir) {
        asked << dir;
        return std::optional<QString>("roads");
    };
    QVERIFY(editor->save());
    QCOMPARE(asked, QStringList{m_dir->path()});
    QCOMPARE(editor->title(), QString("Code List Tool - [roads]"));
    // changedResult becomes 1 once the list has been saved.
    QCOMPARE(editor->changedResult(), 1);
    QCOMPARE(editor->list().root.label, std::string("roads"));
    // A second save of the clean list asks nothing.
    QVERIFY(editor->save());
    QCOMPARE(asked.size(), 1);

    // Reopening by name restores the same tree and target. Target 3 is shown as Orbis.
    auto reopened = editorOn("roads");
    QVERIFY(sameTree(reopened->list().root, editor->list().root));
    QCOMPARE(reopened->list().target, 3);
    QCOMPARE(reopened->title(), QString("Code List Tool - [roads]"));
    QCOMPARE(reopened->changedResult(), 1);
    QCOMPARE(reopened->targetBox()->currentText(), QString("Orbis"));

    // Save As under a name the directory refuses keeps the old name.
    reopened->askListName = [](QWidget*, const QString&) {
        return std::optional<QString>("missing/sub");
    };
    QVERIFY(!reopened->saveAs());
    QCOMPARE(reopened->list().name, std::string("roads"));
    QCOMPARE(m_host->messages.back(), std::string("Failed to save code list."));

    // The Save CodeList window lists the directory's lists and takes a name
    // without its extension.
    SaveListDialog dialog(m_dir->path());
    QCOMPARE(dialog.windowTitle(), QString("Save CodeList"));
    QCOMPARE(dialog.existingLists()->count(), 1);
    QCOMPARE(dialog.existingLists()->item(0)->text(), QString("roads"));
    // The dialog strips a .clt extension and refuses a name that climbs out of the directory, such
    // as "../up", which gives an empty name.
    dialog.nameField()->setText("kerbs.clt");
    QCOMPARE(dialog.name(), QString("kerbs"));
    dialog.nameField()->setText("../up");
    QCOMPARE(dialog.name(), QString());
}

void TagsmithEditorTest::emptyListIsNotSavedAndLeavingAsks() {
    auto editor = editorOn();
    bool asked = false;
    editor->askListName = [&](QWidget*, const QString&) {
        asked = true;
        return std::optional<QString>();
    };
    // An empty list is refused before any name is asked.
    QVERIFY(!editor->save());
    QCOMPARE(m_host->messages, std::vector<std::string>{"Code List is empty."});
    QVERIFY(!asked);

    editor->button("Add Code")->click();
    // Leaving: Yes saves first; a cancelled name keeps the window open.
    m_host->answers = {ui::Answer::Yes};
    // Yes saves first, and the name dialog answers with nothing, so the save fails and leaving is
    // refused.
    QVERIFY(!editor->confirmLeave());
    QVERIFY(asked);
    QCOMPARE(m_host->messages.back(),
             std::string("The Code List has been changed. Save before exit?"));
    m_host->answers = {ui::Answer::No};
    QVERIFY(editor->confirmLeave());

    // New on a modified list: No keeps it.
    m_host->answers = {ui::Answer::No};
    // A No to the discard question keeps the modified list as it is.
    editor->newList();
    QCOMPARE(m_host->messages.back(),
             std::string("The current Code List has been changed. Discard the change?"));
    QCOMPARE(editor->list().root.children.size(), std::size_t{1});
    m_host->answers = {ui::Answer::Yes};
    editor->newList();
    QVERIFY(editor->list().root.children.empty());
    QVERIFY(!editor->list().modified);
}

void TagsmithEditorTest::openAsksBeforeDiscardingAndKeepsTheListOnARefusal() {
    writeList("kerbs", 3, 0, {node("K", false)});
    auto editor = editorOn();
    QStringList folders;
    QString chosen = m_dir->path() + "/kerbs.clt";
    // Replaces the file dialog. It records the folder it is offered and returns chosen.
    editor->chooseListFile = [&](QWidget*, const QString& folder) {
        folders << folder;
        return chosen;
    };
    editor->button("Add Code")->click();
    m_host->answers = {ui::Answer::No};
    // A No to discarding stops before the file dialog opens, and changedResult stays 0.
    editor->button("Open existing Code List")->click();
    QCOMPARE(m_host->messages.back(),
             std::string("The current Code List has been changed. Discard the change?"));
    QVERIFY(folders.isEmpty());
    QCOMPARE(editor->changedResult(), 0);

    m_host->answers = {ui::Answer::Yes};
    editor->openList();
    QCOMPARE(folders, QStringList{m_dir->path()});
    QCOMPARE(editor->title(), QString("Code List Tool - [kerbs]"));
    QCOMPARE(childLabels(*editor, {}), std::vector<std::string>{"K"});
    QCOMPARE(editor->changedResult(), 1);

    // A file that is no code list: its message, and the list stays.
    const QString other = m_dir->path() + "/other.clt";
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds a length-prefixed word but is not a CodeList file, so opening it is refused
    // and kerbs stays open.
    file.write(QByteArray("\x08tagsmith", 9));
    file.close();
    chosen = other;
    editor->openList();
    QCOMPARE(m_host->messages.back(),
             "The file \"" + other.toStdString() + "\" is not a CodeList file.");
    QCOMPARE(editor->title(), QString("Code List Tool - [kerbs]"));
    // Cancelled: nothing.
    chosen.clear();
    const std::size_t messages = m_host->messages.size();
    editor->openList();
    QCOMPARE(m_host->messages.size(), messages);
}

void TagsmithEditorTest::targetZeroSortsAndLocksTheOrder() {
    writeList("order", 1, 0, {node("B", false), node("A", false), node("C", true)});
    auto editor = editorOn("order");
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"B", "A", "C"}));
    QVERIFY(!editor->sortedBox()->isChecked());
    QVERIFY(editor->sortedBox()->isEnabled());
    editor->select({1});
    QVERIFY(editor->button("Move Up")->isEnabled());
    // Moving A up from position 1 swaps it with B, and the selection follows it to position 0.
    editor->button("Move Up")->click();
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "B", "C"}));
    QCOMPARE(editor->selected(), NodePath{0});
    editor->button("Move Down")->click();
    editor->button("Move Down")->click();
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"B", "C", "A"}));

    const std::size_t messages = m_host->messages.size();
    editor->targetBox()->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to reach the
    // editor's handler.
    Q_EMIT editor->targetBox()->activated(0);
    // Target 0 sorts the list and locks the order: the Sorted box is checked and disabled, and
    // both Move buttons are off.
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "B", "C"}));
    QVERIFY(editor->sortedBox()->isChecked());
    QVERIFY(!editor->sortedBox()->isEnabled());
    QVERIFY(!editor->button("Move Up")->isEnabled());
    QVERIFY(!editor->button("Move Down")->isEnabled());
    QCOMPARE(m_host->messages.size(), messages);  // without asking
    QVERIFY(editor->list().modified);
    // The moved item stays selected; added items take their place.
    QCOMPARE(nodeAt(editor->list().root, editor->selected())->label, std::string("A"));
    editor->select({});
    editor->button("Add Code")->click();
    // With the order locked, a new code goes to its sorted place, after C.
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "B", "C", "NEW_CODE0"}));
}

void TagsmithEditorTest::deleteButtonAsksTheKeyDoesNot() {
    writeList("del", 1, 0, {node("A", true, {node("X", false)}), node("B", false)});
    auto editor = editorOn("del");
    editor->show();
    editor->select({0});
    QToolButton* remove = editor->button("Delete");
    m_host->answers = {ui::Answer::No};
    // The Delete button asks first, and a No keeps both items.
    remove->click();
    QCOMPARE(m_host->messages.back(),
             std::string("Are you sure you want to delete the selected item(s)? There is no "
                         "undo available."));
    QCOMPARE(childLabels(*editor, {}).size(), std::size_t{2});
    m_host->answers = {ui::Answer::Yes};
    remove->click();
    QCOMPARE(childLabels(*editor, {}), std::vector<std::string>{"B"});
    QCOMPARE(editor->selected(), NodePath{});
    // The selection falls back to the root, which cannot be deleted.
    QVERIFY(!remove->isEnabled());  // the root stays

    const std::size_t messages = m_host->messages.size();
    editor->select({0});
    editor->tree()->setFocus();
    // The Delete key removes the item without asking, and on the root it does nothing.
    QTest::keyClick(editor->tree(), Qt::Key_Delete);
    QVERIFY(childLabels(*editor, {}).empty());
    QCOMPARE(m_host->messages.size(), messages);
    QTest::keyClick(editor->tree(), Qt::Key_Delete);
    QCOMPARE(editor->list().root.label, std::string("del"));
}

void TagsmithEditorTest::menusOfTheTreeAndTheDrop() {
    writeList("menus", 1, 0, {node("A", true, {node("X", false)}), node("B", false)});
    auto editor = editorOn("menus");
    // Menu entries are checked by position: A is first, so Move Up is off, and B is last, so Move
    // Down is off.
    std::unique_ptr<QMenu> folderMenu(editor->treeMenuFor({0}));
    QCOMPARE(entryTexts(*folderMenu),
             (QStringList{"Add Code", "Add SubFolder", "Move Up (off)", "Move Down", "Rename",
                          "Delete", "Expand All", "Collapse All"}));
    std::unique_ptr<QMenu> codeMenu(editor->treeMenuFor({1}));
    QCOMPARE(entryTexts(*codeMenu),
             (QStringList{"Move Up", "Move Down (off)", "Rename", "Delete"}));
    std::unique_ptr<QMenu> rootMenu(editor->treeMenuFor({}));
    QVERIFY(entryTexts(*rootMenu).contains("Delete (off)"));

    // Right-dropping a code onto a code: no Insert as Child; Copy below.
    QStringList offered;
    // Replaces showing the drop menu. It records which Move and Copy places are enabled, then
    // picks Copy, Insert Below.
    editor->runMenu = [&](QMenu& menu) {
        for (const char* action : {"Move", "Copy"}) {
            for (const char* place : {"Insert Above", "Insert Below", "Insert as Child"}) {
                QAction* entry = dropEntry(menu, action, place);
                if (entry != nullptr && entry->isEnabled()) {
                    offered << QString("%1 %2").arg(action, place);
                }
            }
        }
        return dropEntry(menu, "Copy", "Insert Below");
    };
    // X dropped on the code B is copied after B and stays in A. A code target offers no Insert as
    // Child.
    editor->dropTreeItem({0, 0}, {1}, Qt::RightButton);
    QCOMPARE(offered, (QStringList{"Move Insert Above", "Move Insert Below", "Copy Insert Above",
                                   "Copy Insert Below"}));
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "B", "X"}));
    QCOMPARE(childLabels(*editor, {0}), std::vector<std::string>{"X"});
    // The copy again: a duplicate.
    editor->dropTreeItem({0, 0}, {1}, Qt::RightButton);
    QCOMPARE(m_host->messages.back(),
             std::string("Can't copy the item [X]. There is a duplicate item in the target."));
    // Left drop onto a folder moves to its end; onto a code nothing.
    editor->dropTreeItem({1}, {2}, Qt::LeftButton);
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "B", "X"}));
    editor->dropTreeItem({1}, {0}, Qt::LeftButton);
    QCOMPARE(childLabels(*editor, {0}), (std::vector<std::string>{"X", "B"}));
    QVERIFY(editor->tree()->isExpanded(editor->treeModel()->indexOf({0})));
}

void TagsmithEditorTest::itemListShowsTheFolderAndAddsByItsRows() {
    CodeListNode code = node("K", false);
    code.item.thirdText = "Kerb";
    writeList("rows", 1, 0, {node("A", true, {code, node("F", true)}), node("B", true)});
    auto editor = editorOn("rows");
    // A selected code makes its folder's children the rows, so A's K and F are listed.
    editor->select({0, 0});  // a code: its folder is listed
    ItemListModel& rows = *editor->itemModel();
    QCOMPARE(rows.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString("CODE (Disp.)"));
    QCOMPARE(rows.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString("Description"));
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.data(rows.index(0, 1), Qt::DisplayRole).toString(), QString("Kerb"));
    // A folder row shows "Sub Code List" in place of a description.
    QCOMPARE(rows.data(rows.index(1, 1), Qt::DisplayRole).toString(), QString("Sub Code List"));

    // In place: a taken display code is refused as "already defined".
    QVERIFY(rows.setData(rows.index(0, 0), "F", Qt::EditRole));
    QTRY_COMPARE(m_host->messages.size(), std::size_t{1});
    QCOMPARE(m_host->messages[0], std::string("Code \"F\" already defined."));
    QVERIFY(rows.setData(rows.index(0, 0), "KB", Qt::EditRole));
    QTRY_COMPARE(childLabels(*editor, {0}), (std::vector<std::string>{"KB", "F"}));

    std::unique_ptr<QMenu> menu(editor->itemListMenu());
    QCOMPARE(entryTexts(*menu), (QStringList{"Add", "Delete (off)"}));
    // Add appends NEW_CODE0 to the listed folder.
    menu->actions()[0]->trigger();
    QCOMPARE(childLabels(*editor, {0}), (std::vector<std::string>{"KB", "F", "NEW_CODE0"}));

    // Rows dragged within the list, then onto the tree.
    editor->dropListRows({2}, {0, 0}, DropPlace::Above);
    QCOMPARE(childLabels(*editor, {0}), (std::vector<std::string>{"NEW_CODE0", "KB", "F"}));
    editor->runMenu = [](QMenu& m) { return dropEntry(m, "Move", "Insert as Child"); };
    // With no place given, the drop menu is shown, and Move, Insert as Child puts rows 0 and 1
    // into B. No message is added.
    editor->dropListRows({0, 1}, {1}, std::nullopt);
    QCOMPARE(m_host->messages.size(), std::size_t{1});
    QCOMPARE(childLabels(*editor, {1}), (std::vector<std::string>{"NEW_CODE0", "KB"}));
    QCOMPARE(childLabels(*editor, {0}), std::vector<std::string>{"F"});
}

void TagsmithEditorTest::pagesFollowTheTargetAndRefuseWithTheirHint() {
    writeList("pages", 1, 0, {node("A", true), node("B", false), node("C", false)});
    auto editor = editorOn("pages");
    editor->show();
    ItemPages& pages = *editor->pages();
    editor->select({1});
    // Under target 1 a code has only the general page.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.firstField()->maxLength(), 16);

    // The hint line shows the hint of the focused field.
    pages.secondField()->setFocus();
    QTRY_COMPARE(pages.generalHint()->text(), QString("Code: Stored in the data file. (optional)"));

    // A display code taken by a sibling: the hint says so, the item keeps
    // its text.
    pages.firstField()->setText("C");
    Q_EMIT pages.firstField()->editingFinished();
    QCOMPARE(pages.generalHint()->text(), QString("Code [C] already exists."));
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "B", "C"}));
    QVERIFY(!editor->list().modified);
    pages.firstField()->setText("D");
    Q_EMIT pages.firstField()->editingFinished();
    QCOMPARE(childLabels(*editor, {}), (std::vector<std::string>{"A", "D", "C"}));
    QCOMPARE(editor->title(), QString("Code List Tool - [pages *]"));
    pages.thirdField()->setText("Drain");
    Q_EMIT pages.thirdField()->editingFinished();
    QCOMPARE(nodeAt(editor->list().root, {1})->item.thirdText, std::string("Drain"));

    // RaptorA/B: the prompt of a code, the list label of a folder.
    editor->setTarget(2);
    editor->select({1});
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.tabText(1), QString("Attribute"));
    // Under target 2 the third field allows 42 characters, and a code gains its Attribute page.
    QCOMPARE(pages.thirdField()->maxLength(), 42);
    // A length above 10 is clamped to 10 and stored as "10", and the hint names the range.
    pages.maxLengthField()->setText("11");
    Q_EMIT pages.maxLengthField()->editingFinished();
    QCOMPARE(pages.attributeHint()->text(), QString("Please enter an integer between 1 and 10."));
    QCOMPARE(nodeAt(editor->list().root, {1})->item.attributes[1].value, std::string("10"));
    pages.maxLengthField()->setText("4");
    Q_EMIT pages.maxLengthField()->editingFinished();
    // The numeric button sets prompt type 1, the type the export writes with an N suffix.
    pages.numericButton()->click();
    const CodeListAttr& prompt = nodeAt(editor->list().root, {1})->item.attributes[1];
    QCOMPARE(prompt.value, std::string("4"));
    QCOMPARE(prompt.type, 1);

    editor->select({0});
    QCOMPARE(pages.count(), 2);
    // A folder's second page is SubFolder, with a 16-character list label.
    QCOMPARE(pages.tabText(1), QString("SubFolder"));
    QCOMPARE(pages.listLabelField()->maxLength(), 16);
    pages.firstField()->setText("C");
    Q_EMIT pages.firstField()->editingFinished();
    QCOMPARE(pages.generalHint()->text(), QString("SubTree [C] already exists."));
}

void TagsmithEditorTest::compatibilityPanelAfterOpening() {
    writeList(
        "long", 2, 0,
        {node("A", true, {node("ABCDEFGHIJKLMNOPQ", false)}), node("ABCDEFGHIJKLMNOPQR", true)});
    // Opening runs the check and reports the two long names, then selects the first flagged item.
    auto editor = editorOn("long");
    QCOMPARE(m_host->messages,
             std::vector<std::string>{"Found 2 item(s) with compatibility error."});
    QCOMPARE(editor->errorsButton()->text(), QString("2 Error(s)"));
    QVERIFY(editor->errorsButton()->isEnabled());
    QCOMPARE(editor->selected(), (NodePath{0, 0}));
    QCOMPARE(editor->reasonsPanel()->toPlainText().trimmed(), QString("16 < NameLen"));
    QVERIFY(!editor->previousButton()->isEnabled());
    QVERIFY(editor->nextButton()->isEnabled());
    // Next moves to the second error, which is the last one, so Next turns off and Previous on.
    editor->nextButton()->click();
    QCOMPARE(editor->selected(), NodePath{1});
    QVERIFY(editor->previousButton()->isEnabled());
    QVERIFY(!editor->nextButton()->isEnabled());

    // Fixed names: Re-Check finds nothing.
    editor->setTarget(3);
    editor->recheckButton()->click();
    QCOMPARE(m_host->messages.back(), std::string("No compatibility errors found."));
    QVERIFY(!editor->errorsButton()->isEnabled());
}

void TagsmithEditorTest::exportRefusedByTheCheckFillsThePanel() {
    auto editor = editorOn();
    // An empty list is refused before the check runs.
    editor->exportList();
    QCOMPARE(m_host->messages, std::vector<std::string>{"Code List is empty."});
    editor->setTarget(1);
    editor->button("Add Code")->click();
    QVERIFY(editor->errorsButton()->text() == "0 Error(s)");
    // A label longer than the target's 16 characters.
    QVERIFY(editor->treeModel()->setData(editor->treeModel()->indexOf({0}), "ABCDEFGHIJKLMNOPQ",
                                         Qt::EditRole));
    QTRY_COMPARE(childLabels(*editor, {}), std::vector<std::string>{"ABCDEFGHIJKLMNOPQ"});
    editor->exportList();
    QCOMPARE(m_host->messages.back(), std::string("Found 1 item(s) with compatibility error.\n"
                                                  "Please fix error(s) before export"));
    QCOMPARE(editor->errorsButton()->text(), QString("1 Error(s)"));
    QCOMPARE(editor->reasonsPanel()->toPlainText().trimmed(), QString("16 < NameLen"));
    // A flagged code shows the codeError icon in the tree.
    QCOMPARE(editor->treeModel()
                 ->data(editor->treeModel()->indexOf({0}), Qt::DecorationRole)
                 .value<QIcon>()
                 .pixmap(16)
                 .toImage(),
             ItemIcons::get().codeError.pixmap(16).toImage());
}

void TagsmithEditorTest::chartixPageOnlyWithAContext() {
    writeList("map", 1, 0, {node("A", false)});
    int context = 0;
    // The fourth option is a non-null context, and it adds the Chartix page.
    CodeListEditor editor(EditorOptions{directory(), "Software\\T\\", false, &context});
    editor.openStartupList("map");
    editor.select({0});
    ItemPages& pages = *editor.pages();
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.tabText(1), QString("Chartix"));
    QVERIFY(!pages.symbolButton()->isChecked() && !pages.lineButton()->isChecked());
    // Choosing a line sets the kind to 1, the layer to CHARTIX and the line type to 0, and marks
    // the list modified.
    pages.lineButton()->click();
    const CodeListItem& item = nodeAt(editor.list().root, {0})->item;
    QCOMPARE(item.chartixKind, 1);
    QCOMPARE(item.Layer, std::string("CHARTIX"));
    QCOMPARE(item.LineType, 0);
    QVERIFY(editor.list().modified);
}

void TagsmithEditorTest::runTagsmithOpensTheStartupListAndReportsASave() {
    writeList("site", 1, 0, {node("A", false)});
    char name[TSM_LIST_NAME_SIZE] = "site";
    whenShown([](TagsmithWindow& window) {
        QCOMPARE(window.windowTitle(), QString("Code List Tool - [site]"));
        QVERIFY(window.menus() != nullptr);
        QCOMPARE(window.menus()->actions().size(), 2);
        window.editor()->button("Add Code")->click();
        QCOMPARE(window.windowTitle(), QString("Code List Tool - [site *]"));
        QVERIFY(window.editor()->save());
        window.closeButton()->click();
    });
    // The fourth argument 1 gives a window with a menu bar of two entries. It returns 1 after a
    // save and leaves the name as site.
    const int result =
        Tsm_RunTagsmith(nullptr, directory().c_str(), "Software\\T\\", 1, nullptr, name, nullptr);
    QCOMPARE(result, 1);
    QCOMPARE(QString(name), QString("site"));
    LoadResult saved = loadCodeList(listPath(directory(), "site"));
    QCOMPARE(saved.status, LoadStatus::Ok);
    QCOMPARE(saved.list.root.children.size(), std::size_t{2});
    // The save came before Close, so no question was asked.
    QVERIFY(m_host->messages.empty());
}

void TagsmithEditorTest::runTagsmithWithoutAListLeavesNoName() {
    char name[TSM_LIST_NAME_SIZE] = "";
    // The No answers the save question when the window is closed.
    m_host->answers = {ui::Answer::No};
    whenShown([](TagsmithWindow& window) {
        QCOMPARE(window.windowTitle(), QString("Code List Tool - [NO_NAME]"));
        QVERIFY(window.menus() == nullptr);
        QVERIFY(window.okButton() == nullptr);
        window.editor()->button("Add Code")->click();
        window.closeButton()->click();
    });
    // Without a saved list it returns 0, and the name buffer receives NO_NAME.
    QCOMPARE(
        Tsm_RunTagsmith(nullptr, directory().c_str(), "Software\\T\\", 0, nullptr, name, nullptr),
        0);
    QCOMPARE(QString(name), QString("NO_NAME"));
    QCOMPARE(m_host->messages,
             std::vector<std::string>{"The Code List has been changed. Save before exit?"});
}

void TagsmithEditorTest::selectionModeReturnsTheStoredCode() {
    CodeListNode stored = node("KB", false);
    stored.item.secondText = "KERB";
    writeList("pick", 1, 0, {node("A", true), stored, node("TREE", false)});
    char name[TSM_LIST_NAME_SIZE] = "pick";
    // A code buffer turns on selection mode: an OK button appears, Save is gone, and the tree
    // cannot be edited.
    char code[TSM_SELECTED_CODE_SIZE] = "unchanged";
    whenShown([](TagsmithWindow& window) {
        CodeListEditor& editor = *window.editor();
        QVERIFY(window.okButton() != nullptr);
        QVERIFY(editor.button("Save current Code List") == nullptr);
        QVERIFY(
            !(editor.treeModel()->flags(editor.treeModel()->indexOf({1})) & Qt::ItemIsEditable));
        // A folder row selects nothing, and a code row with a stored code selects that stored
        // code.
        editor.chooseRow(0);  // a folder: nothing
        QCOMPARE(editor.selection(), std::string());
        editor.chooseRow(1);
        QCOMPARE(editor.selection(), std::string("KERB"));
        QTreeView* tree = editor.tree();
        const QRect rect = tree->visualRect(editor.treeModel()->indexOf({}));
        // A double-click on the root row closes the window with 1, keeping KERB as the chosen
        // code.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    });
    QCOMPARE(Tsm_RunTagsmith(nullptr, directory().c_str(), "Software\\T\\", 0, nullptr, name, code),
             1);
    QCOMPARE(QString(code), QString("KERB"));

    // Without a stored code the display code; Close gives nothing.
    whenShown([](TagsmithWindow& window) {
        window.editor()->chooseRow(2);
        QCOMPARE(window.editor()->selection(), std::string("TREE"));
        window.okButton()->click();
    });
    // OK hands back TREE, which has no stored code, so its display code is used.
    Tsm_RunTagsmith(nullptr, directory().c_str(), "Software\\T\\", 0, nullptr, name, code);
    QCOMPARE(QString(code), QString("TREE"));
    whenShown([](TagsmithWindow& window) {
        window.editor()->chooseRow(1);
        window.closeButton()->click();
    });
    // Close empties the code buffer even though a row was chosen.
    Tsm_RunTagsmith(nullptr, directory().c_str(), "Software\\T\\", 0, nullptr, name, code);
    QCOMPARE(QString(code), QString());
}

void TagsmithEditorTest::qtMessagesOnlyForAHostWithoutThem() {
    // With the scripted host removed, only the non-interactive host is installed.
    m_installed.reset();  // no host: the non-interactive one answers
    {
        // A QtSession installs QtMessageHost while it lives and removes it when it ends.
        QtSession session;
        QVERIFY(dynamic_cast<QtMessageHost*>(&ui::host()) != nullptr);
    }
    QVERIFY(dynamic_cast<QtMessageHost*>(&ui::host()) == nullptr);
    ui::NonInteractiveHost silent;
    {
        // An installed NonInteractiveHost is also replaced for the life of the session.
        ui::InstalledHost installed(silent);
        QtSession session;
        QVERIFY(dynamic_cast<QtMessageHost*>(&ui::host()) != nullptr);
    }
    OtherHost other;
    // A host with message boxes of its own stays in place under a QtSession.
    ui::InstalledHost installed(other);
    QtSession session;
    QCOMPARE(&ui::host(), static_cast<ui::Host*>(&other));
}

QTEST_MAIN(TagsmithEditorTest)
#include "tagsmith_editor_test.moc"
