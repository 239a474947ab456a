// The MOSS conversion, line by line and as a whole file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linvale/test/scratch.h"
#include "moss_conversion.h"

namespace gridferry {
namespace {

// The fixed frame for model "m": the model lines come first, the two header lines come before the
// first record, and the end lines close the file.
constexpr const char* kModel = "delete,m\r\ncreate,m\r\nsurvey,m\r\n";
constexpr const char* kHeader = "017,DMS,DMS\r\n190,3=DECR,900000\r\n";
constexpr const char* kEnd = "999\r\nfini\r\n";

std::string convert(const std::string& raw, bool* unsupported = nullptr,
                    std::vector<Notice>* notices = nullptr) {
    // The sink is always passed, and it drops the notices when the caller gives no vector.
    return convertText(raw, "m", unsupported, [notices](const Notice& n) {
        if (notices != nullptr) {
            notices->push_back(n);
        }
    });
}

// The lines a file of one record gives between the header and the end.
std::string body(const std::string& line) {
    // One record makes the header follow straight after the model lines, so what lies between that
    // prefix and kEnd is the record's own output. The EXPECTs check the frame around it.
    const std::string out = convert(line + "\n");
    const std::string prefix = std::string(kModel) + kHeader;
    EXPECT_EQ(out.substr(0, prefix.size()), prefix);
    EXPECT_EQ(out.substr(out.size() - std::string(kEnd).size()), kEnd);
    return out.substr(prefix.size(), out.size() - prefix.size() - std::string(kEnd).size());
}

struct RecordCase {
    const char* raw;
    const char* moss;
};

TEST(MossRecords, EveryRecordCodeGivesItsLine) {
    // Each case is a whole raw line, and the loop adds its CR LF. One trace:
    // "ST,1,STA1,2,BS22,1.54,0,359.59595" takes label STA1 and backsight BS22, rounds 359.5959|5
    // up to "3595960", and takes height 1.54 from field 5. "SSno commas at all" counts as code SS
    // with every field empty, and empty angles are accepted.
    const RecordCase cases[] = {
        // Coordinate records: label(2, 1), then N, E, Z as they stand.
        {"MC,PT12345,,1000.000,2000.000,50.000,TOPO", "180,,,PT12,,1000.000,2000.000,50.000"},
        {"UC,7,,1.5,2.5,3.5,X", "180,,,7,,1.5,2.5,3.5"},
        {"MP,1,,1000.0000,1000.0000,100.0000,CONTROL", "180,,,1,,1000.0000,1000.0000,100.0000"},
        {"UP,2,ID9,5,6,7", "180,,,ID9,,5,6,7"},
        {"CC,33,,10,20,", "180,,,33,,10,20,"},
        {"RE,9,,1050.0000,1020.0000,101.2000,RESECTION", "180,,,9,,1050.0000,1020.0000,101.2000"},
        // Station: labels of the point and the backsight, the backsight
        // angle of field 7, the height of field 5; the azimuth is not written.
        {"ST,1001,,1000,,1.550,0.0000,45.3020", "200,1001,1000,VASD,0453020,7=1.550"},
        {"ST,1,STA1,2,BS22,1.54,0,359.59595", "200,STA1,BS22,VASD,3595960,7=1.54"},
        // Side shots: the code cut to 4, FLY for STN.
        {"SS,3,1.5000,100.0000,90.00000,90.00000,,FENCE",
         "201,,,FENC,0900000,0900000,100.0000,1.5000,,,3"},
        {"SS,12,1.6,20.5,10.1,88.3,10:00:00,STN", "201,FLY,,STN,0101000,0883000,20.5,1.6,,,12"},
        {"SS,12,1.6,20.5,10.1,88.3,10:00:00,STNX", "201,,,STNX,0101000,0883000,20.5,1.6,,,12"},
        {"SS,12,1.6,20.5,10.1,88.3,10:00:00,TOPO", "201,,,TOPO,0101000,0883000,20.5,1.6,,,12"},
        {"SS,12,1.6,20.5,,,", "201,,,,,,20.5,1.6,,,12"},
        // Control points: FLY and label(2, 1).
        {"CP,5,A1,1.8000,75.2150,120.15300,91.02100,10:16:40,CONTROL",
         "201,FLY,,A1,1201530,0910210,75.2150,1.8000,,,5"},
        {"CP,55555,,1.8,75,1,2", "201,FLY,,5555,0010000,0020000,75,1.8,,,55555"},
        // Faces: CHE and the point itself.
        {"F1,7,1.5000,60.0000,300.00000,88.00000,10:22:00",
         "201,CHE,,7,3000000,0880000,60.0000,1.5000,,,7"},
        {"F2,70000,1.5,60,120.00010,272,10:22:30", "201,CHE,,7000,1200001,2720000,60,1.5,,,70000"},
        // Everything else behind three blanks.
        {"SO,6,101,1.5000,25.0000,210.45000,90.01000,10:20:11,STAKE",
         "   SO,6,101,1.5000,25.0000,210.45000,90.01000,10:20:11,STAKE"},
        {"*SS,101,1.5,25,90,89,,", "   *SS,101,1.5,25,90,89,,"},
        {"XX,this line is not a record", "   XX,this line is not a record"},
        {"*CO,deleted comment", "   *CO,deleted comment"},
        {"S", "   S"},
        {"", "   "},
        {"SSno commas at all", "201,,,,,,,,,,"},
    };
    for (const RecordCase& c : cases) {
        EXPECT_EQ(body(c.raw), std::string(c.moss) + "\r\n") << c.raw;
    }
}

// Labels use the other field only when the first is exactly empty, and are cut to four characters.
// The point number at the end of a 201 line is not cut: "123456" appears whole.
TEST(MossRecords, LabelsFallBackToTheOtherFieldAndAreCutToFour) {
    const RecordCase cases[] = {
        {"MC,ABCDEFG,,1,2,3", "180,,,ABCD,,1,2,3"},        // name when the ID is empty
        {"MC,ABCDEFG,XYZ,1,2,3", "180,,,XYZ,,1,2,3"},      // the ID first
        {"MC,,,1,2,3", "180,,,,,1,2,3"},                   // both empty
        {"MC,AB, ,1,2,3", "180,,, ,,1,2,3"},               // a blank is not empty
        {"ST,1,,,,1.5,0,1", "200,1,,VASD,0010000,7=1.5"},  // no backsight at all
        {"ST,,IDID5,B,,1.5,0,1", "200,IDID,B,VASD,0010000,7=1.5"},
        {"ST,S,,B12345,,1.5,0,1", "200,S,B123,VASD,0010000,7=1.5"},
        {"ST,S,,B,BSID99,1.5,0,1", "200,S,BSID,VASD,0010000,7=1.5"},
        {"CP,123456,,1,2,3,4", "201,FLY,,1234,0030000,0040000,2,1,,,123456"},
    };
    for (const RecordCase& c : cases) {
        EXPECT_EQ(body(c.raw), std::string(c.moss) + "\r\n") << c.raw;
    }
}

TEST(MossAngles, SevenDigitsRoundedHalfAwayFromZero) {
    // Rounding works on the decimal text, so "1.23445" gives 1.2344 plus one in the last place,
    // "0012345", with no binary error. "-12.34565" rounds its magnitude to "0123457" and then gets
    // its minus sign.
    const std::pair<const char*, const char*> cases[] = {
        {"90.3", "0903000"},
        {"45.3020", "0453020"},
        {"0", "0000000"},
        {"0.00004", "0000000"},
        {"0.00005", "0000001"},
        {"1.23445", "0012345"},      // a half goes up (as text; no binary rounding)
        {"1.234449999", "0012344"},  // just below a half
        {"2.00015", "0020002"},
        {"359.99995", "3600000"},
        {"999.99995", "10000000"},  // more integer digits when the value needs them
        {"1234.5", "12345000"},
        {"007.1", "0071000"},  // leading zeros of the field
        {".5", "0005000"},
        {"5.", "0050000"},
        {"+12.5", "0125000"},
        {"-12.34565", "-0123457"},  // away from zero below zero too
        {"-0.00001", "0000000"},    // no negative zero
        {"  45.3  ", "0453000"},
    };
    for (const auto& [field, expected] : cases) {
        std::string out;
        EXPECT_TRUE(mossAngle(field, out)) << field;
        EXPECT_EQ(out, expected) << field;
    }
    // Starts from "x" to show that an empty field clears out and still succeeds.
    std::string out = "x";
    EXPECT_TRUE(mossAngle("", out));
    EXPECT_EQ(out, "");
    // Each text either has a character that is not a digit once one sign is removed ("12a", "1e5",
    // "0x10", "4 5" with its inner blank, "--1") or has nothing on either side of the point ("-",
    // ".", and " ", which trims to empty).
    for (const char* bad : {"abc", "1.2.3", "12a", "-", ".", "1e5", " ", "4 5", "0x10", "--1"}) {
        EXPECT_FALSE(mossAngle(bad, out)) << bad;
    }
}

// An observation whose angle is no number is copied like a line of an
// unknown code, and the lines after it are converted as usual.
TEST(MossRecords, AnAngleThatIsNoNumberKeepsTheLineAndGoesOn) {
    // Each bad angle sits in the field that code reads: field 7 for ST, fields 4 and 5 for SS, F1
    // and F2, and fields 5 and 6 for CP.
    const char* bad[] = {
        "ST,1,,2,,1.5,0,north",     "SS,3,1.5,100,9O.5,90,,TOPO",   "SS,3,1.5,100,90,ninety,,TOPO",
        "CP,5,A1,1.8,75,1e2,91,,C", "F1,7,1.5,60,300,88x,10:22:00", "F2,7,1.5,60,*,272,10:22:30",
    };
    for (const char* line : bad) {
        // The MP line that follows proves the writer goes on converting after the copied line.
        EXPECT_EQ(body(std::string(line) + "\nMP,1,,1,2,3"),
                  "   " + std::string(line) + "\r\n180,,,1,,1,2,3\r\n")
            << line;
    }
}

struct SettingCase {
    const char* comment;  // the comment line
    const char* echo;     // what it writes, "" for nothing
    const char* warning;  // the header's warning line, "" for none
    const char* notice;   // the message box's text, "" for none
    const char* title;
};

TEST(MossSettings, EachValueEchoedWarnedOrAsked) {
    // Each comment is followed by one record so the header, with any warning, gets written. The
    // echo comes before the header because comments are handled before it. Cases to note: "Gons"
    // and "Nadir" raise a notice and no echo, yet are still warned as written. "Azimuth" for Zero
    // VA is echoed and warned. "  Mils 6400 " is trimmed before the warning.
    const SettingCase cases[] = {
        // Distance units: metres only.
        {"CO,Dist Units: Metres", "   PROCESSED <Dist Units: Metres>", "", "", ""},
        {"CO,dist units:meters", "   PROCESSED <dist units:meters>", "", "", ""},
        {"CO,Dist Units: Feet", "   PROCESSED <Dist Units: Feet>",
         "   **WARNING** Dist Units F Not Supported", "", ""},
        {"CO,Dist Units: Feet-US", "   PROCESSED <Dist Units: Feet-US>",
         "   **WARNING** Dist Units F Not Supported", "", ""},
        {"CO,Dist Units: Feet INTL", "   PROCESSED <Dist Units: Feet INTL>",
         "   **WARNING** Dist Units N Not Supported", "", ""},
        {"CO,Dist Units: Furlongs", "", "", "Assuming Dist Units:Metres", "Unknown Dist Units"},
        // Angle units: degrees only; others are warned as written.
        {"CO,Angle Units: Degrees", "   PROCESSED <Angle Units: Degrees>", "", "", ""},
        {"CO,Angle Units: DDDMMSS", "   PROCESSED <Angle Units: DDDMMSS>", "", "", ""},
        {"CO,Angle Units: Gons", "", "   **WARNING** Angle Units Gons Not Supported",
         "Assuming Angle Units:DDDMMSS", "Unknown Ang Units"},
        {"CO,Angle Units:  Mils 6400 ", "", "   **WARNING** Angle Units Mils 6400 Not Supported",
         "Assuming Angle Units:DDDMMSS", "Unknown Ang Units"},
        // Zero azimuth: north only.
        {"CO,Zero azimuth: North", "   PROCESSED <Zero azimuth: North>", "", "", ""},
        {"CO,Zero azimuth: South", "   PROCESSED <Zero azimuth: South>",
         "   **WARNING** Azimuth Direction 1 Not Supported", "", ""},
        {"CO,Zero azimuth: East", "", "", "Assuming Azimuth:North", "Unknown Azimuth"},
        // Zero VA: zenith only.
        {"CO,Zero VA: Zenith", "   PROCESSED <Zero VA: Zenith>", "", "", ""},
        {"CO,Zero VA: Azimuth", "   PROCESSED <Zero VA: Azimuth>",
         "   **WARNING** Zero VA Azimuth Not Supported", "", ""},
        {"CO,Zero VA: Nadir", "", "   **WARNING** Zero VA Nadir Not Supported",
         "Assuming Zero Va:Zenith", "Unknown Zero Va"},
        {"CO,Zero VA: Horizon", "", "   **WARNING** Zero VA Horizon Not Supported",
         "Assuming Zero Va:Zenith", "Unknown Zero Va"},
        // Coordinate order: ENZ only.
        {"CO,Coord Order: ENZ", "   PROCESSED <Coord Order: ENZ>", "", "", ""},
        {"CO,Coord Order: NEZ", "   PROCESSED <Coord Order: NEZ>",
         "   **WARNING** Coord Order 0 Not Supported", "", ""},
        {"CO,Coord Order: ZEN", "", "", "Assuming Coord Order ENZ", "Unknown Coord Order"},
        {"CO,Coord Order", "", "", "Assuming Coord Order ENZ", "Unknown Coord Order"},
        // Other keys are copied behind three blanks.
        {"CO,Coordinate Order: NE/YX", "   Coordinate Order: NE/YX", "", "", ""},
        {"CO,Job TOPO-12 river bank", "   Job TOPO-12 river bank", "", "", ""},
        {"CO,", "   ", "", "", ""},
        {"CO", "   ", "", "", ""},
        // Only spaces are trimmed: a tab keeps the key unknown.
        {"CO,\tDist Units: Feet", "   \tDist Units: Feet", "", "", ""},
    };
    for (const SettingCase& c : cases) {
        bool unsupported = false;
        std::vector<Notice> notices;
        // Builds the expected text in the writer's order: model lines, echo, header, warning,
        // record, end.
        const std::string out =
            convert(std::string(c.comment) + "\nMP,1,,1,2,3\n", &unsupported, &notices);
        std::string expected = kModel;
        if (*c.echo != '\0') {
            expected += std::string(c.echo) + "\r\n";
        }
        expected += kHeader;
        if (*c.warning != '\0') {
            expected += std::string(c.warning) + "\r\n";
        }
        expected += std::string("180,,,1,,1,2,3\r\n") + kEnd;
        EXPECT_EQ(out, expected) << c.comment;
        // Exactly the cases with a warning line report unsupported.
        EXPECT_EQ(unsupported, *c.warning != '\0') << c.comment;
        if (*c.notice != '\0') {
            // Each comment is the only one in its conversion, so an unknown value gives exactly
            // one notice.
            ASSERT_EQ(notices.size(), 1u) << c.comment;
            EXPECT_EQ(notices[0].text, c.notice);
            EXPECT_EQ(notices[0].title, c.title);
        } else {
            EXPECT_TRUE(notices.empty()) << c.comment;
        }
    }
}

TEST(MossSettings, TheHeaderWarnsInItsOrderAndOnlyOnce) {
    bool unsupported = false;
    // The warnings follow header()'s fixed order, not the order of the comments. The bogus
    // distance unit leaves Feet INTL in force, which shows as N. The ENZ and Nadir comments after
    // the first record come too late to change the header: ENZ is only echoed, and Nadir only
    // raises a notice.
    const std::string out = convert(
        "CO,Zero VA: Compass\nCO,Angle Units: Gons\nCO,Coord Order: NEZ\n"
        "CO,Zero azimuth: South\nCO,Dist Units: Feet INTL\nCO,Dist Units: Bogus\n"
        "MP,1,,1,2,3\nCO,Coord Order: ENZ\nCO,Zero VA: Nadir\nMP,2,,1,2,3\n",
        &unsupported);
    EXPECT_TRUE(unsupported);
    EXPECT_EQ(out, std::string(kModel) +
                       "   PROCESSED <Coord Order: NEZ>\r\n"
                       "   PROCESSED <Zero azimuth: South>\r\n"
                       "   PROCESSED <Dist Units: Feet INTL>\r\n" +
                       kHeader +
                       "   **WARNING** Dist Units N Not Supported\r\n"
                       "   **WARNING** Azimuth Direction 1 Not Supported\r\n"
                       "   **WARNING** Coord Order 0 Not Supported\r\n"
                       "   **WARNING** Angle Units Gons Not Supported\r\n"
                       "   **WARNING** Zero VA Compass Not Supported\r\n"
                       "180,,,1,,1,2,3\r\n"
                       "   PROCESSED <Coord Order: ENZ>\r\n"
                       "180,,,2,,1,2,3\r\n" +
                       kEnd);
}

TEST(MossSettings, ALaterSupportedValueTakesBackAWarning) {
    // Starts true to show that convertText overwrites it. Every unsupported value is replaced by a
    // supported one before the SO line brings on the header, so no warning appears.
    bool unsupported = true;
    const std::string out = convert(
        "CO,Angle Units: Gons\nCO,Angle Units: Degrees\nCO,Zero VA: Nadir\nCO,Zero VA: Zenith\n"
        "CO,Coord Order: NEZ\nCO,Coord Order: ENZ\nSO,1\n",
        &unsupported);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

TEST(MossFile, OnlyCommentsGiveNoHeaderAndAnEmptyFileJustTheFrame) {
    bool unsupported = true;
    // Comments never bring on the header, so the NEZ order is echoed but never warned, and
    // unsupported stays false. An empty input gives the frame with no header at all.
    EXPECT_EQ(convert("CO,Job one\r\nCO,Coord Order: NEZ\r\n", &unsupported),
              std::string(kModel) + "   Job one\r\n   PROCESSED <Coord Order: NEZ>\r\n" + kEnd);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(convert(""), std::string(kModel) + kEnd);
}

TEST(MossFile, LineEndsOfEveryKindAndBytesAboveAscii) {
    // CR LF and LF read alike, a last line without its end, bytes >= 128
    // and a long line copied whole.
    const std::string longLine = "ZZ," + std::string(100000, '\xE9');
    // The MP label is cut to four bytes, which splits the second UTF-8 "é" and leaves
    // "\xC3\xA9t\xC3". The 100000-byte line is copied whole, and the last line "SO,9", which has
    // no line end, is still converted.
    EXPECT_EQ(
        convert("CO,Coord Order: ENZ\r\nMP,\xC3\xA9t\xC3\xA9,,1,2,3\n" + longLine + "\r\nSO,9"),
        std::string(kModel) + "   PROCESSED <Coord Order: ENZ>\r\n" + kHeader +
            "180,,,\xC3\xA9t\xC3,,1,2,3\r\n   " + longLine + "\r\n   SO,9\r\n" + kEnd);
}

// The whole example job: comments, the header warning of its NEZ order and
// every record type.
TEST(MossFile, ASampleJob) {
    bool unsupported = false;
    std::vector<Notice> notices;
    // NEZ is echoed and then warned in the header. "HA Raw data" is an unknown key, copied as it
    // stands. The Feet comment after the records is echoed too late to warn. The side shot's
    // angles "45.30150" and "89.59580" give "0453015" and "0895958".
    const std::string out = convert(
        "CO,Quarn RAW data format V2.00\r\n"
        "CO,Dist Units: Metres\r\n"
        "CO,Angle Units: Degrees\r\n"
        "CO,Zero azimuth: North\r\n"
        "CO,Zero VA: Zenith\r\n"
        "CO,Coord Order: NEZ\r\n"
        "CO,HA Raw data: Azimuth\r\n"
        "MP,1,,1000.0000,1000.0000,100.0000,CONTROL\r\n"
        "ST,1,,2,,1.5400,0.00000,0.00000\r\n"
        "SS,4,1.5000,52.3170,45.30150,89.59580,10:15:02,TREE\r\n"
        "CO,Dist Units: Feet\r\n",
        &unsupported, &notices);
    EXPECT_TRUE(unsupported);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(out, std::string(kModel) +
                       "   Quarn RAW data format V2.00\r\n"
                       "   PROCESSED <Dist Units: Metres>\r\n"
                       "   PROCESSED <Angle Units: Degrees>\r\n"
                       "   PROCESSED <Zero azimuth: North>\r\n"
                       "   PROCESSED <Zero VA: Zenith>\r\n"
                       "   PROCESSED <Coord Order: NEZ>\r\n"
                       "   HA Raw data: Azimuth\r\n" +
                       kHeader +
                       "   **WARNING** Coord Order 0 Not Supported\r\n"
                       "180,,,1,,1000.0000,1000.0000,100.0000\r\n"
                       "200,1,2,VASD,0000000,7=1.5400\r\n"
                       "201,,,TREE,0453015,0895958,52.3170,1.5000,,,4\r\n"
                       "   PROCESSED <Dist Units: Feet>\r\n" +
                       kEnd);
}

TEST(MossFile, ModelNames) {
    // Both '/' and '\' count as separators, and a name that starts with a dot gives an empty
    // model.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a/jobs/road.mos", "road"},
        {"road.mos", "road"},
        {"C:\\jobs\\road.mos", "road"},
        {"/tmp/road.2024.mos", "road"},   // cut before the first "."
        {"/tmp/roadworks", "roadworks"},  // no "." at all: the whole name
        {"/tmp/dir.d/road", "road"},      // a dot of a folder does not count
        {"/tmp/.mos", ""},
    };
    for (const auto& [path, model] : cases) {
        EXPECT_EQ(modelName(path), model) << path;
    }
}

// The files are read and written in binary mode so the CR LF bytes are compared exactly. The sink
// collects every notice into notices.
class MossFiles : public ::testing::Test {
  protected:
    std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<Notice> notices;
    NoticeSink sink = [this](const Notice& n) { notices.push_back(n); };
    linvale::test::TempDir dir;
};

TEST_F(MossFiles, StatusesOfAConversion) {
    const auto raw = dir / "job.raw";
    const auto moss = dir / "road.mos";
    write(raw, "CO,Coord Order: ENZ\r\nMP,1,,1,2,3\r\n");
    // The output is named road.mos, so the model lines carry "road".
    EXPECT_EQ(convertFile(raw.c_str(), moss.c_str(), sink), 0);
    EXPECT_EQ(read(moss),
              "delete,road\r\ncreate,road\r\nsurvey,road\r\n"
              "   PROCESSED <Coord Order: ENZ>\r\n017,DMS,DMS\r\n"
              "190,3=DECR,900000\r\n180,,,1,,1,2,3\r\n999\r\nfini\r\n");

    // Unsupported settings: written with its warnings, -31.
    write(raw, "CO,Coord Order: NEZ\nMP,1,,1,2,3\n");
    // A second conversion to the same path replaces the earlier file.
    EXPECT_EQ(convertFile(raw.c_str(), moss.c_str(), sink), -31);
    EXPECT_NE(read(moss).find("   **WARNING** Coord Order 0 Not Supported\r\n"), std::string::npos);

    // An input that cannot be opened writes nothing.
    const auto other = dir / "other.mos";
    EXPECT_EQ(convertFile((dir / "missing.raw").c_str(), other.c_str(), sink), -2);
    // The scratch directory itself, given as input, is refused like a missing file.
    EXPECT_EQ(convertFile(dir.path().c_str(), other.c_str(), sink), -2);
    EXPECT_EQ(convertFile(nullptr, other.c_str(), sink), -2);
    // None of the failing calls created the output, because the input is checked before the output
    // is opened.
    EXPECT_FALSE(std::filesystem::exists(other));

    // An output that cannot be created: -3, and an existing file stays.
    EXPECT_EQ(convertFile(raw.c_str(), (dir / "no" / "such.mos").c_str(), sink), -3);
    EXPECT_EQ(convertFile(raw.c_str(), dir.path().c_str(), sink), -3);
    EXPECT_EQ(convertFile(raw.c_str(), nullptr, sink), -3);
    // No comment in these inputs had an unknown value, so no call raised a notice.
    EXPECT_TRUE(notices.empty());
}

TEST_F(MossFiles, AFullDiskLeavesNoHalfFile) {
    const auto raw = dir / "job.raw";
    std::string lines;
    // 20000 side shots of roughly 45 output bytes each give far more than 64 KiB, so the write
    // fails partway.
    for (int i = 0; i < 20000; ++i) {
        lines += "SS," + std::to_string(i) + ",1.5,100.0000,90.00000,90.00000,,TOPO\n";
    }
    write(raw, lines);
    const auto moss = dir / "road.mos";
    write(moss, "old");
    {
        const linvale::test::FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(convertFile(raw.c_str(), moss.c_str(), sink), -3);
    }
    // The old content survives, and the directory holds only job.raw and road.mos, so no partial
    // output is left beside them.
    EXPECT_EQ(read(moss), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

}  // namespace
}  // namespace gridferry
