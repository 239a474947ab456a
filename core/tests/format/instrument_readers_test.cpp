/*
 * Checks the line readers of several instrument formats (RC-1, VX-A, coordinate lists, VX-C and
 * internal data), each of which turns one text line into a SurveyRecord under given job settings.
 * Tables of Expect rows pair a line with the values it must give, and expectObservation or
 * expectCoordinates compare them; unreadable lines go through expectInvalid, which wants an
 * invalid record carrying the line's text. The block readers readVxc and readInternalData take
 * lines packed into LineSlot arrays by slotsOf and append to a Job, so their tests check the kind
 * and order of the records a whole block leaves. Internal-data measurement lines come from
 * measurement, which adds the check character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/instrument_readers.h"
#include "model/job_table.h"
#include "format/raw_writer.h"
#include "test_support.h"

namespace linvale::readers {
namespace {

using test::metreDegrees;

// Marks a field the reader must leave unset; with the helpers' 1e-9 tolerance such a field must
// hold exactly this value.
constexpr double NV = LV_NO_VALUE;

// What a reader is expected to make of one line; NV where a value stays empty.
struct Expect {
    const char* line;
    int sc;
    int status;
    const char* ptNum;
    double a, b, c, d;  // SD HA VA HT for observations, N E Z for coordinates
    const char* code;
};

// Compares fields a to d with SD, HA, VA and HT within 1e-9; SCOPED_TRACE puts the source line in
// every failure message.
void expectObservation(const SurveyRecord& r, const Expect& e) {
    SCOPED_TRACE(e.line);
    EXPECT_EQ(r.SC, e.sc);
    EXPECT_EQ(r.Status, e.status);
    EXPECT_STREQ(r.PtNum, e.ptNum);
    EXPECT_NEAR(r.SD, e.a, 1e-9);
    EXPECT_NEAR(r.HA, e.b, 1e-9);
    EXPECT_NEAR(r.VA, e.c, 1e-9);
    EXPECT_NEAR(r.HT, e.d, 1e-9);
    EXPECT_STREQ(r.Code, e.code);
}

// Like expectObservation, but a, b and c are northing, easting and elevation; d is not read.
void expectCoordinates(const SurveyRecord& r, const Expect& e) {
    SCOPED_TRACE(e.line);
    EXPECT_EQ(r.SC, e.sc);
    EXPECT_EQ(r.Status, e.status);
    EXPECT_STREQ(r.PtNum, e.ptNum);
    EXPECT_NEAR(r.Northing, e.a, 1e-9);
    EXPECT_NEAR(r.Easting, e.b, 1e-9);
    EXPECT_NEAR(r.Elev, e.c, 1e-9);
    EXPECT_STREQ(r.Code, e.code);
}

// An unreadable line keeps its first 127 characters in Notes, or all of a shorter line, and leaves
// HA and Northing unset; the status defaults to invalid, but VX-A lines whose status digit is 0
// pass LV_STATUS_DELETED.
void expectInvalid(const SurveyRecord& r, std::string_view line, int status = LV_STATUS_INVALID) {
    SCOPED_TRACE(std::string(line));
    EXPECT_EQ(r.SC, LV_SC_INVALID);
    EXPECT_EQ(r.Status, status);
    EXPECT_EQ(std::string(r.Notes), std::string(line.substr(0, 127)));
    EXPECT_EQ(r.HA, NV);
    EXPECT_EQ(r.Northing, NV);
}

// ---- RC-1 ------------------------------------------------------------------

TEST(Rc1Reader, RecordKinds) {
    // Fields are point, kind, three unused, HT, SD, HA, VA and code. A leading minus on the point
    // gives status 2 and drops the sign; TR and BS both become SS, where empty HT and SD read as 0
    // and the BS code is replaced by BS_CHECK. For MU the third field is the target and the fifth
    // a face: 1 gives F1, while 2 or empty gives F2, and HT stays unset. A code may hold commas.
    const Expect observations[] = {
        {"-105,TP,0,0,0,1.5,75.215,120.153,91.021,CONTROL", LV_SC_CP, 2, "105", 75.215, 120.153,
         91.021, 1.5, "CONTROL"},
        {"3,SS,,,,1.5,100,90,90,FENCE, WIRE", LV_SC_SS, 0, "3", 100, 90, 90, 1.5, "FENCE, WIRE"},
        {"3,TR,0,0,0,,,90,90,", LV_SC_SS, 0, "3", 0, 90, 90, 0, ""},
        {"4,BS,0,0,0,1.5,100,0,90,MINE", LV_SC_SS, 0, "4", 100, 0, 90, 1.5, "BS_CHECK"},
        {"0,MU,10,1,1,60,300,88", LV_SC_F1, 0, "10", 60, 300, 88, NV, ""},
        {"0,MU,-10,1,2,60,120,272", LV_SC_F2, 2, "10", 60, 120, 272, NV, ""},
        {"0,MU,10,1,,60,120,272", LV_SC_F2, 0, "10", 60, 120, 272, NV, ""},
    };
    for (const Expect& e : observations) {
        expectObservation(rc1Record(e.line, metreDegrees()), e);
    }
    // TO and RS lines carry an extra field before the code; RS becomes a coordinate record with
    // the fixed code RC1 Stakeout Record whatever follows. MI is a measured point, and its empty
    // elevation reads as 0.
    const Expect coordinates[] = {
        {"5,TO,1050,1020,101.2,0,TOPO", LV_SC_CC, 0, "5", 1050, 1020, 101.2, NV, "TOPO"},
        {"6,UP,1100,1000,100,DESIGN", LV_SC_UP, 0, "6", 1100, 1000, 100, NV, "DESIGN"},
        {"7,MI,1000,1000,,", LV_SC_MP, 0, "7", 1000, 1000, 0, NV, ""},
        {"-8,RE,1010,1005,100.5,X", LV_SC_RE, 2, "8", 1010, 1005, 100.5, NV, "X"},
        {"9,RS,1020,1030,100.8,0,a,b", LV_SC_CC, 0, "9", 1020, 1030, 100.8, NV,
         "RC1 Stakeout Record"},
    };
    for (const Expect& e : coordinates) {
        expectCoordinates(rc1Record(e.line, metreDegrees()), e);
    }

    // The station field 12.0 becomes the point name 12, and the azimuth field fills both Razim and
    // TrueAz.
    SurveyRecord st = rc1Record("1,OP,12.0,2,1.54,0,0,45.3015,0,0,", metreDegrees());
    EXPECT_EQ(st.SC, LV_SC_ST);
    EXPECT_STREQ(st.PtNum, "12") << "the station number, as a whole number";
    EXPECT_STREQ(st.BSN, "2");
    EXPECT_EQ(st.HI, 1.54);
    EXPECT_EQ(st.Razim, 45.3015);
    EXPECT_EQ(st.TrueAz, 45.3015);

    // Everything after NO, commas included, is the note; the point name stays empty.
    SurveyRecord note = rc1Record("0,NO,Rain, then sun", metreDegrees());
    EXPECT_EQ(note.SC, LV_SC_CO);
    EXPECT_STREQ(note.Notes, "Rain, then sun");
    EXPECT_STREQ(note.PtNum, "");
}

TEST(Rc1Reader, UnreadableLines) {
    for (const char* line : {
             "1,OP,1,2,1.54,0,0,0,0,0",              // the tenth field must be followed by a comma
             "1,OP,,2,1.54,0,0,0,0,0,",              // station number required
             "1,OP,x,2,1.54,0,0,0,0,0,",             // station number must be a number
             "1,OP,1e20,2,1.54,0,0,0,0,0,",          // and a point number
             "12345678901,SS,0,0,0,1.5,100,90,90,",  // point number of 11 characters
             "3,SS,0,0,0,1.5,100,90",                // fields missing
             "3,SS,0,0,0,1.5,1OO,90,90,",            // letters in a number
             "3,SSXX,0,0,0,1.5,100,90,90,",          // code of four letters
             "3,,0,0,0,1.5,100,90,90,",              // code required
             "3,ZZ,0,0,0,1.5,100,90,90,",            // unknown code
             "0,MU,,1,1,60,300,88",                  // target name required
             "0,NO,",                                // note required
             "3,SS,0,0,0,1.5,100,90,90,\xB0",        // high byte in the code
             "no commas at all",
         }) {
        expectInvalid(rc1Record(line, metreDegrees()), line);
    }
}

// Regression: the RC-1, VX-B and VX-C readers cut trailing blanks off
// comments, codes and the text of unreadable lines; a line's text is kept as
// it came.
TEST(InstrumentReaders, TrailingBlanksStayInTexts) {
    EXPECT_STREQ(rc1Record("0,NO,hello  ", metreDegrees()).Notes, "hello  ");
    EXPECT_STREQ(rc1Record("3,SS,0,0,0,1.5,100,90,90,FENCE ", metreDegrees()).Code, "FENCE ");
    expectInvalid(rc1Record("3,ZZ,1  ", metreDegrees()), "3,ZZ,1  ");
    // A VX-C note keeps the whole line, status and kind fields included, so its trailing blanks
    // stay too.
    EXPECT_STREQ(vxcRecord("0,9,Rain  ", metreDegrees()).Notes, "0,9,Rain  ");
    EXPECT_STREQ(vxcRecord("1,2,MD,3,F,100,90,90,1.5,d,08:02:00 ", metreDegrees()).Time,
                 "08:02:00 ");
    expectInvalid(vxcRecord("1,7,MD,7 ", metreDegrees()), "1,7,MD,7 ");
}

TEST(Rc1Reader, ValuesAreTakenInTheJobUnits) {
    JobSettings feetGons = metreDegrees();
    feetGons.dist_unit = 'F';
    feetGons.angle_unit = 'G';
    // With feet and gons in the job the RC-1 values are not converted; SD is only rounded to five
    // decimals, 100.123456 giving 100.12346.
    const SurveyRecord r = rc1Record("3,SS,0,0,0,1.5,100.123456,90,90,", feetGons);
    EXPECT_EQ(r.SD, 100.12346) << "no conversion, five decimals";
    EXPECT_EQ(r.HA, 90.0);
}

// ---- VX-A ------------------------------------------------------------------

// The 55-character lines of the VX-A.
constexpr const char* kVxaTree = "1,0,MD,TREE-17     ,  52.317, 45.3015, 89.5958,   1.500";
constexpr const char* kVxaFeet = "1,1,FD,CALC-20     ,   3444.875,   3346.450,    328.084";

TEST(VxaReader, RecordKindsAndUnits) {
    ASSERT_EQ(std::strlen(kVxaTree), 55u);
    JobSettings gons = metreDegrees();
    gons.angle_unit = 'G';
    // A VX-A line is a status digit (1 active, 0 giving status 2), a kind digit (0 an
    // observation), distance and angle unit letters, then a name split at its last hyphen, so
    // TREE-17 gives code TREE and point 17, A-B-C gives A-B and C, and a name without a hyphen is
    // all point. Distances in F are multiplied by 0.3048006095 and in N by 0.3048; angles in G are
    // gons (100 gives 90 degrees) and in M mils of a 6400 circle (1600 gives 90).
    const Expect observations[] = {
        {kVxaTree, LV_SC_SS, 0, "17", 52.317, 45.3015, 89.5958, 1.5, "TREE"},
        {"0,0,MD,POST        ,  33.000, 15.0000, 90.0000,   1.500", LV_SC_SS, 2, "POST", 33, 15, 90,
         1.5, ""},
        {"1,0,FD,A-B-C       , 100.000, 90.0000, 90.0000,  10.000", LV_SC_SS, 0, "C", 30.48006095,
         90, 90, 3.048006095, "A-B"},
        {"1,0,NG,X-1         , 100.000,100.0000,100.0000,   0.000", LV_SC_SS, 0, "1", 30.48, 90, 90,
         0, "X"},
        {"1,0,MM,X-2         , 100.000,1600.000,1600.000,   0.000", LV_SC_SS, 0, "2", 100, 90, 90,
         0, "X"},
    };
    for (const Expect& e : observations) {
        ASSERT_EQ(std::strlen(e.line), 55u) << e.line;
        expectObservation(vxaRecord(e.line, metreDegrees()), e);
    }
    const SurveyRecord inGons = vxaRecord(kVxaTree, gons);
    // In a gons job the DDD.MMSS value 45.3015, that is 45 degrees 30 minutes 15 seconds, becomes
    // 45.5041667 × 400 / 360 ≈ 50.5602 gons.
    EXPECT_NEAR(inGons.HA, (45.0 + 30.0 / 60 + 15.0 / 3600) * 400 / 360, 1e-9);

    // Kind digits 1, 2 and 3 give CC, MP and UP. The units field may also be a distance letter
    // alone, with the name taking the freed width; 1000 in F is 304.8006095 metres, in N 304.8.
    const Expect coordinates[] = {
        {kVxaFeet, LV_SC_CC, 0, "20", 3444.875 * 0.3048006095, 3346.45 * 0.3048006095,
         328.084 * 0.3048006095, NV, "CALC"},
        {"1,2,MD,CTRL-1      ,   1000.000,   1000.000,    100.000", LV_SC_MP, 0, "1", 1000, 1000,
         100, NV, "CTRL"},
        {"0,3,MG,DES-21      ,   1100.000,   1000.000,    100.000", LV_SC_UP, 2, "21", 1100, 1000,
         100, NV, "DES"},
        // A units field of the distance letter alone (it was refused).
        {"1,1,F,P6                     ,1000.000,2000.000,100.000", LV_SC_CC, 0, "P6", 304.8006095,
         609.601219, 30.48006095, NV, ""},
        {"1,2,N,P7                     ,1000.000,2000.000,100.000", LV_SC_MP, 0, "P7", 304.8, 609.6,
         30.48, NV, ""},
        {"0,3,M,P8                     ,1000.000,2000.000,100.000", LV_SC_UP, 2, "P8", 1000, 2000,
         100, NV, ""},
    };
    for (const Expect& e : coordinates) {
        ASSERT_EQ(std::strlen(e.line), 55u) << e.line;
        expectCoordinates(vxaRecord(e.line, metreDegrees()), e);
    }
}

TEST(VxaReader, UnreadableLines) {
    const std::string tree = kVxaTree;
    struct Case {
        std::string line;
        int status;
    };
    // A malformed line whose status digit is 0 keeps the deleted status on its invalid record; a
    // status digit of 2 is itself unreadable.
    const Case cases[] = {
        {tree.substr(0, 54), LV_STATUS_INVALID},         // 54 characters
        {tree + " ", LV_STATUS_INVALID},                 // 56 characters
        {"2" + tree.substr(1), LV_STATUS_INVALID},       // status digit
        {"1,4" + tree.substr(3), LV_STATUS_INVALID},     // record kind
        {"1,0,LD" + tree.substr(6), LV_STATUS_INVALID},  // mils 6000 to degrees
        {"1,0,MI" + tree.substr(6), LV_STATUS_INVALID},  // decimal degrees
        {"1,0,YD" + tree.substr(6), LV_STATUS_INVALID},  // unknown distance unit
        {"1,0,MD,TREE-17     ,  52.317, 45.30x5, 89.5958,   1.500", LV_STATUS_INVALID},
        {"0,0,MD,TREE-17     ,  52.317, 45.30x5, 89.5958,   1.500", LV_STATUS_DELETED},
        {"1,0,MD,TREE-17     ,  52.317,,45.3015,,,89.5958,,1.50000", LV_STATUS_INVALID},
        {"1,0,MD,ABCDEFGHIJKLM,52.317, 45.3015, 89.5958,   1.500", LV_STATUS_INVALID},
        {"0,0,MD" + std::string(49, ' '), LV_STATUS_DELETED},  // fields missing
        {"1,0,M,TREE-17      ,  52.317, 45.3015, 89.5958,   1.500", LV_STATUS_INVALID},  // no angle
    };
    for (const Case& c : cases) {
        expectInvalid(vxaRecord(c.line, metreDegrees()), c.line, c.status);
    }
}

// ---- Coordinate list -------------------------------------------------------

TEST(CoordinateListReader, WordsCodesAndOrder) {
    // Words split on blanks or commas give a name, northing, easting and elevation, then the code;
    // a missing elevation reads as 0. As the rows show, OAK TREE, BIG in a comma line comes back
    // as OAK,TREE, BIG, a trailing \r is dropped, and values are rounded to five decimals.
    const Expect cases[] = {
        {"12 100.5 200.25 10 OAK TREE", LV_SC_UP, 0, "12", 100.5, 200.25, 10, NV, "OAK TREE"},
        {"12,100.5,200.25,10,OAK", LV_SC_UP, 0, "12", 100.5, 200.25, 10, NV, "OAK"},
        {"12,100.5,200.25,OAK,TREE", LV_SC_UP, 0, "12", 100.5, 200.25, 0, NV, "OAK,TREE"},
        {"12, 100.5, 200.25, 10, OAK TREE, BIG", LV_SC_UP, 0, "12", 100.5, 200.25, 10, NV,
         "OAK,TREE, BIG"},
        {"12 100.5 200.25", LV_SC_UP, 0, "12", 100.5, 200.25, 0, NV, ""},
        {"A-7 1.123456 2 3\r", LV_SC_UP, 0, "A-7", 1.12346, 2, 3, NV, ""},
        // A fourth word that is not a whole number starts the code and
        // leaves the elevation at 0 (it once took the number it began with).
        {"12 100.5 200.25 4X OAK", LV_SC_UP, 0, "12", 100.5, 200.25, 0, NV, "4X OAK"},
        {"12 100.5 200.25 10m", LV_SC_UP, 0, "12", 100.5, 200.25, 0, NV, "10m"},
    };
    for (const Expect& e : cases) {
        expectCoordinates(coordinateListRecord(e.line, metreDegrees()), e);
    }
    JobSettings enz = metreDegrees();
    enz.coord_order = 1;
    // With coord_order 1 the first value is the easting and the second the northing.
    const SurveyRecord r = coordinateListRecord("12 100.5 200.25", enz);
    EXPECT_EQ(r.Easting, 100.5);
    EXPECT_EQ(r.Northing, 200.25);
}

TEST(CoordinateListReader, UnreadableLines) {
    for (const char* line : {
             "12,100.5,,10",   // empty field between the second and third commas
             "12,,100.5,200",  // between the first and second
             ",12,100.5,200",  // starts with a comma
             "12 100.5",       // a coordinate missing
             "12 100.5 2OO",   // not a number
             "12 100.5 200 10 "
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567",  // code of 34
             "12345678901234567 1 2",               // name of 17
             "12 1 2 3 \xB0",                       // high byte in the code
             "",
         }) {
        expectInvalid(coordinateListRecord(line, metreDegrees()), line);
    }
}

// ---- VX-B and VX-C ---------------------------------------------------------

TEST(VxcReader, RecordKindsAndUnits) {
    JobSettings gons = metreDegrees();
    gons.angle_unit = 'G';
    // Station fields are status, kind 0, units, point, point id, HI, backsight, azimuth, date and
    // time; in a gons job the azimuth 45.3000, 45 degrees 30 minutes, becomes 45.5 × 400 / 360
    // gons.
    const SurveyRecord st = vxcRecord("1,0,MD,1,ID,1.540,2,45.3000,02-05-21,08:01:00", gons);
    EXPECT_EQ(st.SC, LV_SC_ST);
    EXPECT_STREQ(st.PtNum, "1");
    EXPECT_STREQ(st.PtNumId, "ID");
    EXPECT_STREQ(st.BSN, "2");
    EXPECT_EQ(st.HI, 1.54);
    EXPECT_NEAR(st.TrueAz, 45.5 * 400 / 360, 1e-9) << "45°30' in gons";
    EXPECT_NEAR(st.Razim, 45.5 * 400 / 360, 1e-9);
    EXPECT_STREQ(st.Time, "08:01:00");

    // Kind 2 gives a side shot and kind 5 a check point whose face field, here 1, comes before HT.
    // FG reads 100 feet as 30.48006095 metres and 100 gons as 90 degrees, and an empty HT reads as
    // 0.
    const Expect observations[] = {
        {"1,2,MD,3,FENCE,100.000,90.0000,90.0000,1.500,02-05-21,08:02:00", LV_SC_SS, 0, "3", 100,
         90, 90, 1.5, "FENCE"},
        {"0,2,FG,5,TREE,100.000,100.0000,100.0000,,02-05-21,08:04:00", LV_SC_SS, 2, "5",
         30.48006095, 90, 90, 0, "TREE"},
        {"1,5,MD,4,CTRL,75.215,120.1530,91.0210,1,1.800,02-05-21,08:03:00", LV_SC_CP, 0, "4",
         75.215, 120.153, 91.021, 1.8, "CTRL"},
    };
    for (const Expect& e : observations) {
        expectObservation(vxcRecord(e.line, metreDegrees()), e);
    }
    // Kinds 1, 3, 6 and 4 give MP, CC, CC and UP; the date and time fields may be any text, and ND
    // reads 100 and 200 as 30.48 and 60.96.
    const Expect coordinates[] = {
        {"1,1,MD,1,CTRL,1000.000,1001.000,100.000,02-05-21,08:00:00", LV_SC_MP, 0, "1", 1000, 1001,
         100, NV, "CTRL"},
        {"1,3,ND,9,,100,200,,d,t", LV_SC_CC, 0, "9", 30.48, 60.96, 0, NV, ""},
        {"1,6,MD,9,X,1,2,3,d,t", LV_SC_CC, 0, "9", 1, 2, 3, NV, "X"},
        {"0,4,MD,6,DESIGN,1100,1000,100,d,t", LV_SC_UP, 2, "6", 1100, 1000, 100, NV, "DESIGN"},
    };
    for (const Expect& e : coordinates) {
        expectCoordinates(vxcRecord(e.line, metreDegrees()), e);
    }
    const SurveyRecord note = vxcRecord("0,9,Rain in the afternoon", metreDegrees());
    EXPECT_EQ(note.SC, LV_SC_CO);
    EXPECT_EQ(note.Status, LV_STATUS_ACTIVE);
    EXPECT_STREQ(note.Notes, "0,9,Rain in the afternoon");
}

TEST(VxcReader, UnreadableLines) {
    for (const char* line : {
             "1,7,MD,7,BAD,1.0,2.0,3.0,d,t",               // unknown kind
             "x,2,MD,3,F,100,90,90,1.5,d,t",               // status not a digit
             "12,2,MD,3,F,100,90,90,1.5,d,t",              // status of two digits
             "1,2,MDX,3,F,100,90,90,1.5,d,t",              // units of three letters
             "1,2,MD,1234567890,F,100,90,90,1.5,d,t",      // name of 10
             "1,2,MD,3,F,12345678901,90,90,1.5,d,t",       // distance of 11 characters
             "1,2,MD,3,F,,90,90,1.5,d,t",                  // distance required
             "1,2,MD,3,F,100,90,90,1.5",                   // time stamp missing
             "1,5,MD,4,C,75,120,91,12,1.8,d,t",            // the face digit must be one
             "1,0,MD,1,,12345678,2,0,d,t",                 // HI of 8 characters
             "1,0,MD,1,,1.5,2,0,2002-05-21,08:01:00.000",  // stamp of 23 characters
             "1,1,MD,1,C,1000,,100,d,t",                   // easting required
         }) {
        expectInvalid(vxcRecord(line, metreDegrees()), line);
    }
}

// Packs lines into zero-filled LineSlot texts as the block readers take them, cutting each at 253
// characters.
std::vector<LineSlot> slotsOf(const std::vector<std::string>& lines) {
    std::vector<LineSlot> out(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::memset(out[i].text, 0, LV_LINE_SLOT);
        std::memcpy(out[i].text, lines[i].data(), std::min<std::size_t>(lines[i].size(), 253));
    }
    return out;
}

TEST(VxcReader, StationCoordinatesGoBeforeTheirStation) {
    const std::string st = "1,0,MD,1,,1.5,2,0,d,t";
    const std::string mp = "1,1,MD,1,C,1000,1000,100,d,t";
    const std::string ss = "1,2,MD,3,F,100,90,90,1.5,d,t";
    Job job;
    // At the start of the file the coordinates stay first; after a station
    // they trade places with it; after anything else they stay.
    const auto block = slotsOf({mp, st, mp, mp, ss, mp});
    // The third argument is 0 for a first block, and the last is -1 here, while 2 at the end of
    // the test replaces record 2. Trace: the first MP stays; the next MP trades with the station,
    // giving MP MP ST; the following MP meets the station again and moves before it; SS follows,
    // and the last MP stays behind SS.
    EXPECT_EQ(readVxc(block.data(), 6, 0, job, metreDegrees(), -1), 6);
    const int expected[] = {LV_SC_MP, LV_SC_MP, LV_SC_MP, LV_SC_ST, LV_SC_SS, LV_SC_MP};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(job[static_cast<std::size_t>(i)].SC, expected[i]) << i;
    }

    // The first line of the next block trades places with the job's last
    // record when that is a station.
    Job next;
    const auto first = slotsOf({ss, st});
    readVxc(first.data(), 2, 0, next, metreDegrees(), -1);
    const auto second = slotsOf({mp, ss});
    // The second block starts at index 2, after the first block's two records, and its MP trades
    // places with the station that ended that block.
    EXPECT_EQ(readVxc(second.data(), 2, 2, next, metreDegrees(), -1), 2);
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[1].SC, LV_SC_MP);
    EXPECT_EQ(next[2].SC, LV_SC_ST);
    EXPECT_EQ(next[3].SC, LV_SC_SS);

    // Replacing one record never moves another.
    const auto one = slotsOf({mp});
    // The last argument 2 overwrites record 2, the station, with MP and leaves record 1 where it
    // was.
    EXPECT_EQ(readVxc(one.data(), 1, 4, next, metreDegrees(), 2), 1);
    EXPECT_EQ(next[1].SC, LV_SC_MP);
    EXPECT_EQ(next[2].SC, LV_SC_MP);
}

// ---- Internal data ---------------------------------------------------------

// A measurement line with its check character: the signed sum of the
// characters from column 21 to the third-last, modulo 64, plus 32.
std::string measurement(const std::string& time, const std::string& words) {
    // The sum runs from index 20, the first 0 of the 00 field, through the first of the two blanks
    // after the words. Bytes above 0x7F count as negative through signed char, and the % of a
    // negative sum keeps its sign.
    std::string line = "02-05-21 " + time + " a 00 " + words + "  ";
    int sum = 0;
    for (std::size_t i = 20; i + 1 < line.size(); ++i) {
        sum += static_cast<signed char>(line[i]);
    }
    line += static_cast<char>(sum % 64 + 32);
    return line;
}

TEST(InternalDataReader, Measurements) {
    JobSettings feetGons = metreDegrees();
    feetGons.dist_unit = 'F';
    feetGons.angle_unit = 'G';
    struct Case {
        std::string words;
        const JobSettings& job;
        const char* ptNum;
        double va, ha, sd;
    };
    // A value in degree-minute-second form such as 89 59'58" reads as 89.5958, and 0 00'00.5" as
    // 0.00005. The marker before a value may be *, # or :, and an ending g marks gons and f feet,
    // so a metre-degree job turns 100.0000g into 90 and 82.021f into 82.021 × 0.3048006095 metres,
    // while a feet-gons job keeps both numbers.
    const Case cases[] = {
        {"PT:00101,VA*89\xDF"
         "59'58\",HA*120\xDF"
         "15'30\",SD:25.123m",
         metreDegrees(), "00101", 89.5958, 120.153, 25.123},
        {"PT:00102,VA#100.0000g,HA#50.0000g,SDx82.021f", metreDegrees(), "00102", 90, 45,
         82.021 * 0.3048006095},
        {"PT:00102,VA#100.0000g,HA#50.0000g,SDx82.021f", feetGons, "00102", 100, 50, 82.021},
        {"PT:001,V:90\xDF"
         "00'00\",H:0\xDF"
         "00'00.5\",S:1.0m",
         metreDegrees(), "001", 90, 0.00005, 1.0},
        // Words without marker, separators or a known ending: angles stay
        // unset, distances are 0.
        {"PT:00103,VA89\xDF"
         "59'58\",HA*120.5,SD25.1m",
         metreDegrees(), "00103", NV, NV, 0},
        {"PT:00104,VA*89-59'58\",HA*12\xDF"
         "30\",SD:25m",
         metreDegrees(), "00104", NV, NV, 0},
        {"PT:00105,VA*100g,HA#ab.cg,SD:25.1y", metreDegrees(), "00105", NV, NV, 0},
    };
    for (const Case& c : cases) {
        const std::string line = measurement("13:13:42", c.words);
        SCOPED_TRACE(line);
        SurveyRecord r;
        // Each measurement gives a side shot with HT 0 and the time taken from the line.
        ASSERT_EQ(internalDataRecord(line, c.job, r), InternalLine::Record);
        EXPECT_EQ(r.SC, LV_SC_SS);
        EXPECT_STREQ(r.PtNum, c.ptNum);
        EXPECT_NEAR(r.VA, c.va, 1e-9);
        EXPECT_NEAR(r.HA, c.ha, 1e-9);
        EXPECT_NEAR(r.SD, c.sd, 1e-9);
        EXPECT_EQ(r.HT, 0.0);
        EXPECT_STREQ(r.Time, "13:13:42");
    }
    SurveyRecord r;
    internalDataRecord(measurement(" 9: 5: 0", "PT:00101,V:1.0000g,H:1.0000g,S:1.0m"),
                       metreDegrees(), r);
    EXPECT_STREQ(r.Time, "09:05:00") << "blanks of the time become zeros";
}

TEST(InternalDataReader, RawLinesFlagsAndChecks) {
    SurveyRecord r;
    // A line flagged a that is not a measurement carries the record in the raw form, here read as
    // a side shot with its code.
    ASSERT_EQ(
        internalDataRecord("02-05-21 13:15:30 a SS,105,1.5,30,45,90,,TOPO  ", metreDegrees(), r),
        InternalLine::Record);
    EXPECT_EQ(r.SC, LV_SC_SS);
    EXPECT_STREQ(r.Code, "TOPO");
    // A CO line naming a setting gives no record, and an EOF line ends the block.
    EXPECT_EQ(internalDataRecord("02-05-21 13:15:40 a CO,Dist Units: Metres", metreDegrees(), r),
              InternalLine::NoRecord);
    EXPECT_EQ(internalDataRecord("02-05-21 13:16:00 a EOF :", metreDegrees(), r),
              InternalLine::EndOfBlock);

    std::string wrong = measurement("13:13:42", "PT:00101,V:1.0000g,H:1.0000g,S:1.0m");
    // Raising the last character by one makes the check character wrong.
    wrong.back() = static_cast<char>(wrong.back() + 1);
    // Each of these lines still counts as a record, but an invalid one carrying its text.
    for (const std::string& line : {
             wrong,                                                      // wrong check character
             std::string("02-05-21 13:15:00 e SS,104,1.5,25,90,89,,X"),  // flag e
             std::string("02-05-21 13:15"),                         // short: header with flag e
             std::string("02-05-21 13:15:00 a 00 PT:1,V:1.0g  X"),  // words missing
             std::string("02-05-21 13:15:00 a XX,junk"),
         }) {
        SCOPED_TRACE(line);
        ASSERT_EQ(internalDataRecord(line, metreDegrees(), r), InternalLine::Record);
        expectInvalid(r, line);
    }
}

TEST(InternalDataReader, EndOfFileEmptiesTheRestOfTheBlock) {
    const auto block =
        slotsOf({"02-05-21 13:15:30 a CO,first", "02-05-21 13:15:40 a CO,Zero VA: Zenith",
                 "02-05-21 13:16:00 a EOF :", "02-05-21 13:16:10 a CO,after the end", "garbage"});
    Job job;
    // The lines are a note, a settings line, EOF, a note after it and garbage; the settings line
    // gives no record, while EOF and both lines after it become active comments with empty notes,
    // so four records.
    EXPECT_EQ(readInternalData(block.data(), 5, job, metreDegrees(), -1), 4)
        << "every line but the settings line";
    ASSERT_EQ(job.size(), 4u);
    EXPECT_STREQ(job[0].Notes, "first");
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(job[i].SC, LV_SC_CO);
        EXPECT_EQ(job[i].Status, LV_STATUS_ACTIVE);
        EXPECT_STREQ(job[i].Notes, "");
    }
}

}  // namespace
}  // namespace linvale::readers
