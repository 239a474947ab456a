// A database as raw text lines, and coordinate lines into a database, with
// the library's exports: every record kind, the units, angle, vertical
// angle and coordinate-order modes, the token forms of coordinate lines and
// damaged databases.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "coordinate_import.h"
#include "db_fixture.h"
#include "linvale/platform/text.h"
#include "linvale/test/job_settings.h"
#include "raptordb/raptordb.h"
#include "raw_text.h"

namespace raptordb::test {
namespace {

// Converts degrees to radians for angle arguments and expected values.
constexpr double kDegree = std::numbers::pi / 180.0;

class ConversionTest : public DatabaseTest {
  protected:
    // Each test starts from the metreDegrees settings and changes single members before reading
    // lines.
    ConversionTest() { m_settings = linvale::test::metreDegrees(); }

    // The lines of the database, without the fifteen header lines.
    std::vector<std::string> records(std::string_view name = "SITE") {
        std::vector<std::string> lines = all(name);
        // Reporting a failure and returning an empty list makes the callers' size assertions fail
        // instead of indexing past the end.
        if (lines.size() < 15) {
            ADD_FAILURE() << "fewer than the header lines";
            return {};
        }
        return std::vector<std::string>(lines.begin() + 15, lines.end());
    }
    std::vector<std::string> all(std::string_view name = "SITE") {
        std::vector<std::string> lines;
        // The sink keeps every line and returns true, so the walk never stops early. Any result
        // other than 0 fails the test.
        EXPECT_EQ(writeRawLines(m_settings, base(name).c_str(),
                                [&](const std::string& line) {
                                    lines.push_back(line);
                                    return true;
                                }),
                  0);
        return lines;
    }
    // A station at point 1 with ID STN1, HI 1.5 and backsight azimuth
    // `azimuth` (radians), at 1000 N, 2000 E, 100 Z.
    std::uint32_t station(Database& db, double azimuth, std::uint32_t backsight = 0) {
        // A type 3 record. Fields 24, 28 and 36 to 38 are set explicitly to absentDouble() rather
        // than left unset.
        NewRecord setup(3);
        setup.setText(20, "000000001");
        setup.setText(22, "STN1");
        for (int field : {24, 28, 36, 37, 38}) {
            setup.setDouble(field, absentDouble());
        }
        setup.setDouble(26, azimuth);
        setup.setDouble(27, 1.5);
        setup.setDouble(33, 1000);
        setup.setDouble(34, 2000);
        setup.setDouble(35, 100);
        // The date is packed as (year − 1980) × 512 + month × 32 + day: 21 × 512 + 96 + 5 = 10853,
        // which prints as 05-Mar-2001.
        setup.setU16(31, static_cast<std::uint16_t>((2001 - 1980) * 512 + 3 * 32 + 5));
        // The time is packed as hours × 2048 + minutes × 32 + seconds / 2. 9 / 2 truncates to 4,
        // so the line reads 14:07:08, not 14:07:09.
        setup.setU16(32, static_cast<std::uint16_t>(14 * 2048 + 7 * 32 + 9 / 2));
        // Link 23 is set only when a backsight is given. The ST line then shows the backsight's
        // point number and ID, as in "ST,1,STN1,9,BS9,...".
        if (backsight != 0) {
            setup.setLink(23, backsight);
        }
        std::uint32_t address = 0;
        EXPECT_EQ(db.append(setup, &address), kOk);
        return address;
    }
    std::uint32_t sideShot(Database& db, std::uint32_t setup, double ha, double va, double sd,
                           int type = 10) {
        // Type 10 unless another type is given. The SS line prints field 28 as 1.2500, then the
        // slope distance, HA and VA, the time and text 1 (FENCE) last.
        NewRecord shot(type);
        shot.setText(20, "000000002");
        shot.setLink(25, setup);
        shot.setDouble(28, 1.25);
        shot.setDouble(40, sd);
        shot.setDouble(41, ha);
        shot.setDouble(42, va);
        // 9 × 2048 + 30 × 32 + 20 is 09:30:40, since the last part holds the seconds halved.
        shot.setU16(32, static_cast<std::uint16_t>(9 * 2048 + 30 * 32 + 20));
        shot.addText(1, "FENCE");
        std::uint32_t address = 0;
        EXPECT_EQ(db.append(shot, &address), kOk);
        return address;
    }

