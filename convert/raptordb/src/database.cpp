/*
 * Opens, creates and appends to a record set of two data files, a main file and a text file, plus
 * four trie index files, all named from one base path. Each data file begins with a header (a zero
 * word, model kind and version, the schema words and their checksum), a 256-byte file table and a
 * 256-byte index directory; records follow from recordArea(), and the main file's first record is
 * the header record with counters, point-number ranges, extents and the last-record link. open
 * validates both files, loads or rebuilds the indexes and walks the chain past that link; append
 * encodes a record with links in local form (table entry in the top byte, offset below), checks
 * every limit and only then writes; close writes the header record back if it changed and saves
 * the indexes.
 */
#include "database.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "linvale/platform/text.h"

namespace raptordb {

namespace {

// Size of the file table and of the index directory; each data file has one of each, so records
// start 512 bytes after its data-file header.
constexpr std::size_t kTableBytes = 256;
// Marker in the last word of every index directory, checked on open.
constexpr std::uint16_t kGuard = 0xCCCC;
// Exact byte length of the header record; create and open refuse any other.
constexpr std::uint16_t kHeaderLength = 310;
// Each header text field holds 33 bytes: up to 32 characters, then at least one zero.
constexpr std::size_t kHeaderTextBytes = 33;
// Top bit of a record's type word; when set the record is deleted, and parse masks it off to get
// the type.
constexpr std::uint16_t kDeletedMark = 0x8000;
// Free bytes append leaves on the drive beyond what it writes.
constexpr std::uint64_t kSpareBytes = 1024;

// Every stored word and long is little-endian.
std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
}
void set16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void set32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
}
std::vector<std::uint8_t> bytesOf16(std::uint16_t v) {
    std::vector<std::uint8_t> out;
    put16(out, v);
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// "NAME.EXT" split at its last dot.
std::string_view stem(std::string_view name) {
    // Split at the last dot: "A.B.C" has stem "A.B" and extension ".C", kept with its dot and
    // upper-cased; a name without a dot is its own stem with no extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}
std::string extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : upper(name.substr(dot));
}

// The stored name of a set's file: the base's file name and the extension,
// in capitals.
std::string storedName(const std::filesystem::path& base, std::string_view ext) {
    // Only the file-name part of base is kept, so directories never reach the stored name.
    return upper(base.filename().string()) + std::string(ext);
}

// Zero word, kind, version and word count (8 bytes), the schema words, then the checksum word: 10
// bytes plus 2 per word.
std::size_t headerBytes(std::size_t schemaWords) {
    return 10 + 2 * schemaWords;
}

// The file table of a data file, or nothing when it does not fit.
bool tableBytes(const std::vector<std::pair<std::string, std::uint32_t>>& entries,
                std::vector<std::uint8_t>& out) {
    // Layout: an entry count word, then per entry a length word (name plus its zero), the name, a
    // zero and a 4-byte stamp, zero-filled to 256 bytes; a 7-character name takes 2 + 8 + 4 = 14
    // bytes after the count.
    out.clear();
    put16(out, static_cast<std::uint16_t>(entries.size()));
    for (const auto& [name, stamp] : entries) {
        const std::size_t length = name.size() + 1;
        // Every entry must fit whole, so one that would cross byte 256 fails the whole table.
        if (out.size() + 2 + length + 4 > kTableBytes) {
            return false;
        }
        put16(out, static_cast<std::uint16_t>(length));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        put32(out, stamp);
    }
    out.resize(kTableBytes, 0);
    return true;
}

}  // namespace

// Absent doubles are NaN in memory; NewRecord::setDouble stores them as all 0xFF bytes.
double absentDouble() {
    return std::numeric_limits<double>::quiet_NaN();
}

std::filesystem::path setFile(const std::filesystem::path& base, std::string_view ext) {
    // The extension is appended to the whole base path, not swapped for an existing one: "dir/JOB"
    // and ".DPI" give "dir/JOB.DPI".
    return std::filesystem::path(base.string() + std::string(ext));
}

// ---- Record ---------------------------------------------------------------

std::uint16_t Record::u16(int field) const {
    // Each scalar accessor gives 0, or NaN for f64, when the field is missing from the type, is an
    // array or is too small, so callers need no has() check.
    if (!has(field) || m_at[field].array || m_at[field].size < 2) {
        return 0;
    }
    return get16(m_bytes.data() + m_at[field].offset);
}

std::uint32_t Record::u32(int field) const {
    if (!has(field) || m_at[field].array || m_at[field].size < 4) {
        return 0;
    }
    return get32(m_bytes.data() + m_at[field].offset);
}

double Record::f64(int field) const {
    if (!has(field) || m_at[field].array || m_at[field].size != 8) {
        return absentDouble();
    }
    double value = 0;
    std::memcpy(&value, m_bytes.data() + m_at[field].offset, 8);
    return value;
}

std::uint16_t Record::count(int field) const {
    if (!has(field) || !m_at[field].array) {
        return 0;
    }
    // An array starts with its element count word; elements() points past it.
    return get16(m_bytes.data() + m_at[field].offset);
}

const std::uint8_t* Record::elements(int field) const {
    if (!has(field) || !m_at[field].array) {
        return nullptr;
    }
    return m_bytes.data() + m_at[field].offset + 2;
}

std::string Record::text(int field) const {
    // Only arrays of 1-byte elements are texts; the result stops at the first zero within the
    // count, dropping stored padding zeros.
    if (!has(field) || !m_at[field].array || m_at[field].size != 1) {
        return {};
    }
    const char* start = reinterpret_cast<const char*>(elements(field));
    const std::size_t n = count(field);
    return std::string(start, strnlen(start, n));
}

// ---- NewRecord ------------------------------------------------------------

const NewRecord::Value* NewRecord::value(int field) const {
    // Linear search; replaceValue keeps one value per field, so the first match is the only one.
    for (const Value& v : m_values) {
        if (v.field == field) {
            return &v;
        }
    }
    return nullptr;
}

namespace {
template <typename Values>
void replaceValue(Values& values, typename Values::value_type value) {
    for (auto& v : values) {
        if (v.field == value.field) {
            v = std::move(value);
            return;
        }
    }
    values.push_back(std::move(value));
}
}  // namespace

void NewRecord::setU16(int field, std::uint16_t value) {
    replaceValue(m_values, Value{field, false, false, 0, bytesOf16(value)});
}

void NewRecord::setU32(int field, std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    put32(bytes, value);
    replaceValue(m_values, Value{field, false, false, 0, std::move(bytes)});
}

void NewRecord::setDouble(int field, double value) {
    // An absent value is stored as eight 0xFF bytes, not as the NaN bit pattern.
    std::vector<std::uint8_t> bytes(8, 0xFF);
    if (!absent(value)) {
        std::memcpy(bytes.data(), &value, 8);
    }
    replaceValue(m_values, Value{field, false, false, 0, std::move(bytes)});
}

