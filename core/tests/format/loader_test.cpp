/*
 * Checks the loaders end to end. OpenDataFile reads a file of a numbered type into the job held by
 * a JobKeeper, reports an error code and a record count, and may write a job file. StoreRawData
 * buffers transferred lines until a call with no lines reads them. QuarnRawToInt and
 * ReParseSingleRecord parse lines straight into a job. The open helper gathers what OpenDataFile
 * hands back into a Loaded. The expected line counts imply a header of twelve lines, the first
 * being the title comment, so a job file holds 12 lines plus one per record that is not that
 * title.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "format/file_types.h"
#include "format/line_reader.h"
#include "format/loader.h"
#include "format/raw_writer.h"
#include "model/job_table.h"
#include "test_support.h"

namespace linvale {
namespace {

using test::JobKeeper;
using test::metreDegrees;
using test::TempDir;

// Receives the three outputs of OpenDataFile; settings goes in as the job's settings and may come
// back replaced, as the job-file case shows.
struct Loaded {
    int err = 0;
    int count = 0;
    JobSettings settings = metreDegrees();
};

// Copies settings into the result first because the loader reads them through the pointer and may
// overwrite them. fileType defaults to 6, which the tests treat as an import, and a null jobPath
// writes no job file.
Loaded open(const JobKeeper& job, const std::filesystem::path& in, const char* jobPath,
            int fileType = 6, JobSettings settings = metreDegrees()) {
    Loaded l;
    l.settings = settings;
    OpenDataFile(in.c_str(), jobPath, fileType, job.slot(), &l.err, &l.count, &l.settings, nullptr);
    return l;
}

// Appends end after every line, the last one included, so tests that want a missing final line end
// must trim it themselves.
std::string withLineEnds(std::initializer_list<const char*> lines, const char* end) {
    std::string out;
    for (const char* line : lines) {
        out += line;
        out += end;
    }
    return out;
}

// The header the writer produces for metre and degree settings; read as input it yields one title
// record and its settings lines give none.
const std::string kHeader = raw::headerText(metreDegrees());

// Six records: the header's title comment plus the five lines. The header's settings lines give
// none, while an unknown code still counts as an invalid record.
TEST(OpenDataFile, HeaderCommentAndRecordsAreCounted) {
    TempDir dir;
    JobKeeper job;
    test::writeFile(dir / "in.raw",
                    kHeader + withLineEnds({"SS,1,1.5,25,90,89,,A", "SS,2,1.5,25,90,89,,B",
                                            "MP,3,,1,2,3,", "*CO,gone", "XX,bad"},
                                           "\r\n"));
    const Loaded l = open(job, dir / "in.raw", (dir / "out.lvj").c_str());
    EXPECT_EQ(l.err, 0);
    EXPECT_EQ(l.count, 6) << "the title comment and the 5 records";
    EXPECT_EQ(job.size(), 6);
    const auto lines = test::readLines(dir / "out.lvj");
    // 12 header lines plus 5 records: the input's title comment is not written a second time.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "CO,Quarn RAW data format V2.00");
    EXPECT_EQ(lines[1], "CO,Dist Units: Metres") << "the title is written once";
    // The deleted comment keeps its star, and the unreadable XX line is written as a comment
    // carrying its text after the Invalid Record prefix.
    EXPECT_EQ(lines[15], "*CO,gone");
    EXPECT_EQ(lines[16], "CO,Invalid Record: XX,bad");
}

// Covers CR LF and LF, each with and without an end on the last line; in every case the last line
// must read whole, with no stray CR in its notes.
TEST(OpenDataFile, LineEndsAndTheLastLine) {
    const char* records[] = {"SS,1,1.5,25,90,89,,A", "CO,second"};
    for (const char* end : {"\r\n", "\n"}) {
        for (bool finalEnd : {true, false}) {
            TempDir dir;
            JobKeeper job;
            std::string text = withLineEnds({records[0], records[1]}, end);
            // Drops only the final line end, for example 2 characters for CR LF.
            if (!finalEnd) {
                text.resize(text.size() - std::strlen(end));
            }
            test::writeFile(dir / "in.raw", text);
            const Loaded l = open(job, dir / "in.raw", nullptr);
            ASSERT_EQ(l.err, 0);
            ASSERT_EQ(l.count, 2);
            EXPECT_STREQ(job.at(0).Code, "A");
            EXPECT_STREQ(job.at(1).Notes, "second");
            EXPECT_FALSE(std::filesystem::exists(dir / "out.lvj"));
        }
    }
}

// Every damaged line still yields records. The 300-character line splits into a 253-character
// piece and a rest, the NUL line ends at its NUL, the high-byte line and the empty line become
// invalid records, and the last line is cut after its EOF : mark.
TEST(OpenDataFile, BadBytesLoseNoLine) {
    TempDir dir;
    JobKeeper job;
    const std::string longLine = "CO," + std::string(297, 'L');  // 300 characters
    std::string text = longLine + "\r\n";
    text += std::string("SS,1,1.5,25\0,90,89,,A\r\n", 24);  // a NUL inside the line
    text += "\xFF\xFE\x01\x02garbage\x80\r\n";
    text += "\r\n";  // an empty line
    text += "CO,last line without its end EOF :trailing";
    test::writeFile(dir / "in.raw", text);
    const Loaded l = open(job, dir / "in.raw", (dir / "out.lvj").c_str());
    ASSERT_EQ(l.err, 0);
    ASSERT_EQ(l.count, 6) << "a 300-character line is read as 253 characters and the rest";
    EXPECT_EQ(job.at(0).SC, LV_SC_INVALID);
    // The invalid record's notes keep only the first 127 characters of the 253-character piece.
    EXPECT_EQ(std::string(job.at(0).Notes), longLine.substr(0, 127));
    EXPECT_EQ(job.at(1).SC, LV_SC_INVALID) << "the rest has no record code";
    // 300 - 253 leaves 47 characters for the second piece.
    EXPECT_EQ(std::string(job.at(1).Notes), std::string(47, 'L'));
    EXPECT_EQ(job.at(2).SC, LV_SC_INVALID);
    EXPECT_STREQ(job.at(2).Notes, "SS,1,1.5,25") << "the line ends at its NUL byte";
    EXPECT_EQ(job.at(3).SC, LV_SC_INVALID);
    EXPECT_EQ(job.at(4).SC, LV_SC_INVALID);
    // The empty line is kept as an invalid record with empty notes.
    EXPECT_STREQ(job.at(4).Notes, "");
    // The text after the EOF : mark is dropped and the CO record keeps the rest as a comment.
    EXPECT_STREQ(job.at(5).Notes, "last line without its end EOF :");
    // 12 header lines plus the 6 records.
    EXPECT_EQ(test::readLines(dir / "out.lvj").size(), 18u);
}

// 253 characters, the piece length seen above, fit in one slot, so each of the three lines,
// whatever its ending, is one record and none is split.
TEST(OpenDataFile, LinesOf253CharactersStayWhole) {
    TempDir dir;
    JobKeeper job;
    const std::string line = "ZZ," + std::string(250, 'x');
    test::writeFile(dir / "in.raw", line + "\r\n" + line + "\n" + line);
    const Loaded l = open(job, dir / "in.raw", nullptr);
    EXPECT_EQ(l.count, 3);
}

// No lines at all: no error, zero records, and the job file is exactly the header.
TEST(OpenDataFile, EmptyFileGivesAHeaderOnlyJob) {
    TempDir dir;
    JobKeeper job;
    test::writeFile(dir / "in.raw", "");
    const Loaded l = open(job, dir / "in.raw", (dir / "out.lvj").c_str());
    EXPECT_EQ(l.err, 0);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(test::readFile(dir / "out.lvj"), kHeader);
}

// The same file is opened two ways. As an import (type 6) its feet and turned zero azimuth are
// converted to the job's metres and zero. As a job file (type 4) its own settings are taken and
// the values stay as written.
TEST(OpenDataFile, FileUnitsAreConvertedAndJobFilesSetTheJob) {
    TempDir dir;
    JobSettings feet = metreDegrees();
    feet.dist_unit = 'F';
    feet.zero_azimuth = 1;
    test::writeFile(dir / "in.raw", raw::headerText(feet) + "SS,1,10,100,10,89,,\r\n");
    {
        JobKeeper job;
        const Loaded l = open(job, dir / "in.raw", (dir / "out.lvj").c_str());
        ASSERT_EQ(l.err, 0);
        // Record 1, since record 0 is the header's title; 100 feet times 0.3048006095 metres per
        // foot.
        EXPECT_DOUBLE_EQ(job.at(1).SD, 100 * 0.3048006095);
        // The turned zero azimuth adds 180 degrees: 10 becomes 190.
        EXPECT_NEAR(job.at(1).HA, 190.0, 1e-9);
        EXPECT_EQ(l.settings.dist_unit, 'M') << "an import keeps the job's settings";
        // HT 10 ft gives 3.048006, written as 3.0480; SD gives 30.48006, written as 30.4801.
        EXPECT_NE(test::readFile(dir / "out.lvj").find("SS,1,3.0480,30.4801,190.00000,89.00000,,"),
                  std::string::npos);
    }
    {
        JobKeeper job;
        const Loaded l = open(job, dir / "in.raw", (dir / "again.lvj").c_str(), 4);
        ASSERT_EQ(l.err, 0);
        EXPECT_EQ(l.settings.dist_unit, 'F') << "a job file's settings replace the job's";
        EXPECT_EQ(l.settings.zero_azimuth, 1);
        // No conversion takes place: the job now works in feet, so 100 stays 100.
        EXPECT_EQ(job.at(1).SD, 100.0);
        EXPECT_FALSE(std::filesystem::exists(dir / "again.lvj")) << "opening a job writes nothing";
    }
}

// Each refusal reports its own code; some blocks also check that nothing was loaded or that no job
// file appeared.
TEST(OpenDataFile, Refusals) {
    TempDir dir;
    test::writeFile(
        dir / "dec.lvj",
        "CO,Quarn RAW data format V2.00\r\nCO,Angle Units: Dec. Deg.\r\nSS,1,1,1,1,1,,\r\n");
    {
        JobKeeper job;
        const Loaded l = open(job, dir / "dec.lvj", (dir / "out.lvj").c_str(), 4);
        // Besides the code, job.size() 0 shows nothing from the refused file is kept.
        EXPECT_EQ(l.err, -8) << "a job file in decimal degrees";
        EXPECT_EQ(job.size(), 0);
    }
    {
        JobKeeper job;
        const Loaded l = open(job, dir / "dec.lvj", (dir / "out.lvj").c_str(), 6);
        EXPECT_EQ(l.err, 0) << "an import may be in decimal degrees";
        // Two records: the title and the SS line; the angle setting line gives none.
        EXPECT_EQ(l.count, 2);
    }
    {
        JobKeeper job;
        const Loaded l = open(job, dir / "no-such-file.raw", (dir / "x.lvj").c_str());
        EXPECT_EQ(l.err, -18);
        EXPECT_FALSE(std::filesystem::exists(dir / "x.lvj"));
    }
    {
        JobKeeper job;
        // Every one of these type numbers gets -19, and none of the attempts creates x.lvj.
        for (int type : {8, 10, 13, 99, -1}) {
            const Loaded l = open(job, dir / "dec.lvj", (dir / "x.lvj").c_str(), type);
            EXPECT_EQ(l.err, -19) << "file type " << type;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "x.lvj"));
    }
    {
        // No JobKeeper here, so slot 3 is passed without a job in it; the expected -3 rests on
        // that.
        Loaded l;
        OpenDataFile((dir / "dec.lvj").c_str(), nullptr, 6, 3, &l.err, &l.count, &l.settings,
                     nullptr);
        EXPECT_EQ(l.err, -3) << "the slot must hold a job";
    }
    {
        JobKeeper job;
        // The directory itself as input gives -8, the same code as the decimal-degree job file.
        const Loaded l = open(job, dir.path(), nullptr);
        EXPECT_EQ(l.err, -8) << "a folder cannot be read";
    }
}

// Saving and opening again gives back the same records, also for the lines
// that used to change on every save.
TEST(OpenDataFile, SaveAndReopenGiveTheSameRecords) {
    // Loads ten assorted lines after the header, saves them and reopens the saved file twice; each
    // reopening must give byte-identical records and rewrite the very same file.
    TempDir dir;
    test::writeFile(
        dir / "in.raw",
        kHeader +
            withLineEnds({"ST,1,A,2,B,1.54,45.3,10.2", "SS,101,1.5,25,90.3015,89.5958,,TOPO",
                          "CP,5,A1,1.8,75.215,120.153,91.021,10:16:40,CONTROL",
                          "SO,6,101,1.5,25,210.45,90.01,,TOPO",
                          "SO,7,101,1.5,25,210.45,90.01,10:20:11", "F1,,1.5,60,300,88,10:22:00",
                          "*RE,9,ID,1,2,3,C", "CO,a comment", "XX,\xB0 degree sign",
                          "QQ,a very long unreadable line that goes on and on and on "
                          "and on and on and on and on and on and on and on and on "
                          "and on and on and on and on and on and on and on and on"},
                         "\r\n"));
    JobKeeper first;
    ASSERT_EQ(open(first, dir / "in.raw", (dir / "a.lvj").c_str()).err, 0);
    // Delete the long invalid record so that it is written with its mark.
    int err = 0;
    // Record 10 is the QQ line: record 0 is the title and the ten lines follow. Its notes are cut
    // to 127 characters, so the saved line carries a deleted mark and the cut text.
    MarkEntry(first.slot(), 10, 1, &err);
    const int selection[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const JobSettings settings = metreDegrees();
    ExportQuarnRaw((dir / "a.lvj").c_str(), &settings, first.size(), first.slot(), selection, &err);
    ASSERT_EQ(err, 0);

    std::string previous = test::readFile(dir / "a.lvj");
    for (int round = 0; round < 2; ++round) {
        JobKeeper again(1);
        const Loaded l = open(again, dir / "a.lvj", (dir / "b.lvj").c_str(), 6);
        ASSERT_EQ(l.err, 0);
        ASSERT_EQ(again.size(), first.size());
        for (int i = 0; i < first.size(); ++i) {
            const SurveyRecord a = first.at(i);
            const SurveyRecord b = again.at(i);
            // memcmp compares every byte, so any field that reads back differently fails; both
            // records are printed to show the difference.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "record " << i << "\n"
                                                        << ::testing::PrintToString(a) << "\n"
                                                        << ::testing::PrintToString(b);
        }
        const std::string written = test::readFile(dir / "b.lvj");
        EXPECT_EQ(written, previous) << "the file is stable from one save to the next";
        // The newly written file becomes the input of the next round, so round two checks a save
        // of a save.
        std::filesystem::rename(dir / "b.lvj", dir / "a.lvj");
        previous = written;
    }
}

// Feeds a feet header and 20 SS lines as fixed-size LineSlot buffers in two calls of 5 and 27
// slots. A call with a null block and count 0 then parses the whole buffer and may write a job
// file, while count -1 discards what is buffered.
TEST(StoreRawData, BuffersThenReadsTheTransfer) {
    TempDir dir;
    JobKeeper job;
    JobSettings settings = metreDegrees();
    JobSettings feet = metreDegrees();
    feet.dist_unit = 'F';
    const std::string header = raw::headerText(feet);
    std::vector<std::string> received;
    // Splits the header on CR LF; the header ends with CR LF, so the last find lands on the final
    // line and start reaches the end exactly.
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t end = header.find("\r\n", start);
        received.push_back(header.substr(start, end - start));
        start = end + 2;
    }
    for (int i = 0; i < 20; ++i) {
        received.push_back("SS," + std::to_string(i) + ",1,100,90,89,,");
    }
    std::vector<LineSlot> lines(received.size());
    // Zeroing the slot first leaves each text NUL-terminated after the copied line.
    for (std::size_t i = 0; i < received.size(); ++i) {
        std::memset(lines[i].text, 0, LV_LINE_SLOT);
        std::memcpy(lines[i].text, received[i].data(), received[i].size());
    }
    int err = 0;
    int count = -1;
    // Arrives in two pieces.
    StoreRawData(lines[0].text, 5, 3, &err, &settings, job.slot(), nullptr, &count, nullptr);
    StoreRawData(lines[5].text, static_cast<int>(lines.size() - 5), 3, &err, &settings, job.slot(),
                 nullptr, &count, nullptr);
    EXPECT_EQ(job.size(), 0) << "nothing is read before the end";
    StoreRawData(nullptr, 0, 3, &err, &settings, job.slot(), (dir / "dl.lvj").c_str(), &count,
                 nullptr);
    EXPECT_EQ(err, 0);
    // 12 header lines plus 20 give 32; dropping the 11 settings lines leaves the title and 20 SS
    // records.
    EXPECT_EQ(count, 21) << "32 lines less the 11 settings lines";
    EXPECT_EQ(job.size(), 21);
    // Record 20 is the last SS line; the header said feet, so 100 becomes 30.48006 metres.
    EXPECT_DOUBLE_EQ(job.at(20).SD, 100 * 0.3048006095);
    // 12 header lines plus 20 SS lines: the title is written once.
    EXPECT_EQ(test::readLines(dir / "dl.lvj").size(), 32u);
    // The reading call empties the shared download buffer in libraryState.
    EXPECT_TRUE(libraryState().downloadBuffer.empty());

    // A discarded transfer reads nothing.
    StoreRawData(lines[0].text, 3, 3, &err, &settings, job.slot(), nullptr, &count, nullptr);
    StoreRawData(nullptr, -1, 3, &err, &settings, job.slot(), nullptr, &count, nullptr);
    StoreRawData(nullptr, 0, 3, &err, &settings, job.slot(), nullptr, &count, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(job.size(), 21);
}

// With index -1 the parsed records are appended; with 0 the single record replaces entry 0 and the
// job size is unchanged.
TEST(RawEntryPoints, QuarnRawToIntAppendsOrReplaces) {
    JobKeeper job;
    const JobSettings settings = metreDegrees();
    const auto block = test::slots({"CO,Dist Units: Metres", "SS,1,1,1,1,1,,", "CO,two"});
    int err = -1;
    // Returns 2: the first slot is a settings line and gives no record.
    EXPECT_EQ(QuarnRawToInt(block[0].text, 3, job.slot(), &err, &settings, &settings, -1), 2);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(job.size(), 2);
    // Replaces entry 0, the SS record, with the CO,two comment.
    EXPECT_EQ(QuarnRawToInt(block[2].text, 1, job.slot(), &err, &settings, &settings, 0), 1);
    EXPECT_STREQ(job.at(0).Notes, "two");
    EXPECT_EQ(job.size(), 2);
}

// ReParseSingleRecord overwrites an existing entry, so a placeholder comment is inserted at index
// 0 first; a valid line and an unreadable one each count as one record.
TEST(RawEntryPoints, ReParseSingleRecordReplacesValidOrInvalid) {
    JobKeeper job;
    const JobSettings settings = metreDegrees();
    const SurveyRecord placeholder = freshRecord(LV_SC_CO);
    int err = 0;
    InsertRecIntoCont(&placeholder, job.slot(), 0, &err);
    EXPECT_EQ(ReParseSingleRecord(job.slot(), &settings, "SS,7,1.5,10,90,89,,FIXED", 0), 1);
    EXPECT_EQ(job.at(0).SC, LV_SC_SS);
    EXPECT_STREQ(job.at(0).Code, "FIXED");
    // ten is not a number, so the whole line becomes an invalid record that keeps its text.
    EXPECT_EQ(ReParseSingleRecord(job.slot(), &settings, "SS,7,1.5,ten,90,89,,", 0), 1);
    EXPECT_EQ(job.at(0).SC, LV_SC_INVALID);
    EXPECT_STREQ(job.at(0).Notes, "SS,7,1.5,ten,90,89,,");
}

}  // namespace
}  // namespace linvale

namespace linvale {
namespace {

// Whatever bytes arrive, each input line is a record or a dropped settings
// line, and the job file holds one line per record.
TEST(OpenDataFile, NoInputLineIsLost) {
    // A fixed seed keeps the 20 rounds reproducible.
    std::mt19937 random(20261212);
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        test::JobKeeper job;
        std::string text;
        int lines = 0;
        int settingsLines = 0;
        // 1 to 200 lines per round.
        const int count = 1 + static_cast<int>(random() % 200);
        for (int i = 0; i < count; ++i) {
            std::string line;
            // Case 0 is a settings line, case 1 a record line, and cases 2 and 3 random bytes, so
            // about half the lines are noise.
            switch (random() % 4) {
                case 0:  // a settings line
                    line = "CO,Scale Factor: " + std::to_string(random() % 100);
                    ++settingsLines;
                    break;
                case 1: {  // a record line with random fields
                    static const char* const kCodes[] = {"SS", "*CP", "SO", "ST", "MP", "F1", "XX"};
                    line = kCodes[random() % 7];
                    const int fields = static_cast<int>(random() % 10);
                    for (int f = 0; f < fields; ++f) {
                        line += ',';
                        line += std::to_string(static_cast<int>(random() % 2000) - 1000);
                    }
                    break;
                }
                default: {  // bytes of every value but the line end and NUL
                    // Under 240 bytes, below the 253-character piece length, so no random line is
                    // split into two records.
                    const std::size_t length = random() % 240;
                    for (std::size_t c = 0; c < length; ++c) {
                        char b = static_cast<char>(random() % 256);
                        // CR, LF and NUL would end the line early and change the line count, so
                        // they become x.
                        line += (b == '\n' || b == '\0' || b == '\r') ? 'x' : b;
                    }
                    break;
                }
            }
            text += line;
            text += random() % 2 != 0 ? "\r\n" : "\n";
            ++lines;
        }
        test::writeFile(dir / "in.raw", text);
        int err = 0;
        int recCount = 0;
        JobSettings settings = metreDegrees();
        OpenDataFile((dir / "in.raw").c_str(), (dir / "out.lvj").c_str(), 6, job.slot(), &err,
                     &recCount, &settings, nullptr);
        ASSERT_EQ(err, 0);
        // Every line is either a record or a dropped settings line.
        EXPECT_EQ(recCount + settingsLines, lines) << "round " << round;
        EXPECT_EQ(job.size(), recCount);
        // The input has no title, so every record follows the 12 header lines.
        EXPECT_EQ(static_cast<int>(test::readLines(dir / "out.lvj").size()), 12 + recCount);
    }
}

}  // namespace
}  // namespace linvale

namespace linvale {
namespace {

// The bundled instrument files load one record per line (the settings line
// of the internal data gives none) and are written out as job files.
TEST(OpenDataFile, InstrumentSamples) {
    struct Case {
        const char* file;
        int fileType;
        int records;
    };
    // File type numbers and expected record counts for each sample; internal.001 is read under two
    // types with the same count.
    const Case cases[] = {
        {"survey.rc1", 0, 13},   {"survey.vxa", 1, 7}, {"points.txt", 2, 5},
        {"survey.vxc", 7, 10},   {"survey.vxb", 9, 5}, {"internal.001", 11, 7},
        {"internal.001", 14, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        test::JobKeeper job;
        const auto sample = std::filesystem::path(LINVALE_SOURCE_DIR) / "samples" / c.file;
        const Loaded l = open(job, sample, (dir / "out.lvj").c_str(), c.fileType);
        ASSERT_EQ(l.err, 0);
        EXPECT_EQ(l.count, c.records);
        EXPECT_EQ(job.size(), c.records);
        EXPECT_EQ(static_cast<int>(test::readLines(dir / "out.lvj").size()), 12 + c.records)
            << "the job file holds every record appended, no more";
    }
}

// A station setup on the last line of one 16-line block and its coordinates
// on the first line of the next still trade places.
TEST(OpenDataFile, StationCoordinatesAcrossABlockBoundary) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 15; ++i) {
        text += "1,2,MD," + std::to_string(100 + i) + ",F,100,90,90,1.5,d,t\r\n";
    }
    text += "1,0,MD,1,,1.5,2,0,d,t\r\n";         // line 16
    text += "1,1,MD,1,C,1000,1000,100,d,t\r\n";  // line 17
    test::writeFile(dir / "in.vxc", text);
    test::JobKeeper job;
    const Loaded l = open(job, dir / "in.vxc", (dir / "out.lvj").c_str(), 7);
    ASSERT_EQ(l.count, 17);
    // The coordinates record now comes before the setup: MP at index 15, ST at 16.
    EXPECT_EQ(job.at(15).SC, LV_SC_MP);
    EXPECT_EQ(job.at(16).SC, LV_SC_ST);
    const auto lines = test::readLines(dir / "out.lvj");
    // Job file lines are offset by the 12 header lines; no title record precedes them here.
    EXPECT_EQ(lines[12 + 15], "MP,1,,1000.0000,1000.0000,100.0000,C");
    EXPECT_EQ(lines[12 + 16], "ST,1,,2,,1.5000,0.00000,0.00000");
}

// Type 11 download lines carry a date and time prefix. The Zero VA setting line is dropped,
// leaving the first comment and the SS record, so 2 records and 12 + 2 file lines.
TEST(StoreRawData, InstrumentLinesFromADownload) {
    TempDir dir;
    test::JobKeeper job;
    JobSettings settings = metreDegrees();
    const auto lines =
        test::slots({"02-05-21 13:15:30 a CO,first", "02-05-21 13:15:40 a CO,Zero VA: Zenith",
                     "02-05-21 13:15:50 a SS,7,1.5,10,90,89,,"});
    int err = 0;
    int count = 0;
    StoreRawData(lines[0].text, 3, 11, &err, &settings, job.slot(), nullptr, &count, nullptr);
    StoreRawData(nullptr, 0, 11, &err, &settings, job.slot(), (dir / "dl.lvj").c_str(), &count,
                 nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(test::readLines(dir / "dl.lvj").size(), 14u);
}

}  // namespace
}  // namespace linvale

namespace linvale {
namespace {

// A large raw file is read in blocks whose halves are split into lines and
// parsed on two threads; it must give the records of the line reader's
// slots read one at a time: long lines cut in pieces (also across a block
// boundary), CR LF and LF, zero bytes, the transfer mark in a piece without
// a line end, settings lines squeezed out, a last line without a line end.
TEST(OpenDataFile, ALargeFileGivesTheRecordsOfOneLineAtATime) {
    // Fixed seed for a reproducible file; filler draws lowercase letters only, so it never forms a
    // line end, a NUL or the EOF mark.
    std::mt19937 random(20261213);
    auto filler = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>('a' + random() % 26);
        }
        return text;
    };
    // 4 MiB blocks; the loop stops past 2.25 blocks, so the file spans three blocks and has two
    // block boundaries.
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    std::string text;
    int line = 0;
    while (text.size() < 2 * kBlock + kBlock / 4) {
        std::string next;
        // A long line over the first block's end.
        if (text.size() < kBlock && text.size() + 400 > kBlock) {
            next = "CO," + filler(700);
        } else {
            switch (random() % 12) {
                case 0:
                    next = "CO," + filler(250 + random() % 800);  // pieces
                    break;
                case 1:
                    // 250 filler characters after CO, give exactly 253 characters, one slot; the
                    // extra b makes 254, which splits into two.
                    next = "CO," + filler(250);  // exactly 253 characters, then 254
                    next += random() % 2 != 0 ? "b" : "";
                    break;
                case 2:
                    next = "CO,Scale Factor: 1.0";  // a settings line
                    break;
                case 3:
                    // The embedded NUL ends the line for the reader, as in BadBytesLoseNoLine.
                    next = "SS," + std::to_string(line) + std::string(1, '\0') + ",1.5,25,90,89";
                    break;
                case 4:
                    // The mark follows 263 to 302 characters, so it lands past the first
                    // 253-character piece.
                    next = "CO," + filler(260 + random() % 40) + "EOF :tail" + filler(20);
                    break;
                case 5:
                    next = "XX,unreadable " + filler(random() % 40);
                    break;
                default:
                    next = "SS," + std::to_string(line) + ",1.5000,25.0000,90.0000,89.0000,," +
                           (random() % 2 != 0 ? "CODE" : "");
                    break;
            }
        }
        text += next;
        text += random() % 3 != 0 ? "\r\n" : "\n";
        ++line;
    }
    // The last line has no line end, and nothing follows its EOF : mark.
    text += "CO," + filler(300) + "EOF :";  // the last line, without a line end

    TempDir dir;
    test::writeFile(dir / "in.raw", text);
    SetDeferReprocess(1);  // records as read, not calculated
    Job blocks;
    JobSettings settings = metreDegrees();
    int count = 0;
    ASSERT_TRUE(openDataFile(blocks, (dir / "in.raw").string(), "", *fileTypeOf(6), settings,
                             nullptr, count)
                    .ok());
    // Resets the global flag so it does not stay set for later tests.
    SetDeferReprocess(0);

    Job slots;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen((dir / "in.raw").c_str(), "rb"),
                                                         &std::fclose);
    // The reference reads the same file one slot at a time through LineReader and parses each slot
    // on its own.
    LineReader reader(file.get());
    LineSlot slot{};
    bool ended = false;
    while (reader.next(slot, ended)) {
        // For a slot the reader reports with ended false, the text past the EOF : mark is cut
        // here, as the block loader does for a piece without a line end.
        if (!ended) {
            if (char* mark = std::strstr(slot.text, "EOF :"); mark != nullptr) {
                mark[5] = '\0';
            }
        }
        // -1 appends, as with QuarnRawToInt.
        parseRawLines(&slot, 1, slots, settings, settings, -1);
    }

    // The count, the block result and the reference must agree in size before any records are
    // compared.
    ASSERT_EQ(static_cast<std::size_t>(count), slots.size());
    ASSERT_EQ(blocks.size(), slots.size());
    // Ensures the file really yields many records rather than stopping early.
    EXPECT_GT(slots.size(), 50000u);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::string got;
        std::string expected;
        // Records are compared by their written line plus Status and Notes; ASSERT stops at the
        // first mismatch.
        raw::appendRecordLine(got, blocks[i], settings);
        raw::appendRecordLine(expected, slots[i], settings);
        ASSERT_EQ(got, expected) << "record " << i;
        ASSERT_EQ(blocks[i].Status, slots[i].Status) << "record " << i;
        ASSERT_STREQ(blocks[i].Notes, slots[i].Notes) << "record " << i;
    }
}

}  // namespace
}  // namespace linvale
