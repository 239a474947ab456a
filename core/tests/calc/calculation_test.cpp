/*
 * These tests exercise the coordinate calculation (ReprocessEx) on a job held in the library
 * state, plus two helpers around it. The Calculate fixture installs a scripted host that answers
 * duplicate-point dialogs and records every dialog, message and progress call, and it sends the
 * calculation log to a temporary folder. The record helpers append a record with InsertRecIntoCont
 * and then set its fields directly in the library's stored copy. run() calls ReprocessEx and
 * copies the returned table before freeing it. The tests then compare the coordinates written back
 * into the records, the table entries, the dialogs and the log text. The last two tests check
 * NonInteractiveHost and the name index of CoordTable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/calculation.h"
#include "linvale/platform/ui_host.h"
#include "model/job_table.h"
#include "model/library_state.h"
#include "test_support.h"

namespace linvale {
namespace {

// LV_NO_VALUE marks a missing value in both records and table entries.
constexpr double NV = LV_NO_VALUE;

// A host that answers the duplicate dialog from a script and keeps what it
// was shown.
class ScriptedHost : public ui::Host {
  public:
    // Answers are taken from the front, one for each attempt; once the script is empty the dialog
    // aborts.
    std::deque<ui::DuplicatePointAnswer> answers;
    // Every dialog shown is kept, including those whose first answers were refused.
    std::vector<ui::DuplicatePointDialog> dialogs;
    // Message boxes are kept as "caption: text", and refused answers are kept here as well.
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> progress;

    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.caption + ": " + box.text);
        return ui::Answer::Ok;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog& d) override {
        dialogs.push_back(d);
        // Like a real dialog: refused answers show their message and the
        // next scripted answer is tried.
        while (!answers.empty()) {
            ui::DuplicatePointAnswer a = answers.front();
            answers.pop_front();
            if (a.abort) {
                return a;
            }
            // check returns an empty string for an answer it accepts, otherwise the text of the
            // refusal.
            const std::string refusal = d.check(a.choice, a.name);
            if (refusal.empty()) {
                return a;
            }
            messages.push_back("Linvale Error: " + refusal);
        }
        // When the script runs out the host aborts, so a duplicate that a test did not script
        // stops the calculation.
        ui::DuplicatePointAnswer abort;
        abort.abort = true;
        return abort;
    }
    void calculationProgress(LvWindow*, int index, int count) override {
        progress.emplace_back(index, count);
    }
};

class Calculate : public ::testing::Test {
  protected:
    void SetUp() override {
        // setHost returns the host it replaces; TearDown puts that host back.
        m_previous = ui::setHost(&m_host);
        // The duplicate answers and the first-dialog flag live in the library state across
        // calculations, so they are reset here to keep one test's choices out of the next.
        libraryState().duplicates = {};
        libraryState().firstDuplicateDialog = true;
        LinvaleDll_SetCalcLogPath((m_dir / "reproc.txt").c_str());
    }
    void TearDown() override {
        ui::setHost(m_previous);
        LinvaleDll_SetCalcLogPath(nullptr);
        // Cleared because PeglineDialogAndProgress installs a progress window.
        SetProgressDlg(nullptr);
    }

    SurveyRecord& add(int sc, const char* name) {
        SurveyRecord r = freshRecord(sc);
        std::strcpy(r.PtNum, name);
        int err = 0;
        // The record is appended at position size(); after the insert size() has grown by one, so
        // size() - 1 indexes the new record in the stored job.
        InsertRecIntoCont(&r, m_job.slot(), m_job.size(), &err);
        return (
            *libraryState().jobs.find(m_job.slot()))[static_cast<std::size_t>(m_job.size() - 1)];
    }
    void point(const char* name, double n, double e, double z, int sc = LV_SC_MP) {
        SurveyRecord& r = add(sc, name);
        r.Northing = n;
        r.Easting = e;
        r.Elev = z;
    }
    // Razim and TrueAz default to NV, meaning no circle reading and no azimuth for the setup.
    void station(const char* name, const char* backsight, double hi, double razim = NV,
                 double trueAz = NV) {
        SurveyRecord& r = add(LV_SC_ST, name);
        std::strcpy(r.BSN, backsight);
        r.HI = hi;
        r.Razim = razim;
        r.TrueAz = trueAz;
    }
    void shot(const char* name, double ht, double sd, double ha, double va, int sc = LV_SC_SS) {
        SurveyRecord& r = add(sc, name);
        r.HT = ht;
        r.SD = sd;
        r.HA = ha;
        r.VA = va;
    }
    // A comment record carries its text in Notes and has an empty name.
    void comment(const char* text) { std::strcpy(add(LV_SC_CO, "").Notes, text); }

    // Runs ReprocessEx and keeps the table.
    int run(const JobSettings& settings) {
        int count = 0;
        // Starts at -99 so that a call which never writes err is visible.
        int err = -99;
        CoordTbl* table = ReprocessEx(m_job.slot(), &settings, nullptr, &count, &err);
        // With a count of 0 the range is empty and m_table ends up cleared.
        m_table.assign(table, table + count);
        FreeCoordTbl(table);
        return err;
    }
    // Returns the first table entry with that name, or nullptr when there is none.
    const CoordTbl* entry(const char* name) const {
        for (const CoordTbl& e : m_table) {
            if (std::strcmp(e.name, name) == 0) {
                return &e;
            }
        }
        return nullptr;
    }
    std::string log() const { return test::readFile(m_dir / "reproc.txt"); }

    test::TempDir m_dir;
    test::JobKeeper m_job;
    ScriptedHost m_host;
    ui::Host* m_previous = nullptr;
    std::vector<CoordTbl> m_table;
};

// Curvature and refraction are off, so a level or pure plan sight comes out exact.
JobSettings plain() {
    JobSettings s = test::metreDegrees();
    s.cr_adjust = 0;
    return s;
}

// Station 1 at (1000, 1000, 100) backsights 2, which lies due north, with circle 0. The shot has
// HA 90, VA 90 and SD 100, so hd is 100, vd is 0 and the azimuth is 90, which gives N 1000, E 1100
// and Z = 100 + 1.5 - 1.5 = 100. South origin moves the written TrueAz to 180, but the coordinates
// stay the same.
TEST_F(Calculate, WorkedExampleNorthAndSouth) {
    point("1", 1000, 1000, 100);
    point("2", 1100, 1000, 100);
    station("1", "2", 1.5, 0.0, 0.0);
    shot("3", 1.5, 100, 90, 90);
    for (int south : {0, 1}) {
        JobSettings s = plain();
        s.zero_azimuth = south;
        ASSERT_EQ(run(s), 0);
        const SurveyRecord p = m_job.at(3);
        EXPECT_NEAR(p.Northing, 1000.0, 1e-9) << "south " << south;
        EXPECT_NEAR(p.Easting, 1100.0, 1e-9);
        EXPECT_NEAR(p.Elev, 100.0, 1e-9);
        EXPECT_NEAR(m_job.at(2).TrueAz, south ? 180.0 : 0.0, 1e-9) << "written back, packed";
        ASSERT_EQ(m_table.size(), 3u);
        EXPECT_STREQ(m_table[2].name, "3");
        EXPECT_EQ(m_table[2].type, LV_SC_SS);
    }
}

// A traverse under every unit, vertical angle zero, correction, azimuth
// origin and HA mode. Expected values from an independent script:
//   A = (5000, 3000, 200), backsight B = (5100, 3100, 201), HI 1.55,
//   HT 1.8, SD 234.567, R = 6372000 m in the job's unit;
//   a = atan2(dE, dN) (+pi South, +2pi if negative); circle = Razim in
//   radians, or a (azimuth mode) / 0 (zero to BS) when it holds none;
//   va by the zero (pi - va, pi/2 - va, +2pi if negative); hd = |sin va| SD,
//   vd = cos va SD; C&R hd -= SD^2 sin 2va / 2R (1 - k/2),
//   vd += hd0^2 / 2R (1 - k); sea hd *= R / (R + ZA + vd/2); scale hd *= f;
//   az = a - circle + ha; South hd = -hd; N = NA + cos az hd,
//   E = EA + sin az hd, Z = ZA + HI - HT + vd.
TEST_F(Calculate, TraverseTable) {
    // Each field sets the JobSettings member of the same meaning; razim, ha and va go into the
    // records, and n, e, z are the expected results.
    struct Case {
        char dist, angle;
        int zeroVa, cr;
        double k;
        int sea, scale;
        double factor;
        int south, haMode;
        double razim, ha, va;
        double n, e, z;
    };
    const Case cases[] = {
        {'M', 'D', 0, 0, 0.132, 0, 0, 1, 0, 0, NV, 123.4567, 87.3915, 4869.7274751943,
         3194.8295820209, 209.3510801130},
        {'M', 'D', 0, 1, 0.132, 0, 0, 1, 0, 0, NV, 123.4567, 87.3915, 4869.7276585288,
         3194.8293078343, 209.3548213876},
        {'M', 'D', 0, 1, 0.200, 1, 1, 0.9996, 0, 0, NV, 123.4567, 87.3915, 4869.7839460645,
         3194.7451267909, 209.3545282923},
        {'F', 'D', 1, 1, 0.132, 1, 0, 1, 0, 0, NV, 123.4567, 92.2045, 4869.7288072807,
         3194.8275898139, 209.3522204558},
        {'N', 'G', 2, 0, 0.132, 0, 1, 1.0002, 0, 0, NV, 137.1728, 2.8766, 4870.7918401153,
         3195.5418926808, 210.3454271813},
        {'M', 'L', 3, 1, 0.132, 0, 0, 1, 1, 0, NV, 2057.59, 43.3, 5129.1807873774, 2804.4986422814,
         210.3862203792},
        {'M', 'M', 0, 0, 0.132, 0, 0, 1, 0, 1, NV, 2194.76, 1553.8, 4770.4149548211,
         3046.8963713018, 210.3855478440},
        {'M', 'D', 0, 0, 0.132, 0, 0, 1, 1, 1, NV, 123.4567, 87.3915, 4770.1180956849,
         3045.6487329303, 209.3510801130},
        {'M', 'D', 0, 0, 0.132, 0, 0, 1, 0, 0, 10.3, 123.4567, 87.3915, 4782.2863102557,
         3086.7769903118, 209.3510801130},
        {'M', 'G', 0, 0, 0.132, 1, 0, 1, 1, 1, NV, 137.1728, 97.1234, 4770.4203498132,
         3046.8941422815, 210.3454271813},
    };
    // Indices: 0 is A, 1 is B, 2 is the station and 3 is shot P; each case rewrites records 2 and
    // 3 in place.
    point("A", 5000, 3000, 200);
    point("B", 5100, 3100, 201);
    station("A", "B", 1.55);
    shot("P", 1.8, 234.567, 0, 0);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        JobSettings s = plain();
        s.dist_unit = c.dist;
        s.angle_unit = c.angle;
        s.zero_va = c.zeroVa;
        s.cr_adjust = c.cr;
        s.cr_coefficient = c.k;
        s.sea_level_adjust = c.sea;
        s.scale_adjust = c.scale;
        s.scale_factor = c.factor;
        s.zero_azimuth = c.south;
        s.ha_raw_data = c.haMode;
        SurveyRecord st = m_job.at(2);
        st.Razim = c.razim;
        // The previous run wrote an azimuth back into the station, so it is cleared to stop it
        // carrying into the next case.
        st.TrueAz = NV;
        SurveyRecord p = m_job.at(3);
        p.HA = c.ha;
        p.VA = c.va;
        int err = 0;
        UpdateRecordInCont(&st, m_job.slot(), 2, &err);
        UpdateRecordInCont(&p, m_job.slot(), 3, &err);
        ASSERT_EQ(run(s), 0);
        const SurveyRecord out = m_job.at(3);
        EXPECT_NEAR(out.Northing, c.n, 1e-6);
        EXPECT_NEAR(out.Easting, c.e, 1e-6);
        EXPECT_NEAR(out.Elev, c.z, 1e-6);
        const CoordTbl* e = entry("P");
        ASSERT_NE(e, nullptr);
        // The table entry must hold exactly the northing written back into the record.
        EXPECT_EQ(e->N, out.Northing);
    }
}

// Level sight, VA 90: sin 2va is 0, so hd stays 1000 and N is 1000. vd gains hd² (1 - k) / 2R =
// 1e6 × 0.868 / 12744000, about 0.0681 m.
TEST_F(Calculate, CurvatureAndRefractionOnALevelSight) {
    point("1", 0, 0, 0);
    station("1", "", 0, 0.0);
    shot("2", 0, 1000, 0, 90);
    JobSettings s = test::metreDegrees();  // C&R on, k 0.132
    ASSERT_EQ(run(s), 0);
    const SurveyRecord p = m_job.at(2);
    EXPECT_NEAR(p.Northing, 1000.0, 1e-9) << "sin 180° = 0: no shortening";
    EXPECT_NEAR(p.Elev, 1000.0 * 1000.0 * 0.868 / 12744000.0, 1e-9);
}

// Indices: 0 is shot 0, which has no station yet and is given coordinates that must be cleared; 1
// is station 9, an unknown point; 2 is shot 3; 3 is point 1; 4 is station 1 with no backsight and
// no Razim; 5 is shot 4.
TEST_F(Calculate, InvalidStationsClearTheirShots) {
    shot("0", 1.5, 100, 90, 90);  // before any station
    SurveyRecord& early = (*libraryState().jobs.find(0))[0];
    early.Northing = early.Easting = 5.0;
    station("9", "2", 1.5, 0.0);  // station not in the table
    shot("3", 1.5, 100, 90, 90);
    point("1", 1000, 1000, 100);
    station("1", "", 1.5);  // no backsight, no circle reading
    shot("4", 1.5, 100, 90, 90);
    ASSERT_EQ(run(plain()), 0);
    EXPECT_EQ(m_job.at(0).Northing, NV);
    EXPECT_EQ(m_job.at(0).Elev, NV);
    EXPECT_EQ(m_job.at(2).Northing, NV);
    EXPECT_EQ(m_job.at(5).Northing, NV);
    EXPECT_EQ(m_table.size(), 1u) << "only the known point";
    const std::string text = log();
    EXPECT_NE(text.find("Invalid station setup - Occupied point name not found."),
              std::string::npos);
    EXPECT_NE(text.find("Invalid station setup - Missing point name and reference azimuth."),
              std::string::npos);
}

// The station point has no elevation, so the shot gets plan coordinates and a missing Z, both in
// the record and in the table.
TEST_F(Calculate, ElevationNeedsEveryHeight) {
    point("1", 1000, 1000, NV);
    station("1", "", 1.5, 0.0);
    shot("2", 1.5, 100, 0, 90);
    ASSERT_EQ(run(plain()), 0);
    EXPECT_NEAR(m_job.at(2).Northing, 1100.0, 1e-9) << "plan coordinates still computed";
    EXPECT_EQ(m_job.at(2).Elev, NV);
    EXPECT_EQ(entry("2")->Z, NV);
}

// Regression: with sea level on, a station without an elevation reduced its
// distances as if it stood at -999999 m (a factor of 1.186), moving every
// point from it by up to 111 m.
TEST_F(Calculate, SeaLevelNeedsAStationElevation) {
    // H2 lies due east of H1, so the backsight azimuth is 90 and matches Razim 90. The shot has HA
    // 30, VA 60 and SD 800: hd = 800 sin 60 = 692.82 and the azimuth is 30, so N = 5000 + 600 and
    // E = 5000 + 346.41.
    point("H1", 5000, 5000, NV);
    point("H2", 5000, 5800, 820);
    station("H1", "H2", 1.5, 90.0, 90.0);
    shot("2101", 1.6, 800, 30, 60);
    JobSettings s = plain();
    s.sea_level_adjust = 1;
    ASSERT_EQ(run(s), 0);
    const SurveyRecord p = m_job.at(3);
    EXPECT_NEAR(p.Northing, 5600.0, 1e-4);
    EXPECT_NEAR(p.Easting, 5346.4102, 1e-4);
    EXPECT_EQ(p.Elev, NV);
}

// The oriented azimuths written back into a station setup are packed with
// the seconds carry of the packed form: 10 59'58.96" is 10.59590.
TEST_F(Calculate, StationAzimuthsArePackedToTheTenth) {
    // Point 2 is placed 1000 m from point 1 along an azimuth of 10°59'58.96".
    const double radians = (10.0 + 59.0 / 60 + 58.96 / 3600) * 3.14159265358979323846 / 180;
    point("1", 0, 0, 0);
    point("2", 1000 * std::cos(radians), 1000 * std::sin(radians), 0);
    station("1", "2", 1.5);
    ASSERT_EQ(run(plain()), 0);
    // A tolerance of 5e-9 lies well below the last packed digit, so the packed value itself is
    // checked.
    EXPECT_NEAR(m_job.at(2).TrueAz, 10.59590, 5e-9);
    EXPECT_NEAR(m_job.at(2).Razim, 10.59590, 5e-9);
}

// Records: 0 is point 1, 1 is the station, 2 and 3 are shots, 4 is a comment, 5 is shot 4 and 6 is
// the second comment. All sights are level with HI equal to HT, so every shot's Z equals the
// station's Z. The first comment resets the station to 105.25, and the shots before it follow; the
// comment without a number changes nothing.
TEST_F(Calculate, RemoteBenchmarkRecomputesTheStationOnce) {
    point("1", 1000, 1000, 100);
    station("1", "", 1.5, 0.0);
    shot("2", 1.5, 100, 0, 90);
    shot("3", 1.5, 100, 90, 90);
    comment("Remote BM Calc.Z=105.25\tmeasured");  // a tab ends the number as a blank does
    shot("4", 1.5, 100, 180, 90);
    comment("Remote BM Calc.Z= no number");
    ASSERT_EQ(run(plain()), 0);
    EXPECT_EQ(entry("1")->Z, 105.25);
    EXPECT_NEAR(m_job.at(2).Elev, 105.25, 1e-9);
    EXPECT_NEAR(m_job.at(3).Elev, 105.25, 1e-9);
    EXPECT_NEAR(m_job.at(5).Elev, 105.25, 1e-9);
    EXPECT_NEAR(entry("2")->Z, 105.25, 1e-9) << "the recomputed point updates its own entry";
    EXPECT_EQ(m_table.size(), 4u);
    EXPECT_TRUE(m_host.dialogs.empty()) << "a point computed again is no duplicate";
    EXPECT_EQ(log().find("Duplicate point name"), std::string::npos);
}

// Three MP records are all named 1: the second matches the first and raises nothing, while the
// third differs by 1.5 in N and raises the only dialog, which is answered with choice 0 (replace).
TEST_F(Calculate, DuplicateReplaceAndItsLog) {
    point("1", 1000, 1000, 100);
    point("1", 1000, 1000, 100);  // identical: no dialog, no entry
    point("1", 1001.5, 1000, 100);
    // The fields are abort, choice and name, in that order.
    m_host.answers.push_back({false, 0, ""});
    ASSERT_EQ(run(plain()), 0);
    ASSERT_EQ(m_host.dialogs.size(), 1u);
    const ui::DuplicatePointDialog& d = m_host.dialogs[0];
    EXPECT_EQ(d.preselected, 0);
    EXPECT_EQ(d.windowTitle, "Duplicate Point Options");
    EXPECT_EQ(d.heading, "Linvale has detected a duplicate record:");
    EXPECT_EQ(d.oldRow.typeCode, "MP");
    EXPECT_EQ(d.oldRow.values[0], "  1000.0000");
    EXPECT_EQ(d.newRow.values[0], "  1001.5000");
    EXPECT_EQ(d.choices[5], "Apply RaptorA/B duplicate point rule to all.");
    EXPECT_EQ(entry("1")->N, 1001.5);
    const std::string text = log();
    EXPECT_NE(text.find("Entry #1:\r\n    Date/Time: "), std::string::npos);
    EXPECT_NE(text.find("    Duplicate point name: 1\r\n"
                        "    Action: Discard old coordinates; replace with new ones.\r\n"
                        "    Results: Old NEZ values: 1000.0000 1000.0000 100.0000\r\n"
                        "             New NEZ values: 1001.5000 1000.0000 100.0000\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Entry #2:"), std::string::npos);
    EXPECT_NE(text.find("    Action: Attempted coordinate calculation on data file.\r\n"
                        "    Results: Coordinate calculation attempt finished.\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Entry #3:"), std::string::npos);
    // rfind at position 0 matches only at the start, so this checks that the log begins with its
    // title line.
    EXPECT_EQ(text.rfind("                      Coordinate Calculation Log   \r\n", 0), 0u);
}

// Records: 0 is point 1, 1 is point 2, 2 is point 1 moved by 1 m in N, and 3 is a copy of record
// 2.
TEST_F(Calculate, DuplicateDialogRefusalsAndRename) {
    point("1", 1000, 1000, 100);
    point("2", 2000, 2000, 200);
    point("1", 1001, 1000, 100);
    point("1", 1001, 1000, 100);  // the renamed point's twin: kept, never renamed again
    // The first four answers are refused: a name given with choice 0, an empty name, "0", and "2",
    // which already exists. "NEW" is accepted, and the second dialog then finds the script empty
    // and aborts.
    m_host.answers = {
        {false, 0, "X"}, {false, 1, ""}, {false, 1, "0"}, {false, 1, "2"}, {false, 1, "NEW"}};
    JobSettings enz = plain();
    // Coordinate order 1 shows the dialog columns as E, N, Z.
    enz.coord_order = 1;
    ASSERT_EQ(run(enz), 0);
    EXPECT_EQ(
        m_host.messages,
        (std::vector<std::string>{
            "Linvale Error: New point name is invalid unless\n option 2 is selected.",
            "Linvale Error: Point name must have a valid entry.",
            "Linvale Error: Invalid Point Name", "Linvale Error: Point name already exists"}));
    ASSERT_EQ(m_host.dialogs.size(), 2u) << "the twin differs from the old point 1";
    EXPECT_EQ(m_host.dialogs[0].columns, (std::array<std::string, 3>{"E", "N", "Z"}));
    EXPECT_STREQ(m_job.at(2).PtNum, "NEW");
    EXPECT_EQ(entry("NEW")->N, 1001.0);
    EXPECT_EQ(entry("1")->N, 1000.0);
    EXPECT_NE(log().find("    Results: Duplicate record now contains point name NEW.\r\n"),
              std::string::npos);
}

TEST_F(Calculate, RenameNeverRepeatsOnIdenticalCoordinates) {
    point("1", 1000, 1000, 100);
    point("1", 1001, 1000, 100);
    // The first run renames record 1 to NEW.
    m_host.answers = {{false, 1, "NEW"}};
    ASSERT_EQ(run(plain()), 0);
    // The next calculation meets the same duplicate; the remembered rename is
    // not applied to identical coordinates.
    SurveyRecord again = m_job.at(1);
    // Record 1 gets back name 1 and N 1000, which makes it identical to record 0, so no dialog is
    // raised and no rename is repeated; the empty script would abort any dialog.
    std::strcpy(again.PtNum, "1");
    again.Northing = 1000;
    int err = 0;
    UpdateRecordInCont(&again, m_job.slot(), 1, &err);
    ASSERT_EQ(run(plain()), 0);
    EXPECT_STREQ(m_job.at(1).PtNum, "1");
    EXPECT_EQ(m_table.size(), 1u);
}

TEST_F(Calculate, ReplaceAllLastsOneCalculation) {
    point("1", 1000, 1000, 100);
    point("1", 1001, 1000, 100);
    point("1", 1002, 1000, 100);
    // Choice 3 applies to every duplicate in the first run, so one dialog suffices and the last
    // value, 1002, wins. In the second run the dialog preselects 3, and choice 4 keeps the first
    // entry, 1000.
    m_host.answers = {{false, 3, ""}, {false, 4, ""}};
    ASSERT_EQ(run(plain()), 0);
    EXPECT_EQ(m_host.dialogs.size(), 1u);
    EXPECT_EQ(entry("1")->N, 1002.0);
    ASSERT_EQ(run(plain()), 0);
    ASSERT_EQ(m_host.dialogs.size(), 2u) << "the next calculation asks again";
    EXPECT_EQ(m_host.dialogs[1].preselected, 3) << "the option chosen last";
    EXPECT_EQ(entry("1")->N, 1000.0) << "keep all, without asking for the second";
}

// Records: 0 is A, 1 is the station, 2 is shot S at N 10, 3 is point S, 4 is point M and 5 is shot
// M at N 20. Choice 5 settles both duplicates with one dialog.
TEST_F(Calculate, RaptorRule) {
    point("A", 0, 0, 0);
    station("A", "", 0, 0.0);
    shot("S", 0, 10, 0, 90);  // S measured at N 10
    point("S", 50, 50, 5);    // a coordinate record takes over a measured point
    point("M", 1, 1, 1);
    shot("M", 0, 20, 0, 90);  // a measured point does not take over a coordinate record
    m_host.answers = {{false, 5, ""}};
    ASSERT_EQ(run(plain()), 0);
    EXPECT_EQ(m_host.dialogs.size(), 1u);
    EXPECT_EQ(entry("S")->N, 50.0);
    EXPECT_EQ(entry("M")->N, 1.0);
    EXPECT_NEAR(m_job.at(5).Northing, 20.0, 1e-9) << "the record keeps its own coordinates";
}

TEST_F(Calculate, AbortStopsTheWalk) {
    point("1", 1000, 1000, 100);
    point("1", 1001, 1000, 100);
    point("2", 1, 1, 1);
    // Aborting at the first dialog ends the walk: point 2 never reaches the table, yet run still
    // returns 0.
    m_host.answers = {{true, 0, ""}};
    ASSERT_EQ(run(plain()), 0);
    EXPECT_EQ(entry("2"), nullptr);
    EXPECT_NE(log().find("Coordinate calculation attempt aborted."), std::string::npos);
}

TEST_F(Calculate, PeglineDialogAndProgress) {
    point("1", 1000, 1000, 100);
    point("1", 1001, 1000, 100);
    m_host.answers = {{false, 2, ""}};
    SetPeglineMode(1);
    // Any non-null pointer serves as the window; the scripted host receives it but never uses it.
    LvWindow* window = reinterpret_cast<LvWindow*>(&m_host);
    SetProgressDlg(window);
    // The mode is reset before any ASSERT, so a failing check cannot leave pegline mode on for
    // later tests.
    const int err = run(plain());
    SetPeglineMode(0);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(m_host.dialogs.size(), 1u);
    EXPECT_EQ(m_host.dialogs[0].windowTitle, "Duplicate Point in Data File");
    EXPECT_EQ(m_host.dialogs[0].heading,
              "Pegline has detected a duplicate record in the data file.");
    // Progress arrives as (index, count) for each of the two records.
    EXPECT_EQ(m_host.progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
}

TEST_F(Calculate, UnwritableLogStopsTheWalk) {
    // The log folder does not exist, so the first log write fails.
    LinvaleDll_SetCalcLogPath((m_dir / "missing" / "reproc.txt").c_str());
    // A station whose point is unknown writes to the log at once; the failed write returns -12
    // before point 1 is reached.
    station("9", "", 1.5);  // logs a failure at once
    point("1", 1, 1, 1);
    EXPECT_EQ(run(plain()), -12);
    EXPECT_TRUE(m_table.empty()) << "no record is processed after the failed log write";
}

}  // namespace
}  // namespace linvale

namespace linvale {
namespace {

TEST_F(Calculate, BadValuesNeverStopTheWalk) {
    point("ABCDEFGHIJKLMNOP", 1000, 1000, 100);            // a name of 16 characters
    // A station that backsights itself has no direction, and its azimuth is written as 0.
    station("ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", 1.5);  // backsight on the station itself
    // Shot ZERO has hd 0, so it lands on the station at N 1000, E 1000.
    shot("ZERO", 1.5, 0, 90, 90);
    shot("NAN", 1.5, std::nan(""), 90, 90);
    shot("HUGE", 1.5, 1e300, 90, 90);
    for (int i = 0; i < 3000; ++i) {
        point("DUP", 1.0 * i, 0, 0);  // thousands of duplicates
    }
    // Choice 4 keeps the first DUP at N 0 and asks only once for all 3000 duplicates.
    m_host.answers = {{false, 4, ""}};  // keep all
    ASSERT_EQ(run(plain()), 0);
    EXPECT_EQ(m_job.at(1).TrueAz, 0.0) << "no direction to itself: azimuth 0";
    EXPECT_NEAR(m_job.at(2).Northing, 1000.0, 1e-9);
    EXPECT_NEAR(m_job.at(2).Easting, 1000.0, 1e-9);
    EXPECT_TRUE(std::isnan(m_job.at(3).Northing));
    ASSERT_NE(entry("ABCDEFGHIJKLMNOP"), nullptr);
    EXPECT_EQ(entry("DUP")->N, 0.0);
    EXPECT_EQ(m_host.dialogs.size(), 1u);
    // Five names reach the table: the station point, ZERO, NAN, HUGE and DUP.
    EXPECT_EQ(m_table.size(), 5u);
}

TEST_F(Calculate, LoadingCalculatesOnlyWhenTheCallerLetsIt) {
    const auto file = m_dir / "job.raw";
    test::writeFile(file, "MP,1,,1000,1000,100,\r\nST,1,,,,1.5,0,0\r\nSS,2,1.5,100,0,90,,\r\n");
    struct Case {
        int defer;
        int pegline;
        bool calculated;
    };
    // Only with both deferral and pegline mode off does loading calculate. Both modes are reset
    // right after the load, before any assert can return.
    for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        test::JobKeeper job(1);
        SetDeferReprocess(c.defer);
        SetPeglineMode(c.pegline);
        JobSettings s = plain();
        int err = 0;
        int count = 0;
        OpenDataFile(file.c_str(), nullptr, 6, job.slot(), &err, &count, &s, nullptr);
        SetDeferReprocess(0);
        SetPeglineMode(0);
        ASSERT_EQ(err, 0);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(job.at(2).Northing != NV, c.calculated) << c.defer << c.pegline;
    }
}

// NonInteractiveHost confirms the preselected choice when check accepts it; otherwise it prints
// the refusal to stderr and aborts. A message box returns its default answer and prints its text.
TEST(NonInteractiveHost, ConfirmsThePreselectedChoiceOrAborts) {
    ui::NonInteractiveHost host;
    ui::DuplicatePointDialog dialog;
    dialog.preselected = 3;
    dialog.check = [](int choice, const std::string& name) {
        return choice == 1 && name.empty() ? std::string("Point name must have a valid entry.")
                                           : std::string();
    };
    ui::DuplicatePointAnswer answer = host.duplicatePoint(nullptr, dialog);
    EXPECT_FALSE(answer.abort);
    EXPECT_EQ(answer.choice, 3);
    dialog.preselected = 1;
    testing::internal::CaptureStderr();
    answer = host.duplicatePoint(nullptr, dialog);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Point name must have a valid entry.\n");
    EXPECT_TRUE(answer.abort) << "a rename without a name cannot be confirmed";
    ui::MessageBox box;
    box.text = "text";
    box.buttons = ui::Buttons::YesNo;
    box.defaultAnswer = ui::Answer::No;
    testing::internal::CaptureStderr();
    EXPECT_EQ(host.message(nullptr, box), ui::Answer::No) << "the default button";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "text\n");
}

// The table's name index against a plain search of its entries: the first
// entry of a name is found, later entries of the same name never are, names
// that are prefixes of each other stay apart, and all of it holds across
// the growth of the index (a table reserved ahead and one grown entry by
// entry) with findOrPush and push_back mixed.
TEST(CoordinateTable, FindsTheFirstEntryOfEachName) {
    auto entry = [](const std::string& name, int n) {
        CoordTbl e;
        std::memset(&e, 0, sizeof e);
        // The entry is zeroed and the copy stops at size - 1, so the name always ends with a NUL.
        std::strncpy(e.name, name.c_str(), sizeof e.name - 1);
        e.N = n;
        return e;
    };
    // One table is reserved ahead and one grows entry by entry, so the index is tested across its
    // growth.
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{20000}}) {
        SCOPED_TRACE(reserved);
        CoordTable table;
        table.reserve(reserved);
        std::vector<std::string> names;  // of the entries, in order
        std::unordered_map<std::string, std::size_t> firsts;
        // A fixed seed repeats the same name sequence on every run.
        std::mt19937 random(22);
        for (int i = 0; i < 20000; ++i) {
            // Short names repeat often; every name of 16 characters is new.
            std::string name = random() % 3 == 0
                                   ? std::to_string(random() % 3000)
                                   : "P" + std::to_string(i) + "." + std::to_string(i % 7);
            if (i % 500 == 0) {
                name = std::string(16, static_cast<char>('A' + i / 500 % 26));
            }
            const auto first = firsts.find(name);
            // expected is the position of the first entry of this name, or npos for a name not
            // seen yet.
            const std::size_t expected = first == firsts.end() ? CoordTable::npos : first->second;
            if (i % 2 == 0) {
                ASSERT_EQ(table.find(name), expected) << name;
                // push_back appends even a repeated name, so later entries of a name sit in the
                // table while find must still return the first one.
                table.push_back(entry(name, i));
            } else {
                // findOrPush returns the index of the existing first entry without adding
                // anything, or appends the entry and returns npos.
                const std::size_t found = table.findOrPush(entry(name, i));
                ASSERT_EQ(found, expected) << name;
                if (found != CoordTable::npos) {
                    continue;
                }
            }
            // emplace leaves an existing key unchanged, so firsts keeps the first position of each
            // name.
            firsts.emplace(name, names.size());
            names.push_back(name);
            ASSERT_EQ(table.size(), names.size());
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::size_t at = table.find(names[i]);
            ASSERT_NE(at, CoordTable::npos);
            EXPECT_EQ(at, firsts.at(names[i]));
            EXPECT_EQ(table[at].name, names[i]);
        }
        EXPECT_EQ(table.find("P1"), CoordTable::npos) << "a prefix of stored names";
        EXPECT_EQ(table.find("P0.0X"), CoordTable::npos) << "a stored name is a prefix of it";
        // Seventeen characters is longer than any stored name.
        EXPECT_EQ(table.find(std::string(17, 'A')), CoordTable::npos);
    }
}

}  // namespace
}  // namespace linvale