    JobSettings m_settings{};
    // TZ is set to UTC for every test, so any date formatting through the local time zone gives
    // the same text on every machine.
    linvale::test::ScopedEnv m_tz{{"TZ", "UTC"}};
};

TEST_F(ConversionTest, HeaderOnlyDatabaseGivesFifteenLines) {
    ASSERT_EQ(create()->setHeaderTexts("Job 7", "", "North road"), kOk);
    m_settings.scale_adjust = 1;
    m_settings.scale_factor = 0.9996;
    m_settings.coord_order = 1;
    const std::string name = base().string();
    // The fifteen header lines in order. The settings changed above show as "Projection
    // correction: ON 0.999600" and "Coord Order: ENZ", and the empty client still gets its own
    // line.
    EXPECT_EQ(all(), (std::vector<std::string>{
                         "CO,Quarn RAW data format V2.00",
                         "CO," + name,
                         "CO,Description: Job 7",
                         "CO,Client: ",
                         "CO,Comments: North road",
                         "CO,Downloaded 09-Sep-2001 01:46:40",
                         "CO,Dist Units: Metres",
                         "CO,Angle Units: DDDMMSS",
                         "CO,Zero azimuth: North",
                         "CO,Zero VA: Zenith",
                         "CO,Projection correction: ON 0.999600",
                         "CO,C&R correction: ON 0.132000",
                         "CO,Sea level correction: OFF",
                         "CO,Coord Order: ENZ",
                         "CO,HA Raw data: Azimuth",
                     }));
}

TEST_F(ConversionTest, StationAndObservationsInBothHaModes) {
    {
        auto db = create();
        std::uint32_t backsight = 0;
        // Point 9, with ID BS9, serves as the backsight of the second station.
        ASSERT_EQ(db->append(upRecord(9, 1, 2, 3, "", "BS9"), &backsight), kOk);
        const std::uint32_t setup = station(*db, 45 * kDegree);
        const std::uint32_t withBacksight = station(*db, 1.0, backsight);
        (void)withBacksight;
        sideShot(*db, setup, 0.0, 0.0, 10.0);
        NewRecord design(4);
        ASSERT_EQ(db->append(upRecord(77, 5, 5, 5)), kOk);
    }
    m_settings.ha_raw_data = 1;
    std::vector<std::string> lines = records();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "CO,05-Mar-2001 14:07:08");
    EXPECT_EQ(lines[2], "ST,1,STN1,,,1.5000,45.00000,0.00000");
    // One radian is 57.29578°, that is 57° 17' 44.8", which is printed in DDD.MMSSs form as
    // 57.17448.
    EXPECT_EQ(lines[4], "ST,1,STN1,9,BS9,1.5000,57.17448,0.00000");
    // Elevation 0 upward is 90 degrees from the zenith.
    EXPECT_EQ(lines[5], "SS,2,1.2500,10.0000,0.00000,90.00000,09:30:40,FENCE");

