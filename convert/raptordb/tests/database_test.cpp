// The six files of a field database, byte for byte where the layout is
// fixed, and the engine's behaviour on damaged and hostile files.
#include <gtest/gtest.h>

#include <cmath>

#include "db_fixture.h"

namespace raptordb::test {
namespace {

// Four bytes that follow each file name in the file tables checked below; every file the fixture
// creates carries them.
constexpr const char* kStamp = "00ca9a3b";  // 1000000000, SOURCE_DATE_EPOCH of the fixture

// One parameter set for NewSetTest: the model, its number of schema words, and the eight bytes
// each of its two data files must begin with.
struct ModelCase {
    Model model;
    // Sizes both the schema and the header area: the area is 522 + 2 * words bytes and the file
    // table starts at 10 + 2 * words.
    std::uint16_t words;
    const char* head;  // marker, kind, version, schema words
};

// Runs each of its tests once for every ModelCase given to INSTANTIATE_TEST_SUITE_P below.
class NewSetTest : public DatabaseTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(NewSetTest, FilesOfANewSetHaveTheirFixedSizesAndTables) {
    const ModelCase& c = GetParam();
    ASSERT_NE(create(c.model), nullptr);
    // For RaptorA, 681 words give 522 + 1362 = 1884 bytes; for RaptorB, 684 words give 1890. Both
    // data files begin with an area of this size.
    const std::size_t area = 522 + 2 * std::size_t{c.words};
    const Bytes main = fileBytes(file(".DBM"));
    const Bytes text = fileBytes(file(".DBC"));
    // The main file holds the area followed by the 310-byte header record. The text file holds no
    // header record, so it ends at the area.
    ASSERT_EQ(main.size(), area + 310);
    ASSERT_EQ(text.size(), area);
    // An empty index is its two 16-bit count words, both zero, with no 6-byte cells after them
    // (see IndexCellAbove65535 for a filled one).
    for (const char* ext : {".DPI", ".DII", ".DTI", ".DCI"}) {
        EXPECT_EQ(hex(fileBytes(file(ext))), "00 00 00 00") << ext;
    }
    // The 8-byte head and the schema words come first, then the 2-byte checksum, so the table
    // starts at 8 + 2 * words + 2. For RaptorA that is 1372, which is 512 bytes before the area
    // ends: 256 for the file table and 256 for the index directory, with the guard in the last two
    // bytes.
    const std::size_t table = 10 + 2 * std::size_t{c.words};
    // Both data files carry the same head, schema checksum and guard; only their tables differ.
    for (const Bytes* bytes : {&main, &text}) {
        EXPECT_EQ(hex(*bytes, 0, 8), dump(c.head));
        EXPECT_EQ(hex(*bytes, table - 2, 2), "03 80") << "schema checksum";
        EXPECT_EQ(get16(*bytes, area - 2), 0xCCCC) << "directory guard";
    }
    // A new main file lists only itself: a count of 1, then one 15-byte entry (length word, name
    // with its zero, stamp), then a zero byte.
    EXPECT_EQ(hex(main, table, 18),
              dump("0100 0900" + asciiHex("SITE.DBM") + "00" + kStamp + "00"));
    EXPECT_EQ(hex(text, table, 18),
              dump("0100 0900" + asciiHex("SITE.DBC") + "00" + kStamp + "00"));
    // Three indexes of B.DBM (point numbers, IDs, types), one of B.DBC.
    EXPECT_EQ(hex(main, table + 256, 2 + 39 + 35 + 47),
              dump("0300"
                   "2700 0900" +
                   asciiHex("SITE.DPI") +
                   "00 0a00 0300040005000600070008000900"
                   "0a000b000c00 0100 1400"
                   "2300 0900" +
                   asciiHex("SITE.DII") +
                   "00 0800 03000400050006000700080009000c00"
                   "0100 1600"
                   "2f00 0900" +
                   asciiHex("SITE.DTI") +
                   "00 0e00 0100020003000400050006000700"
                   "08000900 0a000b000c000d000e00 0100 0100"));
    // The text file's directory holds a single index, so its count is 1, against 3 in the main
    // file.
    EXPECT_EQ(hex(text, table + 256, 2 + 21),
              dump("0100 1500 0900" + asciiHex("SITE.DCI") + "00 0100 0e00 0100 3600"));
}

TEST_P(NewSetTest, HeaderRecordOfANewSet) {
    const ModelCase& c = GetParam();
    auto db = create(c.model);
    ASSERT_NE(db, nullptr);
    const Record& header = db->header();
    // The header record is record type 1, and its serial, read as u16(2), is 1.
    EXPECT_EQ(header.length(), 310);
    EXPECT_EQ(header.type(), 1);
    EXPECT_EQ(header.u16(2), 1);
    // Counter 0 counts every record, the header included, and counter 4 counts type-4 records. A
    // new set therefore starts at 1 and 0.
    EXPECT_EQ(db->counter(0), 1);
    EXPECT_EQ(db->counter(1), 1);
    EXPECT_EQ(db->counter(4), 0);
    const Bytes& bytes = header.bytes();
    // Fields 0 to 6: length, type, serial, flags, last record (itself), next, replacement.
    const std::size_t area = 522 + 2 * std::size_t{c.words};
    // A new header names itself as the last record, so field 4 holds the area offset, where the
    // header record lies.
    Bytes own(4);
    put32(own, 0, static_cast<std::uint32_t>(area));
    EXPECT_EQ(hex(bytes, 0, 20),
              dump("3601 0100 0100 0000") + " " + hex(own) + " " + dump("00000000 00000000"));
    // The lowest point numbers start at all ones and the highest at zero, so the first point
    // stored replaces both.
    EXPECT_EQ(hex(bytes, 20, 6), dump("0e00 ffffffff"));         // lowest point numbers
    EXPECT_EQ(hex(bytes, 78, 6), dump("0e00 00000000"));         // highest point numbers
    EXPECT_EQ(hex(bytes, 136, 8), dump("0e00 0100 0100 0000"));  // counters
    EXPECT_EQ(hex(bytes, 166, 2), dump("2100"));                 // 33-byte description
    // f64(13) keeps the largest first coordinate and f64(14) the smallest. They start at -DBL_MAX
    // and +DBL_MAX, so the first point sets both (see PointsAreFound).
    EXPECT_EQ(header.f64(13), -1.7976931348623157e308);
    EXPECT_EQ(header.f64(14), 1.7976931348623157e308);
    EXPECT_EQ(hex(bytes, 306, 4), dump("ffff 0000"));
}

// The two heads differ in kind and version: kind 1 with version 10 for RaptorA, and kind 2 with
// version 0 for RaptorB.
INSTANTIATE_TEST_SUITE_P(Models, NewSetTest,
                         ::testing::Values(ModelCase{Model::RaptorA, 681, "0000 0100 0a00 a902"},
                                           ModelCase{Model::RaptorB, 684, "0000 0200 0000 ac02"}),
                         [](const auto& param) {
                             // Names each instantiation after its model, so results read as
                             // Models/NewSetTest.Name/RaptorA.
                             return param.param.model == Model::RaptorA ? "RaptorA" : "RaptorB";
                         });

// upRecord(point, x, y, z, ...) builds a type-4 record. With no ID and no code it takes 64 bytes:
// the common fields, a 9-digit key and three doubles.
TEST_F(DatabaseTest, UpRecordWithoutIdAndCodeIs64Bytes) {
    auto db = create();
    std::uint32_t address = 0;
    ASSERT_EQ(db->append(upRecord(12, 100.5, 200.25, 10.0), &address), kOk);
    Record record;
    ASSERT_EQ(db->read(address, record), kOk);
    EXPECT_EQ(hex(record.bytes()),
              dump("4000 0400 0200 0000 5c070000 00000000 00000000"  // common fields, serial 2
                   "0900" +
                   asciiHex("000000012") +
                   "00"                  // key and its filler
                   "00000000 0000 0000"  // no texts, no references, no ID
                   "0000000000205940 0000000000086940 0000000000002440"));
    // Only after close are the file bytes checked, so the header's updated links are expected to
    // be on disk by then.
    ASSERT_EQ(db->close(), kOk);
    // The header's last record and its next record are it (1884 + 310).
    const Bytes main = fileBytes(file(".DBM"));
    // With the default RaptorA model the area is 1884 bytes, so this first record lies at 1884 +
    // 310 = 2194.
    const std::size_t area = recordArea(Model::RaptorA);
    EXPECT_EQ(hex(main, area + 8, 8), dump("92080000 92080000"));
    // The main file is now the area, the header record and this one 64-byte record, with nothing
    // in between.
    EXPECT_EQ(main.size(), area + 310 + 64);
}

// The first text stored adds the text file to the main file's table, and the main file to the text
// file's table. Each table lists its own file first, at entry 0.
TEST_F(DatabaseTest, FirstTextAddsTheOtherFileToBothTables) {
    auto db = create();
    std::uint32_t address = 0;
    ASSERT_EQ(db->append(upRecord(7, 1, 2, 3, "TREE"), &address), kOk);
    Record record;
    ASSERT_EQ(db->read(address, record), kOk);
    // A link keeps the table entry in its top byte and the file offset in its low 24 bits, so >>
    // 24 yields the entry number.
    EXPECT_EQ(record.rawLink(19) >> 24, 1u) << "the text file is entry 1 of B.DBM's table";
    ASSERT_EQ(db->close(), kOk);
    const std::size_t table = recordArea(Model::RaptorA) - 512;
    const Bytes main = fileBytes(file(".DBM"));
    const Bytes text = fileBytes(file(".DBC"));
    // Each table now holds a count of 2 and two 15-byte entries, its own file first.
    EXPECT_EQ(hex(main, table, 2 + 2 * 15),
              dump("0200 0900" + asciiHex("SITE.DBM") + "00" + kStamp + "0900" +
                   asciiHex("SITE.DBC") + "00" + kStamp));
    EXPECT_EQ(hex(text, table, 2 + 2 * 15),
              dump("0200 0900" + asciiHex("SITE.DBC") + "00" + kStamp + "0900" +
                   asciiHex("SITE.DBM") + "00" + kStamp));
    // The text record: its owner's serial, kind 1, a ring of one, the owner
    // through entry 1, the text with its zero.
    const std::size_t area = recordArea(Model::RaptorA);
    Bytes owner(4);
    // The owner link names entry 1 (the main file, as seen from the text file's table) and the
    // owner's offset, area + 310.
    put32(owner, 0, 0x01000000u | static_cast<std::uint32_t>(area + 310));
    Bytes self(4);
    // A ring of one: the text record's ring link points to its own offset. That offset is the
    // area, because the text file has no header record.
    put32(self, 0, static_cast<std::uint32_t>(area));
    EXPECT_EQ(hex(text, area), dump("1800 0e00 0200 0100") + " " + hex(self) + " " + hex(owner) +
                                   " " + dump("0500" + asciiHex("TREE") + "00 00"));
}

// Type-2 records take texts through addText. texts() must return them in the order they were
// added, the empty string included, each with the kind it was added with.
TEST_F(DatabaseTest, TextRingKeepsItsOrder) {
    auto db = create();
    NewRecord record(2);
    record.addText(0xFFFE, "first line");
    record.addText(0xFFFE, "second");
    record.addText(0xFFFE, "");
    std::uint32_t address = 0;
    ASSERT_EQ(db->append(record, &address), kOk);
    Record owner;
    ASSERT_EQ(db->read(address, owner), kOk);
    std::vector<RingText> texts;
    ASSERT_EQ(db->texts(owner, texts), kOk);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "first line");
    EXPECT_EQ(texts[1].text, "second");
    EXPECT_EQ(texts[2].text, "");
    EXPECT_EQ(texts[0].kind, 0xFFFE);
}

// findPoint(number, type, found) fills found with the matching addresses in append order and
// replaces any earlier contents. A type of 0 matches every type.
TEST_F(DatabaseTest, PointsAreFoundOldestFirstAndOutsideTheRangeNotAtAll) {
    auto db = create();
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_EQ(db->append(upRecord(12, 1, 1, 1), &first), kOk);
    ASSERT_EQ(db->append(upRecord(30, 2, 2, 2)), kOk);
    ASSERT_EQ(db->append(upRecord(12, 3, 3, 3), &second), kOk);
    std::vector<std::uint32_t> found;
    ASSERT_EQ(db->findPoint(12, 0, found), kOk);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{first, second}));
    // Type 4 is the UP type, so both records are found again, and the reused vector holds 2
    // entries, not 4.
    ASSERT_EQ(db->findPoint(12, 4, found), kOk);
    EXPECT_EQ(found.size(), 2u);
    // Type 5 matches nothing, because no UC record has a point number.
    ASSERT_EQ(db->findPoint(12, 5, found), kOk);
    EXPECT_TRUE(found.empty()) << "no UC record has a point number";
    ASSERT_EQ(db->findPoint(13, 0, found), kOk);
    EXPECT_TRUE(found.empty());
    const Record& header = db->header();
    EXPECT_EQ(header.u32(7), 0u) << "u32 reads no array";
    // The first coordinates were 1, 2 and 3. The largest, 3, goes in field 13 and the smallest, 1,
    // in field 14.
    EXPECT_EQ(header.f64(13), 3.0);
    EXPECT_EQ(header.f64(14), 1.0);
    // Counter 0 counts the header plus the three appends; counter 4 counts only the three UP
    // records.
    EXPECT_EQ(db->counter(0), 4);
    EXPECT_EQ(db->counter(4), 3);
}

