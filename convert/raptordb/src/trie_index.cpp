/*
 * Holds an index trie as a vector of 6-byte cells and keeps it in step with its file. load reads
 * and size-checks the whole file, insert and find walk the cells from the root in cell 1, and
 * fileBytes and save write the cells back. insert first asks cellsNeeded, which walks the same
 * path without changing anything, so a key that would pass 65536 cells or meets damaged cells is
 * refused before any change. Cells are only appended or overwritten in place, so cell numbers held
 * in other cells stay valid. m_changed, set by insert and cleared by load and by a successful
 * save, decides whether save writes.
 */
#include "trie_index.h"

#include <algorithm>

#include "file_io.h"

namespace raptordb {

namespace {

// Flag bits in byte 1 of a cell.
constexpr std::uint8_t kKeyEnds = 0x04;
constexpr std::uint8_t kHasValues = 0x08;
constexpr std::uint8_t kValueList = 0x10;

}  // namespace

bool TrieIndex::load(const std::filesystem::path& path) {
    m_cells.clear();
    m_changed = false;
    std::vector<std::uint8_t> bytes;
    // Fewer than four bytes cannot hold the two header words.
    if (!readWholeFile(path, bytes) || bytes.size() < 4) {
        return false;
    }
    const std::size_t blocks = bytes[0] | (bytes[1] << 8);
    const std::size_t used = bytes[2] | (bytes[3] << 8);
    std::size_t cells = 0;
    // An empty index is exactly the four header bytes, with both words zero.
    if (blocks == 0) {
        if (used != 0 || bytes.size() != 4) {
            return false;
        }
    } else {
        // The last block of a non-empty file must use 1 to 256 cells. For example, 300 cells are
        // stored as blocks 2, used 44, in a file of 4 + 300 × 6 = 1804 bytes.
        if (used == 0 || used > kCellsPerBlock) {
            return false;
        }
        cells = (blocks - 1) * kCellsPerBlock + used;
        if (cells > kMaxCells || bytes.size() != 4 + cells * kCellBytes) {
            return false;
        }
    }
    m_cells.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(4 + i * kCellBytes), kCellBytes,
                    m_cells[i].begin());
    }
    return true;
}