    // In azimuth mode the station's last value repeats its azimuth, and the side shot's HA becomes
    // the station azimuth plus its own HA of 0, which is 45.
    m_settings.ha_raw_data = 0;
    lines = records();
    EXPECT_EQ(lines[2], "ST,1,STN1,,,1.5000,45.00000,45.00000");
    EXPECT_EQ(lines[5], "SS,2,1.2500,10.0000,45.00000,90.00000,09:30:40,FENCE");
    // zero_azimuth 1 adds 180°: 57.17448 becomes 237.17448, and 45 becomes 225.
    m_settings.zero_azimuth = 1;
    lines = records();
    EXPECT_EQ(lines[4], "ST,1,STN1,9,BS9,1.5000,237.17448,237.17448");
    EXPECT_EQ(lines[5], "SS,2,1.2500,10.0000,225.00000,90.00000,09:30:40,FENCE");
}

TEST_F(ConversionTest, SideShotFromAStationAtOneRadian) {
    {
        auto db = create();
        const std::uint32_t setup = station(*db, 1.0);
        sideShot(*db, setup, 0.0, 0.0, 10.0);
    }
    // With these settings the side shot's HA is printed as the station azimuth of one radian plus
    // its own 0, as in the ha_raw_data 0 case above.
    EXPECT_EQ(records().at(2), "SS,2,1.2500,10.0000,57.17448,90.00000,09:30:40,FENCE");
    m_settings.zero_azimuth = 1;
    EXPECT_EQ(records().at(2), "SS,2,1.2500,10.0000,237.17448,90.00000,09:30:40,FENCE");
}

TEST_F(ConversionTest, EveryRecordKind) {
    {
        // RaptorB is used because its type 13 record has field 28, which the F2 line prints as
        // 1.0000.
        auto db = create(Model::RaptorB);
        NewRecord comment(2);
        comment.addText(0xFFFE, "first");
        comment.addText(0xFFFE, "second");
        std::uint32_t deleted = 0;
        ASSERT_EQ(db->append(comment, &deleted), kOk);
        // The deleted comment still gives its lines, each prefixed with '*'.
        ASSERT_EQ(db->markDeleted(deleted), kOk);
        const std::uint32_t setup = station(*db, 0.0);
        std::uint32_t design = 0;
        ASSERT_EQ(db->append(upRecord(300, 1, 2, 3), &design), kOk);
        NewRecord control = NewRecord(9);
        control.setText(20, "000000004");
        control.setText(22, "CP4");
        control.setLink(25, setup);
        // With every value absent, the CP line has empty fields and the time 00:00:00.
        for (int field : {40, 41, 42, 28}) {
            control.setDouble(field, absentDouble());
        }
        ASSERT_EQ(db->append(control), kOk);
        NewRecord stake(11);
        stake.setText(20, "000000005");
        stake.setLink(25, setup);
        // The stake links to design point 300, which the SO line names in its third field.
        stake.setLink(46, design);
        for (int field : {40, 41, 42, 28}) {
            // 0.5 rad is 28.64789°, that is 28° 38' 52.4", shown as 28.38524. As an elevation it
            // gives 90 − 28.64789 = 61.35211° from the zenith, shown as 61.21076.
            stake.setDouble(field, 0.5);
        }
        ASSERT_EQ(db->append(stake), kOk);
        NewRecord face(13);
        face.setU32(50, 6);
        face.setU16(51, 2);
        face.setDouble(40, 3.0);
        // π prints as 180.00000. An elevation of 0.25 rad gives 90 − 14.32394 = 75.67606°, that is
        // 75° 40' 33.8", shown as 75.40338.
        face.setDouble(41, std::numbers::pi);
        face.setDouble(42, 0.25);
        face.setDouble(28, 1.0);
        ASSERT_EQ(db->append(face), kOk);
        // Types 5, 6, 7, 8 and 12 give UC, MP, MC, RE and CC lines. With north and east absent,
        // only the elevation is printed.
        for (int type : {5, 6, 7, 8, 12}) {
            NewRecord point(type);
            point.setText(20, "000000010");
            for (int field : {33, 34, 47, 48, 49}) {
                point.setDouble(field, absentDouble());
            }
            point.setDouble(35, 10.0);
            ASSERT_EQ(db->append(point), kOk);
        }
        // A type 4 point whose three coordinates are all absent gives no line: the expected list
        // goes straight from CC,10 to UP,12.
        NewRecord none(4);
        none.setText(20, "000000011");
        for (int field : {33, 34, 35}) {
            none.setDouble(field, absentDouble());
        }
        ASSERT_EQ(db->append(none), kOk);
        ASSERT_EQ(db->append(upRecord(12, 100.5, 200.25, 10, "TREE")), kOk);
        NewRecord coded = upRecord(13, 1, 2, 3, "TREE");
        // Text 1 of a point comes out as its own CODE line after the UP line.
        coded.addText(1, "OAK");
        ASSERT_EQ(db->append(coded), kOk);
    }
    m_settings.ha_raw_data = 1;
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "*CO,first",
                             "*CO,second",
                             "CO,05-Mar-2001 14:07:08",
                             "ST,1,STN1,,,1.5000,0.00000,0.00000",
                             "UP,300,,1.0000,2.0000,3.0000,",
                             "CP,4,CP4,,,,,00:00:00,",
                             "SO,5,300,0.5000,0.5000,28.38524,61.21076,00:00:00,",
                             "F2,6,1.0000,3.0000,180.00000,75.40338,00:00:00",
                             "UC,10,,,,10.0000,",
                             "MP,10,,,,10.0000,",
                             "MC,10,,,,10.0000,",
                             "RE,10,,,,10.0000,",
                             "CC,10,,,,10.0000,",
                             "UP,12,,100.5000,200.2500,10.0000,TREE",
                             "UP,13,,1.0000,2.0000,3.0000,TREE",
                             "CODE,OAK",
                         }));
}