// A type-3 record with key 000000001 and its doubles set to zero acts as the station. A type-10
// record links to it through field 25 and carries the observation in fields 40 to 42 and field 28.
TEST_F(DatabaseTest, ReferencesCountUpAndUpdatesStayInPlace) {
    auto db = create();
    std::uint32_t station = 0;
    std::uint32_t point = 0;
    NewRecord setup(3);
    setup.setText(20, "000000001");
    for (int field : {24, 26, 27, 28, 33, 34, 35, 36, 37, 38}) {
        setup.setDouble(field, 0.0);
    }
    ASSERT_EQ(db->append(setup, &station), kOk);
    ASSERT_EQ(db->append(upRecord(2, 5, 5, 5), &point), kOk);
    NewRecord shot(10);
    shot.setText(20, "000000003");
    shot.setLink(25, station);
    shot.setDouble(40, 10.0);
    shot.setDouble(41, 0.0);
    shot.setDouble(42, 0.0);
    shot.setDouble(28, 1.5);
    ASSERT_EQ(db->append(shot), kOk);
    Record record;
    ASSERT_EQ(db->read(station, record), kOk);
    // Appending the shot raised the station's reference count in field 21 from 0 to 1.
    EXPECT_EQ(record.u16(21), 1);
    // The observed point widens the extent: station at 0,0 and 10 m north.
    EXPECT_EQ(db->header().f64(13), 10.0);

    // setFlags and markDeleted change the record where it lies. The later read at the same address
    // finds the same type and the same 64-byte length, with flag 1 in field 3.
    ASSERT_EQ(db->setFlags(point, 1), kOk);
    ASSERT_EQ(db->markDeleted(point), kOk);
    // The description field holds 33 bytes, 32 characters and a zero, so the longer text is cut
    // after its 32nd character.
    ASSERT_EQ(db->setHeaderTexts("A description longer than thirty-two", "client", "x"), kOk);
    ASSERT_EQ(db->read(point, record), kOk);
    EXPECT_TRUE(record.deleted());
    EXPECT_EQ(record.type(), 4);
    EXPECT_EQ(record.u16(3), 1);
    EXPECT_EQ(record.length(), 64);
    EXPECT_EQ(db->header().text(10), "A description longer than thirty");
    // Reopening checks that the cut text, the client text and the unchanged 310-byte header length
    // were all written to the file.
    ASSERT_EQ(db->close(), kOk);
    auto reopened = open();
    EXPECT_EQ(reopened->header().text(10), "A description longer than thirty");
    EXPECT_EQ(reopened->header().text(11), "client");
    EXPECT_EQ(reopened->header().length(), 310);
}

