// The paged indexes: splits, spills into a full directory, key removal
// with joins, and every way an index file can be damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "bytes.h"
#include "page_index.h"

namespace prelink {
namespace {

// Coordinate records holding only names and codes.
struct Records {
    // The first 16 bytes come before any record, and each record then takes 70 bytes, so record n
    // starts at byte 16 + 70 * n.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0);
    std::uint32_t add(const std::string& name, const std::string& code = "") {
        // The next record number comes from the current size: with two records the vector holds 16
        // + 140 bytes, and (156 - 16) / 70 gives 2.
        const auto number = static_cast<std::uint32_t>((bytes.size() - 16) / 70);
        bytes.resize(bytes.size() + 70, 0);
        std::uint8_t* r = bytes.data() + 16 + 70 * number;
        // The name sits at offset 2 and is cut to 16 bytes; the rest of the field stays zero
        // because the resize above fills the new record with zeros.
        std::memcpy(r + 2, name.data(), std::min<std::size_t>(name.size(), 16));
        // The code field starts at offset 42 and holds at most 24 bytes.
        std::memcpy(r + 42, code.data(), std::min<std::size_t>(code.size(), 24));
        return number;
    }
    void setCode(std::uint32_t record, const std::string& code) {
        // Clearing all 24 bytes first makes sure a shorter new code leaves no tail of the old one.
        std::uint8_t* r = bytes.data() + 16 + 70 * record + 42;
        std::memset(r, 0, 24);
        std::memcpy(r, code.data(), code.size());
    }
    // Each source takes the vector's address plus a field offset and length, so keys are read from
    // the records as they stand when the index looks them up.
    KeySource names() const { return {&bytes, 2, 16}; }
    KeySource codes() const { return {&bytes, 42, 24}; }
};

// Zero padding makes text order match number order: name(42) is "P000042" and sorts before
// name(511), "P000511".
std::string name(int i) {
    char text[17];
    std::snprintf(text, sizeof text, "P%06d", i);
    return text;
}

TEST(PageIndex, SplitsTheFirstPageAtThe512thAscendingName) {
    // One page holds at most 511 keys, and the 512th splits it into 255 and 257.
    Records records;
    PageIndex index(PageIndex::Names, records.names());
    for (int i = 0; i < 511; ++i) {
        ASSERT_EQ(index.insert(records.add(name(i))), PageIndex::Insert::Done);
    }
    EXPECT_EQ(index.pageSizes(), std::vector<std::size_t>({511}));
    ASSERT_EQ(index.insert(records.add(name(511))), PageIndex::Insert::Done);
    EXPECT_EQ(index.pageSizes(), std::vector<std::size_t>({255, 257}));

    // On disk: entry 1 names page 1 with its first key, record 255.
    const std::vector<std::uint8_t> file = index.serialize();
    // A 2560-byte header is followed by one 2048-byte page per page in use.
    ASSERT_EQ(file.size(), 2560u + 2 * 2048u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "QCP20");
    // The page count is a u16 at offset 6; directory entries of 30 bytes each start at offset 8.
    EXPECT_EQ(getU16(file.data() + 6), 2);
    // An entry holds a u16 page number, a u32 first record and a 24-byte key text.
    const std::uint8_t* entry1 = file.data() + 8 + 30;
    EXPECT_EQ(getU16(entry1), 1);
    EXPECT_EQ(getU32(entry1 + 2), 255u);
    EXPECT_EQ(std::string(getText(entry1 + 6, 24)), name(255));
    // The free entries keep their pages 2 to 84.
    EXPECT_EQ(getU16(file.data() + 8 + 30 * 84), 84);
    // A page is a u32 key count followed by u32 record numbers; 4 + 4 * 511 fills exactly 2048
    // bytes.
    const std::uint8_t* page1 = file.data() + 2560 + 2048;
    EXPECT_EQ(getU32(page1), 257u);
    EXPECT_EQ(getU32(page1 + 4), 255u);
    // Slot 256 is the last of the 257 keys on page 1, and it holds record 511.
    EXPECT_EQ(getU32(page1 + 4 + 4 * 256), 511u);
    // The unused slots of a page are zero.
    const std::uint8_t* page0 = file.data() + 2560;
    EXPECT_EQ(getU32(page0), 255u);
    // The check starts at slot 255, just past the 255 keys on page 0.
    for (std::size_t at = 4 + 4 * 255; at < 2048; ++at) {
        ASSERT_EQ(page0[at], 0) << at;
    }
}

TEST(PageIndex, RefusesANameAlreadyPresentAndFindsEveryName) {
    Records records;
    PageIndex index(PageIndex::Names, records.names());
    // Record numbers are assigned in insertion order, so record r holds name(order[r]).
    std::vector<int> order(2000);
    std::iota(order.begin(), order.end(), 0);
    // A scattered order: every page splits somewhere in its middle.
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Swapping with position i * 7919 mod 2000 scatters the insert order in a way that repeats
        // on every run.
        std::swap(order[i], order[(i * 7919) % order.size()]);
    }
    for (const int i : order) {
        ASSERT_EQ(index.insert(records.add(name(i))), PageIndex::Insert::Done);
    }
    // A duplicate name is refused even though it is stored under a new record number.
    EXPECT_EQ(index.insert(records.add(name(42))), PageIndex::Insert::Present);
    for (const int i : {0, 42, 1999, 1000}) {
        std::uint8_t key[16] = {};
        std::memcpy(key, name(i).data(), name(i).size());
        const auto found = index.find(key);
        ASSERT_TRUE(found) << i;
        // find returns a record number, and order maps it back to the name index.
        EXPECT_EQ(order[*found], i);
    }
    // The key "Q" with zeros after it sorts after every "P" name, so no record matches it.
    std::uint8_t absent[16] = {'Q'};
    EXPECT_FALSE(index.find(absent));
    // Keys in order through all pages.
    const std::vector<std::uint32_t> all = index.records();
    ASSERT_EQ(all.size(), 2000u);
    for (std::size_t i = 1; i < all.size(); ++i) {
        // Names in ascending order mean their name indexes ascend as well.
        ASSERT_LT(order[all[i - 1]], order[all[i]]);
    }
}

TEST(PageIndex, EqualCodesFollowInRecordOrderAcrossPages) {
    Records records;
    PageIndex index(PageIndex::Codes, records.codes());
    for (int i = 0; i < 1200; ++i) {
        // With equal keys, the record number decides the order, and that order also holds across
        // page boundaries.
        ASSERT_EQ(index.insert(records.add(name(i), i % 2 == 0 ? "TREE" : "FENCE")),
                  PageIndex::Insert::Done);
    }
    const std::vector<std::uint32_t> all = index.records();
    ASSERT_EQ(all.size(), 1200u);
    // FENCE first (odd records ascending), then TREE.
    EXPECT_EQ(all.front(), 1u);
    // The 600 odd records take positions 0 to 599, ending with 1199.
    EXPECT_EQ(all[599], 1199u);
    EXPECT_EQ(all[600], 0u);
    EXPECT_EQ(all.back(), 1198u);
    for (std::size_t i = 1; i < 600; ++i) {
        ASSERT_LT(all[i - 1], all[i]);
    }
}

TEST(PageIndex, AFullDirectoryTakesKeysUntilEveryPageHolds511) {
    Records records;
    PageIndex index(PageIndex::Names, records.names());
    // 85 directory entries with 511 keys each make 43435 keys.
    const int capacity = 85 * 511;
    for (int i = 0; i < capacity; ++i) {
        ASSERT_EQ(index.insert(records.add(name(i))), PageIndex::Insert::Done) << i;
    }
    const std::vector<std::size_t> sizes = index.pageSizes();
    EXPECT_EQ(sizes, std::vector<std::size_t>(85, 511));
    // Once every page is full, the next key cannot be placed anywhere.
    EXPECT_EQ(index.insert(records.add(name(capacity))), PageIndex::Insert::Full);
    // A refused key is in no page.
    EXPECT_EQ(index.records().size(), static_cast<std::size_t>(capacity));
    const std::vector<std::uint32_t> all = index.records();
    for (std::size_t i = 1; i < all.size(); ++i) {
        ASSERT_LT(all[i - 1], all[i]);
    }
}

TEST(PageIndex, RemovedKeysJoinPagesOrMoveOneKeyAndFreePagesGoToTheEnd) {
    Records records;
    PageIndex index(PageIndex::Names, records.names());
    for (int i = 0; i < 512; ++i) {
        index.insert(records.add(name(i)));
    }
    ASSERT_EQ(index.pageSizes(), std::vector<std::size_t>({255, 257}));
    // Page 0 at 254 keys: 254 + 257 fits into 511, the pages join.
    ASSERT_TRUE(index.remove(0));
    EXPECT_EQ(index.pageSizes(), std::vector<std::size_t>({511}));
    std::vector<std::uint8_t> file = index.serialize();
    EXPECT_EQ(getU16(file.data() + 6), 1);
    // Page 1 went to the end of the directory.
    EXPECT_EQ(getU16(file.data() + 8 + 30 * 84), 1);
    EXPECT_EQ(getU16(file.data() + 8 + 30 * 1), 2);

    // Two pages too full to join: one key moves over.
    index.insert(records.add(name(600)));  // 512 keys again: 255 and 257
    index.insert(records.add(name(601)));
    index.insert(records.add(name(602)));  // 255 and 259
    ASSERT_EQ(index.pageSizes(), std::vector<std::size_t>({255, 259}));
    // 254 + 259 = 513 is more than 511, so one key moves to page 0 instead of the pages joining.
    ASSERT_TRUE(index.remove(1));
    EXPECT_EQ(index.pageSizes(), std::vector<std::size_t>({255, 258}));
    const std::vector<std::uint32_t> all = index.records();
    for (std::size_t i = 1; i < all.size(); ++i) {
        // Comparing the 16-byte names directly checks that order is kept across the page boundary.
        ASSERT_LT(std::memcmp(records.names().key(all[i - 1]), records.names().key(all[i]), 16), 0);
    }
    EXPECT_FALSE(index.remove(0));  // no longer there
}

TEST(PageIndex, ACodeChangeMovesTheRecordWithinATwoPageIndex) {
    Records records;
    PageIndex index(PageIndex::Codes, records.codes());
    for (int i = 0; i < 600; ++i) {
        index.insert(records.add(name(i), i < 300 ? "AAA" : "MMM"));
    }
    ASSERT_EQ(index.pageSizes().size(), 2u);
    // The record is removed while it still carries the code it was filed under, then changed and
    // inserted again.
    ASSERT_TRUE(index.remove(10));
    records.setCode(10, "ZZZ");
    ASSERT_EQ(index.insert(10), PageIndex::Insert::Done);
    ASSERT_TRUE(index.remove(550));
    records.setCode(550, "AAA");
    ASSERT_EQ(index.insert(550), PageIndex::Insert::Done);
    const std::vector<std::uint32_t> all = index.records();
    ASSERT_EQ(all.size(), 600u);
    EXPECT_EQ(all.back(), 10u);
    // The 300 AAA records are 0 to 299 without 10, plus 550; record 550 is the highest number, so
    // it comes last among them, at position 299.
    EXPECT_EQ(all[299], 550u);  // after the other AAA records, by record number
    std::optional<PageIndex> read;
    // The parsed index is checked against the order after the moves.
    ASSERT_EQ(PageIndex::parse(index.serialize(), PageIndex::Codes, records.codes(), read),
              PageIndex::Read::Ok);
    EXPECT_EQ(read->records(), all);
}

TEST(PageIndex, ReadsBackWhatItWritesAndRefusesDamagedFiles) {
    Records records;
    PageIndex index(PageIndex::Names, records.names());
    for (int i = 0; i < 600; ++i) {
        index.insert(records.add(name(i)));
    }
    const std::vector<std::uint8_t> good = index.serialize();
    std::optional<PageIndex> read;
    // parse places the result in the optional.
    ASSERT_EQ(PageIndex::parse(good, PageIndex::Names, records.names(), read), PageIndex::Read::Ok);
    EXPECT_EQ(read->records(), index.records());

    // Each case damages one copy of a good file and names the result it must give.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        PageIndex::Read expected;
    };
    // Offset 2560 is the key count of page 0, and 2564 and 2568 are its first two record slots.
    const std::vector<Case> cases = {
        {"wrong magic", [](auto& b) { b[3] = 'X'; }, PageIndex::Read::WrongMagic},
        {"code index kind", [](auto& b) { b[5] = 1; }, PageIndex::Read::WrongMagic},
        {"short header", [](auto& b) { b.resize(2000); }, PageIndex::Read::Damaged},
        {"86 entries", [](auto& b) { putU16(b.data() + 6, 86); }, PageIndex::Read::Damaged},
        {"512 keys", [](auto& b) { putU32(b.data() + 2560, 512); }, PageIndex::Read::Damaged},
        {"page beyond the file", [](auto& b) { putU16(b.data() + 8 + 30, 7); },
         PageIndex::Read::Damaged},
        {"page twice", [](auto& b) { putU16(b.data() + 8 + 30, 0); }, PageIndex::Read::Damaged},
        {"page number 85", [](auto& b) { putU16(b.data() + 8, 85); }, PageIndex::Read::Damaged},
        {"record outside", [](auto& b) { putU32(b.data() + 2564, 600); }, PageIndex::Read::Damaged},
        {"record twice", [](auto& b) { putU32(b.data() + 2568, 0); }, PageIndex::Read::Damaged},
        {"keys out of order",
         [](auto& b) {
             // Swapping records 0 and 1 keeps each record valid and unique but breaks key order.
             putU32(b.data() + 2564, 1);
             putU32(b.data() + 2568, 0);
         },
         PageIndex::Read::Damaged},
        {"empty page among others", [](auto& b) { putU32(b.data() + 2560, 0); },
         PageIndex::Read::Damaged},
    };
    // Every case starts from an undamaged copy, so each fault is tested on its own.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(PageIndex::parse(bytes, PageIndex::Names, records.names(), read), c.expected)
            << c.what;
        // After a failure, read must hold no value, even though an earlier parse left one in it.
        EXPECT_EQ(read.has_value(), c.expected == PageIndex::Read::Ok) << c.what;
    }
}

}  // namespace
}  // namespace prelink
