/*
 * Runs the code list window's editing commands on the CodeList tree, addressing each node by a
 * NodePath of child indexes. nodeAt resolves paths. The helpers placeChild, takeNode and relabel
 * do the inserting, removing and relabelling, and each of them sets list.modified. The commands
 * check their input with nodeAt, isFolderAt, canDropOn and the drop menus, and refuse before
 * changing the tree. A removal shifts the indexes of later siblings, so paths and positions worked
 * out before a removal are corrected with afterRemoval or by lowering the insert position.
 */
#include "editing.h"

#include <algorithm>
#include <set>

#include "linvale/platform/text.h"

namespace tagsmith {

namespace {

using linvale::platform::strprintf;

// Callers pass a non-empty path, since the root has no parent.
NodePath parentOf(const NodePath& path) {
    return NodePath(path.begin(), path.end() - 1);
}

// The folder path is taken by value, so the caller's path is left alone; childOf({2}, 5) gives {2,
// 5}.
NodePath childOf(NodePath folder, std::size_t index) {
    folder.push_back(index);
    return folder;
}

// Compares by address, so `except` (the item being renamed or moved) never counts as its own
// duplicate; with null, every child counts.
bool hasLabel(const CodeListNode& folder, std::string_view label, const CodeListNode* except) {
    return std::any_of(
        folder.children.begin(), folder.children.end(),
        [&](const CodeListNode& child) { return &child != except && child.label == label; });
}

// A path after the node at `removed` has left the tree: the later siblings
// of the removed node and everything below them move up by one.
NodePath afterRemoval(NodePath path, const NodePath& removed) {
    // `removed` must be non-empty; `level` is the depth at which its siblings are indexed.
    const std::size_t level = removed.size() - 1;
    // A path shifts only when it shares the removed node's parent prefix and lies past it at
    // `level`: removing {2,1} turns {2,3,0} into {2,2,0} and leaves {3,0} and {2,0} as they were.
    if (path.size() > level && std::equal(removed.begin(), removed.end() - 1, path.begin()) &&
        path[level] > removed[level]) {
        --path[level];
    }
    return path;
}

// Places `node` in `folder`: at `position` (clamped), or at its place in the
// order when the list is sorted. Gives the node's path.
NodePath placeChild(CodeList& list, const NodePath& folder, CodeListNode node,
                    std::size_t position) {
    // The folder must exist. In a sorted list the requested position is replaced by
    // sortedPosition's answer among the current children.
    CodeListNode& parent = *nodeAt(list.root, folder);
    if (list.sorted != 0) {
        position = sortedPosition(parent.children, node.label);
    }
    // The clamp lets callers pass any position, even one past the end.
    position = std::min(position, parent.children.size());
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(position),
                           std::move(node));
    list.modified = true;
    return childOf(folder, position);
}

// The path must name an existing non-root node. The node is moved out before the erase so that its
// subtree survives; its later siblings shift down by one.
CodeListNode takeNode(CodeList& list, const NodePath& path) {
    CodeListNode& parent = *nodeAt(list.root, parentOf(path));
    const auto at = parent.children.begin() + static_cast<std::ptrdiff_t>(path.back());
    CodeListNode node = std::move(*at);
    parent.children.erase(at);
    list.modified = true;
    return node;
}

// Gives the item a new label (and first text) and re-places it when the
// parent is sorted.
NodePath relabel(CodeList& list, const NodePath& path, const std::string& text) {
    CodeListNode& node = *nodeAt(list.root, path);
    node.label = text;
    node.item.firstText = text;
    list.modified = true;
    // The root has no parent to be sorted in, and an unsorted list keeps the item where it is.
    if (path.empty() || list.sorted == 0) {
        return path;
    }
    const NodePath folder = parentOf(path);
    // Taking the node out first means sortedPosition compares it only with its siblings; the 0 is
    // ignored because the list is sorted.
    return placeChild(list, folder, takeNode(list, path), 0);
}

// The folder that receives a drop and the position there.
std::pair<NodePath, std::size_t> receiver(const CodeList& list, const NodePath& target,
                                          DropPlace place) {
    // As a child, the item goes last in the target. Above or below puts it in the target's parent
    // at the target's index or one past it; target {1,4} with Below gives ({1}, 5).
    if (place == DropPlace::AsChild) {
        return {target, nodeAt(list.root, target)->children.size()};
    }
    return {parentOf(target), target.back() + (place == DropPlace::Below ? 1 : 0)};
}

const char* actionWord(DropAction action) {
    return action == DropAction::Copy ? "copy" : "move";
}

// The enabled entries of a drop menu for items of the folder `origin`.
DropMenu menuFor(const CodeList& list, const NodePath& origin, const NodePath& target) {
    DropMenu menu;
    // Above and Below place the item beside the target, so they need an unsorted list, which keeps
    // the position, and a target that has a parent.
    const bool besideAllowed = list.sorted == 0 && !target.empty();
    const bool intoFolder = isFolderAt(list.root, target);
    menu.moveAbove = menu.moveBelow = besideAllowed;
    menu.moveAsChild = menu.copyAsChild = intoFolder;
    // For a dragged code the origin is its parent, so a copy beside a sibling would repeat its
    // label in the same folder.
    const bool inOrigin = !target.empty() && parentOf(target) == origin;
    menu.copyAbove = menu.copyBelow = besideAllowed && !inOrigin;
    return menu;
}

}  // namespace