TEST_F(DatabaseTest, SetReopensWithEqualRecordsInBothModels) {
    // Each model gets its own set name so both can exist side by side in the fixture's directory.
    for (Model model : {Model::RaptorA, Model::RaptorB}) {
        const std::string name = model == Model::RaptorA ? "A" : "B";
        std::vector<Bytes> written;
        {
            auto db = create(model, name);
            // A type-13 record given fields 50, 51, 40, 41, 42 and 28. Of these, field 28 exists
            // only in RaptorB, as has(28) below shows.
            NewRecord face(13);
            face.setU32(50, 77);
            face.setU16(51, 2);
            for (int field : {40, 41, 42, 28}) {
                face.setDouble(field, 1.25);
            }
            ASSERT_EQ(db->append(face), kOk);
            ASSERT_EQ(db->append(upRecord(9, 1, 2, absentDouble(), "CODE", "ID9")), kOk);
            // chain() yields the records after the header in chain order; here that is the two
            // appended records.
            for (const Record& record : chain(*db)) {
                written.push_back(record.bytes());
            }
            ASSERT_EQ(db->close(), kOk);
        }
        auto db = open(name);
        EXPECT_EQ(db->model(), model);
        std::vector<Bytes> read;
        for (const Record& record : chain(*db)) {
            read.push_back(record.bytes());
        }
        EXPECT_EQ(read, written);
        const std::vector<Record> records = chain(*db);
        ASSERT_EQ(records.size(), 2u);
        // Field 28 survives only where the model's schema has it, while field 41 reads back in
        // both models.
        EXPECT_EQ(records[0].has(28), model == Model::RaptorB);
        EXPECT_EQ(records[0].f64(41), 1.25);
        // A coordinate stored as absentDouble() reads back as NaN.
        EXPECT_TRUE(std::isnan(records[1].f64(35)));
        EXPECT_EQ(records[1].text(22), "ID9");
    }
}