// One angle of 1 radian and one distance of 1 metre in every unit and mode.
struct UnitCase {
    char dist;
    char angle;
    int zeroVa;
    int order;
    const char* observation;  // the SS line
    const char* point;        // the UP line
};

class UnitTest : public ConversionTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitTest, DistancesAndAnglesInTheJobUnits) {
    {
        auto db = create();
        const std::uint32_t setup = station(*db, 0.0);
        NewRecord shot(10);
        shot.setText(20, "000000002");
        shot.setLink(25, setup);
        // An absent target height leaves an empty field right after the point number.
        shot.setDouble(28, absentDouble());
        shot.setDouble(40, 1.0);
        shot.setDouble(41, 1.0);
        shot.setDouble(42, 0.3);
        ASSERT_EQ(db->append(shot), kOk);
        // An absent elevation makes the UP line end with two commas.
        ASSERT_EQ(db->append(upRecord(3, 1.0, 2.0, absentDouble())), kOk);
    }
    const UnitCase& c = GetParam();
    m_settings.dist_unit = c.dist;
    m_settings.angle_unit = c.angle;
    // The VA of the 0.3 rad elevation (17.18873°) is 72.48406 in mode 0 (90° minus it) and
    // 107.11194 in mode 1 (90° plus it). Mode 2 prints the elevation itself, 19.0986 gon. Mode 9
    // gives 1294.423, which is (π/2 − 0.3) × 3200/π, the same angle as mode 0.
    m_settings.zero_va = c.zeroVa;
    m_settings.coord_order = c.order;
    m_settings.ha_raw_data = 1;
    const std::vector<std::string> lines = records();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], c.observation);
    EXPECT_EQ(lines[3], c.point);
}

// For one radian, D gives 57.17448, G gives 63.6620 (200/π), L gives 954.930 (3000/π) and M gives
// 1018.592 (3200/π). Q prints like D. With 'F' or 'N', one metre prints as 3.2808 and two metres
// as 6.5617, and order 1 prints the UP line's second coordinate first.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitTest,
    ::testing::Values(
        UnitCase{'M', 'D', 0, 0, "SS,2,,1.0000,57.17448,72.48406,00:00:00,",
                 "UP,3,,1.0000,2.0000,,"},
        UnitCase{'F', 'D', 1, 1, "SS,2,,3.2808,57.17448,107.11194,00:00:00,",
                 "UP,3,,6.5617,3.2808,,"},
        UnitCase{'N', 'G', 2, 0, "SS,2,,3.2808,63.6620,19.0986,00:00:00,", "UP,3,,3.2808,6.5617,,"},
        UnitCase{'M', 'L', 3, 0, "SS,2,,1.0000,954.930,286.479,00:00:00,", "UP,3,,1.0000,2.0000,,"},
        UnitCase{'M', 'M', 9, 0, "SS,2,,1.0000,1018.592,1294.423,00:00:00,",
                 "UP,3,,1.0000,2.0000,,"},
        UnitCase{'M', 'Q', 0, 0, "SS,2,,1.0000,57.17448,72.48406,00:00:00,",
                 "UP,3,,1.0000,2.0000,,"}),
    [](const auto& param) {
        // Names such as MD0 join dist, angle and zeroVa. They must be unique, and these six are.
        return std::string(1, param.param.dist) + param.param.angle +
               std::to_string(param.param.zeroVa);
    });

