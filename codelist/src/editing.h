// The editing commands of the code list window, on the model alone: adding,
// renaming, deleting, the clipboard, drag and drop and Move Up / Move Down.
// They keep the rules of the tree: labels are unique among the children of
// one folder (codes and folders share one name space), a sorted list keeps
// every folder's children in order, the root is never removed or moved, and
// every change sets the list's modified flag. A refused command leaves the
// tree as it was and gives the message the user sees.
//
// A node is addressed by its path: the child indexes from the root down (the
// root is the empty path). A path stays valid until the tree changes; each
// command gives the path of the item to select afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_list.h"

namespace tagsmith {

using NodePath = std::vector<std::size_t>;

inline constexpr std::string_view kNewCodeStem = "NEW_CODE";
inline constexpr std::string_view kNewFolderStem = "NEW_TREE";
inline constexpr std::string_view kClipboardRootLabel = "Root";

// The node at `path`; null when the path leads nowhere.
CodeListNode* nodeAt(CodeListNode& root, const NodePath& path);
const CodeListNode* nodeAt(const CodeListNode& root, const NodePath& path);

// The root is always a folder, whatever its type says.
bool isFolderAt(const CodeListNode& root, const NodePath& path);

// The folder that commands act in: the selected folder, or the parent of the
// selected code.
NodePath currentFolder(const CodeListNode& root, const NodePath& selected);
// Where "Add Folder" puts the new folder: beside the selected item (in its
// parent), in the root when the root is selected.
NodePath folderBeside(const NodePath& selected);

// True when `path` is `ancestor` or lies below it.
bool isSelfOrBelow(const NodePath& path, const NodePath& ancestor);

// The name of a new item: `stem` followed by the smallest n from 0 that no
// label of `taken` holds.
std::string newItemName(const std::vector<std::string>& taken, std::string_view stem);
std::vector<std::string> childLabels(const CodeListNode& folder);

// The longest label or help text the target allows for the item at `path`
// (0 = no limit).
int labelLimit(const CodeList& list, const NodePath& path);
int helpLimit(const CodeList& list);

// What a command did: `done` when the tree changed, else `message` says why
// it was refused (empty when there is nothing to say); `selected` is the
// item to select.
struct EditResult {
    bool done = false;
    std::string message;
    NodePath selected;
};

// Add Code / Add Folder / Add SubFolder: a new code (type 0) or folder
// (type 1) named "NEW_CODE<n>" / "NEW_TREE<n>" in `folder`, last among its
// children, or at its place in the order when the list is sorted. Refused
// when `folder` is no folder.
EditResult addItem(CodeList& list, const NodePath& folder, bool isFolder);

// Renaming in place: the label and the first text become `text`; refused
// with "SubTree \"%s\" already exists." when another child of the same
// parent has that label. An empty text or the unchanged label changes
// nothing. A sorted parent is sorted again.
EditResult renameItem(CodeList& list, const NodePath& path, const std::string& text);

// Who edits the display code or heading; decides the refusal's words.
enum class TextEditor {
    CodePage,    // "Code [%s] already exists."
    FolderPage,  // "SubTree [%s] already exists."
    ItemList,    // "Code \"%s\" already defined."
};
// The display code of a code or the heading of a folder from a property
// page or the item list: the label follows it, as in renameItem.
EditResult setFirstText(CodeList& list, const NodePath& path, const std::string& text,
                        TextEditor editor);

// Changes the other fields of an item (the label and first text stay);
// the list becomes modified when anything changed.
bool updateItem(CodeList& list, const NodePath& path,
                const std::function<void(CodeListItem&)>& change);

// Removes an item with its subtree; never the root. Selects the parent.
EditResult deleteItem(CodeList& list, const NodePath& path);

// A copy of a subtree: every item with all its fields, without the
// compatibility flags.
CodeListNode copySubtree(const CodeListNode& node);

// The clipboard: a hidden tree whose root "Root" holds the last copied item.
class Clipboard {
  public:
    Clipboard();
    bool empty() const { return m_tree.children.empty(); }
    const CodeListNode* item() const { return empty() ? nullptr : &m_tree.children.front(); }
    void put(const CodeListNode& node);

  private:
    CodeListNode m_tree;
};

// Copy: the clipboard holds a copy of the item at `path` with its subtree.
bool copyToClipboard(const CodeList& list, const NodePath& path, Clipboard& clipboard);
// Cut: Copy, then the item is removed (not the root, which is not cut).
EditResult cutToClipboard(CodeList& list, const NodePath& path, Clipboard& clipboard);
// Paste: a new copy of the clipboard's item, last in `folder` (at its place
// when sorted); a label taken there becomes "<label>--<n>" with the smallest
// free n from 0.
EditResult paste(CodeList& list, const NodePath& folder, const Clipboard& clipboard);

enum class DropAction { Move, Copy };
enum class DropPlace { Above, Below, AsChild };

// An item can be dragged (not the root) onto any item that is not itself
// or below it.
bool canDrag(const NodePath& dragged);
bool canDropOn(const NodePath& dragged, const NodePath& target);

// The entries of the right-button drop menu that are enabled.
struct DropMenu {
    bool moveAbove = false, moveBelow = false, moveAsChild = false;
    bool copyAbove = false, copyBelow = false, copyAsChild = false;
    bool enabled(DropAction action, DropPlace place) const;
};
// Insert as Child needs a folder; Copy above or below is offered only
// outside the dragged item's folder (the dragged folder, or the parent of a
// dragged code); above and below need a sorted-off list and a target other
// than the root.
DropMenu dropMenu(const CodeList& list, const NodePath& dragged, const NodePath& target);

// A right-button drop: the item (Move) or a copy of it (Copy) is placed
// above, below or as the last child of the target. Refused with "Can't
// %s the item [%s]. There is a duplicate item in the target." when the
// receiving folder has another child with the item's label.
EditResult dropItem(CodeList& list, const NodePath& dragged, const NodePath& target,
                    DropAction action, DropPlace place);
// A left-button drop: onto a folder the item moves to the end of its
// children; onto a code nothing happens.
EditResult dropItemLeft(CodeList& list, const NodePath& dragged, const NodePath& target);

// Rows of the item list (children `rows` of `folder`) dropped within the
// list (above or below a row: a move) or onto the tree. Refused with "Can't
// insert the selected codes. There is a duplicate." when the receiving
// folder has another child with the label of a dragged row. Selects the
// first placed item.
EditResult dropRows(CodeList& list, const NodePath& folder, std::vector<std::size_t> rows,
                    const NodePath& target, DropAction action, DropPlace place);

// Move Up / Move Down: before the previous or after the next sibling,
// without the duplicate test; offered only while the list is not sorted.
bool canMoveUp(const CodeList& list, const NodePath& path);
bool canMoveDown(const CodeList& list, const NodePath& path);
EditResult moveUp(CodeList& list, const NodePath& path);
EditResult moveDown(CodeList& list, const NodePath& path);

// The tree's context menu: a code's menu has no Add Code, Add SubFolder,
// Expand All or Collapse All; the root cannot be deleted.
struct TreeMenu {
    bool folderEntries = false;  // Add Code, Add SubFolder, Expand All, Collapse All
    bool canDelete = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool canRename = false;
};
TreeMenu treeMenu(const CodeList& list, const NodePath& path);

// Messages of the editing commands.
inline constexpr std::string_view kDeleteQuestion =
    "Are you sure you want to delete the selected item(s)? There is no undo available.";
inline constexpr std::string_view kRowsDuplicate =
    "Can't insert the selected codes. There is a duplicate.";

}  // namespace tagsmith