// Four records are written, then every index file is deleted. Opening must rebuild each index as
// if its keys had been inserted fresh, in file order.
TEST_F(DatabaseTest, MissingIndexFilesAreRebuiltInPhysicalOrder) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(20, 1, 1, 1, "", "B")), kOk);
        ASSERT_EQ(db->append(upRecord(10, 1, 1, 1, "", "A")), kOk);
        ASSERT_EQ(db->append(upRecord(20, 1, 1, 1)), kOk);
        NewRecord resection(8);
        resection.setText(20, "000000005");
        ASSERT_EQ(db->append(resection), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    // The same keys inserted afresh, in the order the records lie in the
    // file, with sort value 0.
    const std::uint32_t first = static_cast<std::uint32_t>(recordArea(Model::RaptorA) + 310);
    auto key = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    TrieIndex points;
    TrieIndex ids;
    TrieIndex types;
    // Point keys are 9-digit strings. insert() takes the key bytes, the record's address and a
    // sort value, which is 0 for rebuilt entries.
    ASSERT_EQ(points.insert(key("000000020"), first, 0), kOk);
    // Records with an ID of one character take 66 bytes.
    ASSERT_EQ(points.insert(key("000000010"), first + 66, 0), kOk);
    // The third record has no ID, so it takes 64 bytes. That places the resection at 66 + 66 + 64
    // = 196 bytes after the first record.
    ASSERT_EQ(points.insert(key("000000020"), first + 132, 0), kOk);
    ASSERT_EQ(points.insert(key("000000005"), first + 196, 0), kOk);
    // Only the two records with an ID get an entry in the ID index.
    ASSERT_EQ(ids.insert(key("B"), first, 0), kOk);
    ASSERT_EQ(ids.insert(key("A"), first + 66, 0), kOk);
    // Of these records, only the resection (type 8) gets an entry in the type index; its key is
    // four bytes.
    ASSERT_EQ(types.insert(std::vector<std::uint8_t>{0, 0, 8, 0}, first + 196, 0), kOk);

    // The index written during the appends is kept, so its size can be compared with the rebuilt
    // one.
    const Bytes stored = fileBytes(file(".DPI"));
    for (const char* ext : {".DPI", ".DII", ".DTI", ".DCI"}) {
        std::filesystem::remove(file(ext));
    }
    auto db = open();
    ASSERT_EQ(db->close(), kOk);
    EXPECT_EQ(hex(fileBytes(file(".DII"))), hex(ids.fileBytes()));
    EXPECT_EQ(hex(fileBytes(file(".DTI"))), hex(types.fileBytes()));
    // No text index entries come from these records, so the rebuilt text index is the empty four
    // bytes.
    EXPECT_EQ(hex(fileBytes(file(".DCI"))), "00 00 00 00");
    const Bytes rebuilt = fileBytes(file(".DPI"));
    EXPECT_EQ(hex(rebuilt), hex(points.fileBytes()));
    // Only the sort values (the companions' bytes 2 and 3) differ from the
    // index the appends kept.
    ASSERT_EQ(rebuilt.size(), stored.size());
}