TEST(AngleTextTest, PackedDegreesAndVerticalModes) {
    // -0.0 prints without a sign, and 359.9999999° rounds up to 360.00000 instead of wrapping to
    // 0.
    EXPECT_EQ(packedDegrees(0.0), "0.00000");
    EXPECT_EQ(packedDegrees(-0.0), "0.00000");
    EXPECT_EQ(packedDegrees(1.0), "57.17448");
    EXPECT_EQ(packedDegrees(-1.0), "-57.17448");
    EXPECT_EQ(packedDegrees(359.9999999 * kDegree), "360.00000");
    const double pi = std::numbers::pi;
    // An elevation of 10 degrees upward, and one of 10 degrees downward.
    EXPECT_NEAR(verticalAngle(10 * kDegree, 0), 80 * kDegree, 1e-12);
    EXPECT_NEAR(verticalAngle(350 * kDegree, 0), 100 * kDegree, 1e-12);
    EXPECT_NEAR(verticalAngle(10 * kDegree, 1), 100 * kDegree, 1e-12);
    EXPECT_NEAR(verticalAngle(10 * kDegree, 2), 10 * kDegree, 1e-12);
    EXPECT_NEAR(verticalAngle(pi, 3), 0.0, 1e-12);
    EXPECT_NEAR(verticalAngle(350 * kDegree, 3), -10 * kDegree, 1e-12);
    EXPECT_NEAR(verticalAngle(10 * kDegree, 3), 10 * kDegree, 1e-12);
}

TEST(AngleTextTest, StationDateWithAMonthOutsideTheYear) {
    // Day 5, month 3, year offset 21 and time 14:07:08, with the seconds stored halved as 4.
    EXPECT_EQ(stationDateTime((2001 - 1980) * 512 + 3 * 32 + 5, 14 * 2048 + 7 * 32 + 4),
              "05-Mar-2001 14:07:08");
    EXPECT_EQ(stationDateTime(13 * 32 + 1, 0), "01-?\?\?-1980 00:00:00");
    EXPECT_EQ(stationDateTime(0, 0), "00-?\?\?-1980 00:00:00");
}

// ---- The readers' sinks ---------------------------------------------------

TEST_F(ConversionTest, SinksTakeTheSameLines) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(12, 1, 2, 3, "TREE")), kOk);
    }
    const std::vector<std::string> lines = all();
    // Fifteen header lines and one UP line.
    ASSERT_EQ(lines.size(), 16u);
    std::string text;
    // The text exports end each line with CRLF.
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    const std::string name = base().string();
    int size = 0;
    int count = 0;
    ASSERT_EQ(RaptorA7ToQR2Count(&m_settings, name.c_str(), &size, &count), 0);
    EXPECT_EQ(count, 16);
    // The size counts the text plus a terminating NUL.
    ASSERT_EQ(static_cast<std::size_t>(size), text.size() + 1);
    std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
    ASSERT_EQ(RaptorA7ToQR2Text(&m_settings, name.c_str(), size, buffer.data()), 0);
    EXPECT_EQ(std::string(buffer.data()), text);
    // One byte short, the call reports RDB_ERR_TOO_SMALL but leaves the buffer NUL-terminated and
    // holding every line except the last.
    EXPECT_EQ(RaptorA7ToQR2Text(&m_settings, name.c_str(), size - 1, buffer.data()),
              RDB_ERR_TOO_SMALL);
    EXPECT_EQ(std::string(buffer.data()), text.substr(0, text.size() - lines.back().size() - 2));

    // Ten 256-byte slots for sixteen lines: the first ten are filled, each line ending in one LF
    // and NUL-terminated, and the call reports RDB_ERR_TOO_SMALL.
    std::vector<char> slots(10 * 256, 'x');
    EXPECT_EQ(RaptorA7ToIntByPtr(&m_settings, name.c_str(), 10, slots.data()), RDB_ERR_TOO_SMALL);
    for (int i = 0; i < 10; ++i) {
        const char* slot = slots.data() + i * 256;
        EXPECT_EQ(std::string(slot), lines[static_cast<std::size_t>(i)] + "\n");
    }
    slots.assign(16 * 256, 'x');
    EXPECT_EQ(RaptorA7ToIntByPtr(&m_settings, name.c_str(), 16, slots.data()), 0);

    // The file export writes the same CRLF text, without a terminating NUL.
    const auto raw = m_dir / "out.raw";
    ASSERT_EQ(RaptorA7ToIntByFile(&m_settings, name.c_str(), raw.c_str()), 0);
    const Bytes written = fileBytes(raw);
    EXPECT_EQ(std::string(written.begin(), written.end()), text);
}

