/*
 * Keeps an index of record numbers sorted by a fixed-width key, which KeySource reads straight out
 * of the coordinate file's bytes. parse checks a whole file and builds the in-memory entries.
 * insert and remove keep every used entry non-empty and in key order by splitting, spilling,
 * merging or borrowing keys between neighbouring pages. serialize lays the result out again and
 * writes each entry's first record and key into the directory. The first m_used entries are in
 * use, and the rest form a pool of free entries whose page numbers splits reuse; entryFor and find
 * rely on the used entries' first keys being in order.
 */
#include "page_index.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"

namespace prelink {

namespace {

// Records begin after a 16-byte file header and are 70 bytes each, so record r starts at byte 16 +
// 70 * r.
constexpr std::size_t kRecordsStart = 16;
constexpr std::size_t kRecordBytes = 70;

}  // namespace

const std::uint8_t* KeySource::key(std::uint32_t record) const {
    // There is no bounds check here; parse is what keeps every stored record number below count().
    // Record 2 with offset 2 points at byte 16 + 140 + 2 = 158.
    return records->data() + kRecordsStart + kRecordBytes * record + offset;
}

std::uint32_t KeySource::count() const {
    // A file shorter than its header counts as no records, and a trailing partial record is not
    // counted: 16 + 70 + 69 bytes gives 1.
    return records->size() < kRecordsStart
               ? 0
               : static_cast<std::uint32_t>((records->size() - kRecordsStart) / kRecordBytes);
}

PageIndex::PageIndex(Kind kind, KeySource keys) : m_kind(kind), m_keys(keys) {
    // Every entry starts out free and empty with page i, so the 85 page numbers are distinct from
    // the start.
    m_entries.resize(kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) {
        m_entries[i].page = static_cast<std::uint16_t>(i);
    }
}

int PageIndex::compare(std::uint32_t a, std::uint32_t b) const {
    // Only the first width bytes take part, compared as unsigned bytes. Equal codes are ordered by
    // record number, so two different code records never compare equal. Equal names return 0,
    // which insert reports as Present and parse treats as out of order.
    const int c = std::memcmp(m_keys.key(a), m_keys.key(b), m_keys.width);
    if (c != 0 || m_kind == Names) {
        return c;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

int PageIndex::compareKey(const std::uint8_t* key, std::uint32_t record) const {
    // Compares a caller's key with a record's key and has no record-number tie-break, so every
    // record with an equal code matches.
    return std::memcmp(key, m_keys.key(record), m_keys.width);
}

PageIndex::Read PageIndex::parse(std::span<const std::uint8_t> bytes, Kind kind, KeySource keys,
                                 std::optional<PageIndex>& out) {
    out.reset();
    // Byte 5 must also equal the kind, so a names file read as codes is WrongMagic rather than
    // Damaged.
    const char* magic = kind == Names ? "QCP20" : "QCC20";
    if (bytes.size() < 6 || std::memcmp(bytes.data(), magic, 5) != 0 || bytes[5] != kind) {
        return Read::WrongMagic;
    }
    if (bytes.size() < kHeaderBytes) {
        return Read::Damaged;
    }
    PageIndex index(kind, keys);
    index.m_fileSize = bytes.size();
    // The count of used entries is a 16-bit number at byte 6, right after the magic and the kind.
    const std::size_t used = getU16(bytes.data() + 6);
    if (used > kEntries) {
        return Read::Damaged;
    }
    const std::uint32_t recordCount = keys.count();
    std::vector<bool> pageUsed(kEntries, false);
    std::vector<bool> seen(recordCount, false);
    for (std::size_t i = 0; i < kEntries; ++i) {
        // Directory entries are 30 bytes each from byte 8: a page number, then the first record
        // and its key, which serialize writes and this read ignores.
        const std::uint8_t* entry = bytes.data() + 8 + kEntryBytes * i;
        Entry& e = index.m_entries[i];
        // Page numbers are kept for free entries too, but only used entries are checked, so a free
        // entry may carry any number; freePage tolerates one out of range.
        e.page = getU16(entry);
        if (i >= used) {
            continue;
        }
        // Page p occupies bytes 2560 + 2048 * p up to 2560 + 2048 * (p + 1), so page 3 needs a
        // file of at least 10752 bytes.
        if (e.page >= kEntries || pageUsed[e.page] ||
            kHeaderBytes + kPageBytes * (e.page + std::size_t{1}) > bytes.size()) {
            return Read::Damaged;
        }
        pageUsed[e.page] = true;
        const std::uint8_t* page = bytes.data() + kHeaderBytes + kPageBytes * e.page;
        const std::uint32_t count = getU32(page);
        // Only a lone entry may be empty, and it is then treated as an empty index further down.
        if (count > kPageKeys || (count == 0 && used > 1)) {
            return Read::Damaged;
        }
        e.keys.resize(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            // Record numbers follow the count at 4 bytes each, and a record may appear only once
            // across all pages.
            const std::uint32_t record = getU32(page + 4 + 4 * k);
            if (record >= recordCount || seen[record]) {
                return Read::Damaged;
            }
            seen[record] = true;
            e.keys[k] = record;
        }
    }
    index.m_used = used;
    // Keys in order over the whole index, names each once.
    std::optional<std::uint32_t> previous;
    for (std::size_t i = 0; i < used; ++i) {
        for (const std::uint32_t record : index.m_entries[i].keys) {
            // Keys must strictly increase under compare, so equal names are refused while equal
            // codes pass when their record numbers rise.
            if (previous && index.compare(*previous, record) >= 0) {
                return Read::Damaged;
            }
            previous = record;
        }
    }
    // A single empty page parses but becomes m_used 0, so the next insert starts afresh at entry
    // 0.
    if (used == 1 && index.m_entries[0].keys.empty()) {
        index.m_used = 0;
    }
    out.emplace(std::move(index));
    return Read::Ok;
}

std::vector<std::uint8_t> PageIndex::serialize() const {
    // The file is at least the header, reaches past the highest used page and never shrinks below
    // the size it was read with. Pages no longer in use are written as zeros.
    std::size_t size = kHeaderBytes;
    for (std::size_t i = 0; i < m_used; ++i) {
        size = std::max(size, kHeaderBytes + kPageBytes * (m_entries[i].page + std::size_t{1}));
    }
    size = std::max(size, m_fileSize);
    std::vector<std::uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), m_kind == Names ? "QCP20" : "QCC20", 5);
    bytes[5] = m_kind;
    putU16(bytes.data() + 6, static_cast<std::uint16_t>(m_used));
    // All 85 page numbers are written, free entries included, so the pool order survives a round
    // trip through parse.
    for (std::size_t i = 0; i < kEntries; ++i) {
        const Entry& e = m_entries[i];
        std::uint8_t* entry = bytes.data() + 8 + kEntryBytes * i;
        putU16(entry, e.page);
        if (i >= m_used || e.keys.empty()) {
            continue;
        }
        // The entry repeats the page's first record and its key after the 2-byte page number (2 +
        // 4 + 24 = 30 bytes per entry).
        putU32(entry + 2, e.keys.front());
        std::memcpy(entry + 6, m_keys.key(e.keys.front()), m_keys.width);
        std::uint8_t* page = bytes.data() + kHeaderBytes + kPageBytes * e.page;
        putU32(page, static_cast<std::uint32_t>(e.keys.size()));
        for (std::size_t k = 0; k < e.keys.size(); ++k) {
            putU32(page + 4 + 4 * k, e.keys[k]);
        }
    }
    return bytes;
}

// The last entry whose first key is not greater than the record's key
// (entry 0 when every first key is greater).
std::size_t PageIndex::entryFor(std::uint32_t record) const {
    // Needs m_used of at least 1 and every used entry non-empty. With one entry the loop is
    // skipped and 0 is returned.
    std::size_t low = 0;
    std::size_t high = m_used;  // the answer lies in [low, high)
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (compare(m_entries[mid].keys.front(), record) <= 0) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

std::uint16_t PageIndex::freePage() const {
    // This is called only while m_used is below 85, so m_entries[m_used] exists and at most 84
    // pages are marked, which leaves find a free one.
    std::vector<bool> inUse(kEntries, false);
    for (std::size_t i = 0; i < m_used; ++i) {
        inUse[m_entries[i].page] = true;
    }
    // Prefers the page already held by the first free entry, which insert then takes out of the
    // pool.
    const std::uint16_t next = m_entries[m_used].page;
    if (next < kEntries && !inUse[next]) {
        return next;
    }
    const auto it = std::find(inUse.begin(), inUse.end(), false);
    return static_cast<std::uint16_t>(it - inUse.begin());
}

PageIndex::Insert PageIndex::insert(std::uint32_t record) {
    if (m_used == 0) {
        // Entry 0 keeps whatever page number it already holds.
        m_entries[0].keys.assign(1, record);
        m_used = 1;
        return Insert::Done;
    }
    std::size_t at = entryFor(record);
    // A pointer, so it can be re-aimed after the split reshuffles m_entries, which invalidates
    // references into it.
    std::vector<std::uint32_t>* keys = &m_entries[at].keys;
    auto position =
        std::lower_bound(keys->begin(), keys->end(), record,
                         [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    // Only names are refused. position is the first key not below the record, so an equal name
    // would sit exactly there.
    if (m_kind == Names && position != keys->end() && compare(*position, record) == 0) {
        return Insert::Present;
    }
    // The split happens before the insert, only for a page at 511 keys while a free entry remains.
    // Afterwards 255 keys stay and 256 move to the new entry at at + 1.
    if (keys->size() >= kPageKeys && m_used < kEntries) {
        // The last 256 keys go to the page of the next free entry, which
        // follows this one.
        Entry moved;
        moved.page = freePage();
        moved.keys.assign(keys->end() - 256, keys->end());
        keys->erase(keys->end() - 256, keys->end());
        // The first free entry leaves the pool. Its page number passes, in the loop below, to
        // whichever free entry held the page the split took.
        Entry spare = std::move(m_entries[m_used]);
        (void)spare;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_used));
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(moved));
        ++m_used;
        // The page numbers of the free entries stay unique.
        for (std::size_t i = m_used; i < kEntries; ++i) {
            if (m_entries[i].page == m_entries[at + 1].page) {
                m_entries[i].page = spare.page;
            }
        }
        // The record joins the new page only when that page's first key sorts before it.
        if (compare(m_entries[at + 1].keys.front(), record) < 0) {
            ++at;
        }
        keys = &m_entries[at].keys;
        position =
            std::lower_bound(keys->begin(), keys->end(), record,
                             [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    }
    keys->insert(position, record);
    // A page can exceed 511 here only when no split was possible, that is, with all 85 entries in
    // use. If spill finds no room, the record is taken out again.
    if (keys->size() > kPageKeys && !spill(at)) {
        keys->erase(std::find(keys->begin(), keys->end(), record));
        return Insert::Full;
    }
    return Insert::Done;
}

// A page one key over the limit in a full directory: keys move one by one
// through the pages towards the nearest page with room.
bool PageIndex::spill(std::size_t at) {
    // Searches outward from at and tries at + d before at - d at each distance, so the nearer page
    // wins and a tie goes right. Example: at 3, with pages 4 and 2 full and page 5 short of 511,
    // gives target 5 at d = 2.
    std::optional<std::size_t> target;
    for (std::size_t d = 1; d < m_used && !target; ++d) {
        if (at + d < m_used && m_entries[at + d].keys.size() < kPageKeys) {
            target = at + d;
        } else if (at >= d && m_entries[at - d].keys.size() < kPageKeys) {
            target = at - d;
        }
    }
    if (!target) {
        return false;
    }
    if (*target > at) {
        // Each page from at to the target hands its last key to the front of the next. Page at
        // drops back to 511, the target gains one and the order holds throughout.
        for (std::size_t i = at; i < *target; ++i) {
            auto& from = m_entries[i].keys;
            auto& to = m_entries[i + 1].keys;
            to.insert(to.begin(), from.back());
            from.pop_back();
        }
    } else {
        // Going left, each page hands its first key to the end of the previous page.
        for (std::size_t i = at; i > *target; --i) {
            auto& from = m_entries[i].keys;
            auto& to = m_entries[i - 1].keys;
            to.push_back(from.front());
            from.erase(from.begin());
        }
    }
    return true;
}

// An entry no longer in use leaves the directory; its page goes to the end.
void PageIndex::dropEntry(std::size_t at) {
    // The dropped entry keeps its page number and joins the end of the free pool, so the vector
    // keeps all 85 entries.
    Entry dropped = std::move(m_entries[at]);
    dropped.keys.clear();
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    m_entries.push_back(std::move(dropped));
    --m_used;
}

bool PageIndex::remove(std::uint32_t record) {
    if (m_used == 0) {
        return false;
    }
    // The lookup uses the record's current key, so a record whose key bytes changed since it was
    // inserted is sought on the wrong page.
    const std::size_t at = entryFor(record);
    auto& keys = m_entries[at].keys;
    const auto position =
        std::lower_bound(keys.begin(), keys.end(), record,
                         [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    // For codes the tie-break puts lower_bound exactly on the record. For names, a different
    // record with the same name also lands here and gives false.
    if (position == keys.end() || *position != record) {
        return false;
    }
    keys.erase(position);
    if (keys.empty()) {
        // The last page is never dropped; an empty index keeps entry 0 and its page.
        if (m_used == 1) {
            m_used = 0;
        } else {
            dropEntry(at);
        }
        return true;
    }
    if (keys.size() > 254 || m_used == 1) {
        return true;
    }
    // A page of 254 keys or fewer joins a neighbour when both fit into one,
    // else takes one key from it.
    const std::size_t left = at + 1 < m_used ? at : at - 1;
    auto& first = m_entries[left].keys;
    auto& second = m_entries[left + 1].keys;
    if (first.size() + second.size() <= kPageKeys) {
        // Merging keeps the order, since every key of the second page follows those of the first.
        first.insert(first.end(), second.begin(), second.end());
        dropEntry(left + 1);
    } else if (left == at) {
        first.push_back(second.front());
        second.erase(second.begin());
    } else {
        second.insert(second.begin(), first.back());
        first.pop_back();
    }
    return true;
}

std::optional<std::uint32_t> PageIndex::find(const std::uint8_t* key) const {
    if (m_used == 0) {
        return std::nullopt;
    }
    // Searches the directory by first keys and then only the chosen page. Among equal codes this
    // gives the first match within that page.
    std::size_t low = 0;
    std::size_t high = m_used;
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (compareKey(key, m_entries[mid].keys.front()) >= 0) {
            low = mid;
        } else {
            high = mid;
        }
    }
    const auto& keys = m_entries[low].keys;
    const auto position = std::lower_bound(
        keys.begin(), keys.end(), key,
        [&](std::uint32_t a, const std::uint8_t* k) { return compareKey(k, a) > 0; });
    if (position != keys.end() && compareKey(key, *position) == 0) {
        return *position;
    }
    return std::nullopt;
}

std::vector<std::size_t> PageIndex::pageSizes() const {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < m_used; ++i) {
        sizes.push_back(m_entries[i].keys.size());
    }
    return sizes;
}

std::vector<std::uint32_t> PageIndex::records() const {
    std::vector<std::uint32_t> all;
    for (std::size_t i = 0; i < m_used; ++i) {
        all.insert(all.end(), m_entries[i].keys.begin(), m_entries[i].keys.end());
    }
    return all;
}

}  // namespace prelink
