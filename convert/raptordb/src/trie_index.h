// An index file of a field database: a trie of 6-byte cells over the raw
// bytes of a key, whose key ends carry lists of record addresses ordered by
// a sort value (the record's serial number).
//
// File: the number of 256-cell blocks and the cells used in the last block
// (16-bit words), then the blocks of 1536 bytes, the last one stored with
// only its used cells. Cell 0 is all zeros ("none"), cell 1 the root.
// Cells are only ever added at the end, so a cell number never exceeds
// 65535.
//
//   character cell   key byte, flags (0x04 a key ends here, 0x08 values
//                    attached), next sibling, first child
//   value-list cell  0x00 0x10, the child the character cell had before,
//                    first value cell
//   value cell       its companion cell, the record address (32 bits)
//   companion cell   next value cell, sort value, 0
//
// The index works on cells in memory; the file is read whole and written
// back when it changed. Everything read from a file is checked: a cell
// number beyond the cells, or a walk longer than there are cells, is a
// storage failure, never a read out of bounds or an endless loop.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "status.h"

namespace raptordb {

class TrieIndex {
  public:
    static constexpr std::size_t kCellsPerBlock = 256;
    static constexpr std::size_t kCellBytes = 6;
    static constexpr std::size_t kMaxCells = 65536;

    using Cell = std::array<std::uint8_t, kCellBytes>;

    TrieIndex() = default;

    // Reads an index file; false (the index stays empty) when the file
    // cannot be read or its header words disagree with its size.
    bool load(const std::filesystem::path& path);
    // The whole file as stored.
    std::vector<std::uint8_t> fileBytes() const;
    // Writes the file when the index changed since it was loaded or saved
    // (`force` writes it anyway). False when it cannot be written.
    bool save(const std::filesystem::path& path, bool force = false);

    // How many cells inserting `key` adds, or -1 when the cells on its way
    // are damaged (a number beyond the cells, a walk that does not end).
    long cellsNeeded(std::span<const std::uint8_t> key) const;
    // Inserts a value under `key` (at least one byte). kWriteFailed, with
    // the index unchanged, when the cells would exceed 65536 or the cells on
    // the way are damaged.
    Status insert(std::span<const std::uint8_t> key, std::uint32_t address, std::uint16_t sort);
    // The addresses stored under `key`, in list order; kReadFailed when the
    // cells on the way are damaged.
    Status find(std::span<const std::uint8_t> key, std::vector<std::uint32_t>& out) const;

    std::size_t cellCount() const { return m_cells.size(); }
    bool changed() const { return m_changed; }

  private:
    static bool isValueList(const Cell& cell) { return (cell[1] & 0x10) != 0; }
    static std::uint16_t word(const Cell& cell, int i) {
        return static_cast<std::uint16_t>(cell[2 * i] | (cell[2 * i + 1] << 8));
    }
    static void setWord(Cell& cell, int i, std::uint16_t value) {
        cell[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        cell[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint16_t add(const Cell& cell);
    std::uint16_t addCharacter(std::uint8_t byte);
    bool valid(std::uint32_t cell) const { return cell > 0 && cell < m_cells.size(); }

    std::vector<Cell> m_cells;
    bool m_changed = false;
};

}  // namespace raptordb