TEST_F(ConversionTest, MissingAndDamagedDatabases) {
    const auto raw = m_dir / "out.raw";
    const std::string name = base().string();
    // Nothing exists yet, so opening the set fails.
    EXPECT_EQ(RaptorA7ToIntByFile(&m_settings, name.c_str(), raw.c_str()), RDB_ERR_OPEN);
    EXPECT_FALSE(std::filesystem::exists(raw)) << "the new file is removed again";
    int count = 7;
    // A missing set gives a count of 0, overwriting the 7.
    GetRecordCount(name.c_str(), &count);
    EXPECT_EQ(count, 0);
    // The set is still missing here, yet RDB_ERR_OUTPUT_OPEN is reported ahead of the missing
    // database.
    EXPECT_EQ(RaptorA7ToIntByFile(&m_settings, name.c_str(), (m_dir / "no/such.raw").c_str()),
              RDB_ERR_OUTPUT_OPEN);
    std::uint32_t second = 0;
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1)), kOk);
        ASSERT_EQ(db->append(upRecord(2, 1, 1, 1), &second), kOk);
    }
    GetRecordCount(name.c_str(), &count);
    // The count is one more than the two points, as 12,001 is for 12,000 points below.
    EXPECT_EQ(count, 3);
    // The first point's chain link leads back to the header.
    Bytes main = fileBytes(file(".DBM"));
    put32(main, addressOffset(second) - 64 + 12,
          static_cast<std::uint32_t>(recordArea(Model::RaptorA)));
    writeBytes(file(".DBM"), main);
    // The damaged link fails the read with RDB_ERR_STORAGE_READ, but the output file keeps the
    // lines written before the failure.
    EXPECT_EQ(RaptorA7ToIntByFile(&m_settings, name.c_str(), raw.c_str()), RDB_ERR_STORAGE_READ);
    const Bytes written = fileBytes(raw);
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("\r\nUP,1,,1.0000,1.0000,1.0000,\r\n"), std::string::npos)
        << "the lines before the failure stay";
    EXPECT_EQ(text.find("UP,2"), std::string::npos);
}

// ---- Coordinate lines into a database -------------------------------------

struct LineCase {
    const char* name;
    const char* line;
    bool withId;
    char dist;
    int order;
    const char* expected;  // the raw text line of the record it became
};

class CoordinateLineTest : public ConversionTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CoordinateLineTest, BecomesItsRecord) {
    const LineCase& c = GetParam();
    m_settings.dist_unit = c.dist;
    m_settings.coord_order = c.order;
    // Each slot is 256 bytes: the line, its LF, and 255 − strlen NULs to fill the rest.
    const std::string slot =
        std::string(c.line) + "\n" + std::string(255 - std::strlen(c.line), '\0');
    const std::string name = base().string();
    // The Ex form reads the second token as the point's ID.
    const int result =
        c.withId
            ? IntToRaptorA7ByPtrEx(&m_settings, slot.data(), 1, name.c_str(), RDB_MODEL_RAPTORA)
            : IntToRaptorA7ByPtr(&m_settings, slot.data(), 1, name.c_str(), RDB_MODEL_RAPTORA);
    ASSERT_EQ(result, 0);
    // The lines are read back in metres and the default order, so the expected lines show what was
    // stored.
    m_settings.dist_unit = 'M';
    m_settings.coord_order = 0;
    const std::vector<std::string> lines = records();
    // An empty expected line means the input line made no record.
    if (*c.expected == '\0') {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.expected);
    }
}

