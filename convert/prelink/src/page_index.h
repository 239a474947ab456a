// The two index files over the coordinate records (.QCP by point name,
// .QCC by feature code): a 2560-byte header with a directory of 85 entries,
// and pages of 2048 bytes holding up to 511 record numbers in key order.
// The index is read whole, changed in memory and written whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace prelink {

// The keys of the records: a fixed-width field of each 70-byte record of
// the coordinate file's bytes.
struct KeySource {
    const std::vector<std::uint8_t>* records = nullptr;  // the whole .QCD
    std::size_t offset = 0;                              // of the key in a record
    std::size_t width = 0;                               // 16 names, 24 codes
    const std::uint8_t* key(std::uint32_t record) const;
    std::uint32_t count() const;
};

class PageIndex {
  public:
    static constexpr std::size_t kHeaderBytes = 2560;
    static constexpr std::size_t kPageBytes = 2048;
    static constexpr std::size_t kPageKeys = 511;
    static constexpr std::size_t kEntries = 85;
    static constexpr std::size_t kEntryBytes = 30;
    static constexpr std::size_t kFirstKeyBytes = 24;

    enum Kind : std::uint8_t { Names = 0, Codes = 1 };
    enum class Read { Ok, WrongMagic, Damaged };
    enum class Insert { Done, Present, Full };

    // An empty index: the pages of the 85 entries numbered 0 to 84.
    PageIndex(Kind kind, KeySource keys);
    // Reads an index file; `out` is set only when Ok. Damaged: short, too
    // many entries or keys, a page beyond the file or twice in use, a
    // record number outside the records or twice, keys out of order.
    static Read parse(std::span<const std::uint8_t> bytes, Kind kind, KeySource keys,
                      std::optional<PageIndex>& out);
    std::vector<std::uint8_t> serialize() const;

    // Enters a record under its key. Names are unique (Present refuses a
    // name already there); equal codes follow in record number order. A
    // full page is split into the next free entry; when no entry is free,
    // keys move over to the nearest page with room. Full: all 85 pages hold
    // 511 keys.
    Insert insert(std::uint32_t record);
    // Takes a record out (found by its current key); false when it is not
    // where its key says (the index does not match the records).
    bool remove(std::uint32_t record);
    // The record stored under `key` (width bytes), if any.
    std::optional<std::uint32_t> find(const std::uint8_t* key) const;

    // The key counts of the pages, in directory order.
    std::vector<std::size_t> pageSizes() const;
    // The record numbers in key order.
    std::vector<std::uint32_t> records() const;

  private:
    struct Entry {
        std::uint16_t page = 0;
        std::vector<std::uint32_t> keys;
    };
    Kind m_kind;
    KeySource m_keys;
    std::vector<Entry> m_entries;  // all 85; the first m_used in use
    std::size_t m_used = 0;
    std::size_t m_fileSize = kHeaderBytes;

    int compare(std::uint32_t a, std::uint32_t b) const;
    int compareKey(const std::uint8_t* key, std::uint32_t record) const;
    std::size_t entryFor(std::uint32_t record) const;
    std::uint16_t freePage() const;
    void dropEntry(std::size_t at);
    bool spill(std::size_t at);
};

}  // namespace prelink