// A set whose header record was written before its last records: opening
// follows the chain beyond the header's last record and counts them.
TEST_F(DatabaseTest, OpeningCountsRecordsBeyondTheHeadersLastRecord) {
    // Keeps the header record as it was right after creation: counters at 1 and 0, sentinel
    // extents, and the last record naming itself.
    Bytes header;
    {
        auto db = create();
        header = db->header().bytes();
        ASSERT_EQ(db->append(upRecord(5, 10, 20, 0)), kOk);
        ASSERT_EQ(db->append(upRecord(7, -3, 40, 0)), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    Bytes main = fileBytes(file(".DBM"));
    const std::size_t area = recordArea(Model::RaptorA);
    // The header as created, with only field 5 kept (the chain itself).
    std::copy(header.begin(), header.begin() + 12,
              main.begin() + static_cast<std::ptrdiff_t>(area));
    std::copy(header.begin() + 16, header.end(),
              main.begin() + static_cast<std::ptrdiff_t>(area + 16));
    writeBytes(file(".DBM"), main);
    // open() follows the chain past the header's stated last record and counts what it finds:
    // counter 0 becomes 1 + 2 and counter 4 becomes 2. The extents become 10 and -3 for the first
    // coordinate and 20 for field 16.
    auto db = open();
    EXPECT_EQ(db->counter(0), 3);
    EXPECT_EQ(db->counter(4), 2);
    EXPECT_EQ(db->header().f64(13), 10.0);
    EXPECT_EQ(db->header().f64(14), -3.0);
    EXPECT_EQ(db->header().f64(16), 20.0);
    std::vector<std::uint32_t> found;
    // The point index written by the appends was left untouched, so point 7 is still found once.
    ASSERT_EQ(db->findPoint(7, 0, found), kOk);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(DatabaseTest, CreateRefusesExistingFilesAndNamesTooLongForTheTables) {
    // Any existing file of the set makes create() fail, even if it is an index file, and no main
    // file is created.
    writeBytes(file(".DTI"), Bytes{0, 0, 0, 0});
    std::unique_ptr<Database> db;
    EXPECT_EQ(Database::create(base(), Model::RaptorA, "", "", "", db), kNotCreated);
    EXPECT_FALSE(std::filesystem::exists(file(".DBM")));
    // 47 characters fit the index directory, 48 do not.
    const std::string fits(47, 'N');
    const std::string tooLong(48, 'N');
    EXPECT_EQ(Database::create(base(tooLong), Model::RaptorB, "", "", "", db), kNotCreated);
    // A refused create leaves no file of any extension behind.
    for (std::string_view ext : kSetExtensions) {
        EXPECT_FALSE(std::filesystem::exists(file(ext, tooLong))) << ext;
    }
    EXPECT_EQ(Database::create(base(fits), Model::RaptorB, "", "", "", db), kOk);
}

// ---- Damaged files --------------------------------------------------------

struct Damage {
    // Used as the test name suffix by the name generator below.
    const char* name;
    // The file the change is applied to before opening.
    const char* ext;
    // Changes the file's bytes in place; the result is written back before open().
    std::function<void(Bytes&)> change;
};

class DamagedSetTest : public DatabaseTest, public ::testing::WithParamInterface<Damage> {};

// Builds a set with one UP record and one text, damages one file, and expects open() to fail with
// db left null and none of the main, text or point-index files altered.
TEST_P(DamagedSetTest, IsNotOpened) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1, "T")), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    Bytes bytes = fileBytes(file(GetParam().ext));
    GetParam().change(bytes);
    writeBytes(file(GetParam().ext), bytes);
    const std::vector<Bytes> before = {fileBytes(file(".DBM")), fileBytes(file(".DBC")),
                                       fileBytes(file(".DPI"))};
    std::unique_ptr<Database> db;
    EXPECT_EQ(Database::open(base(), db), kNotOpened);
    EXPECT_EQ(db, nullptr);
    const std::vector<Bytes> after = {fileBytes(file(".DBM")), fileBytes(file(".DBC")),
                                      fileBytes(file(".DPI"))};
    EXPECT_EQ(after, before) << "nothing is written";
}