std::vector<std::uint8_t> TrieIndex::fileBytes() const {
    const std::size_t n = m_cells.size();
    // This is the inverse of load. 256 cells give blocks 1 and used 256 rather than blocks 2 and
    // used 0. 65536 cells give blocks 256, which still fits the 16-bit word.
    const std::size_t blocks = (n + kCellsPerBlock - 1) / kCellsPerBlock;
    const std::size_t used = n == 0 ? 0 : n - (blocks - 1) * kCellsPerBlock;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4 + n * kCellBytes);
    bytes.push_back(static_cast<std::uint8_t>(blocks & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(blocks >> 8));
    bytes.push_back(static_cast<std::uint8_t>(used & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(used >> 8));
    for (const Cell& cell : m_cells) {
        bytes.insert(bytes.end(), cell.begin(), cell.end());
    }
    return bytes;
}

bool TrieIndex::save(const std::filesystem::path& path, bool force) {
    // With no change and no force, nothing is written and the call counts as a success.
    if (!m_changed && !force) {
        return true;
    }
    if (!replaceFile(path, fileBytes())) {
        return false;
    }
    // The changed mark is cleared only after the file was replaced, so after a failed write the
    // next save tries again.
    m_changed = false;
    return true;
}

long TrieIndex::cellsNeeded(std::span<const std::uint8_t> key) const {
    const long m = static_cast<long>(key.size());
    if (m == 0) {
        return -1;
    }
    // Once a new cell holds byte i, every later byte takes one new cell, and
    // the key end a value cell, its companion and a value-list cell.
    const auto fresh = [m](long i) { return 1 + (m - 1 - i) + 3; };
    // An empty index also needs cell 0 and the root, so a 3-byte key takes 1 + fresh(0) = 1 + 1 +
    // 2 + 3 = 7 cells.
    if (m_cells.empty()) {
        return 1 + fresh(0);
    }
    std::uint32_t cur = 1;
    long i = 0;
    // The step bound is longer than any walk through sound cells, so a cycle of links ends as -1
    // instead of looping.
    for (std::size_t steps = 0; steps <= m_cells.size() + key.size(); ++steps) {
        if (!valid(cur)) {
            return -1;
        }
        const Cell& cell = m_cells[cur];
        // A value-list cell stands in a key end's child slot. Its word 1 holds the child the cell
        // had before, so the walk continues there with the same key byte.
        if (isValueList(cell)) {
            cur = word(cell, 1);
            if (cur == 0) {
                return fresh(i);
            }
            continue;
        }
        if (cell[0] < key[i]) {
            cur = word(cell, 1);
            if (cur == 0) {
                return fresh(i);
            }
            continue;
        }
        // A larger byte means key byte i is absent. insert then copies this cell to one new cell,
        // which costs the same as adding a new sibling.
        if (cell[0] > key[i]) {
            return fresh(i);
        }
        const std::uint32_t child = word(cell, 2);
        // At the key's last byte, a new value and its companion are always needed; a value list is
        // needed only when the child is not one already.
        if (i == m - 1) {
            if (child == 0) {
                return 3;
            }
            if (!valid(child)) {
                return -1;
            }
            if (!isValueList(m_cells[child])) {
                // Values are attached only through a value list.
                return (cell[1] & kHasValues) != 0 ? -1 : 3;
            }
            // The list the value joins must end.
            std::uint32_t value = word(m_cells[child], 2);
            // Following each value through its companion checks that the list the new value joins
            // ends within as many steps as there are cells.
            for (std::size_t n = 0; value != 0; ++n) {
                if (n > m_cells.size() || !valid(value) || !valid(word(m_cells[value], 0))) {
                    return -1;
                }
                value = word(m_cells[word(m_cells[value], 0)], 0);
            }
            return 2;
        }
        // A missing child means bytes i + 1 to m − 1 are all new. fresh(i + 1) counts those m − 1
        // − i cells plus three.
        if (child == 0) {
            return fresh(i + 1);
        }
        cur = child;
        ++i;
    }
    return -1;
}

// The new cell number fits 16 bits because insert keeps the total at 65536 cells or fewer.
std::uint16_t TrieIndex::add(const Cell& cell) {
    m_cells.push_back(cell);
    return static_cast<std::uint16_t>(m_cells.size() - 1);
}

std::uint16_t TrieIndex::addCharacter(std::uint8_t byte) {
    return add(Cell{byte, 0, 0, 0, 0, 0});
}

Status TrieIndex::insert(std::span<const std::uint8_t> key, std::uint32_t address,
                         std::uint16_t sort) {
    // Every cell needed is counted before any change, so a refused key leaves the cells and the
    // changed mark as they were.
    const long needed = cellsNeeded(key);
    if (needed < 0 || m_cells.size() + static_cast<std::size_t>(needed) > kMaxCells) {
        return kWriteFailed;
    }
    m_changed = true;
    const std::size_t m = key.size();
    // The first key creates the all-zero cell 0 and the root, which holds the key's first byte.
    if (m_cells.empty()) {
        add(Cell{});
        addCharacter(key[0]);
    }
    // The walk checked above: every cell on the way exists.
    std::uint16_t cur = 1;
    std::size_t i = 0;
    std::uint16_t end = 0;
    for (;;) {
        // This follows the same path as cellsNeeded. When a value list has no earlier child, key
        // byte i starts a new child list under it.
        if (isValueList(m_cells[cur])) {
            std::uint16_t next = word(m_cells[cur], 1);
            if (next == 0) {
                next = addCharacter(key[i]);
                setWord(m_cells[cur], 1, next);
            }
            cur = next;
            continue;
        }
        const std::uint8_t byte = m_cells[cur][0];
        // Siblings are kept in ascending byte order, so a smaller byte means key byte i lies
        // further along the list or is not in it.
        if (byte < key[i]) {
            std::uint16_t sibling = word(m_cells[cur], 1);
            if (sibling == 0) {
                sibling = addCharacter(key[i]);
                setWord(m_cells[cur], 1, sibling);
            }
            cur = sibling;
            continue;
        }
        if (byte > key[i]) {
            // The new byte takes the old one's place, so that the first
            // cell of a sibling list never moves.
            const std::uint16_t copy = add(m_cells[cur]);
            m_cells[cur] = Cell{key[i], 0, 0, 0, 0, 0};
            setWord(m_cells[cur], 1, copy);
            continue;
        }
        // This cell is marked as a key end, even when it also leads on to longer keys.
        if (i == m - 1) {
            m_cells[cur][1] |= kKeyEnds;
            end = cur;
            break;
        }
        std::uint16_t child = word(m_cells[cur], 2);
        if (child == 0) {
            child = addCharacter(key[i + 1]);
            setWord(m_cells[cur], 2, child);
        }
        cur = child;
        ++i;
    }

    m_cells[end][1] |= kHasValues;
    const std::uint16_t value = add(Cell{});
    const std::uint16_t companion = add(Cell{});
    setWord(m_cells[value], 0, companion);
    // The 32-bit address is split across words 1 and 2, low word first.
    setWord(m_cells[value], 1, static_cast<std::uint16_t>(address & 0xFFFF));
    setWord(m_cells[value], 2, static_cast<std::uint16_t>(address >> 16));
    setWord(m_cells[companion], 1, sort);
    std::uint16_t list = word(m_cells[end], 2);
    // The end cell's child is wrapped in a new value-list cell. That cell keeps the old child in
    // its word 1, so longer keys are still reached.
    if (list == 0 || !isValueList(m_cells[list])) {
        Cell cell{0, kValueList, 0, 0, 0, 0};
        setWord(cell, 1, list);
        list = add(cell);
        setWord(m_cells[end], 2, list);
    }
    // After every value of the same sort value.
    std::uint16_t previous = 0;
    std::uint16_t next = word(m_cells[list], 2);
    // Using <= places the new value after every existing one with the same sort value. For
    // example, sorts 3 and 5 plus a new 5 give the order 3, 5, new 5.
    while (next != 0 && word(m_cells[word(m_cells[next], 0)], 1) <= sort) {
        previous = next;
        next = word(m_cells[word(m_cells[next], 0)], 0);
    }
    setWord(m_cells[companion], 0, next);
    if (previous == 0) {
        setWord(m_cells[list], 2, value);
    } else {
        setWord(m_cells[word(m_cells[previous], 0)], 0, value);
    }
    return kOk;
}

Status TrieIndex::find(std::span<const std::uint8_t> key, std::vector<std::uint32_t>& out) const {
    out.clear();
    // An empty key or an empty index gives no addresses and kOk.
    if (key.empty() || m_cells.empty()) {
        return kOk;
    }
    std::uint32_t cur = 1;
    std::size_t i = 0;
    for (std::size_t steps = 0;; ++steps) {
        if (steps > m_cells.size() + key.size() || !valid(cur)) {
            return kReadFailed;
        }
        const Cell& cell = m_cells[cur];
        if (isValueList(cell)) {
            cur = word(cell, 1);
        } else if (cell[0] < key[i]) {
            cur = word(cell, 1);
        } else if (cell[0] > key[i]) {
            // Siblings are in ascending order, so a larger byte means the key is absent.
            return kOk;
        } else if (i + 1 < key.size()) {
            cur = word(cell, 2);
            ++i;
        } else {
            // A path that carries no values, such as a prefix of longer keys only, gives an empty
            // result.
            if ((cell[1] & kHasValues) == 0) {
                return kOk;
            }
            const std::uint32_t list = word(cell, 2);
            if (!valid(list) || !isValueList(m_cells[list])) {
                return kReadFailed;
            }
            std::uint32_t value = word(m_cells[list], 2);
            for (std::size_t n = 0; value != 0; ++n) {
                const std::uint32_t companion = valid(value) ? word(m_cells[value], 0) : 0;
                // On damage the addresses gathered so far are dropped, so out is either complete
                // or empty.
                if (n >= m_cells.size() || !valid(companion)) {
                    out.clear();
                    return kReadFailed;
                }
                out.push_back(static_cast<std::uint32_t>(word(m_cells[value], 1)) |
                              (static_cast<std::uint32_t>(word(m_cells[value], 2)) << 16));
                value = word(m_cells[companion], 0);
            }
            return kOk;
        }
        // A zero link after a move means there is no sibling or child to follow, so the key is
        // absent.
        if (cur == 0) {
            return kOk;
        }
    }
}

}  // namespace raptordb