// Walks down one index per level. An index past a folder's children gives null, and the empty path
// gives the root.
CodeListNode* nodeAt(CodeListNode& root, const NodePath& path) {
    CodeListNode* node = &root;
    for (const std::size_t index : path) {
        if (index >= node->children.size()) {
            return nullptr;
        }
        node = &node->children[index];
    }
    return node;
}

const CodeListNode* nodeAt(const CodeListNode& root, const NodePath& path) {
    // Reuses the mutable walk, which only reads, and returns its result as const.
    return nodeAt(const_cast<CodeListNode&>(root), path);
}

bool isFolderAt(const CodeListNode& root, const NodePath& path) {
    const CodeListNode* node = nodeAt(root, path);
    return node != nullptr && (path.empty() || !node->item.isCode());
}

NodePath currentFolder(const CodeListNode& root, const NodePath& selected) {
    if (nodeAt(root, selected) == nullptr) {
        return {};
    }
    // An unresolved selection falls back to the root. A selected code's path is never empty,
    // because the root counts as a folder, so it has a parent.
    return isFolderAt(root, selected) ? selected : parentOf(selected);
}

NodePath folderBeside(const NodePath& selected) {
    return selected.empty() ? selected : parentOf(selected);
}

bool isSelfOrBelow(const NodePath& path, const NodePath& ancestor) {
    // A prefix test: ancestor {1} matches {1} and {1,2} but not {2}, and the empty ancestor
    // matches every path.
    return path.size() >= ancestor.size() &&
           std::equal(ancestor.begin(), ancestor.end(), path.begin());
}

std::string newItemName(const std::vector<std::string>& taken, std::string_view stem) {
    // With taken {"NEW_CODE0","NEW_CODE2"} and the stem "NEW_CODE", the loop returns "NEW_CODE1".
    const std::set<std::string> labels(taken.begin(), taken.end());
    for (std::size_t n = 0;; ++n) {
        std::string name = std::string(stem) + std::to_string(n);
        if (labels.count(name) == 0) {
            return name;
        }
    }
}

std::vector<std::string> childLabels(const CodeListNode& folder) {
    std::vector<std::string> labels;
    labels.reserve(folder.children.size());
    for (const CodeListNode& child : folder.children) {
        labels.push_back(child.label);
    }
    return labels;
}

int labelLimit(const CodeList& list, const NodePath& path) {
    // A target index outside kTargets gives 0, which means no limit.
    if (list.target < 0 || list.target >= kTargetCount) {
        return 0;
    }
    const Target& target = kTargets[static_cast<std::size_t>(list.target)];
    return isFolderAt(list.root, path) ? target.maxFolderLabel : target.maxCodeLabel;
}

int helpLimit(const CodeList& list) {
    if (list.target < 0 || list.target >= kTargetCount) {
        return 0;
    }
    return kTargets[static_cast<std::size_t>(list.target)].maxHelp;
}

EditResult addItem(CodeList& list, const NodePath& folder, bool isFolder) {
    if (!isFolderAt(list.root, folder)) {
        return {false, {}, folder};
    }
    const CodeListNode& parent = *nodeAt(list.root, folder);
    // The name is checked against the folder's current children, so it is unique there.
    const std::string name =
        newItemName(childLabels(parent), isFolder ? kNewFolderStem : kNewCodeStem);
    CodeListNode node{name, newItem(isFolder ? 1 : 0), {}};
    node.item.firstText = name;
    const std::size_t end = parent.children.size();
    // `end` is read before the insert; in a sorted list placeChild replaces it.
    return {true, {}, placeChild(list, folder, std::move(node), end)};
}

