// Properties of the job file over generated jobs: a job written and read
// back holds the same records, and reading never loses an input line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/job_table.h"
#include "linvale/platform/text.h"
#include "format/raw_writer.h"
#include "test_support.h"

namespace linvale {
namespace {

using test::JobKeeper;
using test::TempDir;

// Draws random settings and records from one seeded Mersenne Twister, so each seed always gives
// the same job and a failing seed can be run again. Every value is shaped to survive the writer:
// texts have no commas or trailing blanks, numbers already sit on the grid of the decimals the
// writer uses, and angles are valid in the chosen unit.
class Generator {
  public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Inclusive at both ends. A fresh distribution is made for each call, so the engine is the
    // only state.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    // chance(5) is true when the draw from 1 to 100 is 5 or less, which happens in five draws out
    // of a hundred on average.
    bool chance(int percent) { return number(1, 100) <= percent; }

    // Texts as instruments and the record editor give them: no comma, which
    // separates the fields of a line, and no blank at the end, which the
    // reader takes off a line.
    std::string text(int maxLength) {
        // The index bound of sizeof minus 2 skips the terminating null, so every pick is a visible
        // character or the blank.
        static const char kCharacters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_./:#()";
        std::string out(static_cast<std::size_t>(number(0, maxLength)), ' ');
        for (char& c : out) {
            c = kCharacters[number(0, sizeof kCharacters - 2)];
        }
        // A trailing blank is replaced by '.', which keeps the length.
        if (!out.empty() && out.back() == ' ') {
            out.back() = '.';
        }
        return out;
    }
    std::string name() {
        std::string out = text(16);
        // A point name must not be empty or start with a blank. Such a text gets a "P" in front
        // and is cut to 15 characters after it, so the name never exceeds 16.
        return out.empty() || out.front() == ' ' ? "P" + out.substr(0, 15) : out;
    }
    // A value on the grid of its written decimals, or no value.
    double value(double range, int decimals) {
        // One draw in twenty gives LV_NO_VALUE, so unset fields are covered too.
        if (chance(5)) {
            return LV_NO_VALUE;
        }
        const double scale = std::pow(10.0, decimals);
        // Rounding to the written decimals lets the value read back within half a unit of the last
        // decimal. With 4 decimals, 12.345678 becomes 12.3457.
        return std::round(std::uniform_real_distribution<double>(-range, range)(m_rng) * scale) /
               scale;
    }
    double angle(char unit) {
        if (chance(5)) {
            return LV_NO_VALUE;
        }
        if (unit == 'D') {  // packed DDD.MMSSs
            // Each part stays within its range, so 123, 45, 30 and 7 give 123.45307, a valid angle
            // at five decimals.
            return number(0, 359) + number(0, 59) / 100.0 + number(0, 59) / 1e4 +
                   number(0, 9) / 1e5;
        }
        // The other units use a full circle of 400 gons, 6000 mils or 6400 mils, rounded to four
        // decimals, which is the precision the writer uses outside degrees.
        const double full = unit == 'G' ? 400.0 : unit == 'L' ? 6000.0 : 6400.0;
        return std::round(std::uniform_real_distribution<double>(0.0, full)(m_rng) * 1e4) / 1e4;
    }

    JobSettings settings() {
        JobSettings s = test::metreDegrees();
        // Each setting is drawn only from the codes the header round-trips here. The scale factor
        // lies between 0.999 and 1.001 in steps of 0.000001, exact at the header's eight decimals.
        s.dist_unit = "MFN"[number(0, 2)];
        s.angle_unit = "DGLM"[number(0, 3)];
        s.zero_va = number(0, 3);
        s.coord_order = number(0, 1);
        s.ha_raw_data = number(0, 1);
        s.zero_azimuth = number(0, 1);
        s.sea_level_adjust = number(0, 1);
        s.scale_adjust = number(0, 1);
        s.scale_factor = 0.999 + number(0, 2000) / 1e6;
        s.cr_adjust = number(0, 1);
        s.cr_coefficient = chance(50) ? 0.132 : 0.2;
        return s;
    }

