// The exported functions: the codes of a stored list as a host reads them,
// the record they come in, and the default symbol and line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "clt_builder.h"
#include "clt_file.h"
#include "defaults.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/ui_host.h"
#include "linvale/test/scratch.h"
#include "tagsmith/tagsmith.h"

namespace tagsmith {
namespace {

// The record's layout is shared with hosts built elsewhere.
static_assert(offsetof(TsmCodeRecord, Code) == 1);
// Code occupies offsets 1 to 162, so it holds 162 bytes: at most 161 characters and the zero byte,
// as the long-text test expects.
static_assert(offsetof(TsmCodeRecord, MapRef) == 163);
// MapRef runs from 163 to 1191, which is 1029 bytes, so 1028 characters fit; Size, a double,
// follows at 1192.
static_assert(offsetof(TsmCodeRecord, Size) == 1192);
// SizeType is a single byte at 1200. The tests compare it with one character, which works only
// because the whole field is one '#' byte when left alone.
static_assert(offsetof(TsmCodeRecord, SizeType) == 1200);
// IgnoreCode starts at 1204, so the three bytes after SizeType belong to no named field.
static_assert(offsetof(TsmCodeRecord, IgnoreCode) == 1204);
// Layer runs from 1208 to 2232, which is 1025 bytes: room for 1024 characters and the zero byte.
static_assert(offsetof(TsmCodeRecord, Layer) == 1208);
// LineStyle and PlineDim are single letters placed right after Layer's last byte.
static_assert(offsetof(TsmCodeRecord, LineStyle) == 2233);
static_assert(offsetof(TsmCodeRecord, PlineDim) == 2234);
// Smooth starts at 2236, which leaves the byte at 2235 after PlineDim unnamed.
static_assert(offsetof(TsmCodeRecord, Smooth) == 2236);
// 2236 plus the four bytes of Smooth gives the whole size of 2240, with no padding at the end.
static_assert(sizeof(TsmCodeRecord) == 2240);

// A record whose every field shows whether a function wrote it.
TsmCodeRecord untouched() {
    TsmCodeRecord record;
    // With '#' in every byte, each one-letter field that a function skips reads back as '#', and
    // that is the value the tests compare with.
    std::memset(&record, '#', sizeof record);
    // Starting the three texts with a zero byte keeps them terminated, so reading one never runs
    // on through the '#' bytes into the next field.
    record.Code[0] = record.MapRef[0] = record.Layer[0] = '\0';
    // Code gets a text of its own, so a function that leaves it alone can be told apart from one
    // that writes an empty code.
    std::strcpy(record.Code, "old");
    // A double or int32 made of '#' bytes has no handy literal, so the numeric fields get -77 and
    // -7 instead.
    record.Size = -77.0;
    record.IgnoreCode = -7;
    record.Smooth = -7;
    return record;
}

class MessageLog : public linvale::ui::NonInteractiveHost {
  public:
    // Each box raised while this host is installed is recorded instead of shown and is answered
    // with Ok, so the call under test carries on.
    linvale::ui::Answer message(LvWindow*, const linvale::ui::MessageBox& box) override {
        messages.push_back(box.text);
        return linvale::ui::Answer::Ok;
    }
    std::vector<std::string> messages;
};

// Builds a code node: item type 0, the display text in both the label and firstText, and the
// stored code, possibly empty, in secondText.
CodeListNode code(std::string display, std::string stored = "") {
    // The label is copied here before display is moved into firstText below. Swapping the two
    // steps would copy a moved-from string.
    CodeListNode node{display, newItem(0), {}};
    node.item.firstText = std::move(display);
    node.item.secondText = std::move(stored);
    return node;
}

// Builds a folder node: item type 1, with its label also in firstText.
CodeListNode folder(std::string label) {
    CodeListNode node{label, newItem(1), {}};
    node.item.firstText = std::move(label);
    return node;
}

class HostRead : public ::testing::Test {
  protected:
    // Writes the list into the temporary directory through the library's own saver and returns the
    // bare name, which is what the exported reader takes.
    std::string save(const CodeList& list, const std::string& name) {
        EXPECT_TRUE(saveCodeList(list, listPath(dir.path().string(), name)));
        return name;
    }
    // Opens the named list in the temporary directory through the exported reader, filling record
    // and returning the number of codes the list holds.
    int first(const std::string& name, TsmCodeRecord& record) {
        return Tsm_GetFirstCode(dir.path().c_str(), name.c_str(), &record);
    }