EditResult renameItem(CodeList& list, const NodePath& path, const std::string& text) {
    const CodeListNode* node = nodeAt(list.root, path);
    // A missing node, an empty text or an unchanged label is refused without a message.
    if (node == nullptr || text.empty() || text == node->label) {
        return {false, {}, path};
    }
    // The root has no siblings; any other item is checked against its siblings, not counting
    // itself.
    if (!path.empty() && hasLabel(*nodeAt(list.root, parentOf(path)), text, node)) {
        return {false, strprintf("SubTree \"%s\" already exists.", text.c_str()), path};
    }
    return {true, {}, relabel(list, path, text)};
}

EditResult setFirstText(CodeList& list, const NodePath& path, const std::string& text,
                        TextEditor editor) {
    const CodeListNode* node = nodeAt(list.root, path);
    // Unlike renameItem, an empty text is not refused here; only an unchanged first text is.
    if (node == nullptr || text == node->item.firstText) {
        return {false, {}, path};
    }
    if (!path.empty() && hasLabel(*nodeAt(list.root, parentOf(path)), text, node)) {
        const char* format = editor == TextEditor::CodePage     ? "Code [%s] already exists."
                             : editor == TextEditor::FolderPage ? "SubTree [%s] already exists."
                                                                : "Code \"%s\" already defined.";
        return {false, strprintf(format, text.c_str()), path};
    }
    return {true, {}, relabel(list, path, text)};
}

bool updateItem(CodeList& list, const NodePath& path,
                const std::function<void(CodeListItem&)>& change) {
    CodeListNode* node = nodeAt(list.root, path);
    if (node == nullptr) {
        return false;
    }
    // The callback edits a copy, so the node is untouched when the edit turns out to change
    // nothing.
    CodeListItem edited = node->item;
    change(edited);
    // Undoes any change the callback made to firstText, so the first text changes only through
    // relabel.
    edited.firstText = node->item.firstText;
    // When sameContent reports no change, list.modified stays as it was.
    if (edited.sameContent(node->item)) {
        return false;
    }
    node->item = std::move(edited);
    list.modified = true;
    return true;
}

EditResult deleteItem(CodeList& list, const NodePath& path) {
    if (path.empty() || nodeAt(list.root, path) == nullptr) {
        return {false, {}, path};
    }
    takeNode(list, path);
    // The parent's path stays valid, because only later siblings of the removed node shift.
    return {true, {}, parentOf(path)};
}

CodeListNode copySubtree(const CodeListNode& node) {
    CodeListNode copy{node.label, copyItem(node.item), {}};
    copy.children.reserve(node.children.size());
    for (const CodeListNode& child : node.children) {
        copy.children.push_back(copySubtree(child));
    }
    return copy;
}

// The hidden root is a folder item (type 1).
Clipboard::Clipboard() : m_tree{std::string(kClipboardRootLabel), newItem(1), {}} {}

void Clipboard::put(const CodeListNode& node) {
    // Clearing first keeps only the item put last.
    m_tree.children.clear();
    m_tree.children.push_back(copySubtree(node));
}

bool copyToClipboard(const CodeList& list, const NodePath& path, Clipboard& clipboard) {
    const CodeListNode* node = nodeAt(list.root, path);
    if (node == nullptr) {
        return false;
    }
    clipboard.put(*node);
    return true;
}

EditResult cutToClipboard(CodeList& list, const NodePath& path, Clipboard& clipboard) {
    // The root check comes first, so a refused cut leaves the clipboard as it was. The copy must
    // come before the delete.
    if (path.empty() || !copyToClipboard(list, path, clipboard)) {
        return {false, {}, path};
    }
    return deleteItem(list, path);
}