// Tokens split at commas or blanks, and surplus tokens stay as the code ("TREE OAK", "CODE,MORE").
// A line whose point number or coordinates do not parse, or that has one plan coordinate, is kept
// as a CO line with its text unchanged. Point numbers run from 0 to 4294967295, and 0 prints
// empty. Letters right after the number are dropped. 1000 feet gives 304.8006. A northing of
// 123456789, or a blank line, stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CoordinateLineTest,
    ::testing::Values(
        LineCase{"Blanks", "12 100.5 200.25 10 TREE OAK", false, 'M', 0,
                 "UP,12,,100.5000,200.2500,10.0000,TREE OAK"},
        LineCase{"OnlyElevation", "12,,,10", false, 'M', 0, "UP,12,,,,10.0000,"},
        LineCase{"OnePlanCoordinate", "12,100", false, 'M', 0, "CO,12,100"},
        LineCase{"NameNotANumber", "A1,100,200,5", false, 'M', 0, "CO,A1,100,200,5"},
        LineCase{"PointZero", "0,1,2,3", false, 'M', 0, "UP,,,1.0000,2.0000,3.0000,"},
        LineCase{"NegativeNumber", "-5,1,2,3", false, 'M', 0, "CO,-5,1,2,3"},
        LineCase{"NumberBeyond32Bits", "4294967296,1,2,3", false, 'M', 0, "CO,4294967296,1,2,3"},
        LineCase{"Largest32BitNumber", "4294967295,1,2,3", false, 'M', 0,
                 "UP,4294967295,,1.0000,2.0000,3.0000,"},
        LineCase{"DigitsThenLetters", "12abc\t1 , 2,3", false, 'M', 0,
                 "UP,12,,1.0000,2.0000,3.0000,"},
        LineCase{"CoordinateNotANumber", "12,1,x2,3", false, 'M', 0, "CO,12,1,x2,3"},
        LineCase{"PlusSign", "12,+1,2,3", false, 'M', 0, "CO,12,+1,2,3"},
        LineCase{"Enz", "12 200.25 100.5 10", false, 'M', 1, "UP,12,,100.5000,200.2500,10.0000,"},
        LineCase{"UsFeet", "12,1000,0,0", false, 'F', 0, "UP,12,,304.8006,0.0000,0.0000,"},
        LineCase{"WithId", "7,ID7,1,2,3,CODE,MORE", true, 'M', 0,
                 "UP,7,ID7,1.0000,2.0000,3.0000,CODE,MORE"},
        LineCase{"WithEmptyId", "7,,1,2,3", true, 'M', 0, "UP,7,,1.0000,2.0000,3.0000,"},
        LineCase{"TooFarOut", "12,123456789.0,1,1", false, 'M', 0, ""},
        LineCase{"OnlyBlanks", " \t ", false, 'M', 0, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ConversionTest, FeetAreStoredInMetres) {
    m_settings.dist_unit = 'F';
    // 12 characters plus 244 NULs fill one 256-byte slot.
    const std::string slot = "12,1000,0,0\n" + std::string(244, '\0');
    ASSERT_EQ(IntToRaptorA7ByPtr(&m_settings, slot.data(), 1, base().c_str(), RDB_MODEL_RAPTORB),
              0);
    auto db = open();
    EXPECT_EQ(db->model(), Model::RaptorB);
    // 1000 feet is stored as 1000 × 1200/3937 = 304.8006096 metres.
    EXPECT_DOUBLE_EQ(chain(*db).at(0).f64(33), 304.8006096);
}

TEST_F(ConversionTest, ExistingPointsAreReplacedUnlessReferenced) {
    std::uint32_t referenced = 0;
    std::uint32_t free = 0;
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(5, 1, 1, 1), &referenced), kOk);
        ASSERT_EQ(db->append(upRecord(6, 1, 1, 1), &free), kOk);
        station(*db, 0.0, referenced);  // refers to point 5
    }
    const auto coords = m_dir / "points.txt";
    writeBytes(coords, Bytes{});
    {
        std::ofstream out(coords, std::ios::binary);
        // Three lines: point 5 again, point 6 again, and point 5 with a northing too far out.
        out << "5,9,9,9\r\n6,8,8,8\r\n5,123456789,1,1\r\n";
    }
    ASSERT_EQ(IntToRaptorA7ByFile(&m_settings, coords.c_str(), base().c_str(), RDB_MODEL_RAPTORA),
              0);
    auto db = open();
    Record record;
    ASSERT_EQ(db->read(referenced, record), kOk);
    // Point 5, referenced by the station's backsight link, keeps its record undeleted. Point 6's
    // old record is marked deleted with field 3 set to 1, and the chain ends with a new point 6 at
    // northing 8.
    EXPECT_FALSE(record.deleted());
    ASSERT_EQ(db->read(free, record), kOk);
    EXPECT_TRUE(record.deleted());
    EXPECT_EQ(record.u16(3), 1);
    const std::vector<Record> records = chain(*db);
    ASSERT_EQ(records.size(), 4u);
    // Point numbers are stored in field 20 as nine-digit zero-padded text.
    EXPECT_EQ(records.back().text(20), "000000006");
    EXPECT_EQ(records.back().f64(33), 8.0);
}

