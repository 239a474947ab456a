// The trie of an index file: its cells in the order they are made, values
// in sort order, and damaged cells that never lead out of the index or
// round in circles.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "db_fixture.h"

namespace raptordb::test {
namespace {

std::vector<std::uint8_t> key(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string cellDump(const TrieIndex& index) {
    const Bytes bytes = index.fileBytes();
    std::string out = hex(bytes, 0, 4);
    for (std::size_t at = 4; at < bytes.size(); at += 6) {
        out += " | " + hex(bytes, at, 6);
    }
    return out;
}

TEST(TrieIndexTest, CellsInTheOrderTheyAreMade) {
    TrieIndex index;
    ASSERT_EQ(index.insert(key("B"), 0x100, 5), kOk);
    EXPECT_EQ(cellDump(index),
              "01 00 05 00 | 00 00 00 00 00 00"
              " | 42 0c 00 00 04 00"    // 1: B, a key ends, values; child the list
              " | 03 00 00 01 00 00"    // 2: value: companion 3, address 0x100
              " | 00 00 05 00 00 00"    // 3: companion: no next, sort 5
              " | 00 10 00 00 02 00");  // 4: value list: no continuation, first value 2
    // A smaller byte takes the root's place; the root moves to a copy.
    ASSERT_EQ(index.insert(key("A"), 0x200, 1), kOk);
    // A longer key continues through the value list.
    ASSERT_EQ(index.insert(key("BC"), 0x300, 1), kOk);
    EXPECT_EQ(cellDump(index),
              "01 00 0d 00 | 00 00 00 00 00 00"
              " | 41 0c 05 00 08 00"  // 1: A, sibling 5 (the old B), list 8
              " | 03 00 00 01 00 00"
              " | 00 00 05 00 00 00"
              " | 00 10 09 00 02 00"  // 4: B's list, continuing at 9
              " | 42 0c 00 00 04 00"  // 5: the copy of B
              " | 07 00 00 02 00 00"
              " | 00 00 01 00 00 00"
              " | 00 10 00 00 06 00"  // 8: A's list
              " | 43 0c 00 00 0c 00"  // 9: C under B
              " | 0b 00 00 03 00 00"
              " | 00 00 01 00 00 00"
              " | 00 10 00 00 0a 00");
}

TEST(TrieIndexTest, ValuesComeInSortOrderAndEqualSortsInInsertOrder) {
    TrieIndex index;
    ASSERT_EQ(index.insert(key("000000012"), 1, 7), kOk);
    ASSERT_EQ(index.insert(key("000000012"), 2, 3), kOk);
    ASSERT_EQ(index.insert(key("000000012"), 3, 7), kOk);
    ASSERT_EQ(index.insert(key("000000012"), 4, 0), kOk);
    ASSERT_EQ(index.insert(key("00000001"), 5, 0), kOk);
    std::vector<std::uint32_t> found;
    ASSERT_EQ(index.find(key("000000012"), found), kOk);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{4, 2, 1, 3}));
    ASSERT_EQ(index.find(key("00000001"), found), kOk);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{5}));
    ASSERT_EQ(index.find(key("0000000"), found), kOk);
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(index.find(key("0000000123"), found), kOk);
    EXPECT_TRUE(found.empty());
}

// What the engine checks before an append must be exactly what the insert
// then adds, or an append near 65536 cells would be refused wrongly or
// write a cell number that does not fit.
TEST(TrieIndexTest, CellsNeededIsWhatTheInsertAdds) {
    TrieIndex index;
    std::mt19937 random(42);
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        std::string k;
        const int length = 1 + static_cast<int>(random() % 6);
        for (int j = 0; j < length; ++j) {
            k += static_cast<char>("0189AZ\xff"[random() % 7]);
        }
        keys.push_back(k);
        const long needed = index.cellsNeeded(key(k));
        const std::size_t before = index.cellCount();
        ASSERT_EQ(
            index.insert(key(k), static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(i % 5)),
            kOk);
        ASSERT_EQ(static_cast<long>(index.cellCount() - before), needed) << k;
    }
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(index.find(key(keys[i]), found), kOk);
        EXPECT_NE(std::find(found.begin(), found.end(), i), found.end()) << keys[i];
    }
}

struct CellDamage {
    const char* name;
    std::size_t cell;
    std::size_t byte;
    std::uint16_t value;
};

class DamagedIndexTest : public DatabaseTest, public ::testing::WithParamInterface<CellDamage> {};

TEST_P(DamagedIndexTest, IsAStorageFailureAndInsertChangesNothing) {
    TrieIndex index;
    ASSERT_EQ(index.insert(key("12"), 1, 1), kOk);
    ASSERT_EQ(index.insert(key("13"), 2, 1), kOk);
    ASSERT_EQ(index.insert(key("13"), 3, 2), kOk);
    Bytes bytes = index.fileBytes();
    const CellDamage& d = GetParam();
    put16(bytes, 4 + 6 * d.cell + d.byte, d.value);
    const auto path = m_dir / "X.DPI";
    writeBytes(path, bytes);
    TrieIndex damaged;
    ASSERT_TRUE(damaged.load(path));
    std::vector<std::uint32_t> found;
    EXPECT_EQ(damaged.find(key("13"), found), kReadFailed);
    EXPECT_EQ(damaged.insert(key("13"), 9, 9), kWriteFailed);
    EXPECT_EQ(hex(damaged.fileBytes()), hex(bytes));
}

// Cells: 1 '1', 2 '2' under it, 3-5 the value of 12, 6 '3' (sibling of
// 2), 7-9 the value of 13 with its list, 10-11 the second value of 13.
INSTANTIATE_TEST_SUITE_P(Cells, DamagedIndexTest,
                         ::testing::Values(CellDamage{"ChildBeyondTheCells", 1, 4, 500},
                                           CellDamage{"SiblingLoop", 2, 2, 2},
                                           CellDamage{"ListLoop", 11, 0, 7},
                                           CellDamage{"CompanionBeyondTheCells", 7, 0, 4000},
                                           CellDamage{"ListOfACharacterCell", 6, 4, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace raptordb::test