    SurveyRecord record(const JobSettings& s) {
        // Fourteen types, drawn with number(0, 13), so each type is equally likely.
        static const int kTypes[] = {LV_SC_CO, LV_SC_ST, LV_SC_SS, LV_SC_CP,     LV_SC_SO,
                                     LV_SC_RE, LV_SC_CC, LV_SC_UP, LV_SC_MP,     LV_SC_F1,
                                     LV_SC_F2, LV_SC_MC, LV_SC_UC, LV_SC_INVALID};
        SurveyRecord r = freshRecord(kTypes[number(0, 13)]);
        r.Status = chance(15) ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
        // copyField puts a std::string into one of the record's fixed text fields.
        auto put = [](auto& field, const std::string& value) { platform::copyField(field, value); };
        switch (r.SC) {
            case LV_SC_CO:
                put(r.Notes, "Note." + text(100));
                break;
            case LV_SC_INVALID:
                // An invalid record's text starts with "XX," and may have a second comma part.
                // Most active ones get the invalid status, which the writer turns into the same
                // unstarred comment as active (see expectedBack).
                put(r.Notes, "XX," + text(80) + (chance(50) ? "," + text(20) : ""));
                if (r.Status == LV_STATUS_ACTIVE && chance(70)) {
                    r.Status = LV_STATUS_INVALID;
                }
                break;
            case LV_SC_ST:
                put(r.PtNum, name());
                put(r.PtNumId, text(12));
                put(r.BSN, name());
                put(r.BSNID, text(15));
                r.HI = value(3.0, 4);
                r.TrueAz = angle(s.angle_unit);
                r.Razim = angle(s.angle_unit);
                // Razim is never left without a value.
                if (r.Razim == LV_NO_VALUE) {
                    r.Razim = 0.0;
                }
                break;
            case LV_SC_SS:
            case LV_SC_CP:
            case LV_SC_SO:
            case LV_SC_F1:
            case LV_SC_F2:
                put(r.PtNum, name());
                if (r.SC == LV_SC_CP) {
                    put(r.PtNumId, text(12));
                } else if (r.SC == LV_SC_SO) {
                    put(r.OrigPtNum, text(16));
                }
                r.HT = value(3.0, 4);
                r.SD = value(2000.0, 4);
                r.HA = angle(s.angle_unit);
                r.VA = angle(s.angle_unit);
                put(r.Time, chance(50) ? platform::strprintf("%02d:%02d:%02d", number(0, 23),
                                                             number(0, 59), number(0, 59))
                                       : std::string());
                // F1 and F2 records get no code, and an F2 line has no code field.
                if (r.SC != LV_SC_F1 && r.SC != LV_SC_F2) {
                    put(r.Code, text(33));
                }
                break;
            // The types not listed above land here: RE, CC, UP, MP, MC and UC.
            default:  // coordinate records
                put(r.PtNum, name());
                put(r.PtNumId, text(12));
                r.Northing = value(1e6, 4);
                r.Easting = value(1e6, 4);
                r.Elev = value(5000.0, 4);
                put(r.Code, text(33));
                break;
        }
        return r;
    }

  private:
    std::mt19937 m_rng;
};

// What a record reads back as: an invalid record is written as a comment
// that keeps its text after "Invalid Record: ".
SurveyRecord expectedBack(SurveyRecord r) {
    if (r.SC == LV_SC_INVALID) {
        const std::string notes = "Invalid Record: " + std::string(r.Notes);
        r.SC = LV_SC_CO;
        // A deleted invalid record reads back as deleted; with the invalid status, or any other,
        // it reads back as active.
        r.Status = r.Status == LV_STATUS_DELETED ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
        platform::copyField(r.Notes, notes);
    }
    return r;
}

// Text fields must match exactly. Numbers must match within 0.6e-4, just over half the last
// written decimal, and degree angles within 0.6e-5 because they carry five decimals.
void expectSameRecord(const SurveyRecord& want, const SurveyRecord& got, const JobSettings& s) {
    EXPECT_EQ(got.SC, want.SC);
    EXPECT_EQ(got.Status, want.Status);
    for (const auto& [a, b] : {std::pair{want.PtNum, got.PtNum},
                               {want.PtNumId, got.PtNumId},
                               {want.OrigPtNum, got.OrigPtNum},
                               {want.BSN, got.BSN},
                               {want.BSNID, got.BSNID},
                               {want.Code, got.Code},
                               {want.Notes, got.Notes},
                               {want.Time, got.Time}}) {
        EXPECT_STREQ(b, a);
    }
    const double angleTolerance = s.angle_unit == 'D' ? 0.6e-5 : 0.6e-4;
    const std::pair<double, double> distances[] = {
        {want.SD, got.SD},     {want.HI, got.HI},           {want.HT, got.HT},
        {want.Elev, got.Elev}, {want.Easting, got.Easting}, {want.Northing, got.Northing}};
    for (const auto& [a, b] : distances) {
        EXPECT_NEAR(b, a, 0.6e-4);
    }
    for (const auto& [a, b] : {std::pair{want.HA, got.HA},
                               {want.VA, got.VA},
                               {want.Razim, got.Razim},
                               {want.TrueAz, got.TrueAz}}) {
        EXPECT_NEAR(b, a, angleTolerance);
    }
}

// For each of 12 seeds, 300 records are written under one random settings block, read back as file
// type 4, compared record by record and written again. The export has no selection array, and the
// count shows that every record came through.
TEST(RoundTrip, GeneratedJobsReadBackAsTheyWereWritten) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Generator gen(seed);
        const JobSettings settings = gen.settings();
        std::vector<SurveyRecord> records;
        for (int i = 0; i < 300; ++i) {
            records.push_back(gen.record(settings));
        }
        TempDir dir;
        JobKeeper job;
        for (const SurveyRecord& r : records) {
            int err = 0;
            InsertRecIntoCont(&r, job.slot(), job.size(), &err);
        }
        const auto first = dir / "first.lvj";
        int err = 0;
        ExportQuarnRaw(first.c_str(), &settings, job.size(), job.slot(), nullptr, &err);
        ASSERT_EQ(err, 0);