// The damage lambdas assume the default RaptorA set made by create(), whose area is 1884 bytes.
const std::size_t kArea = recordArea(Model::RaptorA);
// The file table starts here; the index directory starts 256 bytes later.
const std::size_t kTable = kArea - 512;

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSetTest,
    ::testing::Values(
        Damage{"FirstWord3", ".DBM", [](Bytes& b) { put16(b, 0, 3); }},
        Damage{"KindWithoutItsVersion", ".DBM", [](Bytes& b) { put16(b, 4, 0); }},
        Damage{"UnknownKind", ".DBC", [](Bytes& b) { put16(b, 2, 3); }},
        Damage{"ChecksumOff", ".DBM", [](Bytes& b) { put16(b, kTable - 2, 0x8004); }},
        Damage{"SchemaWordChanged", ".DBC",
               [](Bytes& b) {
                   // Changing a schema word and recomputing the checksum over all schema words
                   // (bytes 8 up to the checksum) shows that the schema is compared word by word,
                   // not only through its checksum.
                   b[20] ^= 1;  // and a checksum that fits it
                   put16(b, kTable - 2, schemaChecksum(std::span(b.data() + 8, kTable - 10)));
               }},
        Damage{"TextFileOfTheOtherModel", ".DBC",
               [](Bytes& b) {
                   // Kind 2 with version 0 is the RaptorB head from the NewSetTest parameters,
                   // while the main file stays RaptorA.
                   put16(b, 2, 2);
                   put16(b, 4, 0);
               }},
        Damage{"Truncated", ".DBM", [](Bytes& b) { b.resize(kArea - 1); }},
        Damage{"HeaderRecordShortened", ".DBM", [](Bytes& b) { put16(b, kArea, 308); }},
        Damage{"TableEntryBeyondItsBytes", ".DBM", [](Bytes& b) { put16(b, kTable + 2, 250); }},
        Damage{"TableEntryCountTooHigh", ".DBM", [](Bytes& b) { put16(b, kTable, 40); }},
        Damage{"TableNamesAnotherFile", ".DBM", [](Bytes& b) { b[kTable + 4] = 'X'; }},
        Damage{"DirectoryOfAnotherSet", ".DBC", [](Bytes& b) { b[kTable + 256 + 6] = 'X'; }},
        Damage{"DirectoryKeyChanged", ".DBM", [](Bytes& b) { put16(b, kTable + 256 + 39, 21); }},
        Damage{"DirectoryGuardGone", ".DBM", [](Bytes& b) { put16(b, kArea - 2, 0); }},
        Damage{"IndexLongerThanItsWords", ".DPI", [](Bytes& b) { b.push_back(0); }},
        Damage{"IndexWordsWithoutCells", ".DII", [](Bytes& b) { put16(b, 0, 2); }},
        Damage{"IndexLastBlockOverfull", ".DPI", [](Bytes& b) { put16(b, 2, 257); }}),
    [](const auto& param) { return std::string(param.param.name); });