TEST_F(ConversionTest, WritersRefuseAPartSetAndReadErrors) {
    const std::string slot = "1,1,1,1\n" + std::string(248, '\0');
    // A lone .DBC file makes the writer report RDB_ERR_CREATE, and no .DBM is left behind.
    writeBytes(file(".DBC"), Bytes(4, 0));
    EXPECT_EQ(IntToRaptorA7ByPtr(&m_settings, slot.data(), 1, base().c_str(), RDB_MODEL_RAPTORA),
              RDB_ERR_CREATE);
    EXPECT_FALSE(std::filesystem::exists(file(".DBM")));
    std::filesystem::remove(file(".DBC"));
    // 256 bytes with no line feed hold no complete line, so the writer reports RDB_ERR_INPUT_READ.
    const std::string noLineFeed(256, 'x');
    EXPECT_EQ(
        IntToRaptorA7ByPtr(&m_settings, noLineFeed.data(), 1, base().c_str(), RDB_MODEL_RAPTORA),
        RDB_ERR_INPUT_READ);
    EXPECT_EQ(IntToRaptorA7ByFile(&m_settings, (m_dir / "none.txt").c_str(), base().c_str(),
                                  RDB_MODEL_RAPTORA),
              RDB_ERR_INPUT_OPEN);
}

// An index file whose header words disagree with its size: the readers
// cannot open the set, the writers neither open nor create it, and nothing
// is written.
TEST_F(ConversionTest, IndexFileOfAnotherSizeIsRefused) {
    {
        auto db = create();
        ASSERT_EQ(db->append(upRecord(1, 1, 1, 1)), kOk);
    }
    Bytes index = fileBytes(file(".DII"));
    // One extra byte makes the file size disagree with its header words.
    index.push_back(0);
    writeBytes(file(".DII"), index);
    const Bytes main = fileBytes(file(".DBM"));
    int size = 0;
    int count = 0;
    EXPECT_EQ(RaptorA7ToQR2Count(&m_settings, base().c_str(), &size, &count), RDB_ERR_OPEN);
    const std::string slot = "2,1,1,1\n" + std::string(248, '\0');
    EXPECT_EQ(IntToRaptorA7ByPtr(&m_settings, slot.data(), 1, base().c_str(), RDB_MODEL_RAPTORA),
              RDB_ERR_CREATE);
    // Both files are compared byte for byte, to show that the refused writer changed nothing.
    EXPECT_EQ(fileBytes(file(".DBM")), main);
    EXPECT_EQ(fileBytes(file(".DII")), index);
}

TEST_F(ConversionTest, DescriptionIsCutTo32Characters) {
    ASSERT_NE(create(), nullptr);
    // 40 characters are cut to 32. A set that does not exist gives RDB_ERR_OPEN.
    EXPECT_EQ(RaptorA7SetDescription(base().c_str(), std::string(40, 'd').c_str(), "c", "k"), 0);
    const std::vector<std::string> lines = all();
    EXPECT_EQ(lines[2], "CO,Description: " + std::string(32, 'd'));
    EXPECT_EQ(lines[3], "CO,Client: c");
    EXPECT_EQ(RaptorA7SetDescription((m_dir / "none").c_str(), "", "", ""), RDB_ERR_OPEN);
}

// A 12,000-point database written through the writer and read back as raw
// text gives the same points.
TEST_F(ConversionTest, ManyPointsRoundTrip) {
    std::string slots;
    for (int i = 1; i <= 12000; ++i) {
        // For i = 12000 this gives "12000,12000.125,24000.5,0,C2", since 12000 % 100 is 0 and
        // 12000 % 7 is 2.
        std::string line =
            linvale::platform::strprintf("%d,%d.125,%d.5,%d,C%d\n", i, i, 2 * i, i % 100, i % 7);
        // Padding each line with NULs to 256 bytes puts the slots back to back.
        line.resize(256, '\0');
        slots += line;
    }
    ASSERT_EQ(
        IntToRaptorA7ByPtr(&m_settings, slots.data(), 12000, base().c_str(), RDB_MODEL_RAPTORB), 0);
    const std::vector<std::string> lines = records();
    ASSERT_EQ(lines.size(), 12000u);
    EXPECT_EQ(lines[11999], "UP,12000,,12000.1250,24000.5000,0.0000,C2");
    int count = 0;
    GetRecordCount(base().c_str(), &count);
    // One more than the 12,000 points, as with the count of 3 for two points above.
    EXPECT_EQ(count, 12001);
}

}  // namespace
}  // namespace raptordb::test
