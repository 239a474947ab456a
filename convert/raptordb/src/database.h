// A field database: two data files (B.DBM with the main records, B.DBC with
// the text records) and four index files (B.DPI point numbers, B.DII point
// IDs, B.DTI record types, B.DCI texts) that share the base path B.
//
// Data file: marker 0, kind, version, the schema (count, words, checksum),
// a file table of 256 bytes (the files its links point into, with their
// creation stamps), an index directory of 256 bytes ending in the guard
// 0xCCCC, then the records one after another. A record is its type's fields
// in schema order, each at an even offset; field 0 is its length, field 1
// its type with the deleted mark in bit 15, field 2 its serial number. The
// main records form one chain in creation order (fields 4 and 5) starting
// at the header record.
//
// Addresses: in a file, the top byte of a link is an entry of that file's
// table and the low 24 bits the offset in the named file. In memory
// (everything this class hands out and takes) the top byte is the set's own
// number of the data file: 0 for B.DBM, 1 for B.DBC.
//
// Everything read from the files is checked before it is used: lengths,
// counts and offsets against the record, the file and the tables; links
// against the file tables and their stamps; walks (the chain, replacement
// links, text rings) for leading forward. A failed check is a storage
// failure of the operation, never a read out of bounds or an endless loop.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"
#include "schema.h"
#include "status.h"
#include "trie_index.h"

namespace raptordb {

inline constexpr int kMainFile = 0;  // B.DBM
inline constexpr int kTextFile = 1;  // B.DBC
inline constexpr std::uint32_t kMaxOffset = 1u << 24;

inline std::uint32_t makeAddress(int file, std::uint32_t offset) {
    return (static_cast<std::uint32_t>(file) << 24) | (offset & 0xFFFFFFu);
}
inline int addressFile(std::uint32_t address) {
    return static_cast<int>(address >> 24);
}
inline std::uint32_t addressOffset(std::uint32_t address) {
    return address & 0xFFFFFFu;
}

// An absent double: all bits set as stored, NaN in memory.
inline bool absent(double value) {
    return std::isnan(value);
}
double absentDouble();

// One record as read: its bytes and where each field lies in them.
class Record {
  public:
    std::uint32_t address() const { return m_address; }
    int file() const { return addressFile(m_address); }
    int type() const { return m_type; }
    bool deleted() const { return m_deleted; }
    std::uint16_t length() const { return static_cast<std::uint16_t>(m_bytes.size()); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    bool has(int field) const { return field >= 0 && field < kFieldCount && m_at[field].present; }
    // Fixed values (0 when the type has no such field).
    std::uint16_t u16(int field) const;
    std::uint32_t u32(int field) const;
    double f64(int field) const;  // NaN when absent or missing
    // A link as stored in the record's file (0 when none).
    std::uint32_t rawLink(int field) const { return u32(field); }
    // Arrays: the element count and the elements' bytes.
    std::uint16_t count(int field) const;
    const std::uint8_t* elements(int field) const;
    // A text array, up to its first zero byte.
    std::string text(int field) const;
    // Where the field's bytes start in the record, and their number (the
    // whole stored field, count word included for arrays).
    std::size_t offsetOf(int field) const { return m_at[field].offset; }

  private:
    friend class Database;
    struct Slot {
        bool present = false;
        bool array = false;
        std::uint16_t size = 0;
        std::uint32_t offset = 0;
    };
    std::uint32_t m_address = 0;
    int m_type = 0;
    bool m_deleted = false;
    std::vector<std::uint8_t> m_bytes;
    std::array<Slot, kFieldCount> m_at{};
};

// A record to be appended: values by field number; fields not given are
// written as zero bytes (an empty array), so absent doubles must be given.
class NewRecord {
  public:
    explicit NewRecord(int type) : m_type(type) {}
    int type() const { return m_type; }

    void setU16(int field, std::uint16_t value);
    void setU32(int field, std::uint32_t value);
    void setDouble(int field, double value);  // NaN: absent
    // A text stored without its terminating zero (keys, IDs).
    void setText(int field, std::string_view text);
    // An array of `count` elements given as their bytes.
    void setArray(int field, std::uint32_t count, std::vector<std::uint8_t> bytes);
    // A link to a record of this set (an address as this class hands out).
    void setLink(int field, std::uint32_t address);
    // A text of the record's text ring (kind 1 feature code, 0xFFFE
    // comment line).
    void addText(std::uint16_t kind, std::string_view text);