// Missing either data file makes open() fail, whether or not the other is present.
TEST_F(DatabaseTest, MissingDataFileIsNotOpened) {
    ASSERT_NE(create(), nullptr);
    std::filesystem::remove(file(".DBC"));
    std::unique_ptr<Database> db;
    EXPECT_EQ(Database::open(base(), db), kNotOpened);
    std::filesystem::remove(file(".DBM"));
    EXPECT_EQ(Database::open(base(), db), kNotOpened);
}

// Damage that opening does not see: reading the records fails with a
// storage failure instead of reading out of bounds or going round in
// circles.
struct RecordDamage {
    // Used as the test name suffix.
    const char* name;
    // Receives both data files and the file offsets of the second and third records; changed bytes
    // are written back before opening.
    std::function<void(Bytes& main, Bytes& text, std::size_t second, std::size_t third)> change;
};

class DamagedRecordTest : public DatabaseTest,
                          public ::testing::WithParamInterface<RecordDamage> {};

// The set opens normally. Walking the chain, reading each record and its texts, must then return
// kReadFailed, and at most 10 steps are allowed, so a walk that loops fails the test.
TEST_P(DamagedRecordTest, WalkStopsWithAStorageFailure) {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1, "ONE"), &a), kOk);
        NewRecord comment(2);
        comment.addText(0xFFFE, "x");
        comment.addText(0xFFFE, "y");
        ASSERT_EQ(db->append(comment, &b), kOk);
        ASSERT_EQ(db->append(upRecord(3, 1, 1, 1), &c), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    (void)a;
    Bytes main = fileBytes(file(".DBM"));
    Bytes text = fileBytes(file(".DBC"));
    // b is the comment record with two texts and c the last UP record; addressOffset turns their
    // links into file offsets.
    GetParam().change(main, text, addressOffset(b), addressOffset(c));
    writeBytes(file(".DBM"), main);
    writeBytes(file(".DBC"), text);

    std::unique_ptr<Database> db;
    ASSERT_EQ(Database::open(base(), db), kOk);
    Status failure = kOk;
    std::uint32_t address = db->headerAddress();
    // The walk stops when next() gives address 0, the end of the chain, or when any call fails.
    for (int steps = 0; address != 0 && failure == kOk; ++steps) {
        ASSERT_LT(steps, 10);
        Record record;
        failure = db->read(address, record);
        std::vector<RingText> texts;
        if (failure == kOk) {
            failure = db->texts(record, texts);
        }
        if (failure == kOk) {
            failure = db->next(record, address);
        }
    }
    EXPECT_EQ(failure, kReadFailed);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecordTest,
    ::testing::Values(RecordDamage{"LengthFieldDisagrees", [](Bytes& m, Bytes&, std::size_t b,
                                                              std::size_t) { put16(m, b, 26); }},
                      RecordDamage{"ChainLeadsBack",
                                   [](Bytes& m, Bytes&, std::size_t b, std::size_t) {
                                       // Byte 12 of a record holds its next link. Pointing it back
                                       // at the header, at kArea + 310, would make the chain a
                                       // cycle.
                                       put32(m, b + 12, static_cast<std::uint32_t>(kArea + 310));
                                   }},
                      RecordDamage{"ChainLeadsToItself",
                                   [](Bytes& m, Bytes&, std::size_t, std::size_t c) {
                                       put32(m, c + 12, static_cast<std::uint32_t>(c));
                                   }},
                      RecordDamage{
                          "LinkToAFileNotInTheTable",
                          [](Bytes& m, Bytes&, std::size_t b, std::size_t) { m[b + 12 + 3] = 5; }},
                      RecordDamage{"LinkThroughAnEntryWithAnotherStamp",
                                   [](Bytes& m, Bytes&, std::size_t, std::size_t) {
                                       // Entry 1 of B.DBM's table: B.DBC with another stamp.
                                       m[kTable + 2 + 17 + 2 + 9] ^= 1;
                                   }},
                      RecordDamage{"ChainIntoTheTextFile", [](Bytes& m, Bytes&, std::size_t b,
                                                              std::size_t) { m[b + 12 + 3] = 1; }},
                      RecordDamage{"RecordBeyondTheEnd", [](Bytes& m, Bytes&, std::size_t,
                                                            std::size_t c) { m.resize(c + 10); }},
                      RecordDamage{"TextRingWithoutItsFirst",
                                   [](Bytes&, Bytes& text, std::size_t, std::size_t) {
                                       // The comment's second text leads to itself.
                                       const std::size_t first =
                                           kArea + 16 + 6;  // behind ONE's text
                                       // The first comment text ("x") takes 20 bytes. Its ring
                                       // link is at byte 8, as in the text record checked in
                                       // FirstTextAddsTheOtherFileToBothTables.
                                       const std::size_t second = first + 20;
                                       put32(text, second + 8, static_cast<std::uint32_t>(second));
                                   }},
                      RecordDamage{"TextArrayCountBeyondTheRecord",
                                   [](Bytes&, Bytes& text, std::size_t, std::size_t) {
                                       // Byte 16 of the first text record is its text's length
                                       // word, here set far beyond the record's length.
                                       put16(text, kArea + 16, 900);
                                   }},
                      RecordDamage{"TypeOfAMainRecordInTheTextFile",
                                   [](Bytes&, Bytes& text, std::size_t, std::size_t) {
                                       // Byte 2 of a record is its type; type 4 belongs to
                                       // main-file UP records, not to a text record.
                                       put16(text, kArea + 2, 4);
                                   }}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Limits of the format -------------------------------------------------

class LimitTest : public DatabaseTest {
  protected:
    // Appending fails with a storage failure and changes no file.
    void expectRefused(Database& db, const NewRecord& record) {
        // Snapshots every file of the set, so the comparison below also catches partial writes to
        // indexes or to the text file.
        std::vector<Bytes> before;
        for (std::string_view ext : kSetExtensions) {
            before.push_back(fileBytes(file(ext)));
        }
        EXPECT_EQ(db.append(record), kWriteFailed);
        std::vector<Bytes> after;
        for (std::string_view ext : kSetExtensions) {
            after.push_back(fileBytes(file(ext)));
        }
        EXPECT_TRUE(after == before) << "a refused append writes nothing";
    }
};

TEST_F(LimitTest, CounterAt65535) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1)), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    Bytes main = fileBytes(file(".DBM"));
    // The counters field begins at byte 136 of the header with a count word, so counter 4 (UP) is
    // 2 + 2 * 4 bytes further on.
    put16(main, kArea + 136 + 2 + 2 * 4, 0xFFFF);  // the UP counter
    writeBytes(file(".DBM"), main);
    auto db = open();
    expectRefused(*db, upRecord(2, 1, 1, 1));
    // Other types still count.
    EXPECT_EQ(db->append(NewRecord(2)), kOk);
    ASSERT_EQ(db->close(), kOk);
    EXPECT_EQ(open()->counter(0), 3);
}