EditResult paste(CodeList& list, const NodePath& folder, const Clipboard& clipboard) {
    if (clipboard.empty() || !isFolderAt(list.root, folder)) {
        return {false, {}, folder};
    }
    // A fresh copy is made for each paste, so one clipboard item can be pasted many times.
    CodeListNode node = copySubtree(*clipboard.item());
    const CodeListNode& parent = *nodeAt(list.root, folder);
    if (hasLabel(parent, node.label, nullptr)) {
        const std::string base = node.label;
        // With "A" and "A--0" already in the folder, the pasted item becomes "A--1".
        for (int n = 0;; ++n) {
            std::string label = strprintf("%s--%d", base.c_str(), n);
            if (!hasLabel(parent, label, nullptr)) {
                node.label = std::move(label);
                break;
            }
        }
    }
    // The first text follows the label even when no suffix was added.
    node.item.firstText = node.label;
    const std::size_t end = parent.children.size();
    return {true, {}, placeChild(list, folder, std::move(node), end)};
}

bool canDrag(const NodePath& dragged) {
    return !dragged.empty();
}

bool canDropOn(const NodePath& dragged, const NodePath& target) {
    // Dropping onto the item itself or onto its own subtree would place a node inside itself.
    return canDrag(dragged) && !isSelfOrBelow(target, dragged);
}

bool DropMenu::enabled(DropAction action, DropPlace place) const {
    const bool copy = action == DropAction::Copy;
    switch (place) {
        case DropPlace::Above:
            return copy ? copyAbove : moveAbove;
        case DropPlace::Below:
            return copy ? copyBelow : moveBelow;
        case DropPlace::AsChild:
            return copy ? copyAsChild : moveAsChild;
    }
    return false;
}

DropMenu dropMenu(const CodeList& list, const NodePath& dragged, const NodePath& target) {
    // Any unresolved path gives a menu with every entry off, so dropItem refuses the drop.
    if (!canDropOn(dragged, target) || nodeAt(list.root, dragged) == nullptr ||
        nodeAt(list.root, target) == nullptr) {
        return {};
    }
    return menuFor(list, currentFolder(list.root, dragged), target);
}

EditResult dropItem(CodeList& list, const NodePath& dragged, const NodePath& target,
                    DropAction action, DropPlace place) {
    if (!dropMenu(list, dragged, target).enabled(action, place)) {
        return {false, {}, dragged};
    }
    const CodeListNode& node = *nodeAt(list.root, dragged);
    auto [folder, position] = receiver(list, target, place);
    // A moved item leaves its old place, so its own label is no duplicate; a copy keeps the
    // original, so every child counts.
    const CodeListNode* self = action == DropAction::Move ? &node : nullptr;
    if (hasLabel(*nodeAt(list.root, folder), node.label, self)) {
        return {false,
                strprintf("Can't %s the item [%s]. There is a duplicate item in the target.",
                          actionWord(action), node.label.c_str()),
                dragged};
    }
    if (action == DropAction::Copy) {
        // copySubtree reads `node` before the insert can reallocate its vector.
        return {true, {}, placeChild(list, folder, copySubtree(node), position)};
    }
    // In the same folder, removing the item from a lower index moves the insert point down:
    // dragged {0,1} dropped below {0,3} gives position 4, then 3.
    if (folder == parentOf(dragged) && dragged.back() < position) {
        --position;
    }
    // The receiving folder's path was worked out before the removal. If it is a later sibling of
    // the dragged item, or lies below one, it moves up: dragging {1} into {3} gives {2}.
    folder = afterRemoval(folder, dragged);
    CodeListNode moved = takeNode(list, dragged);
    return {true, {}, placeChild(list, folder, std::move(moved), position)};
}

EditResult dropItemLeft(CodeList& list, const NodePath& dragged, const NodePath& target) {
    // A code target is refused here. A folder target still goes through dropItem's menu and
    // duplicate checks.
    if (!canDropOn(dragged, target) || nodeAt(list.root, dragged) == nullptr ||
        !isFolderAt(list.root, target)) {
        return {false, {}, dragged};
    }
    return dropItem(list, dragged, target, DropAction::Move, DropPlace::AsChild);
}