void NewRecord::setText(int field, std::string_view text) {
    // No terminating zero is added; the count equals the text length.
    setArray(field, static_cast<std::uint32_t>(text.size()),
             std::vector<std::uint8_t>(text.begin(), text.end()));
}

void NewRecord::setArray(int field, std::uint32_t count, std::vector<std::uint8_t> bytes) {
    replaceValue(m_values, Value{field, true, false, count, std::move(bytes)});
}

// The address stays in its global form here; append turns it into the local form of the owner's
// file.
void NewRecord::setLink(int field, std::uint32_t address) {
    std::vector<std::uint8_t> bytes;
    put32(bytes, address);
    replaceValue(m_values, Value{field, false, true, 0, std::move(bytes)});
}

// Texts are not keyed by kind: each call adds one, and append links them into a ring in call
// order.
void NewRecord::addText(std::uint16_t kind, std::string_view text) {
    m_texts.push_back({kind, std::string(text)});
}

// ---- Encoding -------------------------------------------------------------

namespace {

// The bytes of a record of `type` with `values`; links are taken from
// `links` (field, local form). Empty when a value does not fit its field or
// the record grows beyond 65535 bytes.
struct Encoded {
    std::vector<std::uint8_t> bytes;
    bool ok = false;
};

// Walks the type's schema fields in order: fields 0, 1 and 2 always take the length, type and
// serial, whatever values holds; a missing scalar is zero-filled and a missing array stored with
// count 0.
Encoded encode(const Schema& schema, int type, std::uint16_t serial,
               const std::vector<std::pair<int, std::vector<std::uint8_t>>>& values) {
    Encoded out;
    auto find = [&](int field) -> const std::vector<std::uint8_t>* {
        for (const auto& [f, bytes] : values) {
            if (f == field) {
                return &bytes;
            }
        }
        return nullptr;
    };
    std::vector<std::uint8_t>& bytes = out.bytes;
    for (const FieldSpec& spec : schema.fields(type)) {
        const std::vector<std::uint8_t>* value = find(spec.field);
        if (spec.field == 0) {
            put16(bytes, 0);  // the length, below
        } else if (spec.field == 1) {
            put16(bytes, static_cast<std::uint16_t>(type));
        } else if (spec.field == 2) {
            put16(bytes, serial);
        } else if (isArray(spec.kind)) {
            // The value holds the count word and the elements.
            if (value == nullptr) {
                put16(bytes, 0);
            } else {
                const std::uint16_t count = get16(value->data());
                // The value must hold exactly the count word and count elements: count 3 of 1-byte
                // elements needs 5 bytes.
                if (value->size() != 2 + std::size_t{count} * spec.size) {
                    return out;
                }
                bytes.insert(bytes.end(), value->begin(), value->end());
            }
        } else {
            if (value == nullptr) {
                bytes.insert(bytes.end(), spec.size, 0);
            } else {
                if (value->size() != spec.size) {
                    return out;
                }
                bytes.insert(bytes.end(), value->begin(), value->end());
            }
        }
        // Each field is padded to an even length, matching the stored size parse computes.
        if (bytes.size() % 2 != 0) {
            bytes.push_back(0);
        }
    }
    // Fewer than 6 bytes cannot hold the length, type and serial words. On failure ok stays false
    // while bytes may hold a partial encoding, so callers test ok.
    if (bytes.size() > 0xFFFF || bytes.size() < 6) {
        return out;
    }
    // The length word is filled in last, once the size is known.
    set16(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    out.ok = true;
    return out;
}

}  // namespace

// ---- Layout of the set ----------------------------------------------------

const std::array<Database::IndexSpec, 4>& Database::indexSpecs() {
    // Each spec gives the index file extension, the data file it covers, the key field and the
    // record types listed in its directory entry.
    static const std::array<IndexSpec, 4> specs = {
        IndexSpec{".DPI", kMainFile, 20, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        IndexSpec{".DII", kMainFile, 22, {3, 4, 5, 6, 7, 8, 9, 12}},
        IndexSpec{".DTI", kMainFile, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        IndexSpec{".DCI", kTextFile, 54, {14}},
    };
    return specs;
}

namespace {

// The index directory of data file `file` of the set whose main file is
// stored as `mainName`, or nothing when it does not fit.
bool directoryBytes(int file, std::string_view baseName, std::vector<std::uint8_t>& out,
                    const auto& specs) {
    // Layout: a count of this file's indexes, then per index a length word, a name length, the
    // name and a zero, the type count and types, a word 1 and the key field; zero-filled to 254
    // bytes and closed by the guard. Base "JOB" with ".DPI" and ten types gives 2 + 2 + 8 + 2 + 20
    // + 2 + 2 = 38.
    out.clear();
    std::uint16_t count = 0;
    for (const auto& spec : specs) {
        count = static_cast<std::uint16_t>(count + (spec.dataFile == file ? 1 : 0));
    }
    put16(out, count);
    for (const auto& spec : specs) {
        if (spec.dataFile != file) {
            continue;
        }
        const std::string name = std::string(baseName) + std::string(spec.extension);
        const std::size_t length = 2 + 2 + name.size() + 1 + 2 + 2 * spec.types.size() + 2 + 2;
        // The entries must leave room for the guard word.
        if (out.size() + length > kTableBytes - 2) {
            return false;
        }
        put16(out, static_cast<std::uint16_t>(length));
        put16(out, static_cast<std::uint16_t>(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        put16(out, static_cast<std::uint16_t>(spec.types.size()));
        for (std::uint16_t type : spec.types) {
            put16(out, type);
        }
        put16(out, 1);
        put16(out, static_cast<std::uint16_t>(spec.keyField));
    }
    out.resize(kTableBytes - 2, 0);
    put16(out, kGuard);
    return true;
}

}  // namespace

std::uint32_t Database::recordArea() const {
    // Records start after the data-file header, the file table and the directory; the main file's
    // header record sits exactly here.
    return static_cast<std::uint32_t>(headerBytes(m_schema->words().size()) + 2 * kTableBytes);
}

std::uint32_t Database::headerAddress() const {
    return makeAddress(kMainFile, recordArea());
}

// ---- Create ---------------------------------------------------------------

Status Database::create(const std::filesystem::path& base, Model model,
                        std::string_view description, std::string_view client,
                        std::string_view comments, std::unique_ptr<Database>& out) {
    out.reset();
    // A base ending in a separator has no file name and is refused.
    if (base.filename().empty()) {
        return kNotCreated;
    }
    for (std::string_view ext : kSetExtensions) {
        std::error_code ec;
        // symlink_status makes a dangling link count as existing, so no existing name is
        // overwritten.
        if (std::filesystem::exists(std::filesystem::symlink_status(setFile(base, ext), ec))) {
            return kNotCreated;
        }
    }
    const Schema& schema = schemaOf(model);
    const std::string baseName = upper(base.filename().string());
    const auto stamp = static_cast<std::uint32_t>(linvale::platform::fileTimestamp());
    std::array<std::vector<std::uint8_t>, 2> files;
    // Both data files get the same header and a one-entry table naming themselves with one shared
    // stamp, which mapTables later matches to link the files.
    for (int file = 0; file < 2; ++file) {
        std::vector<std::uint8_t>& bytes = files[file];
        const ModelTag tag = modelTag(model);
        put16(bytes, 0);
        put16(bytes, tag.kind);
        put16(bytes, tag.version);
        put16(bytes, static_cast<std::uint16_t>(schema.words().size()));
        const std::vector<std::uint8_t> block = schema.bytes();
        bytes.insert(bytes.end(), block.begin(), block.end());
        put16(bytes, schema.checksum());
        std::vector<std::uint8_t> table;
        std::vector<std::uint8_t> directory;
        if (!tableBytes({{storedName(base, kSetExtensions[file]), stamp}}, table) ||
            !directoryBytes(file, baseName, directory, indexSpecs())) {
            return kNotCreated;  // the name does not fit
        }
        bytes.insert(bytes.end(), table.begin(), table.end());
        bytes.insert(bytes.end(), directory.begin(), directory.end());
    }

    // The header record: the chain's only record, so its own last record.
    const auto area = static_cast<std::uint32_t>(files[kMainFile].size());
    // Field 4, the last-record link, holds the header record's own offset, a local link with table
    // entry 0.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> values;
    std::vector<std::uint8_t> v;
    put32(v, area);
    values.emplace_back(4, v);
    v.clear();
    put16(v, kTypeCount);
    // Lows start at 0xFFFFFFFF and highs (field 8) at 0, so the first point sets both and
    // findPoint finds nothing before that.
    for (int i = 0; i < kTypeCount; ++i) {
        put32(v, 0xFFFFFFFFu);
    }
    values.emplace_back(7, v);
    v.clear();
    put16(v, kTypeCount);
    for (int i = 0; i < kTypeCount; ++i) {
        put32(v, 0);
    }
    values.emplace_back(8, v);
    v.clear();
    put16(v, kTypeCount);
    for (int i = 0; i < kTypeCount; ++i) {
        // The counters of entry 0, all records, and entry 1, the header's own type, start at 1,
        // counting the header record.
        put16(v, i <= 1 ? 1 : 0);
    }
    values.emplace_back(9, v);
    const std::string_view texts[3] = {description, client, comments};
    for (int i = 0; i < 3; ++i) {
        v.clear();
        put16(v, kHeaderTextBytes);
        const std::string_view text =
            texts[i].substr(0, std::min<std::size_t>(texts[i].size(), 32));
        const std::size_t n = strnlen(text.data(), text.size());
        v.insert(v.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        v.resize(2 + kHeaderTextBytes, 0);
        values.emplace_back(10 + i, v);
    }
    // Maxima (fields 13 and 15) start at the lowest double and minima (14 and 16) at the highest,
    // so the first coordinate noted replaces both.
    const double extents[4] = {
        -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int i = 0; i < 4; ++i) {
        v.assign(8, 0);
        std::memcpy(v.data(), &extents[i], 8);
        values.emplace_back(13 + i, v);
    }
    values.emplace_back(17, bytesOf16(0xFFFF));
    const Encoded header = encode(schema, 1, 1, values);
    // The header record must encode to exactly the length open checks.
    if (!header.ok || header.bytes.size() != kHeaderLength) {
        return kNotCreated;
    }
    files[kMainFile].insert(files[kMainFile].end(), header.bytes.begin(), header.bytes.end());

    std::vector<std::filesystem::path> made;
    // Removes only files this call made, so no file that existed before is deleted on failure.
    auto undo = [&made] {
        for (const auto& path : made) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    };
    for (int file = 0; file < 2; ++file) {
        const auto path = setFile(base, kSetExtensions[file]);
        if (!createNewFile(path, files[file])) {
            undo();
            return kNotCreated;
        }
        made.push_back(path);
    }
    // Each index file starts as four zero bytes.
    const std::vector<std::uint8_t> emptyIndex(4, 0);
    for (const IndexSpec& spec : indexSpecs()) {
        const auto path = setFile(base, spec.extension);
        if (!createNewFile(path, emptyIndex)) {
            undo();
            return kNotCreated;
        }
        made.push_back(path);
    }
    // The new set goes through open's checks; if they fail, every file made here is removed.
    const Status status = open(base, out);
    if (status != kOk) {
        undo();
        return kNotCreated;
    }
    return kOk;
}

// ---- Open -----------------------------------------------------------------

Status Database::open(const std::filesystem::path& base, std::unique_ptr<Database>& out) {
    out.reset();
    // nothrow allocation lets out-of-memory come back as kNoMemory instead of an exception.
    std::unique_ptr<Database> db(new (std::nothrow) Database());
    if (!db) {
        return kNoMemory;
    }
    db->m_base = base;
    Status status = db->openFiles(base);
    if (status == kOk) {
        status = db->loadIndexes(base);
    }
    if (status == kOk) {
        Record header;
        // The first record of the main file must be type 1, exactly kHeaderLength bytes, with
        // kTypeCount entries in fields 7 to 9 and 33-byte text fields, since later code indexes
        // these arrays without checking again.
        if (db->parse(kMainFile, db->recordArea(), header) != kOk || header.type() != 1 ||
            header.length() != kHeaderLength || header.count(7) != kTypeCount ||
            header.count(8) != kTypeCount || header.count(9) != kTypeCount ||
            header.count(10) != kHeaderTextBytes || header.count(11) != kHeaderTextBytes ||
            header.count(12) != kHeaderTextBytes) {
            status = kNotOpened;
        } else {
            db->m_header = header;
            // The stored copy lets close tell whether the header changed and needs writing back.
            db->m_headerStored = header.bytes();
        }
    }
    if (status == kOk) {
        // A broken chain does not fail open: extendChain marks the set damaged, and append then
        // refuses.
        status = db->extendChain();
    }
    if (status != kOk) {
        // Marked closed, so the destructor's close writes nothing to a set that failed to open.
        db->m_closed = true;
        return status;
    }
    out = std::move(db);
    return kOk;
}

Status Database::openFiles(const std::filesystem::path& base) {
    // The main file is read first; it fixes the model and schema the text file is checked against.
    for (int file = 0; file < 2; ++file) {
        m_files[file].path = setFile(base, kSetExtensions[file]);
        if (!m_files[file].file.open(m_files[file].path)) {
            return kNotOpened;
        }
        if (const Status status = readDataHeader(file); status != kOk) {
            return status;
        }
    }
    // Mapping needs both files' tables, so it runs after both headers are read.
    mapTables();
    return kOk;
}

Status Database::readDataHeader(int file) {
    const std::vector<std::uint8_t>& bytes = m_files[file].file.bytes();
    // At least the zero word, kind, version and word count must be present.
    if (bytes.size() < 8 || get16(&bytes[0]) != 0) {
        return kNotOpened;
    }
    const std::uint16_t kind = get16(&bytes[2]);
    const std::uint16_t version = get16(&bytes[4]);
    Model model;
    if (kind == 1 && version == 10) {
        model = Model::RaptorA;
    } else if (kind == 2 && version == 0) {
        model = Model::RaptorB;
    } else {
        return kNotOpened;
    }
    if (file == kMainFile) {
        m_model = model;
        m_schema = &schemaOf(model);
    } else if (model != m_model) {
        return kNotOpened;  // both data files of one set are of one model
    }
    const std::size_t words = get16(&bytes[6]);
    // The file must hold its whole header, table and directory.
    if (words != m_schema->words().size() || bytes.size() < recordArea()) {
        return kNotOpened;
    }
    const std::vector<std::uint8_t> schema = m_schema->bytes();
    const std::span<const std::uint8_t> block(bytes.data() + 8, 2 * words);
    // Both the schema words and their checksum must match the model's schema exactly.
    if (!std::equal(block.begin(), block.end(), schema.begin()) ||
        get16(&bytes[8 + 2 * words]) != schemaChecksum(block)) {
        return kNotOpened;
    }

    // The file table: every entry within its 256 bytes.
    const std::uint8_t* table = bytes.data() + headerBytes(words);
    const std::size_t entries = get16(table);
    std::size_t at = 2;
    m_files[file].table.clear();
    for (std::size_t i = 0; i < entries; ++i) {
        if (at + 2 > kTableBytes) {
            return kNotOpened;
        }
        const std::size_t length = get16(table + at);
        // An entry needs at least one character and its zero, must end with that zero and must fit
        // with its stamp inside the 256 bytes.
        if (length < 2 || at + 2 + length + 4 > kTableBytes || table[at + 2 + length - 1] != 0) {
            return kNotOpened;
        }
        TableEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(table + at + 2),
                          strnlen(reinterpret_cast<const char*>(table + at + 2), length));
        entry.stamp = get32(table + at + 2 + length);
        m_files[file].table.push_back(std::move(entry));
        at += 2 + length + 4;
    }
    // Entry 0 names the file itself and must carry this file's extension.
    if (m_files[file].table.empty() ||
        extension(m_files[file].table[0].name) != kSetExtensions[file]) {
        return kNotOpened;
    }
    // Both data files name one set.
    if (file == kTextFile && upper(stem(m_files[kTextFile].table[0].name)) !=
                                 upper(stem(m_files[kMainFile].table[0].name))) {
        return kNotOpened;
    }

    // The index directory is the one of this set.
    std::vector<std::uint8_t> expected;
    if (!directoryBytes(file, upper(stem(m_files[kMainFile].table[0].name)), expected,
                        indexSpecs())) {
        return kNotOpened;
    }
    const std::uint8_t* directory = table + kTableBytes;
    // Compare the entries themselves and the guard; the filler between them
    // is not read.
    std::size_t length = 2;
    // Sums the entry lengths after the count word, so only the meaningful directory bytes are
    // compared.
    for (std::size_t i = 0, n = get16(expected.data()); i < n; ++i) {
        length += get16(expected.data() + length);
    }
    if (!std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(length),
                    directory) ||
        get16(directory + kTableBytes - 2) != kGuard) {
        return kNotOpened;
    }
    return kOk;
}

void Database::mapTables() {
    // The set's name is the stem of the main file's entry 0, compared in capitals.
    const std::string setName = upper(stem(m_files[kMainFile].table[0].name));
    for (int file = 0; file < 2; ++file) {
        DataFile& data = m_files[file];
        // map[t] is the data file that table entry t refers to, or -1 when it names no file of
        // this set; entry 0 is always the file itself.
        data.map.assign(data.table.size(), -1);
        data.map[0] = file;
        for (std::size_t t = 1; t < data.table.size(); ++t) {
            const std::string& name = data.table[t].name;
            if (upper(stem(name)) != setName) {
                continue;
            }
            const std::string ext = extension(name);
            for (int target = 0; target < 2; ++target) {
                // An entry maps only when its extension and stamp match the target's own entry 0;
                // a same-named file with another stamp stays unmapped, and links through it fail
                // to read.
                if (ext == kSetExtensions[target] &&
                    data.table[t].stamp == m_files[target].table[0].stamp) {
                    data.map[t] = target;
                }
            }
        }
    }
}

Status Database::loadIndexes(const std::filesystem::path& base) {
    for (std::size_t i = 0; i < indexSpecs().size(); ++i) {
        const auto path = setFile(base, indexSpecs()[i].extension);
        std::error_code ec;
        // A missing index is rebuilt by scanning records; a present but unreadable one fails open.
        if (!std::filesystem::exists(path, ec)) {
            if (const Status status = rebuildIndex(static_cast<int>(i)); status != kOk) {
                return kNotOpened;
            }
            // The save result is ignored; the rebuilt index stays in memory for this session.
            m_indexes[i].save(path, true);  // a read-only drive keeps it in memory
        } else if (!m_indexes[i].load(path)) {
            return kNotOpened;
        }
    }
    return kOk;
}

Status Database::rebuildIndex(int index) {
    m_indexes[index] = TrieIndex();
    const IndexSpec& spec = indexSpecs()[index];
    const std::size_t size = m_files[spec.dataFile].file.size();
    std::uint32_t offset = recordArea();
    std::vector<std::uint8_t> key;
    // Records are visited in file order by their lengths, deleted ones included; any unreadable
    // record fails the rebuild and with it open.
    while (offset < size) {
        Record record;
        if (const Status status = parse(spec.dataFile, offset, record); status != kOk) {
            return status;
        }
        if (indexKey(index, record, key)) {
            // Entries hold the record's offset, a local link with table entry 0, and serial 0.
            if (const Status status = m_indexes[index].insert(key, offset, 0); status != kOk) {
                return status;
            }
        }
        offset += record.length();
    }
    return kOk;
}

namespace {

// The point number of a key text ("%09lu"), or false.
bool keyNumber(std::string_view key, std::uint32_t& number) {
    // Up to ten digits and nothing else, with a value that fits 32 bits: "000000042" gives 42,
    // "42A" is refused.
    if (key.empty() || key.size() > 10) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu) {
        return false;
    }
    number = static_cast<std::uint32_t>(value);
    return true;
}

// The point-number index covers types 3 to 12, the ID index types 3 to 9 and 12.
bool isPointType(int type) {
    return type >= 3 && type <= 12;
}
bool hasIdIndex(int type) {
    return (type >= 3 && type <= 9) || type == 12;
}

void typeKey(int type, std::vector<std::uint8_t>& key) {
    key.clear();
    // The type goes in the upper 16 bits, little-endian: type 3 becomes bytes 00 00 03 00.
    put32(key, static_cast<std::uint32_t>(type) << 16);
}

}  // namespace

// Index 0 keys on all count bytes of field 20, index 1 on field 22, index 2 on the type for types
// 3 and 8; any other index, or an empty field, gives no key.
bool Database::indexKey(int index, const Record& record, std::vector<std::uint8_t>& key) const {
    const int type = record.type();
    key.clear();
    switch (index) {
        case 0:
            if (isPointType(type) && record.count(20) > 0) {
                key.assign(record.elements(20), record.elements(20) + record.count(20));
            }
            break;
        case 1:
            if (hasIdIndex(type) && record.count(22) > 0) {
                key.assign(record.elements(22), record.elements(22) + record.count(22));
            }
            break;
        case 2:
            if (type == 3 || type == 8) {
                typeKey(type, key);
            }
            break;
        default:
            break;
    }
    return !key.empty();
}

// Gives the same key as the Record form for the same record: an array value's bytes are its
// elements without the count word.
bool Database::indexKey(int index, const NewRecord& record, std::vector<std::uint8_t>& key) const {
    const int type = record.type();
    key.clear();
    auto text = [&](int field) {
        const NewRecord::Value* value = record.value(field);
        if (value != nullptr && value->array && !value->bytes.empty()) {
            key = value->bytes;
        }
    };
    switch (index) {
        case 0:
            if (isPointType(type)) {
                text(20);
            }
            break;
        case 1:
            if (hasIdIndex(type)) {
                text(22);
            }
            break;
        case 2:
            if (type == 3 || type == 8) {
                typeKey(type, key);
            }
            break;
        default:
            break;
    }
    return !key.empty();
}

// ---- Reading --------------------------------------------------------------

Status Database::parse(int file, std::uint32_t offset, Record& out) const {
    if (file != kMainFile && file != kTextFile) {
        return kReadFailed;
    }
    const std::vector<std::uint8_t>& bytes = m_files[file].file.bytes();
    // Records never lie in the header area, and the length and type words must be readable.
    if (offset < recordArea() || std::size_t{offset} + 4 > bytes.size()) {
        return kReadFailed;
    }
    const std::uint16_t length = get16(&bytes[offset]);
    const std::uint16_t typeWord = get16(&bytes[offset + 2]);
    const int type = typeWord & 0x7FFF;
    if (length < 6 || std::size_t{offset} + length > bytes.size()) {
        return kReadFailed;
    }
    // The main file takes types 1 to kTextType - 1, the text file only kTextType.
    if ((file == kMainFile && (type < 1 || type >= kTextType)) ||
        (file == kTextFile && type != kTextType)) {
        return kReadFailed;
    }
    out.m_address = makeAddress(file, offset);
    out.m_type = type;
    out.m_deleted = (typeWord & kDeletedMark) != 0;
    // Slots are reset, so fields outside this type read as missing.
    out.m_at.fill(Record::Slot{});
    std::size_t at = 0;
    const std::uint8_t* p = bytes.data() + offset;
    for (const FieldSpec& spec : m_schema->fields(type)) {
        Record::Slot& slot = out.m_at[spec.field];
        slot.present = true;
        slot.array = isArray(spec.kind);
        slot.size = spec.size;
        slot.offset = static_cast<std::uint32_t>(at);
        std::size_t stored = spec.size;
        if (slot.array) {
            if (at + 2 > length) {
                return kReadFailed;
            }
            // An array's stored size is its count word plus count elements: count 3 of 1-byte
            // elements takes 5 bytes, padded to 6.
            stored = 2 + std::size_t{get16(p + at)} * spec.size;
        }
        at += stored + (stored % 2);
        if (at > length) {
            return kReadFailed;
        }
    }
    if (at != length) {
        return kReadFailed;  // the length field and the fields disagree
    }
    out.m_bytes.assign(p, p + length);
    return kOk;
}

Status Database::read(std::uint32_t address, Record& out) const {
    return parse(addressFile(address), addressOffset(address), out);
}

Status Database::link(const Record& record, int field, std::uint32_t& out) const {
    out = 0;
    const std::uint32_t raw = record.rawLink(field);
    // A raw link of 0 means no link and is not an error.
    if (raw == 0) {
        return kOk;
    }
    const DataFile& data = m_files[record.file()];
    // The top byte picks an entry of the record's own file table; the low 24 bits are the offset
    // in the file that entry maps to.
    const std::size_t entry = raw >> 24;
    if (entry >= data.map.size() || data.map[entry] < 0) {
        return kReadFailed;
    }
    out = makeAddress(data.map[entry], raw & 0xFFFFFFu);
    return kOk;
}

Status Database::next(const Record& record, std::uint32_t& out) const {
    out = 0;
    std::uint32_t next = 0;
    if (const Status status = link(record, 5, next); status != kOk) {
        return status;
    }
    // Chain links must stay in the main file and point forward, which keeps every walk along them
    // finite.
    if (next != 0 && (addressFile(next) != kMainFile || record.file() != kMainFile ||
                      addressOffset(next) <= addressOffset(record.address()))) {
        return kReadFailed;
    }
    out = next;
    return kOk;
}

Status Database::resolve(std::uint32_t address, std::uint32_t& out) const {
    out = 0;
    Record record;
    for (;;) {
        if (const Status status = read(address, record); status != kOk) {
            return status;
        }
        // A deleted record with field 6 leads to its replacement; the walk ends at a live record
        // or one with no replacement, and that address is returned.
        if (!record.deleted() || !record.has(6)) {
            break;
        }
        std::uint32_t replacement = 0;
        if (const Status status = link(record, 6, replacement); status != kOk) {
            return status;
        }
        if (replacement == 0) {
            break;
        }
        // Replacements must point forward in the main file, so the walk cannot loop.
        if (addressFile(replacement) != kMainFile || addressFile(address) != kMainFile ||
            addressOffset(replacement) <= addressOffset(address)) {
            return kReadFailed;
        }
        address = replacement;
    }
    out = address;
    return kOk;
}

Status Database::texts(const Record& owner, std::vector<RingText>& out) const {
    out.clear();
    if (!owner.has(19)) {
        return kOk;
    }
    std::uint32_t first = 0;
    if (const Status status = link(owner, 19, first); status != kOk) {
        return status;
    }
    if (first == 0) {
        return kOk;
    }
    // Each text address may be seen once; coming back to any address but the first means a loop
    // that never closes, which fails.
    std::unordered_set<std::uint32_t> seen;
    std::uint32_t current = first;
    Record text;
    for (;;) {
        if (addressFile(current) != kTextFile || !seen.insert(current).second) {
            out.clear();
            return kReadFailed;
        }
        if (const Status status = read(current, text); status != kOk) {
            out.clear();
            return status;
        }
        // Kind from field 52, text from field 54.
        out.push_back({text.u16(52), text.text(54)});
        if (const Status status = link(text, 5, current); status != kOk) {
            out.clear();
            return status;
        }
        if (current == first) {
            return kOk;
        }
        if (current == 0) {
            out.clear();
            return kReadFailed;  // a ring that does not close
        }
    }
}

Status Database::findPoint(std::uint32_t number, int type, std::vector<std::uint32_t>& out) const {
    out.clear();
    // A type outside 1 to kTypeCount - 1 uses entry 0, the range over all types; the type only
    // narrows this range check, and the hits are not filtered by type.
    const int entry = type >= 1 && type <= kTypeCount - 1 ? type : 0;
    const std::uint32_t low = get32(m_header.elements(7) + 4 * entry);
    const std::uint32_t high = get32(m_header.elements(8) + 4 * entry);
    // Outside the header's range no record can match, so the index is not consulted.
    if (number < low || number > high) {
        return kOk;
    }
    // Keys are nine zero-padded digits: 42 is looked up as "000000042".
    const std::string key = linvale::platform::strprintf("%09u", number);
    std::vector<std::uint32_t> local;
    if (const Status status = m_indexes[0].find(
            std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), local);
        status != kOk) {
        return status;
    }
    const DataFile& data = m_files[kMainFile];
    for (std::uint32_t raw : local) {
        const std::size_t t = raw >> 24;
        // Every hit must go through a table entry mapped to the main file; one bad hit fails the
        // whole lookup.
        if (t >= data.map.size() || data.map[t] != kMainFile) {
            out.clear();
            return kReadFailed;
        }
        out.push_back(makeAddress(kMainFile, raw & 0xFFFFFFu));
    }
    return kOk;
}

std::uint16_t Database::counter(int type) const {
    if (type < 0 || type >= kTypeCount) {
        return 0;
    }
    return get16(m_header.elements(9) + 2 * type);
}

// ---- The header's running values ----------------------------------------

void Database::setHeaderU32(int field, int entry, std::uint32_t value) {
    // These change only the in-memory header, which close writes back when it differs from the
    // stored copy; the +2 skips the array's count word.
    set32(m_header.m_bytes.data() + m_header.offsetOf(field) + 2 + 4 * entry, value);
}

void Database::setHeaderU16(int field, int entry, std::uint16_t value) {
    set16(m_header.m_bytes.data() + m_header.offsetOf(field) + 2 + 2 * entry, value);
}

void Database::setHeaderDouble(int field, double value) {
    std::memcpy(m_header.m_bytes.data() + m_header.offsetOf(field), &value, 8);
}

void Database::notePoint(int type, std::uint32_t number) {
    // Both the overall entry 0 and the type's own entry widen to include the number.
    for (int entry : {0, type}) {
        if (number < get32(m_header.elements(7) + 4 * entry)) {
            setHeaderU32(7, entry, number);
        }
        if (number > get32(m_header.elements(8) + 4 * entry)) {
            setHeaderU32(8, entry, number);
        }
    }
}

// Field 13 keeps the largest northing and 14 the smallest, with 15 and 16 doing the same for
// eastings; absent values are skipped.
void Database::noteExtent(double northing, double easting) {
    if (!absent(northing)) {
        if (northing > m_header.f64(13)) {
            setHeaderDouble(13, northing);
        }
        if (northing < m_header.f64(14)) {
            setHeaderDouble(14, northing);
        }
    }
    if (!absent(easting)) {
        if (easting > m_header.f64(15)) {
            setHeaderDouble(15, easting);
        }
        if (easting < m_header.f64(16)) {
            setHeaderDouble(16, easting);
        }
    }
}

bool Database::observedPoint(const Record& record, double& northing, double& easting) const {
    // An observation without a slope distance in field 40 adds no extent.
    const double slope = record.f64(40);
    if (absent(slope)) {
        return false;
    }
    std::uint32_t station = 0;
    Record setup;
    // The station comes from field 25, following replacements of deleted records, and must be a
    // type-3 setup.
    if (link(record, 25, station) != kOk || station == 0 || resolve(station, station) != kOk ||
        read(station, setup) != kOk || setup.type() != 3) {
        return false;
    }
    const double azimuth = setup.f64(26) + record.f64(41);
    const double vertical = record.f64(42);
    // Angles are taken as radians: with slope 10, vertical 0 and azimuth 0 the point lies 10 north
    // of the station.
    northing = setup.f64(33) + slope * std::cos(vertical) * std::cos(azimuth);
    easting = setup.f64(34) + slope * std::cos(vertical) * std::sin(azimuth);
    return !absent(northing) && !absent(easting);
}

// Counts a record that joined the chain and keeps the point-number range
// and the extent of the coordinates.
void Database::noteRecord(const Record& record) {
    const int type = record.type();
    // No overflow check here; extendChain and append refuse before a counter would pass 0xFFFF.
    setHeaderU16(9, 0, static_cast<std::uint16_t>(counter(0) + 1));
    setHeaderU16(9, type, static_cast<std::uint16_t>(counter(type) + 1));
    std::uint32_t number = 0;
    if (isPointType(type) && keyNumber(record.text(20), number)) {
        notePoint(type, number);
    }
    // Types with their own plan coordinates use fields 33 and 34; types 9 to 11 add the point
    // computed from the observation.
    if (type == 3 || (type >= 4 && type <= 8) || type == 12) {
        noteExtent(record.f64(33), record.f64(34));
    } else if (type >= 9 && type <= 11) {
        double northing = 0;
        double easting = 0;
        if (observedPoint(record, northing, easting)) {
            noteExtent(northing, easting);
        }
    }
}

Status Database::extendChain() {
    std::uint32_t last = 0;
    Record record;
    // The header's field 4 must lead to a readable record in the main file's record area;
    // otherwise the set is marked damaged, which blocks append.
    if (link(m_header, 4, last) != kOk || addressFile(last) != kMainFile ||
        addressOffset(last) < recordArea() || read(last, record) != kOk) {
        m_damaged = true;
        return kOk;
    }
    // Records chained after the header's last-record link are counted here as if just appended, so
    // counters, ranges and extents catch up.
    for (;;) {
        std::uint32_t after = 0;
        Record following;
        if (next(record, after) != kOk || (after != 0 && read(after, following) != kOk)) {
            m_damaged = true;
            return kOk;
        }
        if (after == 0) {
            return kOk;
        }
        // A counter at its maximum stops the walk as damage instead of wrapping.
        if (counter(0) == 0xFFFF || counter(following.type()) == 0xFFFF) {
            m_damaged = true;
            return kOk;
        }
        noteRecord(following);
        // The header's link moves on record by record; close writes the changed header back.
        set32(m_header.m_bytes.data() + m_header.offsetOf(4), addressOffset(after));
        record = std::move(following);
    }
}

// ---- Writing --------------------------------------------------------------

bool Database::localLink(int file, std::uint32_t address, std::vector<TableEntry>& table,
                         std::uint32_t& out) const {
    // Address 0 stays 0, the no-link value.
    if (address == 0) {
        out = 0;
        return true;
    }
    const int target = addressFile(address);
    if (target != kMainFile && target != kTextFile) {
        return false;
    }
    std::size_t entry = 0;
    // A link within the same file uses entry 0; another file needs an entry of this file's table
    // mapped to it.
    if (target != file) {
        const std::vector<int>& map = m_files[file].map;
        entry = map.size();
        for (std::size_t t = 1; t < map.size(); ++t) {
            if (map[t] == target) {
                entry = t;
                break;
            }
        }
        // Without a mapped entry, an entry already added for this record is reused, or a copy of
        // the target's own entry 0 is appended; its name and stamp make it map once the table is
        // written.
        if (entry == map.size()) {
            // Entries added for this record, or a new one.
            const TableEntry& own = m_files[target].table[0];
            entry = table.size();
            for (std::size_t t = map.size(); t < table.size(); ++t) {
                if (table[t].name == own.name) {
                    entry = t;
                }
            }
            if (entry == table.size()) {
                table.push_back(own);
            }
        }
    }
    // The entry must fit the top byte of a local link.
    if (entry > 0xFF) {
        return false;
    }
    out = (static_cast<std::uint32_t>(entry) << 24) | addressOffset(address);
    return true;
}

Status Database::writeTable(int file, const std::vector<TableEntry>& table) {
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (const TableEntry& entry : table) {
        entries.emplace_back(entry.name, entry.stamp);
    }
    std::vector<std::uint8_t> bytes;
    if (!tableBytes(entries, bytes)) {
        return kWriteFailed;
    }
    // The table is rewritten in place right after the data-file header, then kept in memory and
    // remapped so new entries resolve.
    if (!m_files[file].file.write(headerBytes(m_schema->words().size()), bytes)) {
        return kWriteFailed;
    }
    m_files[file].table = table;
    mapTables();
    return kOk;
}

Status Database::writeInPlace(std::uint32_t address, std::size_t at,
                              std::span<const std::uint8_t> bytes) {
    if (!m_files[addressFile(address)].file.write(addressOffset(address) + at, bytes)) {
        return kWriteFailed;
    }
    // Header record changes are mirrored into both in-memory copies, so close does not write them
    // again.
    if (address == headerAddress()) {
        std::copy(bytes.begin(), bytes.end(),
                  m_header.m_bytes.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(bytes.begin(), bytes.end(),
                  m_headerStored.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return kOk;
}

Status Database::append(const NewRecord& record, std::uint32_t* address) {
    const int type = record.type();
    // A closed or damaged set, a type outside 2 to kTextType - 1, or a read-only file that would
    // be written refuses the append.
    if (m_closed || m_damaged || type < 2 || type >= kTextType ||
        !m_files[kMainFile].file.writable() ||
        (!record.m_texts.empty() && !m_files[kTextFile].file.writable())) {
        return kWriteFailed;
    }
    // Every limit is checked before anything is written.
    if (counter(0) == 0xFFFF || counter(type) == 0xFFFF) {
        return kWriteFailed;
    }
    // The serial is the overall record count including this record.
    const auto serial = static_cast<std::uint16_t>(counter(0) + 1);
    // The record goes at the end of the main file, its texts at the end of the text file.
    const auto ownerOffset = static_cast<std::uint32_t>(m_files[kMainFile].file.size());
    const auto textStart = static_cast<std::uint32_t>(m_files[kTextFile].file.size());
    // Offsets must fit the 24 bits of a local link.
    if (ownerOffset >= kMaxOffset || textStart >= kMaxOffset) {
        return kWriteFailed;
    }
    const std::uint32_t owner = makeAddress(kMainFile, ownerOffset);
    // Working copies: entries added for links land here and reach the files only after every check
    // passes.
    std::array<std::vector<TableEntry>, 2> tables = {m_files[0].table, m_files[1].table};

    // The owner record, with its links in local form.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> values;
    std::vector<std::uint32_t> linked;  // records whose reference count grows
    for (const NewRecord::Value& value : record.m_values) {
        // Fields outside the type's schema and those append sets itself (0 to 2, 4, 5 and 19) are
        // ignored in the caller's values.
        if (!m_schema->has(type, value.field) || value.field <= 2 || value.field == 4 ||
            value.field == 5 || value.field == 19) {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        if (value.link) {
            std::uint32_t local = 0;
            const std::uint32_t target = get32(value.bytes.data());
            if (!localLink(kMainFile, target, tables[kMainFile], local)) {
                return kWriteFailed;
            }
            put32(bytes, local);
            // Links in fields 23, 25 and 46 raise the target's reference count in field 21 after
            // the write.
            if (target != 0 && (value.field == 23 || value.field == 25 || value.field == 46)) {
                linked.push_back(target);
            }
        } else if (value.array) {
            if (value.count > 0xFFFF) {
                return kWriteFailed;
            }
            put16(bytes, static_cast<std::uint16_t>(value.count));
            bytes.insert(bytes.end(), value.bytes.begin(), value.bytes.end());
        } else {
            bytes = value.bytes;
        }
        values.emplace_back(value.field, std::move(bytes));
    }
    std::uint32_t local = 0;
    // Field 4 of the new record holds the current last record's offset as a same-file link; field
    // 5 is left zero, so the new record ends the chain.
    const std::uint32_t lastRecord = makeAddress(kMainFile, addressOffset(m_header.u32(4)));
    put32(values.emplace_back(4, std::vector<std::uint8_t>()).second, addressOffset(lastRecord));
    if (!record.m_texts.empty()) {
        // Texts need field 19 in the type; it links to the first text record, which will sit at
        // textStart.
        if (!m_schema->has(type, 19) ||
            !localLink(kMainFile, makeAddress(kTextFile, textStart), tables[kMainFile], local)) {
            return kWriteFailed;
        }
        put32(values.emplace_back(19, std::vector<std::uint8_t>()).second, local);
    }
    const Encoded encoded = encode(*m_schema, type, serial, values);
    if (!encoded.ok) {
        return kWriteFailed;
    }

    // The text records: a ring in B.DBC, each naming its owner.
    std::vector<std::uint8_t> textBytes;
    if (!record.m_texts.empty()) {
        std::uint32_t ownerLocal = 0;
        if (!localLink(kTextFile, owner, tables[kTextFile], ownerLocal)) {
            return kWriteFailed;
        }
        std::vector<std::size_t> lengths;
        for (const auto& text : record.m_texts) {
            const std::size_t stored = 2 + text.text.size() + 1;
            // A text record takes 16 bytes of fixed fields plus its text field (count word, text
            // and zero, padded even): "AB" gives 16 + 6 = 22.
            lengths.push_back(16 + stored + stored % 2);
        }
        std::uint32_t offset = textStart;
        for (std::size_t i = 0; i < record.m_texts.size(); ++i) {
            // Each text links to the next, and the last links back to textStart, closing the ring;
            // same-file offsets serve as local links with entry 0.
            const std::uint32_t next = i + 1 < record.m_texts.size()
                                           ? offset + static_cast<std::uint32_t>(lengths[i])
                                           : textStart;
            if (offset >= kMaxOffset || record.m_texts[i].text.size() + 1 > 0xFFFF) {
                return kWriteFailed;
            }
            std::vector<std::pair<int, std::vector<std::uint8_t>>> textValues;
            textValues.emplace_back(52, bytesOf16(record.m_texts[i].kind));
            put32(textValues.emplace_back(5, std::vector<std::uint8_t>()).second, next);
            put32(textValues.emplace_back(53, std::vector<std::uint8_t>()).second, ownerLocal);
            std::vector<std::uint8_t>& text =
                textValues.emplace_back(54, std::vector<std::uint8_t>()).second;
            put16(text, static_cast<std::uint16_t>(record.m_texts[i].text.size() + 1));
            text.insert(text.end(), record.m_texts[i].text.begin(), record.m_texts[i].text.end());
            text.push_back(0);
            const Encoded encodedText = encode(*m_schema, kTextType, serial, textValues);
            // The encoding must match the precomputed size, or the next links computed above would
            // point wrong.
            if (!encodedText.ok || encodedText.bytes.size() != lengths[i]) {
                return kWriteFailed;
            }
            textBytes.insert(textBytes.end(), encodedText.bytes.begin(), encodedText.bytes.end());
            offset += static_cast<std::uint32_t>(lengths[i]);
        }
    }

    // The index entries must find room.
    std::array<std::vector<std::uint8_t>, 3> keys;
    for (int i = 0; i < 3; ++i) {
        if (indexKey(i, record, keys[i])) {
            // Each index must have room for the new key's cells within kMaxCells.
            const long needed = m_indexes[i].cellsNeeded(keys[i]);
            if (needed < 0 || m_indexes[i].cellCount() + static_cast<std::size_t>(needed) >
                                  TrieIndex::kMaxCells) {
                return kWriteFailed;
            }
        }
    }
    // The tables must take their new entries.
    for (int file = 0; file < 2; ++file) {
        // The grown tables must still fit in 256 bytes.
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        for (const TableEntry& entry : tables[file]) {
            entries.emplace_back(entry.name, entry.stamp);
        }
        std::vector<std::uint8_t> bytes;
        if (!tableBytes(entries, bytes)) {
            return kWriteFailed;
        }
    }
    // And the drive must have room for it all.
    if (freeSpace(m_files[kMainFile].path) <
        kSpareBytes + encoded.bytes.size() + textBytes.size() + 2 * kTableBytes) {
        return kWriteFailed;
    }

    // Written: the tables, the record and its texts, the chain link of the
    // former last record, the reference counts of the records it links to.
    for (int file = 0; file < 2; ++file) {
        // Only a table that gained entries is rewritten, and before the record that uses them.
        if (tables[file].size() != m_files[file].table.size()) {
            if (const Status status = writeTable(file, tables[file]); status != kOk) {
                return status;
            }
        }
    }
    if (!m_files[kMainFile].file.write(ownerOffset, encoded.bytes) ||
        (!textBytes.empty() && !m_files[kTextFile].file.write(textStart, textBytes))) {
        return kWriteFailed;
    }
    std::vector<std::uint8_t> nextLink;
    put32(nextLink, ownerOffset);
    Record previous;
    // The former last record's field 5 now points at the new one, joining it to the chain.
    if (read(lastRecord, previous) != kOk ||
        writeInPlace(lastRecord, previous.offsetOf(5), nextLink) != kOk) {
        return kWriteFailed;
    }
    // The in-memory header's last-record link moves to the new record; close writes it back.
    set32(m_header.m_bytes.data() + m_header.offsetOf(4), ownerOffset);
    Record written;
    // Read back, so counters, ranges and extents are noted from the stored form.
    if (read(owner, written) != kOk) {
        return kWriteFailed;
    }
    noteRecord(written);
    for (int i = 0; i < 3; ++i) {
        if (!keys[i].empty()) {
            // Index entries hold the record's offset, a local link with entry 0, and its serial.
            if (const Status status = m_indexes[i].insert(keys[i], ownerOffset, serial);
                status != kOk) {
                return status;
            }
        }
    }
    for (std::uint32_t target : linked) {
        Record referenced;
        // A target that cannot be read or has no field 21 is skipped, and a count at 0xFFFF stays
        // there.
        if (read(target, referenced) != kOk || !referenced.has(21)) {
            continue;
        }
        const std::uint16_t count = referenced.u16(21);
        if (count != 0xFFFF &&
            writeInPlace(target, referenced.offsetOf(21),
                         bytesOf16(static_cast<std::uint16_t>(count + 1))) != kOk) {
            return kWriteFailed;
        }
    }
    if (address != nullptr) {
        *address = owner;
    }
    return kOk;
}

Status Database::markDeleted(std::uint32_t address) {
    Record record;
    if (m_closed || read(address, record) != kOk) {
        return kWriteFailed;
    }
    // Deletion sets the top bit of the type word in place; the record stays in the chain and in
    // the indexes.
    return writeInPlace(address, record.offsetOf(1),
                        bytesOf16(static_cast<std::uint16_t>(record.u16(1) | kDeletedMark)));
}

Status Database::setFlags(std::uint32_t address, std::uint16_t bits) {
    Record record;
    if (m_closed || read(address, record) != kOk || !record.has(3)) {
        return kWriteFailed;
    }
    // The bits are ORed into field 3, so flags already set stay set.
    return writeInPlace(address, record.offsetOf(3),
                        bytesOf16(static_cast<std::uint16_t>(record.u16(3) | bits)));
}

Status Database::setHeaderTexts(std::string_view description, std::string_view client,
                                std::string_view comments) {
    if (m_closed) {
        return kWriteFailed;
    }
    const std::string_view texts[3] = {description, client, comments};
    for (int i = 0; i < 3; ++i) {
        // Each text fills its 33 data bytes, cut to 32 characters and at a zero, the rest zeros;
        // the count word is left as it is.
        std::vector<std::uint8_t> bytes(kHeaderTextBytes, 0);
        const std::string_view text =
            texts[i].substr(0, std::min<std::size_t>(texts[i].size(), 32));
        std::copy_n(text.begin(), strnlen(text.data(), text.size()), bytes.begin());
        // Written to the file at once and mirrored in memory; a failure part-way leaves the
        // earlier texts written.
        if (const Status status =
                writeInPlace(headerAddress(), m_header.offsetOf(10 + i) + 2, bytes);
            status != kOk) {
            return status;
        }
    }
    return kOk;
}

// ---- Close ----------------------------------------------------------------

Status Database::close() {
    // Closing again is harmless and reports kOk.
    if (m_closed) {
        return kOk;
    }
    m_closed = true;
    Status status = kOk;
    // The header record is written back only when counters, ranges, extents or the last-record
    // link changed in memory.
    if (m_header.bytes() != m_headerStored) {
        if (!m_files[kMainFile].file.write(recordArea(), m_header.bytes())) {
            status = kWriteFailed;
        }
    }
    // Every index is saved and every file flushed and closed even after an earlier failure; any
    // failure makes the result kWriteFailed.
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        if (!m_indexes[i].save(setFile(m_base, indexSpecs()[i].extension))) {
            status = kWriteFailed;
        }
    }
    for (DataFile& data : m_files) {
        if (!data.file.flush()) {
            status = kWriteFailed;
        }
        data.file.close();
    }
    return status;
}

Database::~Database() {
    // The destructor ignores close's status; callers that need it call close themselves.
    close();
}

}  // namespace raptordb
