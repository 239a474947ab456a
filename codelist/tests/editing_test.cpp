// The editing commands of the code list window on the model: names of new
// items, the duplicate rules, the clipboard, drag and drop, Move Up / Move
// Down and the sorted order.
#include <gtest/gtest.h>

#include "editing.h"

namespace tagsmith {
namespace {

// Builds a folder of item type 1. The label is copied into the node before being moved into
// firstText, so the two match as rename and paste keep them.
CodeListNode folder(std::string label, std::vector<CodeListNode> children = {}) {
    CodeListNode n{label, newItem(1), std::move(children)};
    n.item.firstText = std::move(label);
    return n;
}

// Builds a code of item type 0 with matching label and firstText.
CodeListNode code(std::string label) {
    CodeListNode n{label, newItem(0), {}};
    n.item.firstText = std::move(label);
    return n;
}

// An unsorted list of target 1:
//   root
//     A (folder): X, Y
//     B (folder): Z (folder): W
//     C (code)
CodeList sample() {
    // Target 1 with sorted set to 0 keeps children in insertion order. Target 0 is treated as
    // sorted whatever this flag holds, so positional drops and Move Up/Down need this target.
    CodeList list = newCodeList();
    list.target = 1;
    list.sorted = 0;
    list.root.children = {folder("A", {code("X"), code("Y")}),
                          folder("B", {folder("Z", {code("W")})}), code("C")};
    return list;
}

// Returns the child labels of the node at path, the root for an empty path. nodeAt is dereferenced
// unchecked, so the path must exist.
std::vector<std::string> labels(const CodeList& list, const NodePath& path) {
    return childLabels(*nodeAt(list.root, path));
}

using Labels = std::vector<std::string>;

// Each new code takes the smallest NEW_CODE number no sibling uses. After NEW_CODE1 is renamed
// KERB, number 1 is free again, and the new item goes to the end at index 3 because the list is
// unsorted.
TEST(Editing, NewCodesTakeTheSmallestFreeNumberAndReuseARenamedOne) {
    CodeList list = newCodeList();
    list.sorted = 0;
    list.target = 1;
    for (int i = 0; i < 3; ++i) {
        // addItem takes the folder path and whether to add a folder; selected is the path of the
        // new item.
        const EditResult added = addItem(list, {}, false);
        ASSERT_TRUE(added.done);
        EXPECT_EQ(added.selected, NodePath{static_cast<std::size_t>(i)});
    }
    EXPECT_EQ(labels(list, {}), (Labels{"NEW_CODE0", "NEW_CODE1", "NEW_CODE2"}));
    EXPECT_TRUE(list.modified);
    ASSERT_TRUE(renameItem(list, {1}, "KERB").done);
    const EditResult again = addItem(list, {}, false);
    EXPECT_EQ(labels(list, {}), (Labels{"NEW_CODE0", "KERB", "NEW_CODE2", "NEW_CODE1"}));
    EXPECT_EQ(again.selected, NodePath{3});

    const CodeListNode& added = *nodeAt(list.root, again.selected);
    EXPECT_EQ(added.item.firstText, "NEW_CODE1");
    // Apart from firstText, a new code equals a fresh newItem(0), so no other field is filled in
    // on adding.
    EXPECT_TRUE(added.item.sameContent([] {
        CodeListItem expected = newItem(0);
        expected.firstText = "NEW_CODE1";
        return expected;
    }()));
    // Folders count their own stem; the numbers are per folder.
    ASSERT_TRUE(addItem(list, {}, true).done);
    // Folders use the NEW_TREE stem with their own count, so the first is NEW_TREE0 even though
    // NEW_CODE numbers are taken.
    EXPECT_EQ(nodeAt(list.root, {4})->label, "NEW_TREE0");
    EXPECT_NE(nodeAt(list.root, {4})->item.type, 0);
    // Numbers are counted only among the target folder's children, so the empty new folder starts
    // again at NEW_CODE0.
    EXPECT_EQ(nodeAt(list.root, addItem(list, {4}, false).selected)->label, "NEW_CODE0");
    // A code takes no children.
    EXPECT_FALSE(addItem(list, {0}, false).done);
    // Labels not built on the stem are ignored; 0 and 2 are taken, so 1 is the smallest free
    // number.
    EXPECT_EQ(newItemName({"NEW_CODE0", "NEW_CODE2", "X"}, kNewCodeStem), "NEW_CODE1");
}

// currentFolder gives the selected folder itself, or the parent of a selected code, with the root
// for the root. folderBeside is always the parent path, with the root for the root. For W at
// {1,0,0}, both give its folder Z at {1,0}.
TEST(Editing, FoldersForTheCommands) {
    const CodeList list = sample();
    struct Case {
        NodePath selected, current, beside;
    };
    for (const Case& c : {Case{{}, {}, {}}, Case{{0}, {0}, {}}, Case{{0, 1}, {0}, {0}},
                          Case{{1, 0, 0}, {1, 0}, {1, 0}}, Case{{2}, {}, {}}}) {
        EXPECT_EQ(currentFolder(list.root, c.selected), c.current);
        EXPECT_EQ(folderBeside(c.selected), c.beside);
    }
}

// With sorting on, renaming C to NEW_CODE9 leaves it last. The new code still takes NEW_CODE0, the
// smallest free number, and is placed at index 2, before NEW_CODE9, not at the end.
TEST(Editing, AddedItemsTakeTheirPlaceWhenSorted) {
    CodeList list = sample();
    list.sorted = 1;
    sortTree(list.root);
    ASSERT_TRUE(renameItem(list, {2}, "NEW_CODE9").done);
    EXPECT_EQ(labels(list, {}), (Labels{"A", "B", "NEW_CODE9"}));
    const EditResult added = addItem(list, {}, false);
    EXPECT_EQ(labels(list, {}), (Labels{"A", "B", "NEW_CODE0", "NEW_CODE9"}));
    EXPECT_EQ(added.selected, NodePath{2});
    // A renamed item moves to its place and stays selected.
    const EditResult renamed = renameItem(list, {3}, "0");
    EXPECT_EQ(labels(list, {}), (Labels{"0", "A", "B", "NEW_CODE0"}));
    EXPECT_EQ(renamed.selected, NodePath{0});
}

// A new label is refused if any sibling, folder or code alike, already has it. The message always
// says SubTree. The same label under another folder is allowed, and comparison is case-sensitive,
// so "a" passes beside "A".
TEST(Editing, RenamingRefusesALabelOfAnySiblingAndKeepsTheTree) {
    struct Case {
        NodePath path;
        std::string text;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {{2}, "A", "SubTree \"A\" already exists."},  // a code to a sibling folder's label
        {{0, 0}, "Y", "SubTree \"Y\" already exists."},
        {{0, 0}, "C", ""},  // the same label in another folder
        {{0}, "C", "SubTree \"C\" already exists."},
        {{0}, "a", ""},  // labels compare with case
        {{}, "LIST", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CodeList list = sample();
        // The copy taken before the edit lets a refused rename be checked to leave the whole tree
        // untouched.
        const CodeList before = list;
        const EditResult result = renameItem(list, c.path, c.text);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.done, c.message.empty());
        EXPECT_EQ(list.modified, c.message.empty());
        if (c.message.empty()) {
            EXPECT_EQ(nodeAt(list.root, c.path)->label, c.text);
            // An accepted rename updates both the node label and the item's firstText.
            EXPECT_EQ(nodeAt(list.root, c.path)->item.firstText, c.text);
        } else {
            EXPECT_TRUE(sameTree(list.root, before.root));
        }
    }
    // An empty text or the same label is no change.
    CodeList list = sample();
    // An empty text and the current label both return done false, and neither sets modified.
    EXPECT_FALSE(renameItem(list, {2}, "").done);
    EXPECT_FALSE(renameItem(list, {2}, "C").done);
    EXPECT_FALSE(list.modified);
}

// The same duplicate check gives wording that depends on the editor. The code page and the folder
// page use brackets and "already exists", and the item list uses quotes and "already defined".
TEST(Editing, PagesAndItemListRefuseADuplicateWithTheirOwnWords) {
    struct Case {
        NodePath path;
        TextEditor editor;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {{2}, TextEditor::CodePage, "B", "Code [B] already exists."},
        {{1}, TextEditor::FolderPage, "C", "SubTree [C] already exists."},
        {{0, 1}, TextEditor::ItemList, "X", "Code \"X\" already defined."},
        {{0, 1}, TextEditor::ItemList, "Q", ""},
    };
    for (const Case& c : cases) {
        CodeList list = sample();
        const EditResult result = setFirstText(list, c.path, c.text, c.editor);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(list.modified, c.message.empty());
        const CodeListNode& node = *nodeAt(list.root, c.path);
        // On refusal, the label is checked against firstText, so the two stay in step; on success,
        // the label becomes the new text.
        EXPECT_EQ(node.label, c.message.empty() ? c.text : node.item.firstText);
    }
}

TEST(Editing, UpdateItemMarksOnlyARealChange) {
    CodeList list = sample();
    // Setting thirdText to the empty string it already holds is no change, so updateItem returns
    // false and modified stays clear.
    EXPECT_FALSE(updateItem(list, {2}, [](CodeListItem& item) { item.thirdText = ""; }));
    EXPECT_FALSE(list.modified);
    EXPECT_TRUE(updateItem(list, {2}, [](CodeListItem& item) {
        item.thirdText = "Kerb line";
        item.firstText = "ignored";
    }));
    EXPECT_TRUE(list.modified);
    EXPECT_EQ(nodeAt(list.root, {2})->item.thirdText, "Kerb line");
    EXPECT_EQ(nodeAt(list.root, {2})->item.firstText, "C");
}

TEST(Editing, DeleteRemovesTheSubtreeButNeverTheRoot) {
    CodeList list = sample();
    // Deleting the root is refused and does not touch modified.
    EXPECT_FALSE(deleteItem(list, {}).done);
    EXPECT_FALSE(list.modified);
    const EditResult removed = deleteItem(list, {1});
    EXPECT_TRUE(removed.done);
    // Deleting B removes its subtree, Z and W, and selects the parent folder, here the root.
    EXPECT_EQ(removed.selected, NodePath{});
    EXPECT_EQ(labels(list, {}), (Labels{"A", "C"}));
    EXPECT_TRUE(list.modified);
    EXPECT_FALSE(treeMenu(list, {}).canDelete);
    EXPECT_TRUE(treeMenu(list, {0}).canDelete);
}

// Pasting into a folder where the label exists appends "--n" with the smallest free n, starting at
// 0. Unsorted pastes go to the end, at index 3 and then 4.
TEST(Editing, PasteNumbersTakenLabelsFromZeroAndRepeats) {
    CodeList list = sample();
    ASSERT_TRUE(renameItem(list, {2}, "ABC").done);
    Clipboard clipboard;
    // An empty clipboard makes paste fail.
    EXPECT_FALSE(paste(list, {}, clipboard).done);
    ASSERT_TRUE(copyToClipboard(list, {2}, clipboard));
    EXPECT_EQ(paste(list, {}, clipboard).selected, NodePath{3});
    EXPECT_EQ(paste(list, {}, clipboard).selected, NodePath{4});
    EXPECT_EQ(labels(list, {}), (Labels{"A", "B", "ABC", "ABC--0", "ABC--1"}));
    // The numbered label is written to firstText as well as to the node label.
    EXPECT_EQ(nodeAt(list.root, {3})->item.firstText, "ABC--0");
    // In a folder without the label it keeps its own.
    paste(list, {0}, clipboard);
    // A has no ABC, so the pasted code keeps its plain label and goes after Y.
    EXPECT_EQ(labels(list, {0}), (Labels{"X", "Y", "ABC"}));
    // Pasting into a code goes nowhere.
    EXPECT_FALSE(paste(list, {2}, clipboard).done);
}

TEST(Editing, CutAndPasteMovesTheItemWithItsAttributesAndChartixFields) {
    CodeList list = sample();
    updateItem(list, {0, 0}, [](CodeListItem& item) {
        item.secondText = "X1";
        // Fields are filled across the item, including reserved texts and a compatibility flag, so
        // the round trip below checks that the item moves whole.
        item.attributes[1] = CodeListAttr{1, "n", "Depth?", "e", "4", {CodeListAttr{}}};
        item.chartixKind = kLine;
        item.MapRef = "FENCE";
        item.Layer = "BOUNDARY";
        item.SizeType = 2;
        item.scaleSize = 0.5;
        item.reservedTexts[3] = "kept";
        item.compatibility = kLabelTooLong;
    });
    const CodeListItem original = nodeAt(list.root, {0, 0})->item;
    Clipboard clipboard;
    // The root cannot be cut.
    EXPECT_FALSE(cutToClipboard(list, {}, clipboard).done);
    ASSERT_TRUE(cutToClipboard(list, {0, 0}, clipboard).done);
    EXPECT_EQ(labels(list, {0}), (Labels{"Y"}));
    const EditResult pasted = paste(list, {1, 0}, clipboard);
    ASSERT_TRUE(pasted.done);
    // Pasted into folder Z at {1,0}, the item follows W as its second child.
    EXPECT_EQ(pasted.selected, (NodePath{1, 0, 1}));
    const CodeListItem& moved = nodeAt(list.root, pasted.selected)->item;
    // sameContent holds although the pasted item's compatibility is 0 and the original's was
    // kLabelTooLong. So sameContent does not compare that field, and the flag does not travel
    // through the clipboard.
    EXPECT_TRUE(moved.sameContent(original));
    EXPECT_EQ(moved.compatibility, 0u);
    // The clipboard keeps its own copy.
    nodeAt(list.root, pasted.selected)->item.MapRef = "changed";
    // The clipboard holds its own node, so edits to the pasted item do not reach it, and later
    // pastes give the cut content.
    EXPECT_EQ(clipboard.item()->item.MapRef, "FENCE");
}

// A drop is allowed unless dragged is the root or the target path starts with the dragged path,
// that is, the item itself or anything below it. Dropping onto its own parent, {1,0} onto {1}, is
// allowed.
TEST(Editing, DropTargetsExcludeTheItemAndEverythingBelowIt) {
    struct Case {
        NodePath dragged, target;
        bool allowed;
    };
    for (const Case& c :
         {Case{{1}, {1}, false}, Case{{1}, {1, 0}, false}, Case{{1}, {1, 0, 0}, false},
          Case{{1, 0}, {1}, true}, Case{{0, 0}, {1, 0, 0}, true}, Case{{}, {0}, false}}) {
        EXPECT_EQ(canDropOn(c.dragged, c.target), c.allowed);
    }
}

// Above and Below appear only when the list is unsorted and the target is not the root. As Child
// appears only for a folder or root target, and a drop onto the item or below it gives a menu with
// every entry off.
TEST(Editing, DropMenuEntries) {
    struct Case {
        const char* name;
        bool sorted;
        NodePath dragged, target;
        DropMenu expected;  // moveAbove, moveBelow, moveAsChild, copyAbove, copyBelow, copyAsChild
    };
    const Case cases[] = {
        // A code onto another code: no Insert as Child.
        {"code onto code", false, {0, 0}, {2}, {true, true, false, true, true, false}},
        // A code onto its sibling: no Copy above or below, in its own folder.
        {"code onto sibling", false, {0, 0}, {0, 1}, {true, true, false, false, false, false}},
        {"code onto folder", false, {0, 0}, {1}, {true, true, true, true, true, true}},
        {"folder onto sibling", false, {0}, {2}, {true, true, false, true, true, false}},
        {"sorted", true, {0, 0}, {1}, {false, false, true, false, false, true}},
        {"onto the root", false, {0, 0}, {}, {false, false, true, false, false, true}},
        {"onto itself", false, {1}, {1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeList list = sample();
        list.sorted = c.sorted ? 1 : 0;
        const DropMenu menu = dropMenu(list, c.dragged, c.target);
        EXPECT_EQ(menu.moveAbove, c.expected.moveAbove);
        EXPECT_EQ(menu.moveBelow, c.expected.moveBelow);
        EXPECT_EQ(menu.moveAsChild, c.expected.moveAsChild);
        EXPECT_EQ(menu.copyAbove, c.expected.copyAbove);
        EXPECT_EQ(menu.copyBelow, c.expected.copyBelow);
        EXPECT_EQ(menu.copyAsChild, c.expected.copyAsChild);
    }
}

// Selected paths are taken after the dragged item leaves its old place. Moving A below C gives
// {2}, since C has shifted to index 1, and moving A into B gives {0,1}, since B has shifted to
// index 0.
TEST(Editing, RightDropPlacesMovesAndCopies) {
    struct Case {
        const char* name;
        NodePath dragged, target;
        DropAction action;
        DropPlace place;
        NodePath selected;
        Labels root, a, b;  // children of the root, A and B afterwards
    };
    using enum DropAction;
    using enum DropPlace;
    const Case cases[] = {
        {"move above", {2}, {0}, Move, Above, {0}, {"C", "A", "B"}, {"X", "Y"}, {"Z"}},
        {"move below in the same folder",
         {0, 0},
         {0, 1},
         Move,
         Below,
         {0, 1},
         {"A", "B", "C"},
         {"Y", "X"},
         {"Z"}},
        {"move below a later sibling",
         {0},
         {2},
         Move,
         Below,
         {2},
         {"B", "C", "A"},
         {"X", "Y"},
         {"Z"}},
        {"move as child", {0, 1}, {1}, Move, AsChild, {1, 1}, {"A", "B", "C"}, {"X"}, {"Z", "Y"}},
        {"move a folder into a later folder",
         {0},
         {1},
         Move,
         AsChild,
         {0, 1},
         {"B", "C"},
         {"X", "Y"},
         {"Z", "A"}},
        {"copy as child", {2}, {0}, Copy, AsChild, {0, 2}, {"A", "B", "C"}, {"X", "Y", "C"}, {"Z"}},
        {"copy below",
         {0, 0},
         {1, 0},
         Copy,
         Below,
         {1, 1},
         {"A", "B", "C"},
         {"X", "Y"},
         {"Z", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeList list = sample();
        const EditResult result = dropItem(list, c.dragged, c.target, c.action, c.place);
        ASSERT_TRUE(result.done) << result.message;
        EXPECT_EQ(result.selected, c.selected);
        EXPECT_TRUE(list.modified);
        EXPECT_EQ(labels(list, {}), c.root);
        const CodeListNode* a = nullptr;
        const CodeListNode* b = nullptr;
        // Moves change indices, so A and B are found by label. When A has been moved into B, it is
        // B's last child.
        for (const CodeListNode& child : list.root.children) {
            a = child.label == "A" ? &child : a;
            b = child.label == "B" ? &child : b;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(childLabels(*b), c.b);
        if (a == nullptr) {
            a = &b->children.back();
        }
        EXPECT_EQ(childLabels(*a), c.a);
    }
}

TEST(Editing, DropsRefuseDuplicatesAndDisabledEntriesLeavingTheTree) {
    struct Case {
        const char* name;
        NodePath dragged, target;
        DropAction action;
        DropPlace place;
        std::string message;
    };
    using enum DropAction;
    using enum DropPlace;
    const Case cases[] = {
        {"copy into the same folder",
         {0, 0},
         {0},
         Copy,
         AsChild,
         "Can't copy the item [X]. There is a duplicate item in the target."},
        {"move to a folder with the label",
         {2},
         {1},
         Move,
         AsChild,
         "Can't move the item [C]. There is a duplicate item in the target."},
        {"as child of a code", {0, 0}, {2}, Move, AsChild, ""},
        {"copy beside its sibling", {0, 0}, {0, 1}, Copy, Above, ""},
        {"into itself", {1}, {1, 0}, Move, AsChild, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeList list = sample();
        // Each case first gives B a code C, so moving root C into B meets a duplicate.
        nodeAt(list.root, {1})->children.push_back(code("C"));
        const CodeList before = list;
        // A duplicate gives a message naming the item and the action. An entry the drop menu
        // disables (As Child onto a code, a copy beside a sibling, a drop into its own subtree)
        // fails with an empty message. Either way, the tree and modified stay as they were.
        const EditResult result = dropItem(list, c.dragged, c.target, c.action, c.place);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(list.modified);
        EXPECT_TRUE(sameTree(list.root, before.root));
    }
}

TEST(Editing, LeftDropMovesToTheEndOfAFolderOnly) {
    CodeList list = sample();
    // A left drop onto a code is refused.
    EXPECT_FALSE(dropItemLeft(list, {0, 0}, {2}).done);  // onto a code
    EXPECT_FALSE(list.modified);
    // A left drop onto its own folder moves the item to that folder's end.
    const EditResult moved = dropItemLeft(list, {0, 0}, {0});  // its own folder: to the end
    EXPECT_TRUE(moved.done);
    EXPECT_EQ(labels(list, {0}), (Labels{"Y", "X"}));
    nodeAt(list.root, {1, 0})->children.push_back(code("C"));
    const EditResult refused = dropItemLeft(list, {2}, {1, 0});
    // The duplicate check and its wording match the right-button move, and nothing is reordered on
    // refusal.
    EXPECT_EQ(refused.message, "Can't move the item [C]. There is a duplicate item in the target.");
    EXPECT_EQ(labels(list, {}), (Labels{"A", "B", "C"}));
}

TEST(Editing, ARightDragCopyIsIndependentOfItsOriginal) {
    CodeList list = sample();
    // The copy of folder A lands in B as {1,1}, and its children are copied with it.
    const EditResult copied = dropItem(list, {0}, {1}, DropAction::Copy, DropPlace::AsChild);
    ASSERT_TRUE(copied.done);
    ASSERT_EQ(copied.selected, (NodePath{1, 1}));
    // Editing the copy's X leaves the original X blank, and deleting the original A leaves the
    // copy whole, so the copy shares nothing with its source.
    updateItem(list, {1, 1, 0}, [](CodeListItem& item) { item.thirdText = "edited"; });
    EXPECT_EQ(nodeAt(list.root, {0, 0})->item.thirdText, "");
    ASSERT_TRUE(deleteItem(list, {0}).done);
    // After A is removed, B is at index 0, so the copy is now at {0,1}.
    EXPECT_EQ(labels(list, {0, 1}), (Labels{"X", "Y"}));
    EXPECT_EQ(nodeAt(list.root, {0, 1, 0})->item.thirdText, "edited");
}

// dropRows takes the folder, the row indices in its item list, the target path, an action and a
// place. Rows X at 0 and V at 2, moved below Y, keep their relative order, and the selection is
// the first moved row.
TEST(Editing, ItemListRowsMoveAndCopyTogether) {
    CodeList list = sample();
    list.root.children[0].children.push_back(code("V"));  // A: X, Y, V
    // Within the list: X and V below Y.
    EditResult result = dropRows(list, {0}, {2, 0}, {0, 1}, DropAction::Move, DropPlace::Below);
    ASSERT_TRUE(result.done);
    EXPECT_EQ(labels(list, {0}), (Labels{"Y", "X", "V"}));
    EXPECT_EQ(result.selected, (NodePath{0, 1}));
    // Onto the tree: copies of Y and V into B.
    result = dropRows(list, {0}, {0, 2}, {1}, DropAction::Copy, DropPlace::AsChild);
    ASSERT_TRUE(result.done);
    // Rows 0 and 2 are now Y and V; copies are appended to B and the source rows stay.
    EXPECT_EQ(labels(list, {1}), (Labels{"Z", "Y", "V"}));
    EXPECT_EQ(labels(list, {0}), (Labels{"Y", "X", "V"}));
    // Again: a duplicate.
    const CodeList before = list;
    // Rows 1 and 2 are X and V. V already sits in B, so the whole drop is refused and not even X
    // moves.
    result = dropRows(list, {0}, {1, 2}, {1}, DropAction::Move, DropPlace::AsChild);
    EXPECT_EQ(result.message, "Can't insert the selected codes. There is a duplicate.");
    EXPECT_TRUE(sameTree(list.root, before.root));
    // Moving the folder's rows above a folder of the root.
    result = dropRows(list, {0}, {0, 1}, {2}, DropAction::Move, DropPlace::Above);
    ASSERT_TRUE(result.done);
    EXPECT_EQ(labels(list, {}), (Labels{"A", "B", "Y", "X", "C"}));
    EXPECT_EQ(labels(list, {0}), (Labels{"V"}));
    EXPECT_EQ(result.selected, NodePath{2});
}

TEST(Editing, MoveUpAndDownSwapNeighboursOnlyWhileUnsorted) {
    CodeList list = sample();
    // The first child cannot move up, the last cannot move down, and the root cannot move at all.
    EXPECT_FALSE(canMoveUp(list, {0}));
    EXPECT_FALSE(canMoveDown(list, {2}));
    EXPECT_FALSE(canMoveUp(list, {}));
    EditResult result = moveDown(list, {0});
    EXPECT_EQ(result.selected, NodePath{1});
    EXPECT_EQ(labels(list, {}), (Labels{"B", "A", "C"}));
    // After the first swap the order is B, A, C, so moving C up swaps it with A and selects {1}.
    result = moveUp(list, {2});
    EXPECT_EQ(result.selected, NodePath{1});
    EXPECT_EQ(labels(list, {}), (Labels{"B", "C", "A"}));
    EXPECT_TRUE(list.modified);

    list.sorted = 1;
    // With sorting on, both moveUp and the menu entry are off.
    EXPECT_FALSE(moveUp(list, {1}).done);
    EXPECT_FALSE(treeMenu(list, {1}).canMoveUp);
    list.sorted = 0;
    list.target = 0;  // target 0 is always sorted
    EXPECT_FALSE(canMoveDown(list, {0}));
}

TEST(Editing, TreeMenuAndLimitsFollowTheItemAndTarget) {
    CodeList list = sample();
    // Folder entries show for the root and for folders only.
    EXPECT_TRUE(treeMenu(list, {}).folderEntries);
    EXPECT_TRUE(treeMenu(list, {0}).folderEntries);
    EXPECT_FALSE(treeMenu(list, {2}).folderEntries);
    EXPECT_TRUE(treeMenu(list, {2}).canRename);
    struct Case {
        std::int32_t target;
        int code, folder, help;
        bool rename;
    };
    // A limit of 0 means no limit: target 3 for labels, and every target but 2 for help. On target
    // 2 the folder's Rename entry is off.
    for (const Case& c : {Case{0, 12, 12, 0, true}, Case{1, 16, 16, 0, true},
                          Case{2, 16, 16, 42, false}, Case{3, 0, 0, 0, true}}) {
        list.target = c.target;
        EXPECT_EQ(labelLimit(list, {2}), c.code);
        EXPECT_EQ(labelLimit(list, {0}), c.folder);
        EXPECT_EQ(helpLimit(list), c.help);
        EXPECT_EQ(treeMenu(list, {0}).canRename, c.rename);
    }
}

}  // namespace
}  // namespace tagsmith