EditResult dropRows(CodeList& list, const NodePath& folder, std::vector<std::size_t> rows,
                    const NodePath& target, DropAction action, DropPlace place) {
    const CodeListNode* origin = nodeAt(list.root, folder);
    // Sorting and removing duplicates lets rows.back() bound the check below, and lets
    // binary_search and lower_bound work on rows.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // isFolderAt runs first, so `origin` is dereferenced only when the folder exists.
    if (!isFolderAt(list.root, folder) || rows.empty() || rows.back() >= origin->children.size() ||
        nodeAt(list.root, target) == nullptr) {
        return {false, {}, folder};
    }
    for (const std::size_t row : rows) {
        if (!canDropOn(childOf(folder, row), target)) {
            return {false, {}, folder};
        }
    }
    if (!menuFor(list, folder, target).enabled(action, place)) {
        return {false, {}, folder};
    }
    auto [receiving, position] = receiver(list, target, place);
    const CodeListNode& into = *nodeAt(list.root, receiving);
    const bool sameFolder = receiving == folder;
    for (const std::size_t row : rows) {
        const std::string& label = origin->children[row].label;
        for (std::size_t i = 0; i < into.children.size(); ++i) {
            // In a Move, a child of the same folder that is itself being dragged will leave, so it
            // is no duplicate.
            const bool dragged = sameFolder && std::binary_search(rows.begin(), rows.end(), i);
            if (into.children[i].label == label && !(action == DropAction::Move && dragged)) {
                return {false, std::string(kRowsDuplicate), folder};
            }
        }
    }
    // The label is copied, not referenced, because its row is moved or copied later. Labels are
    // unique within a folder, so the loop at the end finds the first placed item by this label.
    const std::string first = origin->children[rows.front()].label;
    std::vector<CodeListNode> placed;
    if (action == DropAction::Copy) {
        for (const std::size_t row : rows) {
            placed.push_back(copySubtree(origin->children[row]));
        }
    } else {
        if (sameFolder) {
            // Each dragged row before the position shifts it down on removal: rows {1,3} with
            // position 4 gives 4 − 2 = 2.
            position -= static_cast<std::size_t>(
                std::lower_bound(rows.begin(), rows.end(), position) - rows.begin());
        }
        // Removing from the highest row down keeps the lower indexes valid, and inserting at the
        // front keeps the rows' original order in `placed`.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            const NodePath path = childOf(folder, *row);
            receiving = afterRemoval(receiving, path);
            placed.insert(placed.begin(), takeNode(list, path));
        }
    }
    for (CodeListNode& node : placed) {
        // Each node goes right after the one placed before it, even in a sorted list, where
        // placeChild picks the place.
        position = placeChild(list, receiving, std::move(node), position).back() + 1;
    }
    const CodeListNode& result = *nodeAt(list.root, receiving);
    for (std::size_t i = 0; i < result.children.size(); ++i) {
        if (result.children[i].label == first) {
            return {true, {}, childOf(receiving, i)};
        }
    }
    return {true, {}, receiving};
}

bool canMoveUp(const CodeList& list, const NodePath& path) {
    // Also off when list.target is 0, and for a first child.
    return list.sorted == 0 && list.target != 0 && !path.empty() && path.back() > 0 &&
           nodeAt(list.root, path) != nullptr;
}

bool canMoveDown(const CodeList& list, const NodePath& path) {
    if (list.sorted != 0 || list.target == 0 || path.empty() ||
        nodeAt(list.root, path) == nullptr) {
        return false;
    }
    return path.back() + 1 < nodeAt(list.root, parentOf(path))->children.size();
}

EditResult moveUp(CodeList& list, const NodePath& path) {
    if (!canMoveUp(list, path)) {
        return {false, {}, path};
    }
    CodeListNode& parent = *nodeAt(list.root, parentOf(path));
    // Swapping within one folder keeps its set of labels, so no duplicate test is needed.
    std::swap(parent.children[path.back()], parent.children[path.back() - 1]);
    list.modified = true;
    return {true, {}, childOf(parentOf(path), path.back() - 1)};
}

EditResult moveDown(CodeList& list, const NodePath& path) {
    if (!canMoveDown(list, path)) {
        return {false, {}, path};
    }
    CodeListNode& parent = *nodeAt(list.root, parentOf(path));
    std::swap(parent.children[path.back()], parent.children[path.back() + 1]);
    list.modified = true;
    return {true, {}, childOf(parentOf(path), path.back() + 1)};
}

TreeMenu treeMenu(const CodeList& list, const NodePath& path) {
    TreeMenu menu;
    if (nodeAt(list.root, path) == nullptr) {
        return menu;
    }
    menu.folderEntries = isFolderAt(list.root, path);
    menu.canDelete = !path.empty();
    menu.canMoveUp = canMoveUp(list, path);
    menu.canMoveDown = canMoveDown(list, path);
    // Rename is offered for every list.target other than 2.
    menu.canRename = list.target != 2;
    return menu;
}

}  // namespace tagsmith