        JobKeeper back(1);
        JobSettings read = test::metreDegrees();
        int count = 0;
        SetDeferReprocess(1);
        OpenDataFile(first.c_str(), nullptr, 4, back.slot(), &err, &count, &read, nullptr);
        ASSERT_EQ(err, 0);
        // The settings read from the header must equal those written, byte for byte over the whole
        // struct.
        EXPECT_EQ(std::memcmp(&read, &settings, sizeof read), 0) << "the header's settings";
        // The file's title comment comes first.
        ASSERT_EQ(count, static_cast<int>(records.size()) + 1);
        EXPECT_STREQ(back.at(0).Notes, LV_RAW_TITLE);
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "record " << i);
            // Generated record i sits at i + 1 in the table read back, after the title.
            expectSameRecord(expectedBack(records[i]), back.at(static_cast<int>(i) + 1), read);
        }

        // Written again, the file is the same to the byte.
        const auto second = dir / "second.lvj";
        ExportQuarnRaw(second.c_str(), &read, back.size(), back.slot(), nullptr, &err);
        ASSERT_EQ(err, 0);
        // Comparing lines first gives a readable failure before the byte comparison checks the
        // line ends.
        EXPECT_EQ(test::readLines(second), test::readLines(first));
        EXPECT_EQ(test::readFile(second), test::readFile(first)) << "line ends";
    }
}

// Builds a file of 400 mixed lines with random CRLF or LF ends and counts how many records reading
// it must give. Settings lines add none, garbage and record lines add one each, and an overlong
// comment adds one per piece of 253 characters.
TEST(RoundTrip, NoInputLineIsLost) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Multiplying by 7919 gives seeds other than those of the first test.
        Generator gen(seed * 7919);
        const JobSettings settings = gen.settings();
        const std::string header = raw::headerText(settings);
        std::vector<std::string> settingsLines;
        // Starts after the title line's CRLF, so only the eleven settings lines are collected.
        for (std::size_t at = header.find("\r\n") + 2; at < header.size();) {
            const std::size_t end = header.find("\r\n", at);
            settingsLines.push_back(header.substr(at, end - at));
            at = end + 2;
        }
        std::string file;
        int expected = 0;
        for (int i = 0; i < 400; ++i) {
            std::string line;
            // Ten kinds: 0 is a settings line, 1 and 2 are garbage, 3 is a long comment and 4 to 9
            // are record lines.
            const int kind = gen.number(0, 9);
            if (kind == 0) {  // a settings line, anywhere in the file
                line = settingsLines[static_cast<std::size_t>(
                    gen.number(0, static_cast<int>(settingsLines.size()) - 1))];
            } else if (kind <= 2) {  // garbage, also with bytes above 127
                line = gen.text(120);
                for (int k = gen.number(0, 3); k > 0 && !line.empty(); --k) {
                    line[static_cast<std::size_t>(
                        gen.number(0, static_cast<int>(line.size()) - 1))] =
                        static_cast<char>(gen.number(128, 255));
                }
                line += "," + gen.text(40);
                expected += 1;
            } else if (kind == 3) {  // longer than a line slot: read in pieces of 253
                line = "CO," + gen.text(600);
                // Ceiling division: a 603-character line gives (603 + 252) / 253 = 3 pieces.
                expected += static_cast<int>((line.size() + 252) / 253);
            } else {
                raw::appendRecordLine(line, gen.record(settings), settings);
                // Records whose status writes no line are dropped and not counted.
                if (line.empty()) {
                    continue;
                }
                // Removes the CRLF so that the line end can be chosen below.
                line.resize(line.size() - 2);
                expected += 1;
            }
            file += line;
            file += gen.chance(50) ? "\r\n" : "\n";
        }
        TempDir dir;
        test::writeFile(dir / "input.raw", file);
        JobKeeper job;
        JobSettings read = settings;
        int err = 0;
        int count = 0;
        SetDeferReprocess(1);
        OpenDataFile((dir / "input.raw").c_str(), nullptr, 6, job.slot(), &err, &count, &read,
                     nullptr);
        ASSERT_EQ(err, 0);
        // Both the reported count and the table's size must match every kept line.
        EXPECT_EQ(count, expected);
        EXPECT_EQ(job.size(), expected);
    }
}

}  // namespace
}  // namespace linvale