// A set whose header names a last record outside the file is read as far
// as its chain goes, but nothing is appended to it.
TEST_F(LimitTest, DamagedChainEndRefusesAppends) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1)), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    Bytes main = fileBytes(file(".DBM"));
    // Byte 2 of the header's last-record link is the highest byte of its 24-bit offset; 0x7F
    // places that offset far past the end of the file.
    main[kArea + 8 + 2] = 0x7F;
    writeBytes(file(".DBM"), main);
    auto db = open();
    // The set still opens, but it is flagged damaged; chain() follows next links and finds the one
    // record.
    EXPECT_TRUE(db->damaged());
    EXPECT_EQ(chain(*db).size(), 1u);
    expectRefused(*db, upRecord(2, 1, 1, 1));
}

TEST_F(LimitTest, OffsetAt16MiB) {
    ASSERT_NE(create(), nullptr);
    Bytes main = fileBytes(file(".DBM"));
    // Pads the main file to 2^24 bytes, so a new record would lie at an offset that no longer fits
    // the 24 offset bits of a link.
    main.resize(std::size_t{1} << 24, 0);
    writeBytes(file(".DBM"), main);
    auto db = open();
    expectRefused(*db, upRecord(1, 1, 1, 1));
    EXPECT_EQ(db->close(), kOk);
}

TEST_F(LimitTest, IndexCellAbove65535) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1)), kOk);
        ASSERT_EQ(db->close(), kOk);
    }
    // The point-number index filled up to 65530 cells (the new ones unused).
    Bytes index = fileBytes(file(".DPI"));
    // Cells are 6 bytes each after the two count words. Word 0 holds the number of 256-cell
    // blocks, (65533 + 255) / 256 = 256, and word 2 holds the cells in the last block, 65533 - 255
    // * 256 = 253.
    const std::size_t cells = 65533;
    index.resize(4 + cells * 6, 0);
    put16(index, 0, static_cast<std::uint16_t>((cells + 255) / 256));
    put16(index, 2, static_cast<std::uint16_t>(cells - (cells - 1) / 256 * 256));
    writeBytes(file(".DPI"), index);
    auto db = open();
    // A new key needs 4 cells (a sibling of the last digit and its value);
    // another value of point 1 needs 2.
    expectRefused(*db, upRecord(2, 1, 1, 1));
    EXPECT_EQ(db->append(upRecord(1, 2, 2, 2)), kOk);
    EXPECT_EQ(db->index(0).cellCount(), cells + 2);
    ASSERT_EQ(db->close(), kOk);
    std::vector<std::uint32_t> found;
    // After reopening, both values of point 1 are found through the full index.
    ASSERT_EQ(open()->findPoint(1, 0, found), kOk);
    EXPECT_EQ(found.size(), 2u);
}

}  // namespace
}  // namespace raptordb::test