  private:
    friend class Database;
    struct Value {
        int field;
        bool array;
        bool link;
        std::uint32_t count;
        std::vector<std::uint8_t> bytes;
    };
    struct Text {
        std::uint16_t kind;
        std::string text;
    };
    const Value* value(int field) const;
    int m_type;
    std::vector<Value> m_values;
    std::vector<Text> m_texts;
};

struct RingText {
    std::uint16_t kind = 0;
    std::string text;
};

// The files of the set at base path `base` (extensions in capitals).
std::filesystem::path setFile(const std::filesystem::path& base, std::string_view extension);
inline constexpr std::array<std::string_view, 6> kSetExtensions = {".DBM", ".DBC", ".DPI",
                                                                   ".DII", ".DTI", ".DCI"};

class Database {
  public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new set (nothing is made when any of its six files exists,
    // or its name does not fit the tables: kNotCreated). The texts are cut
    // to 32 characters.
    static Status create(const std::filesystem::path& base, Model model,
                         std::string_view description, std::string_view client,
                         std::string_view comments, std::unique_ptr<Database>& out);
    // Opens a set; a missing index file is rebuilt from its data file.
    // kNotOpened for anything missing, unreadable or not of a model.
    static Status open(const std::filesystem::path& base, std::unique_ptr<Database>& out);
    // Writes the header record's fields back and the changed index files.
    Status close();

    Model model() const { return m_model; }
    // False when the data files could only be opened for reading.
    bool writable() const {
        return m_files[kMainFile].file.writable() && m_files[kTextFile].file.writable();
    }
    std::uint32_t headerAddress() const;

    Status read(std::uint32_t address, Record& out) const;
    // The record after `record` in the chain (0 at its end); a next link
    // that does not lead forward in B.DBM is a storage failure.
    Status next(const Record& record, std::uint32_t& out) const;
    // A link of `record` in memory form (0 when none); a table entry that
    // is missing or has another stamp is a storage failure.
    Status link(const Record& record, int field, std::uint32_t& out) const;
    // The current version of a record: follows field 6 while deleted.
    Status resolve(std::uint32_t address, std::uint32_t& out) const;
    // The texts of a record's ring (field 19), in ring order.
    Status texts(const Record& owner, std::vector<RingText>& out) const;

    Status append(const NewRecord& record, std::uint32_t* address = nullptr);
    Status markDeleted(std::uint32_t address);
    // Sets bits in field 3 in place.
    Status setFlags(std::uint32_t address, std::uint16_t bits);
    // Overwrites the three header texts (cut to 32 characters) in place.
    Status setHeaderTexts(std::string_view description, std::string_view client,
                          std::string_view comments);

    // The records stored under a point number, oldest first (every type
    // and deleted mark: the caller checks); none outside the header's range
    // for `type` (0 any).
    Status findPoint(std::uint32_t number, int type, std::vector<std::uint32_t>& out) const;

    std::uint16_t counter(int type) const;
    const Record& header() const { return m_header; }
    // Set when the chain beyond the header's last record could not be
    // followed at opening: the set is read as far as it goes, but nothing
    // is appended to it.
    bool damaged() const { return m_damaged; }

    const TrieIndex& index(int i) const { return m_indexes[i]; }

  private:
    Database() = default;
    struct TableEntry {
        std::string name;
        std::uint32_t stamp = 0;
    };
    struct DataFile {
        std::filesystem::path path;
        OpenFile file;
        std::vector<TableEntry> table;
        std::vector<int> map;  // table entry -> set file number, -1 broken
    };
    struct IndexSpec {
        std::string_view extension;
        int dataFile;
        int keyField;
        std::vector<std::uint16_t> types;
    };
    static const std::array<IndexSpec, 4>& indexSpecs();

    Status openFiles(const std::filesystem::path& base);
    Status readDataHeader(int file);
    void mapTables();
    Status loadIndexes(const std::filesystem::path& base);
    Status rebuildIndex(int index);
    Status extendChain();
    std::uint32_t recordArea() const;
    Status parse(int file, std::uint32_t offset, Record& out) const;
    bool indexKey(int index, const Record& record, std::vector<std::uint8_t>& key) const;
    bool indexKey(int index, const NewRecord& record, std::vector<std::uint8_t>& key) const;
    // The local form of `address` in data file `file`; adds a table entry
    // to `table` when needed (false when it does not fit).
    bool localLink(int file, std::uint32_t address, std::vector<TableEntry>& table,
                   std::uint32_t& out) const;
    Status writeTable(int file, const std::vector<TableEntry>& table);
    Status writeInPlace(std::uint32_t address, std::size_t at, std::span<const std::uint8_t> bytes);
    void noteRecord(const Record& record);
    void notePoint(int type, std::uint32_t number);
    void noteExtent(double northing, double easting);
    bool observedPoint(const Record& record, double& northing, double& easting) const;
    void setHeaderU32(int field, int entry, std::uint32_t value);
    void setHeaderU16(int field, int entry, std::uint16_t value);
    void setHeaderDouble(int field, double value);

    std::filesystem::path m_base;
    Model m_model = Model::RaptorA;
    const Schema* m_schema = nullptr;
    std::array<DataFile, 2> m_files;
    std::array<TrieIndex, 4> m_indexes;
    Record m_header;
    std::vector<std::uint8_t> m_headerStored;
    bool m_damaged = false;
    bool m_closed = false;
};

}  // namespace raptordb
