/*
 * Tests the ASCII field layer at two levels: a field definition text parsed into a delimiter kind,
 * a field list and a decimal count, and that definition then used to read a text line into a
 * SurveyRecord or write a record back as a line. Stored definitions are loaded from a profile
 * whose two settings hives are redirected into a per-test folder, so each test starts from an
 * empty store. The file-level importAsciiFile and exportAsciiFile tests each build a fresh TempDir
 * and JobSlot, then check the returned count, the records in the job and the exact bytes of the
 * output files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "linvale/frontend/ascii_fields.h"
#include "linvale/linvale.h"
#include "linvale/test/job_settings.h"
#include "linvale/test/job_slot.h"
#include "linvale/test/records.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;

// A record as the import prepares one: every value unset, texts empty.
SurveyRecord freshRecord(int sc = LV_SC_UP) {
    // The tests rely on the default LV_SC_UP. TokensToFields checks that SC is still LV_SC_UP and
    // HT is still LV_NO_VALUE after readLine, which proves readLine leaves fields outside the
    // definition untouched.
    return test::blankRecord(sc);
}

// Parses with the requested mode and decimals. On a refusal it records a non-fatal failure with
// the text and the parser's message, then still returns a usable definition, so the calling test
// carries on instead of dereferencing an empty optional.
FieldDefinition definition(std::string_view text, FieldMode mode = FieldMode::Import,
                           int decimals = 4) {
    std::string error;
    auto parsed = FieldDefinition::parse(text, mode, decimals, &error);
    if (!parsed) {
        ADD_FAILURE() << text << ": " << error;
        // The fallback is a lone PtName field with 4 decimals whatever was asked for, so any
        // result built on it differs from the expected one and the test fails visibly.
        return *FieldDefinition::parse("PtName", mode, 4);
    }
    return *parsed;
}

using test::TempDir;

using test::JobSlot;

// Binary mode keeps every "\r\n" intact for the byte comparisons. A file that cannot be opened
// reads as an empty string, because the stream iterator starts at end.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::string_view bytes) {
    // Binary mode writes the import input exactly as given, including CRLF endings and a last line
    // with no newline. The temporary stream is closed at the end of the statement, so the bytes
    // are flushed before the import opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// ---- Definitions -------------------------------------------------------

TEST(FieldDefinitionParse, DelimiterKindFieldsAndText) {
    using F = AsciiField;
    // kind is the delimiter kind the tests pin down: 0 for comma, 1 for space, 2 for the bar, and
    // -1 when a single field has no delimiter. rebuilt is the canonical text the definition gives
    // back.
    struct Case {
        std::string_view text;
        FieldMode mode;
        int kind;
        std::vector<AsciiField> fields;
        std::string_view rebuilt;
    };
    // The import case "PtName N|E,Z" yields comma kind 0 yet still splits at every delimiter.
    // Empty tokens such as ",," are dropped, and field names match without regard to case but are
    // rebuilt in their canonical spelling. Blank survives in a comma export and in a space import,
    // but is dropped from a space export or upload.
    const Case cases[] = {
        {"PtName,N,E,Z,Code",
         FieldMode::Export,
         0,
         {F::PtName, F::N, F::E, F::Z, F::Code},
         "PtName,N,E,Z,Code"},
        {"PtName N E", FieldMode::Export, 1, {F::PtName, F::N, F::E}, "PtName N E"},
        {"PtName|PtNameID|N",
         FieldMode::Export,
         2,
         {F::PtName, F::PtNameID, F::N},
         "PtName|PtNameID|N"},
        {"Code", FieldMode::Export, -1, {F::Code}, "Code"},
        // Comma wins over the other delimiters; every one of them splits.
        {"PtName N|E,Z", FieldMode::Import, 0, {F::PtName, F::N, F::E, F::Z}, "PtName,N,E,Z"},
        {"PtName,,N", FieldMode::Import, 0, {F::PtName, F::N}, "PtName,N"},
        {"ptname,n,CODE", FieldMode::Import, 0, {F::PtName, F::N, F::Code}, "PtName,N,Code"},
        // A space-delimited line has no empty column outside the import.
        {"PtName Blank N Blank E", FieldMode::Export, 1, {F::PtName, F::N, F::E}, "PtName N E"},
        {"PtName Blank N", FieldMode::RaptorBUpload, 1, {F::PtName, F::N}, "PtName N"},
        {"PtName Blank N", FieldMode::Import, 1, {F::PtName, F::Blank, F::N}, "PtName Blank N"},
        {"PtName,Blank,N", FieldMode::Export, 0, {F::PtName, F::Blank, F::N}, "PtName,Blank,N"},
    };
    // Every case is parsed with decimals 3, so the decimals() check shows that the value given is
    // stored unchanged for every mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = FieldDefinition::parse(c.text, c.mode, 3);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->delimiterKind(), c.kind);
        EXPECT_EQ(d->fields(), c.fields);
        EXPECT_EQ(d->text(), c.rebuilt);
        EXPECT_EQ(d->decimals(), 3);
        EXPECT_EQ(d->mode(), c.mode);
    }
}

// inMessage is a fragment the error text must contain. An unknown name is quoted together with any
// tab inside it, because a comma definition does not split at tabs. Empty, delimiter-only or
// all-Blank texts report "no field", and decimals of 0 or 10 fall outside 1 to 9.
TEST(FieldDefinitionParse, RefusalsNameTheFault) {
    struct Case {
        std::string_view text;
        FieldMode mode;
        int decimals;
        std::string_view inMessage;
    };
    const Case cases[] = {
        {"PtName,Northing,E", FieldMode::Import, 4, "\"Northing\""},
        {"PtName,N\t,E", FieldMode::Import, 4, "\"N\t\""},
        {"", FieldMode::Import, 4, "no field"},
        {",|", FieldMode::Import, 4, "no field"},
        {"Blank Blank", FieldMode::Export, 4, "no field"},
        {"PtName,N,E", FieldMode::Export, 0, "1 to 9"},
        {"PtName,N,E", FieldMode::Export, 10, "1 to 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(FieldDefinition::parse(c.text, c.mode, c.decimals, &error).has_value());
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
    }
    // With no error pointer the parse must still refuse, without writing a message anywhere.
    EXPECT_FALSE(FieldDefinition::parse("X", FieldMode::Import, 4).has_value())
        << "the error text is optional";
}

// ---- Reading -----------------------------------------------------------

TEST(FieldDefinitionRead, TokensToFields) {
    // Unset values are compared exactly with EXPECT_EQ, which works because the sentinel is stored
    // as is and never computed.
    constexpr double kUnset = LV_NO_VALUE;
    // complete is readLine's result: true only when the line supplies a token for every field.
    // With "PtName,Blank,N,E", the line "1001,,5000.0" gives three comma tokens for four fields,
    // so it is false. The empty middle token still takes the Blank position.
    struct Case {
        std::string_view definition;
        std::string_view line;
        bool complete;
        std::string_view name;
        double northing;
        double easting;
        double elevation;
        std::string_view code;
    };
    // In a comma line "P,abc,5000x," the trailing empty token still counts as the Z column, so the
    // line is complete even though no value parses. Space lines collapse runs of spaces and tabs
    // and skip leading whitespace. Surplus tokens are ignored. Names are cut to 16 characters and
    // codes to 33.
    const Case cases[] = {
        {"PtName,Blank,N,E", "1001,x,5000.0,3000.0", true, "1001", 5000.0, 3000.0, kUnset, ""},
        {"PtName,Blank,N,E", "1001,,5000.0", false, "1001", 5000.0, kUnset, kUnset, ""},
        {"PtName N E", "1001    5000.0 \t  3000.0", true, "1001", 5000.0, 3000.0, kUnset, ""},
        {"PtName N E", "  \t1001 5000.0", false, "1001", 5000.0, kUnset, kUnset, ""},
        // A value that is not a complete finite number stays unset, never 0.
        {"PtName,N,E,Z", "P,abc,5000x,", true, "P", kUnset, kUnset, kUnset, ""},
        {"PtName,N,E,Z", "P,inf,nan,1e999", true, "P", kUnset, kUnset, kUnset, ""},
        {"PtName,N,E,Z", "P, 12.5 ,+3e2,-0.25\r", true, "P", 12.5, 300.0, -0.25, ""},
        {"PtName,N,E,Z,Code", "P,1,2,3,TREE OAK,surplus", true, "P", 1.0, 2.0, 3.0, "TREE OAK"},
        // A comma file splits only at commas, a tab file only at tabs.
        {"PtName,N,E", "A 1\t2\t3", false, "A 1\t2\t3", kUnset, kUnset, kUnset, ""},
        {"PtName|N|E", "A 1,5\t2\t3", true, "A 1,5", 2.0, 3.0, kUnset, ""},
        {"PtName|N|E", "A\t\t3", true, "A", kUnset, 3.0, kUnset, ""},
        {"Code", " all, of it ", true, "", kUnset, kUnset, kUnset, " all, of it "},
        // Texts are cut to their fields.
        {"PtName,Code", "12345678901234567890,123456789012345678901234567890123456789", true,
         "1234567890123456", kUnset, kUnset, kUnset, "123456789012345678901234567890123"},
    };
    // The trace joins the definition and the line, so a failing case shows both.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " <- " + std::string(c.line));
        const FieldDefinition d = definition(c.definition);
        SurveyRecord r = freshRecord();
        EXPECT_EQ(d.readLine(c.line, r), c.complete);
        EXPECT_EQ(std::string_view(r.PtNum), c.name);
        EXPECT_EQ(r.Northing, c.northing);
        EXPECT_EQ(r.Easting, c.easting);
        EXPECT_EQ(r.Elev, c.elevation);
        EXPECT_EQ(std::string_view(r.Code), c.code);
        EXPECT_EQ(r.SC, LV_SC_UP);
        EXPECT_EQ(r.HT, LV_NO_VALUE);
    }
}

// PtNameID is cut to 12 characters. The line ends before E, so readLine returns false, yet Easting
// keeps its 7.0 and PtNum keeps "KEEP" because PtNum is not in the definition.
TEST(FieldDefinitionRead, NameIdIsCutAndFieldsBeyondTheLineKeepTheirValues) {
    const FieldDefinition d = definition("PtNameID,N,E");
    SurveyRecord r = freshRecord();
    std::strcpy(r.PtNum, "KEEP");
    r.Easting = 7.0;
    EXPECT_FALSE(d.readLine("ABCDEFGHIJKLMNOP,1", r));
    EXPECT_STREQ(r.PtNumId, "ABCDEFGHIJKL");
    EXPECT_STREQ(r.PtNum, "KEEP");
    EXPECT_EQ(r.Northing, 1.0);
    EXPECT_EQ(r.Easting, 7.0);
}

// ---- Writing -----------------------------------------------------------

TEST(FieldDefinitionWrite, RecordToLine) {
    // One record serves every write case. Elev is never set, so it holds the unset value that the
    // Z column writes.
    SurveyRecord r = freshRecord();
    std::strcpy(r.PtNum, "name");
    std::strcpy(r.PtNumId, "ID7");
    r.Northing = 5000.0;
    r.Easting = 3000.0;
    std::strcpy(r.Code, "FENCE");
    struct Case {
        std::string_view definition;
        FieldMode mode;
        int decimals;
        std::string_view line;
    };
    // A bar definition writes tabs. Blank writes an empty column: a space import keeps it, giving
    // two spaces, while a space export drops it. Code has no decimals, and E with 9 decimals gives
    // "3000.000000000".
    const Case cases[] = {
        {"PtName|N|E", FieldMode::Export, 3, "name\t5000.000\t3000.000"},
        // An unset elevation is written as the number it is stored as.
        {"PtName,PtNameID,N,E,Z,Code", FieldMode::Export, 4,
         "name,ID7,5000.0000,3000.0000,-999999.0000,FENCE"},
        {"PtName,Blank,Code,Blank", FieldMode::Export, 1, "name,,FENCE,"},
        {"PtName Blank E", FieldMode::Import, 2, "name  3000.00"},
        {"PtName Blank E", FieldMode::Export, 2, "name 3000.00"},
        {"Code", FieldMode::PlainUpload, 9, "FENCE"},
        {"E", FieldMode::Export, 9, "3000.000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        EXPECT_EQ(definition(c.definition, c.mode, c.decimals).writeRecord(r), c.line);
    }
}

TEST(FieldDefinitionWrite, WrittenLineReadsBack) {
    SurveyRecord r = freshRecord();
    std::strcpy(r.PtNum, "9001");
    r.Northing = -1234.56789;
    r.Easting = 0.00004;
    r.Elev = 98.7;
    std::strcpy(r.Code, "MH");
    for (std::string_view text : {"PtName,N,E,Z,Code", "PtName N E Z Code", "PtName|N|E|Z|Code"}) {
        SCOPED_TRACE(text);
        const FieldDefinition d = definition(text, FieldMode::Export, 4);
        SurveyRecord back = freshRecord();
        EXPECT_TRUE(d.readLine(d.writeRecord(r), back));
        EXPECT_STREQ(back.PtNum, "9001");
        EXPECT_DOUBLE_EQ(back.Northing, -1234.5679);
        EXPECT_DOUBLE_EQ(back.Easting, 0.0);
        EXPECT_DOUBLE_EQ(back.Elev, 98.7);
        EXPECT_STREQ(back.Code, "MH");
    }
}

// ---- Stored definitions ------------------------------------------------

// Both settings hives in a folder of the test's own.
class StoredDefinitions : public ::testing::Test {
  protected:
    // Declared before m_hives, because the m_hives initializer builds both hive paths from m_dir.
    TempDir m_dir;
    // Points the machine and user hive variables at files in the test's folder, so a Profile sees
    // only what the test writes.
    test::ScopedEnv m_hives{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                            {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()}};
};

// The defaults with an empty store: every mode uses 4 decimals, a Raptor upload adds PtNameID, and
// a plain upload with coordOrder 1 swaps N and E.
TEST_F(StoredDefinitions, DefaultsOfAnEmptyStore) {
    const Profile profile = Profile::forProgram();
    struct Case {
        FieldMode mode;
        int coordOrder;
        std::string_view text;
    };
    const Case cases[] = {
        {FieldMode::Import, 1, "PtName,N,E,Z,Code"},
        {FieldMode::Export, 1, "PtName,N,E,Z,Code"},
        {FieldMode::RaptorBUpload, 1, "PtName,PtNameID,N,E,Z,Code"},
        {FieldMode::PlainUpload, 0, "PtName,N,E,Z,Code"},
        {FieldMode::PlainUpload, 1, "PtName,E,N,Z,Code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldDefinition d = FieldDefinition::forMode(c.mode, profile, c.coordOrder);
        EXPECT_EQ(d.text(), c.text);
        EXPECT_EQ(d.mode(), c.mode);
        EXPECT_EQ(d.decimals(), 4);
    }
}

// Texts come from the "ASCII" section, keyed by mode name. Precision comes from "Export Settings"
// and applies to import and export, while uploads keep 4 decimals.
TEST_F(StoredDefinitions, StoredTextsAndPrecision) {
    Profile profile = Profile::forProgram();
    ASSERT_TRUE(profile.writeString("ASCII", "Import", "PtName Blank N E"));
    ASSERT_TRUE(profile.writeString("ASCII", "Export", "PtName Blank N E"));
    ASSERT_TRUE(profile.writeString("ASCII", "RaptorB8Upload", "PtName|N|E"));
    ASSERT_TRUE(profile.writeInt("Export Settings", "Precision", 7));

    const auto imported = FieldDefinition::forMode(FieldMode::Import, profile, 0);
    EXPECT_EQ(imported.text(), "PtName Blank N E");
    EXPECT_EQ(imported.decimals(), 7);
    const auto exported = FieldDefinition::forMode(FieldMode::Export, profile, 0);
    EXPECT_EQ(exported.text(), "PtName N E") << "no Blank in a space-delimited export";
    EXPECT_EQ(exported.decimals(), 7);
    const auto raptor = FieldDefinition::forMode(FieldMode::RaptorBUpload, profile, 0);
    EXPECT_EQ(raptor.text(), "PtName|N|E");
    EXPECT_EQ(raptor.decimals(), 4) << "uploads always write 4 decimals";
    EXPECT_EQ(FieldDefinition::forMode(FieldMode::PlainUpload, profile, 0).decimals(), 4);

    // Both the unknown name "Easting" and an empty stored import text fall back to the default
    // text. Each precision outside 1 to 9 (0, 10, -3) falls back to 4.
    ASSERT_TRUE(profile.writeString("ASCII", "Export", "PtName,Easting"));
    ASSERT_TRUE(profile.writeString("ASCII", "Import", ""));
    for (int precision : {0, 10, -3}) {
        ASSERT_TRUE(profile.writeInt("Export Settings", "Precision", precision));
        const auto d = FieldDefinition::forMode(FieldMode::Export, profile, 0);
        EXPECT_EQ(d.text(), "PtName,N,E,Z,Code") << "a stored text that does not parse";
        EXPECT_EQ(d.decimals(), 4) << precision;
    }
    EXPECT_EQ(FieldDefinition::forMode(FieldMode::Import, profile, 0).text(), "PtName,N,E,Z,Code");
}

// ---- Import ------------------------------------------------------------

using test::metreDegrees;

// The nine input lines give seven records, because the empty line and the whitespace-only line are
// skipped. Four lines are invalid: 1003 lacks E, one line has no name, the 300-character line has
// no comma and so no coordinates, and 1006 has "12.5m" as its elevation. 1002 with an empty Z and
// 1005 with no Z stay valid and get elevation 0.0.
TEST(AsciiImport, RecordsInvalidLinesAndJobFile) {
    TempDir dir;
    const std::string longLine(300, 'X');
    writeFile(dir / "points.txt",
              "1001,5000.0,3000.0,100.5,CP\n"
              "\n"
              " \t \r\n"
              "1002,5001.0,3001.0,,TREE\r\n"
              "1003,5002.0\n"
              ",5003.0,3003.0,1.0\r\n" +
                  longLine +
                  "\n"
                  "1005,5004.0,3004.0\n"
                  "1006,5005.0,3005.0,12.5m");
    // Import writes into this job slot and into job.lvj. JobSlot's destructor runs when the test
    // ends.
    JobSlot job(2);
    const JobSettings settings = metreDegrees();
    // Set to -1 so the checks show that the import overwrote it.
    int invalid = -1;
    const int count = importAsciiFile(dir / "points.txt", dir / "job.lvj", job.id(), settings,
                                      definition("PtName,N,E,Z,Code"), invalid);
    ASSERT_EQ(count, 7);
    EXPECT_EQ(invalid, 4);
    EXPECT_GT(fs::file_size(dir / "job.lvj"), 0u);

    struct Expected {
        int sc;
        int status;
        std::string_view name;
        double northing;
        double easting;
        double elevation;
        std::string_view code;
        std::string notes;
    };
    // An invalid line becomes a deleted CO record that keeps whatever fields were read, with Notes
    // holding the raw line without "\r" and cut to 127 characters.
    const Expected expected[] = {
        {LV_SC_UP, 0, "1001", 5000.0, 3000.0, 100.5, "CP", ""},
        {LV_SC_UP, 0, "1002", 5001.0, 3001.0, 0.0, "TREE", ""},
        {LV_SC_CO, LV_STATUS_DELETED, "1003", 5002.0, LV_NO_VALUE, 0.0, "", "1003,5002.0"},
        {LV_SC_CO, LV_STATUS_DELETED, "", 5003.0, 3003.0, 1.0, "", ",5003.0,3003.0,1.0"},
        {LV_SC_CO, LV_STATUS_DELETED, "XXXXXXXXXXXXXXXX", LV_NO_VALUE, LV_NO_VALUE, 0.0, "",
         longLine.substr(0, 127)},
        {LV_SC_UP, 0, "1005", 5004.0, 3004.0, 0.0, "", ""},
        // An elevation that is no number makes the line invalid (it was
        // once read as 0.0).
        {LV_SC_CO, LV_STATUS_DELETED, "1006", 5005.0, 3005.0, 0.0, "", "1006,5005.0,3005.0,12.5m"},
    };
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const SurveyRecord r = job.record(i);
        const Expected& e = expected[i];
        EXPECT_EQ(r.SC, e.sc);
        EXPECT_EQ(r.Status, e.status);
        EXPECT_EQ(std::string_view(r.PtNum), e.name);
        EXPECT_EQ(r.Northing, e.northing);
        EXPECT_EQ(r.Easting, e.easting);
        EXPECT_EQ(r.Elev, e.elevation);
        EXPECT_EQ(std::string_view(r.Code), e.code);
        EXPECT_EQ(std::string(r.Notes), e.notes);
        EXPECT_EQ(r.HA, LV_NO_VALUE);
    }
    // The job file keeps the invalid lines as deleted comments.
    const std::string jobFile = readFile(dir / "job.lvj");
    // Consecutive invalid lines appear as CRLF-terminated "*CO," comment lines carrying the raw
    // text.
    EXPECT_NE(jobFile.find("\r\n*CO,1003,5002.0\r\n*CO,,5003.0,3003.0,1.0\r\n"), std::string::npos)
        << jobFile;
    EXPECT_EQ(invalidAsciiRecordsMessage(invalid),
              "Found 4 invalid record(s) in the ASCII file. They are imported as deleted "
              "comment records.");
}

// Without PtName no line can be valid, so both lines count as invalid. Without Z the elevation is
// 0.0, and Notes keeps the line "1 2 3".
TEST(AsciiImport, WithoutPointNameOrZEveryLineIsHandled) {
    TempDir dir;
    writeFile(dir / "points.txt", "5000 3000\n1 2 3\n");
    JobSlot job(3);
    const JobSettings settings = metreDegrees();
    int invalid = -1;
    EXPECT_EQ(importAsciiFile(dir / "points.txt", dir / "job.lvj", job.id(), settings,
                              definition("N E"), invalid),
              2);
    EXPECT_EQ(invalid, 2) << "a line without a point name is invalid";
    EXPECT_EQ(job.record(1).Elev, 0.0);
    EXPECT_STREQ(job.record(1).Notes, "1 2 3");
}

// Each failure returns -1: a missing source file, a folder given as the source, and a job file in
// a folder that does not exist. After the missing-source case no job file is created.
TEST(AsciiImport, FailuresGiveMinusOne) {
    TempDir dir;
    writeFile(dir / "points.txt", "1,2,3\n");
    const JobSettings settings = metreDegrees();
    const FieldDefinition d = definition("PtName,N,E");
    int invalid = -1;
    {
        JobSlot job(2);
        EXPECT_EQ(
            importAsciiFile(dir / "missing.txt", dir / "job.lvj", job.id(), settings, d, invalid),
            -1);
        EXPECT_FALSE(fs::exists(dir / "job.lvj"));
    }
    {
        JobSlot job(2);
        EXPECT_EQ(importAsciiFile(dir.path(), dir / "job.lvj", job.id(), settings, d, invalid), -1)
            << "a folder cannot be read as a file";
    }
    {
        JobSlot job(2);
        EXPECT_EQ(importAsciiFile(dir / "points.txt", dir / "missing" / "job.lvj", job.id(),
                                  settings, d, invalid),
                  -1);
    }
}

// ---- Export ------------------------------------------------------------

SurveyRecord point(int sc, const char* name, int status = LV_STATUS_ACTIVE) {
    SurveyRecord r = freshRecord(sc);
    std::strcpy(r.PtNum, name);
    r.Northing = 10.0;
    r.Easting = 20.0;
    r.Elev = 1.5;
    std::strcpy(r.Code, "C");
    r.Status = status;
    return r;
}

// Eleven records are appended, but count 10 excludes the last one. Of the selected records only SS
// and UC are written. CO, ST, F1, F2, INVALID and both deleted statuses are skipped, and MP is
// skipped only because it is not selected. The return value is the count passed in, not the number
// of lines written.
TEST(AsciiExport, WritesActiveCoordinateRecordsOfTheSelection) {
    TempDir dir;
    JobSlot job(2);
    const SurveyRecord records[] = {
        point(LV_SC_CO, "note"),
        point(LV_SC_ST, "stn"),
        point(LV_SC_SS, "ss"),
        point(LV_SC_F1, "f1"),
        point(LV_SC_F2, "f2"),
        point(LV_SC_INVALID, "bad"),
        point(LV_SC_UP, "gone", LV_STATUS_DELETED),
        point(LV_SC_UP, "incomplete", LV_STATUS_DELETED_INCOMPLETE),
        point(LV_SC_MP, "unselected"),
        point(LV_SC_UC, "uc"),
        point(LV_SC_CC, "beyond count"),
    };
    for (const SurveyRecord& r : records) {
        job.append(r);
    }
    // Parallel to records. The 0 at index 8 deselects the MP record.
    const int selection[] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    const FieldDefinition d = definition("PtName,N,E,Z,Code", FieldMode::Export, 2);
    EXPECT_EQ(exportAsciiFile(dir / "out.txt", job.id(), 10, selection, d), 10);
    EXPECT_EQ(readFile(dir / "out.txt"),
              "ss,10.00,20.00,1.50,C\r\n"
              "uc,10.00,20.00,1.50,C\r\n");

    // With a null selection and count 11, MP and CC are written as well.
    EXPECT_EQ(exportAsciiFile(dir / "out.txt", job.id(), 11, nullptr, d), 11);
    EXPECT_EQ(readFile(dir / "out.txt"),
              "ss,10.00,20.00,1.50,C\r\n"
              "unselected,10.00,20.00,1.50,C\r\n"
              "uc,10.00,20.00,1.50,C\r\n"
              "beyond count,10.00,20.00,1.50,C\r\n")
        << "no selection takes every record";
}

// A job of many blocks of records: the file holds the line of every
// selected active coordinate record, in order, and nothing else, however
// the records fall on the blocks the export reads; a count beyond the job
// writes only the job's records.
TEST(AsciiExport, LargeJobsKeepEveryLineInOrder) {
    // Seven types cycle, and only SS and MP are expected in the output. Every 13th record is
    // deleted and every 5th is unselected. The count is five beyond the job's 10000 records, so
    // the selection is sized to cover it.
    TempDir dir;
    JobSlot job(2);
    const int types[] = {LV_SC_SS, LV_SC_SS, LV_SC_ST, LV_SC_MP, LV_SC_CO, LV_SC_SS, LV_SC_INVALID};
    constexpr int kRecords = 10000;
    std::vector<int> selection(kRecords + 5, 1);
    const FieldDefinition d = definition("PtName,N,E,Z,Code", FieldMode::Export, 3);
    std::string expected;
    for (int i = 0; i < kRecords; ++i) {
        const std::string name = "P" + std::to_string(i);
        const int status = i % 13 == 0 ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
        SurveyRecord r = point(types[i % 7], name.c_str(), status);
        // A distinct northing on each line makes any reordering or duplication show up in the
        // comparison.
        r.Northing = i * 0.125;
        job.append(r);
        selection[i] = i % 5 == 0 ? 0 : 1;
        if (selection[i] != 0 && r.Status == LV_STATUS_ACTIVE &&
            (r.SC == LV_SC_SS || r.SC == LV_SC_MP)) {
            expected += d.writeRecord(r) + "\r\n";
        }
    }
    // The result equals the count passed in even though only 10000 records exist.
    EXPECT_EQ(exportAsciiFile(dir / "out.txt", job.id(), kRecords + 5, selection.data(), d),
              kRecords + 5);
    EXPECT_EQ(readFile(dir / "out.txt"), expected);
}

TEST(AsciiExport, FailuresLeaveTheOldFile) {
    TempDir dir;
    JobSlot job(3);
    // Each line at 9 decimals is 58 bytes with CRLF, so 4000 lines come to about 232,000 bytes,
    // far beyond the 16 KiB limit.
    for (int i = 0; i < 4000; ++i) {
        job.append(point(LV_SC_UP, "1234567890123456"));
    }
    const FieldDefinition d = definition("PtName,N,E,Z,Code", FieldMode::Export, 9);
    // Fails because the target folder does not exist.
    EXPECT_EQ(exportAsciiFile(dir / "missing" / "out.txt", job.id(), 4000, nullptr, d), -1);

    const std::string old = "the only copy\r\n";
    writeFile(dir / "out.txt", old);
    // A disk that fills up during the export.
    int result = 0;
    {
        // Scoped, so the limit lifts before the checks read the file back.
        const test::FileSizeLimit limit(16 * 1024);
        result = exportAsciiFile(dir / "out.txt", job.id(), 4000, nullptr, d);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(readFile(dir / "out.txt"), old);
    // The folder must hold only out.txt after the failed export.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

}  // namespace
}  // namespace linvale::frontend