    linvale::test::TempDir dir;
    MessageLog log;
    // The tests read log.messages, so the log has to be the installed host for the message boxes
    // raised by the exported functions to reach it.
    linvale::ui::InstalledHost installed{log};
};

TEST_F(HostRead, HandsOutTheCodesInFileOrderThenStops) {
    CodeList list;
    CodeListNode a = folder("A");
    a.children.push_back(code("A1", "a-one"));
    CodeListNode inner = folder("IN");
    inner.children.push_back(code("A2"));
    a.children.push_back(inner);
    list.root.children.push_back(a);
    list.root.children.push_back(folder("EMPTY"));
    // The tree is A{A1, IN{A2}}, EMPTY, B: three codes and three folders.
    list.root.children.push_back(code("B"));
    save(list, "three");

    TsmCodeRecord record = untouched();
    // Folders are skipped and codes come depth first, so the count is 3 and A1 comes first. Its
    // non-empty stored text a-one, not its label, becomes Code.
    ASSERT_EQ(first("three", record), 3);
    EXPECT_STREQ(record.Code, "a-one");
    ASSERT_EQ(Tsm_GetNextCode(&record), 1);
    // A2 has no stored text, so its display text is used.
    EXPECT_STREQ(record.Code, "A2");
    ASSERT_EQ(Tsm_GetNextCode(&record), 1);
    EXPECT_STREQ(record.Code, "B");
    // After the last code the call returns 0 and writes nothing, so Code still holds B. Further
    // calls keep returning 0.
    EXPECT_EQ(Tsm_GetNextCode(&record), 0);
    EXPECT_STREQ(record.Code, "B");
    EXPECT_EQ(Tsm_GetNextCode(&record), 0);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(HostRead, AListWithoutCodesOrAFileItCannotReadGivesNothing) {
    CodeList folders;
    folders.root.children.push_back(folder("ONLY"));
    save(folders, "folders");
    CodeList two;
    two.root.children = {code("X"), code("Y")};
    save(two, "two");

    // Each failed read also forgets the codes of the list read before.
    const std::string truncated = serializeCodeList(two);
    std::FILE* file = std::fopen((dir / "cut.clt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(truncated.data(), 1, truncated.size() - 5, file);
    std::fclose(file);
    for (const char* name : {"folders", "missing", "cut"}) {
        SCOPED_TRACE(name);
        TsmCodeRecord record = untouched();
        // Reading two first leaves two codes pending; the failed read below has to drop them.
        ASSERT_EQ(first("two", record), 2);
        const TsmCodeRecord before = untouched();
        record = before;
        // folders holds no code, missing does not exist and cut is damaged. Each returns 0 and
        // leaves the record byte for byte as it was.
        EXPECT_EQ(first(name, record), 0);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
        // A return of 0 here shows that the pending codes of two are gone.
        EXPECT_EQ(Tsm_GetNextCode(&record), 0);
    }
    // Unlike a foreign or too-new file, these failures raise no message box.
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(HostRead, AForeignOrTooNewFileIsRefusedWithItsMessage) {
    std::FILE* file = std::fopen((dir / "foreign.clt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The signature differs only in letter case, and the reader refuses it as not a code list
    // file.
    const std::string foreign = test::CltBuilder().header("tagsmith").node(0, "R", 1).end().bytes;
    std::fwrite(foreign.data(), 1, foreign.size(), file);
    std::fclose(file);
    file = std::fopen((dir / "new.clt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string newer =
        test::CltBuilder().header("Tagsmith", 101).node(0, "R", 0).end().bytes;
    std::fwrite(newer.data(), 1, newer.size(), file);
    std::fclose(file);

    TsmCodeRecord record = untouched();
    EXPECT_EQ(first("foreign", record), 0);
    EXPECT_EQ(first("new", record), 0);
    // Each refusal raises its own message box, in the order of the reads.
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0],
              "The file \"" + (dir / "foreign.clt").string() + "\" is not a CodeList file.");
    EXPECT_EQ(log.messages[1],
              "CodeList file version 101 is not supported by the app (version 100).");
}

// What a code's record holds, field by field ('~' for a field left as it
// was; -77 and -7 for numbers left as they were).
struct RecordCase {
    const char* name;
    // The item's Chartix kind, size type, line type and polyline type, as set on the stored code.
    std::int32_t chartixKind, sizeType, lineType, plineType;
    // The expected Kind letter and SizeType letter.
    char kind, sizeLetter;
    double size;
    // The expected LineStyle and PlineDim letters.
    char lineStyle, dimension;
    std::int32_t smooth;
};

TEST_F(HostRead, RecordsFollowTheItemsChartixFields) {
    // Kind 0 gives 'P' and leaves the line fields alone; kinds -1 and 1 give 'S'. Size types 0, 1
    // and 2 give 'P', 'G' and 'S' with the paper, ground and scale size, while 3 and -1 leave both
    // the letter and the size. Line type 0 gives 'S' and 1, 5 and -1 give 'C'. Line type 1 gives
    // '2' even with polyline type 1; with line type 0, polyline type 1 gives '3' and 0 gives '2'.
    const RecordCase cases[] = {
        {"symbol in paper units", 0, 0, 1, 1, 'P', 'P', 0.5, '~', '~', -7},
        {"no Chartix kind, ground units", -1, 1, 0, 1, 'S', 'G', 2.5, 'S', '3', 1},
        {"line, scale factor", 1, 2, 0, 0, 'S', 'S', 4.0, 'S', '2', 1},
        {"custom line is always 2D", 1, 0, 1, 1, 'S', 'P', 0.5, 'C', '2', 1},
        {"unknown size type", 1, 3, 5, 0, 'S', '~', -77.0, 'C', '2', 1},
        {"negative line type", 1, -1, -1, 0, 'S', '~', -77.0, 'C', '2', 1},
    };
    CodeList list;
    for (const RecordCase& c : cases) {
        // Each code is named after its case and has no stored text, so Code must come back as the
        // case's name.
        CodeListNode node = code(c.name, "");
        node.item.chartixKind = c.chartixKind;
        node.item.SizeType = c.sizeType;
        node.item.LineType = c.lineType;
        node.item.PlineType = c.plineType;
        // The three sizes differ, so the record's Size shows which of them the size type picked.
        node.item.paperSize = 0.5;
        node.item.groundSize = 2.5;
        node.item.scaleSize = 4.0;
        // Smooth is 1 on every item, so the -7 expected for the symbol case marks a field it left
        // alone.
        node.item.Smooth = 1;
        node.item.ignoreCode = 1;
        node.item.MapRef = "MAP";
        node.item.Layer = "LAYER";
        list.root.children.push_back(node);
    }
    save(list, "records");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const RecordCase& c = cases[i];
        SCOPED_TRACE(c.name);
        TsmCodeRecord record = untouched();
        // The first read returns the count of all six codes; each later read returns 1 for the
        // next code.
        ASSERT_EQ(i == 0 ? first("records", record) : Tsm_GetNextCode(&record),
                  i == 0 ? static_cast<int>(std::size(cases)) : 1);
        EXPECT_EQ(record.Kind, c.kind);
        EXPECT_STREQ(record.Code, c.name);
        EXPECT_STREQ(record.MapRef, "MAP");
        EXPECT_STREQ(record.Layer, "LAYER");
        EXPECT_EQ(record.IgnoreCode, 1);
        // untouched() fills skipped one-letter fields with '#', so a '~' in a case becomes '#'.
        EXPECT_EQ(record.SizeType, c.sizeLetter == '~' ? '#' : c.sizeLetter);
        EXPECT_EQ(record.Size, c.size);
        EXPECT_EQ(record.LineStyle, c.lineStyle == '~' ? '#' : c.lineStyle);
        EXPECT_EQ(record.PlineDim, c.dimension == '~' ? '#' : c.dimension);
        EXPECT_EQ(record.Smooth, c.smooth);
    }
}

TEST_F(HostRead, LongTextsAreCutWithTheirZeroByteKept) {
    CodeList list;
    // The 300 characters of stored code must shrink to Code's 161 characters plus the zero byte.
    // The 1100-character MapRef and Layer are cut to 1028 and 1024 in the same way.
    CodeListNode node = code("DISPLAY", std::string(300, 'c'));
    node.item.MapRef.assign(1100, 'm');
    node.item.Layer.assign(1100, 'l');
    list.root.children.push_back(node);
    save(list, "long");
    TsmCodeRecord record = untouched();
    ASSERT_EQ(first("long", record), 1);
    EXPECT_EQ(std::string(record.Code), std::string(161, 'c'));
    EXPECT_EQ(std::string(record.MapRef), std::string(1028, 'm'));
    EXPECT_EQ(std::string(record.Layer), std::string(1024, 'l'));
}

class Defaults : public ::testing::Test {
  protected:
    // The store file is made inside this directory, so the directory has to exist before the first
    // write.
    void SetUp() override { std::filesystem::create_directories(dir.path()); }
    linvale::platform::SettingsStore store() const {
        return linvale::platform::SettingsStore(dir / "machine.reg");
    }
    linvale::test::TempDir dir;
    // The exported function takes no store path, so the tests rely on this variable to make it
    // read the same machine.reg that store() opens.
    linvale::test::ScopedEnv env{{"LINVALE_MACHINE_HIVE", (dir / "machine.reg").c_str()}};
    // The symbol and line defaults live in two keys below this base, joined with backslashes.
    const std::string base = "Software\\Quarn\\Linvale\\";
    const std::string symbolKey = base + "CodeList\\Default\\Symbol";
    const std::string lineKey = base + "CodeList\\Default\\Line";
};

TEST_F(Defaults, NothingStoredGivesTheDefaultsOfEachRecord) {
    TsmCodeRecord symbol = untouched();
    TsmCodeRecord line = untouched();
    // With nothing stored, the call still returns 0.
    EXPECT_EQ(Tsm_GetDefaultCode(base.c_str(), &symbol, &line), 0);
    // Kind is fixed for each record: 'P' for the symbol and 'S' for the line.
    EXPECT_EQ(symbol.Kind, 'P');
    EXPECT_STREQ(symbol.Code, "");
    EXPECT_STREQ(symbol.MapRef, "");
    EXPECT_STREQ(symbol.Layer, "");
    // An unset size type takes neither letter nor size; the symbol leaves
    // the line fields and Ignore Code alone.
    EXPECT_EQ(symbol.SizeType, '#');
    EXPECT_EQ(symbol.Size, -77.0);
    EXPECT_EQ(symbol.IgnoreCode, -7);
    EXPECT_EQ(symbol.LineStyle, '#');
    EXPECT_EQ(symbol.Smooth, -7);

    EXPECT_EQ(line.Kind, 'S');
    EXPECT_STREQ(line.Code, "");
    EXPECT_EQ(line.SizeType, '#');
    EXPECT_EQ(line.Size, -77.0);
    // The unset line and polyline types count as custom and 3D.
    EXPECT_EQ(line.LineStyle, 'C');
    EXPECT_EQ(line.PlineDim, '3');
    // An unset Smooth becomes 0, replacing the untouched -7.
    EXPECT_EQ(line.Smooth, 0);
    EXPECT_EQ(line.IgnoreCode, -7);
}

TEST_F(Defaults, StoredValuesFillTheRecords) {
    struct Case {
        const char* name;
        std::uint32_t sizeType;
        const char* size;
        std::uint32_t lineType, plineType;
        char letter;
        double expectedSize;
        char style, dimension;
    };
    // Size types 0, 1 and 2 give 'P', 'G' and 'S', and the size is parsed from text, with "abc"
    // giving 0.0. Line type 0 gives 'S' and 1 gives 'C'. Unlike the code records, a custom line
    // here still follows its polyline type: the last case gives 'C' and '3'.
    const Case cases[] = {
        {"paper", 0, "0.750000", 0, 0, 'P', 0.75, 'S', '2'},
        {"ground", 1, "12.5", 0, 1, 'G', 12.5, 'S', '3'},
        {"scale", 2, "3", 1, 0, 'S', 3.0, 'C', '2'},
        {"size that is no number", 0, "abc", 1, 1, 'P', 0.0, 'C', '3'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes over the same store file, so every value it checks is one it wrote
        // itself.
        auto settings = store();
        // Symbol and line get the same size and layer but different MapRef values, so a mix-up of
        // the two keys would show.
        for (const std::string& key : {symbolKey, lineKey}) {
            ASSERT_TRUE(settings.writeString(key, "MapRef", key == lineKey ? "FENCE" : "TREE"));
            ASSERT_TRUE(settings.writeDword(key, "SizeType", c.sizeType));
            ASSERT_TRUE(settings.writeString(key, "Size", c.size));
            ASSERT_TRUE(settings.writeString(key, "Layer", "VEG"));
        }
        ASSERT_TRUE(settings.writeDword(lineKey, "LineType", c.lineType));
        ASSERT_TRUE(settings.writeDword(lineKey, "PlineType", c.plineType));
        ASSERT_TRUE(settings.writeDword(lineKey, "Smooth", 1));
        TsmCodeRecord symbol = untouched();
        TsmCodeRecord line = untouched();
        // The return value is not checked here; the first test covers it.
        Tsm_GetDefaultCode(base.c_str(), &symbol, &line);
        EXPECT_STREQ(symbol.MapRef, "TREE");
        EXPECT_STREQ(symbol.Layer, "VEG");
        EXPECT_EQ(symbol.SizeType, c.letter);
        EXPECT_EQ(symbol.Size, c.expectedSize);
        EXPECT_STREQ(line.MapRef, "FENCE");
        EXPECT_EQ(line.SizeType, c.letter);
        EXPECT_EQ(line.Size, c.expectedSize);
        EXPECT_EQ(line.LineStyle, c.style);
        EXPECT_EQ(line.PlineDim, c.dimension);
        EXPECT_EQ(line.Smooth, 1);
    }
    // Without a registry base the one given last stays in force.
    TsmCodeRecord symbol = untouched();
    TsmCodeRecord line = untouched();
    // These are the values of the last case, written under the base given in the call before.
    EXPECT_EQ(Tsm_GetDefaultCode(nullptr, &symbol, &line), 0);
    EXPECT_STREQ(symbol.MapRef, "TREE");
    EXPECT_STREQ(line.MapRef, "FENCE");
}

TEST_F(Defaults, ValuesOfTheWrongTypeOrTooLongCountAsMissing) {
    auto settings = store();
    // A text where a number belongs counts as unset, which gives '#' as with nothing stored.
    ASSERT_TRUE(settings.writeString(symbolKey, "SizeType", "1"));
    // 1024 characters are refused and leave MapRef empty, while 1023 characters in Layer are kept,
    // although both record fields have room for more.
    ASSERT_TRUE(settings.writeString(symbolKey, "MapRef", std::string(1024, 'm')));
    ASSERT_TRUE(settings.writeString(symbolKey, "Layer", std::string(1023, 'l')));
    ASSERT_TRUE(settings.writeDword(lineKey, "SizeType", 1));
    ASSERT_TRUE(settings.writeDword(lineKey, "Size", 5));
    // A PlineType stored as text counts as unset, which gives '3' as with an empty store.
    ASSERT_TRUE(settings.writeString(lineKey, "PlineType", "0"));
    TsmCodeRecord symbol = untouched();
    TsmCodeRecord line = untouched();
    Tsm_GetDefaultCode(base.c_str(), &symbol, &line);
    EXPECT_EQ(symbol.SizeType, '#');
    EXPECT_STREQ(symbol.MapRef, "");
    EXPECT_EQ(std::string(symbol.Layer), std::string(1023, 'l'));
    // A number where a text belongs: the size takes its default "1.0".
    EXPECT_EQ(line.SizeType, 'G');
    EXPECT_EQ(line.Size, 1.0);
    EXPECT_EQ(line.PlineDim, '3');
}

// Valid values for every check that writeDefaultCodes makes. The symbol measures in ground units
// and the line in scale units, so size() must pick groundSize and scaleSize.
DefaultCodes completeDefaults() {
    DefaultCodes codes;
    codes.symbol.Layer = "VEG";
    codes.symbol.MapRef = "TREE";
    codes.symbol.SizeType = 1;
    codes.symbol.groundSize = 2.5;
    codes.line.Layer = "BND";
    codes.line.MapRef = "FENCE";
    codes.line.SizeType = 2;
    codes.line.scaleSize = 0.125;
    codes.line.LineType = 0;
    codes.line.PlineType = 1;
    codes.line.Smooth = 1;
    return codes;
}

TEST_F(Defaults, OkWritesEveryValueAndReadsBack) {
    auto settings = store();
    ASSERT_TRUE(writeDefaultCodes(settings, base, completeDefaults()).ok());
    // Sizes are stored as text with six decimals, so 2.5 becomes "2.500000".
    EXPECT_EQ(settings.readString(symbolKey, "Size"), "2.500000");
    EXPECT_EQ(settings.readString(lineKey, "Size"), "0.125000");
    const DefaultCodes read = readDefaultCodes(settings, base);
    EXPECT_EQ(read.symbol.MapRef, "TREE");
    EXPECT_EQ(read.symbol.Layer, "VEG");
    // size() returns the size that matches SizeType: ground for the symbol and scale for the line.
    EXPECT_EQ(read.symbol.size(), 2.5);
    EXPECT_EQ(read.line.size(), 0.125);
    EXPECT_EQ(read.line.LineType, 0);
    EXPECT_EQ(read.line.PlineType, 1);
    EXPECT_EQ(read.line.Smooth, 1);
}

TEST_F(Defaults, OkStopsAtTheFirstValueItRefuses) {
    struct Case {
        const char* message;
        void (*spoil)(DefaultCodes&);
        const char* lastWritten;  // key and value written last, "" for none
    };
    // Each case spoils one value. The checks run in the write order below, so the refusal names
    // the first bad value, and every value before it has already been written.
    const Case cases[] = {
        {"Please specify Symbol Layer.", [](DefaultCodes& c) { c.symbol.Layer.clear(); }, ""},
        {"Please specify Symbol.", [](DefaultCodes& c) { c.symbol.MapRef.clear(); }, "S:Layer"},
        {"Please specify Symbol Size Type.", [](DefaultCodes& c) { c.symbol.SizeType = 3; },
         "S:MapRef"},
        {"Please specify Symbol Size.", [](DefaultCodes& c) { c.symbol.groundSize = 0.0; },
         "S:SizeType"},
        {"Please specify Symbol Size.", [](DefaultCodes& c) { c.symbol.groundSize = std::nan(""); },
         "S:SizeType"},
        {"Please specify Line Layer.", [](DefaultCodes& c) { c.line.Layer.clear(); }, "S:Size"},
        {"Please specify Line Name.", [](DefaultCodes& c) { c.line.MapRef.clear(); }, "L:Layer"},
        {"Please specify Line Size Type.", [](DefaultCodes& c) { c.line.SizeType = -1; },
         "L:MapRef"},
        {"Please specify Line Size.", [](DefaultCodes& c) { c.line.scaleSize = -1.0; },
         "L:SizeType"},
        {"Please specify Line Type.", [](DefaultCodes& c) { c.line.LineType = -1; }, "L:Size"},
        {"Please specify Pline Line Type.", [](DefaultCodes& c) { c.line.PlineType = 2; },
         "L:LineType"},
    };
    // The order of the writes: symbol, then line.
    const std::vector<std::string> order = {"S:Layer",    "S:MapRef",    "S:SizeType", "S:Size",
                                            "L:Layer",    "L:MapRef",    "L:SizeType", "L:Size",
                                            "L:LineType", "L:PlineType", "L:Smooth"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Starting each case from no store file means a value that is present can only have been
        // written by this case.
        std::filesystem::remove(dir / "machine.reg");
        auto settings = store();
        DefaultCodes codes = completeDefaults();
        c.spoil(codes);
        const DefaultsWrite result = writeDefaultCodes(settings, base, codes);
        EXPECT_EQ(result.refusal, c.message);
        // A refusal is not reported as a store failure.
        EXPECT_FALSE(result.storeFailed);
        // written starts true when the case wrote anything and turns false after its last write.
        // For the Symbol Size case, S:Layer, S:MapRef and S:SizeType must exist, and S:Size and
        // everything after it must not.
        bool written = !std::string_view(c.lastWritten).empty();
        for (const std::string& entry : order) {
            const std::string& key = entry[0] == 'S' ? symbolKey : lineKey;
            // substr(2) drops the "S:" or "L:" prefix to leave the value name.
            EXPECT_EQ(settings.read(key, entry.substr(2)).has_value(), written) << entry;
            if (entry == c.lastWritten) {
                written = false;
            }
        }
    }

    // A custom line needs no polyline type.
    auto settings = store();
    DefaultCodes custom = completeDefaults();
    // With line type 1, a polyline type of -1 still lets the write succeed, although polyline type
    // 2 is refused for a non-custom line above.
    custom.line.LineType = 1;
    custom.line.PlineType = -1;
    EXPECT_TRUE(writeDefaultCodes(settings, base, custom).ok());
}

}  // namespace
}  // namespace tagsmith
