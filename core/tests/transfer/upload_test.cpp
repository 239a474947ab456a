/*
 * Tests of the upload module. The line builders (rc1Line, totalStationLine, plainLine,
 * keepRightChars) are called directly with single records. The three upload paths (uploadRc1,
 * uploadQuarnInst, uploadMulti) and the entry points StartUpload and UploadToQuarn run against a
 * simulated instrument that SetUp maps to the port name "COM6" through an environment variable.
 * The point-name criteria and link::cancelRequest() are process-wide. Tests that change the
 * criteria set them back to (1, 9), and the fixture clears the cancel flag before and after each
 * test so that one test's Cancel cannot end the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "model/job_table.h"
#include "model/library_state.h"
#include "test_support.h"
#include "transfer/simulated_instrument.h"
#include "transfer/upload.h"

namespace linvale::upload {
namespace {

using Clock = std::chrono::steady_clock;

// Builds a record of class `sc` from freshRecord with a name, northing, easting, elevation and
// code. The texts are copied with strcpy, so each must fit its field; the longest used below is
// the 12-character "123456789012".
SurveyRecord point(int sc, const char* name, double n, double e, double z, const char* code = "") {
    SurveyRecord r = freshRecord(sc);
    std::strcpy(r.PtNum, name);
    r.Northing = n;
    r.Easting = e;
    r.Elev = z;
    std::strcpy(r.Code, code);
    return r;
}

// RC1 lines carry 4 decimals and write an empty code as one space. Total-station lines carry 3
// decimals, cut each value to the width given (10 here), and a second argument of 1 swaps northing
// and easting (ENZ).
TEST(UploadLines, RecordLinesAndEligibility) {
    // With these criteria, names such as "A1" and "0" are refused, as the loop below and
    // NamesThatAllFailSendNothing expect.
    SetPointNameCheckCriteria(1, 9);
    std::string line;
    EXPECT_EQ(rc1Line(point(LV_SC_MP, "1001", 100, 200, 10), line), 0);
    EXPECT_EQ(line, "1001,100.0000,200.0000,10.0000, ") << "an empty code is one space";
    EXPECT_EQ(totalStationLine(point(LV_SC_UP, "1001", 100, 200, 10, "TREE"), 0, 10, line), 0);
    EXPECT_EQ(line, "1001,100.000,200.000,10.000,TREE");
    // Worked width: 12345678.1234 at 3 decimals is "12345678.123" (12 characters), and keeping the
    // last 10 leaves "345678.123".
    EXPECT_EQ(totalStationLine(point(LV_SC_UP, "7", 1, 2, 12345678.1234), 0, 10, line), 0);
    EXPECT_EQ(line, "7,1.000,2.000,345678.123,")
        << "the last 10 characters; an empty code keeps its comma";
    EXPECT_EQ(totalStationLine(point(LV_SC_CC, "7", 1, 2, 3), 1, 12, line), 0);
    EXPECT_EQ(line, "7,2.0000,1.0000,3.0000,") << "ENZ puts the easting first";
    // Here the 12-character name comes out as its last nine characters, "456789012", followed by
    // the comma.
    EXPECT_EQ(totalStationLine(point(LV_SC_CC, "123456789012", 1, 2, 3), 0, 10, line), 0);
    EXPECT_EQ(line.substr(0, 10), "456789012,") << "a long name is cut to its last characters";

    SurveyRecord shot = freshRecord(LV_SC_SS);
    std::strcpy(shot.PtNum, "5");
    SurveyRecord deleted = point(LV_SC_CC, "6", 1, 2, 3);
    deleted.Status = LV_STATUS_DELETED;
    // None of these gives a line: an SS record with only a name, ST, CO, a deleted CC, and MP
    // records whose names the check refuses. Each must also leave `line` empty.
    for (const SurveyRecord& r : {shot, freshRecord(LV_SC_ST), freshRecord(LV_SC_CO), deleted,
                                  point(LV_SC_MP, "A1", 1, 2, 3), point(LV_SC_MP, "0", 1, 2, 3)}) {
        EXPECT_EQ(rc1Line(r, line), LV_UP_NO_LINE);
        EXPECT_EQ(line, "");
    }
    EXPECT_EQ(keepRightChars("12345678.123", 10), "345678.123");
    EXPECT_EQ(keepRightChars("1.5", 10), "1.5");
}

TEST(UploadLines, PlainLineLayouts) {
    // Criteria (0, 16) let the letter name "P1" through; the test restores (1, 9) at its end
    // because the setting outlives it.
    SetPointNameCheckCriteria(0, 16);
    CoordTbl cp;
    // Zeroing the whole entry makes every text field that is not set an empty string.
    std::memset(&cp, 0, sizeof cp);
    std::strcpy(cp.name, "P1");
    std::strcpy(cp.id, "ID9");
    cp.N = 1000;
    cp.E = 2000;
    cp.Z = 3;
    cp.type = LV_SC_CP;
    std::strcpy(cp.code, "OAK");
    std::string line;
    // The field list drives the layout: an unknown field such as "X" gives an empty column, and
    // PtNameID gives the id only for CP, RE, MC and UC entries. F1 entries and an empty list give
    // no line.
    EXPECT_EQ(plainLine(cp, "PtName,N,E,Z,Code", line), 0);
    EXPECT_EQ(line, "P1,1000.0000,2000.0000,3.0000,OAK");
    EXPECT_EQ(plainLine(cp, "PtName,Code", line), 0);
    EXPECT_EQ(line, "P1,OAK");
    EXPECT_EQ(plainLine(cp, "PtName,X,Code", line), 0);
    EXPECT_EQ(line, "P1,,OAK");
    EXPECT_EQ(plainLine(cp, "PtNameID,E", line), 0);
    EXPECT_EQ(line, "ID9,2000.0000");
    CoordTbl ss = cp;
    ss.type = LV_SC_SS;
    EXPECT_EQ(plainLine(ss, "PtNameID,PtName", line), 0);
    EXPECT_EQ(line, ",P1") << "the ID only of CP, RE, MC and UC";
    ss.type = LV_SC_F1;
    EXPECT_EQ(plainLine(ss, "PtName", line), LV_UP_NO_LINE);
    EXPECT_EQ(plainLine(cp, "", line), LV_UP_NO_LINE);
    SetPointNameCheckCriteria(1, 9);
}

class Upload : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPointNameCheckCriteria(1, 9);
        ::setenv("LINVALE_PORT_COM6", m_instrument.path().c_str(), 1);
        // The port name must be the one whose environment variable points at the simulated
        // instrument; "COM97" in CancelAndMissingPort has no such mapping.
        std::memset(&m_transfer.port, 0, sizeof m_transfer.port);
        std::strcpy(m_transfer.port.port, "COM6");
        std::strcpy(m_transfer.port.baud, "9600");
        m_transfer.job = m_job.slot();
        m_transfer.timeout = 10;
        // The cancel flag is shared by every upload; a value left over from an earlier test would
        // end this one at once.
        link::cancelRequest() = 0;
        // SS with coordinates, ST, CO, deleted CC, and a coordinate record.
        SurveyRecord shot = point(LV_SC_SS, "1001", 100, 200, 10, "TREE");
        SurveyRecord deleted = point(LV_SC_CC, "77", 1, 2, 3);
        deleted.Status = LV_STATUS_DELETED;
        int err = 0;
        // Five records, of which only SS 1001 and MP 1002 give lines. The ST, CO and deleted CC
        // records exercise skipping inside a real upload.
        for (const SurveyRecord& r : {shot, freshRecord(LV_SC_ST), freshRecord(LV_SC_CO), deleted,
                                      point(LV_SC_MP, "1002", 110, 210, 11)}) {
            InsertRecIntoCont(&r, m_job.slot(), m_job.size(), &err);
        }
        // The count covers all five records, so progress must reach 100 even though three of them
        // are skipped.
        m_transfer.count = m_job.size();
    }
    void TearDown() override {
        ::unsetenv("LINVALE_PORT_COM6");
        link::cancelRequest() = 0;
        // EndlessXoffFailsAtTheWriteLimit shortens the plain-line limit; resetting the timeouts
        // keeps later tests at their normal limits.
        libraryState().timeouts = {};
    }

    // Owns the job slot that SetUp fills and that m_transfer.job points at.
    test::JobKeeper m_job;
    test::SimulatedInstrument m_instrument;
    Transfer m_transfer;
    // Records the progress the uploads report, checked as 100 after complete runs.
    Window m_window;
};

TEST_F(Upload, Rc1RecorderAsksForEveryLine) {
    // The recorder answers up to 10 line requests. Only two lines and the EOF are expected, so it
    // never runs out of answers.
    m_instrument.recorder(10);
    m_transfer.lineMode = LV_LINE_PLAIN;
    EXPECT_EQ(uploadRc1(m_transfer, &m_window), 0);
    m_instrument.join();
    EXPECT_EQ(m_instrument.received(),
              (std::vector<std::string>{"1001,100.0000,200.0000,10.0000,TREE\r\n",
                                        "1002,110.0000,210.0000,11.0000, \r\n", "EOF\r\n"}));
    EXPECT_EQ(m_window.progress(), 100);
}

// The last record gives no line: its request is answered by the end, and a
// recorder that asks once per line gets its EOF without asking again.
TEST_F(Upload, Rc1EndAnswersAnUnusedRequest) {
    // Appending a comment record makes the job's last record one that yields no line.
    SurveyRecord comment = freshRecord(LV_SC_CO);
    int err = 0;
    InsertRecIntoCont(&comment, m_job.slot(), m_job.size(), &err);
    m_transfer.count = m_job.size();
    m_instrument.recorder(3);  // two lines and the end
    const auto start = Clock::now();
    EXPECT_EQ(uploadRc1(m_transfer, &m_window), 0);
    // An upload that waited for a fourth request from a recorder that asks only three times would
    // exceed this bound.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    m_instrument.join();
    ASSERT_EQ(m_instrument.received().size(), 3u);
    EXPECT_EQ(m_instrument.received()[2], "EOF\r\n");
}

TEST_F(Upload, TotalStationFramesAreAcknowledged) {
    // One ACK (byte 6) for each of the four frames: the opening frame, two points and the closing
    // frame.
    m_instrument.answerLines({"\x06\r\n", "\x06\r\n", "\x06\r\n", "\x06\r\n"});
    EXPECT_EQ(uploadQuarnInst(m_transfer, &m_window), 0);
    m_instrument.join();
    const auto frames = m_instrument.received();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], "A,01,Z,\r\n");
    EXPECT_EQ(frames[1], "G,1001,100.000,200.000,10.000,TREE,_,\r\n");
    EXPECT_EQ(frames[3], "Z,&,\r\n");
    for (const std::string& f : frames) {
        // The checksum character covers everything before its comma.
        const std::size_t at = f.size() - 4;
        EXPECT_EQ(f[at], link::FrameChecksum(f.substr(0, at))) << f;
    }
}

TEST_F(Upload, NakStormSendsTheClosingFrameAndFails) {
    // The opening frame is ACKed, then the first point frame gets five NAKs (byte 21). The upload
    // gives up with -1, and the last ACK answers the closing frame, for 7 frames in all.
    m_instrument.answerLines(
        {"\x06\r\n", "\x15\r\n", "\x15\r\n", "\x15\r\n", "\x15\r\n", "\x15\r\n", "\x06\r\n"});
    EXPECT_EQ(uploadQuarnInst(m_transfer, &m_window), -1);
    m_instrument.join();
    const auto frames = m_instrument.received();
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames.back(), "Z,&,\r\n") << "the closing frame also after a failure";
}

TEST_F(Upload, TotalStationThatStopsAnsweringTimesOut) {
    // No answers are scripted, so the first frame is never acknowledged and the upload ends with
    // -4.
    m_transfer.timeout = 1;
    EXPECT_EQ(uploadQuarnInst(m_transfer, &m_window), -4);
}

TEST_F(Upload, PlainLinesWithTrailerAndFlowControlOff) {
    CoordTbl entries[3];
    std::memset(entries, 0, sizeof entries);
    // "BAD" is refused by the name check and skipped. The others have northings 0 and 20, as i
    // times 10.
    const char* names[] = {"1", "BAD", "3"};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(entries[i].name, names[i]);
        entries[i].N = 10.0 * i;
        entries[i].type = LV_SC_UP;
    }
    // The last argument picks the ending: 2 sends byte 26 after the lines, and 1 sends "EOF\r\n",
    // as the cancel test pairs them.
    SetMultiUploadFormat("PtName,N", entries, 3, 2);
    m_transfer.lineMode = LV_LINE_XONXOFF;
    m_instrument.collect();
    EXPECT_EQ(uploadMulti(m_transfer, &m_window), 0);
    // Gives the collector time to receive the last bytes before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_instrument.stop();
    EXPECT_EQ(m_instrument.collected(), "1,0.0000\r\n3,20.0000\r\n\x1a");
    EXPECT_EQ(m_window.progress(), 100);
}

// Regression: a cancelled plain-line upload sent neither "EOF\r\n" nor byte
// 26 after its last line, and left XON/XOFF set on the port, so that the next
// program to open it lost the bytes 17 and 19.
TEST_F(Upload, CancelledPlainUploadSendsItsTrailerAndLeavesNoFlowControl) {
    CoordTbl entry;
    std::memset(&entry, 0, sizeof entry);
    std::strcpy(entry.name, "1");
    entry.type = LV_SC_UP;
    // 9000 lines against a slow reader, cancelled after 400 ms, so the upload is certain to be cut
    // off part-way. Both endings are run.
    const std::vector<CoordTbl> many(9000, entry);
    for (const auto& [endMode, trailer] :
         {std::pair<int, std::string>{1, "EOF\r\n"}, std::pair<int, std::string>{2, "\x1a"}}) {
        SCOPED_TRACE(endMode);
        link::cancelRequest() = 0;
        SetMultiUploadFormat("PtName,N,E,Z,Code", many.data(), 9000, endMode);
        m_transfer.lineMode = LV_LINE_XONXOFF;
        m_instrument.collect(64);  // reads slowly
        std::thread cancel([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            link::cancelRequest() = 1;
        });
        EXPECT_EQ(uploadMulti(m_transfer, &m_window), -7);
        cancel.join();
        // What the port still held reaches the instrument, the trailer last.
        const auto until = Clock::now() + std::chrono::seconds(10);
        // One snapshot per look: the collector keeps appending meanwhile.
        for (std::string seen = m_instrument.collected();
             seen.size() < trailer.size() + 1 ||
             seen.compare(seen.size() - trailer.size(), trailer.size(), trailer) != 0;
             seen = m_instrument.collected()) {
            // Stops the test if the trailer has not arrived within 10 seconds.
            ASSERT_LT(Clock::now(), until) << "no trailer after the last line";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_instrument.stop();
        const std::string got = m_instrument.collected();
        // Each line here is under 30 bytes, so a complete upload of 9000 lines would exceed this
        // size.
        EXPECT_LT(got.size(), 9000u * 30) << "the upload ended early";
        // The two bytes before the trailer must be CR LF, so the trailer never lands in the middle
        // of a line.
        EXPECT_EQ(got.substr(got.size() - trailer.size() - 2, 2), "\r\n")
            << "the trailer follows a whole line";
        EXPECT_FALSE(m_instrument.softwareFlowControl());
    }
}

// An instrument that stops the line with XOFF and never sends XON: the
// upload ends with -1 once the write limit has passed; Cancel ends it sooner.
TEST_F(Upload, EndlessXoffIsBounded) {
    CoordTbl entry;
    std::memset(&entry, 0, sizeof entry);
    std::strcpy(entry.name, "1");
    entry.type = LV_SC_UP;
    std::vector<CoordTbl> many(2000, entry);
    SetMultiUploadFormat("PtName,N,E,Z,Code", many.data(), 2000, 0);
    m_transfer.lineMode = LV_LINE_XONXOFF;
    // One XOFF (byte 19) at 200 and no XON afterwards, so writing stays blocked until Cancel
    // arrives at 500 ms.
    m_instrument.play({{200, "\x13"}});  // XOFF once the port is open
    std::thread cancel([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        link::cancelRequest() = 1;
    });
    const auto start = Clock::now();
    EXPECT_EQ(uploadMulti(m_transfer, &m_window), -7);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    cancel.join();
}

TEST_F(Upload, EndlessXoffFailsAtTheWriteLimit) {
    CoordTbl entry;
    std::memset(&entry, 0, sizeof entry);
    std::strcpy(entry.name, "1");
    entry.type = LV_SC_UP;
    std::vector<CoordTbl> many(2000, entry);
    SetMultiUploadFormat("PtName,N,E,Z,Code", many.data(), 2000, 0);
    m_transfer.lineMode = LV_LINE_XONXOFF;
    m_instrument.play({{200, "\x13"}});        // XOFF once the port is open, and never XON
    // With the limit shortened to 1000, the blocked upload must fail with -1 well within the
    // 5-second bound.
    libraryState().timeouts.plainLine = 1000;  // the write limit, shortened for the test
    const auto start = Clock::now();
    EXPECT_EQ(uploadMulti(m_transfer, &m_window), -1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(m_instrument.softwareFlowControl()) << "also after a failed upload";
}

// The entry points: the host's window sees the progress, Cancel gives -7,
// and the self-contained upload reports a cancel as -6.
class CancellingHost : public ui::Host {
  public:
    // Parsed from the monitor's status text once the transfer finishes; it stays -1 if no transfer
    // ran.
    int lastProgress = -1;
    bool cancelAtOnce = false;
    // Every message box takes its default answer, and duplicate points get {true, 0, ""}, so no
    // prompt blocks the test.
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override { return box.defaultAnswer; }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
    // Cancels first when cancelAtOnce is set, then polls every 10 ms until the transfer is
    // finished.
    void runTransfer(LvWindow*, std::string_view, ui::TransferMonitor& monitor) override {
        if (cancelAtOnce) {
            monitor.cancel();
        }
        while (!monitor.finished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        lastProgress = std::stoi(monitor.statusText());
    }
};

TEST_F(Upload, EntryPoints) {
    CancellingHost host;
    const ui::InstalledHost installed(host);
    JobSettings settings = test::metreDegrees();
    m_instrument.answerLines({"\x06\r\n", "\x06\r\n", "\x06\r\n", "\x06\r\n"});
    // The host's window must receive the final progress of 100.
    EXPECT_EQ(StartUpload("Transfer Status", &m_transfer.port, &settings, 7, m_job.slot(), 10.0f,
                          m_job.size(), LV_LINE_PLAIN, nullptr),
              0);
    EXPECT_EQ(host.lastProgress, 100);
    m_instrument.join();
    int err = 0;
    DeleteTheJob(m_job.slot(), &err);  // the self-contained upload uses slot 0

    test::TempDir dir;
    // Two space-separated points for the self-contained upload to read.
    test::writeFile(dir / "points.txt", "1 100 200 10\r\n2 110 210 11\r\n");
    host.cancelAtOnce = true;
    m_instrument.answerLines({"\x06\r\n", "\x06\r\n", "\x06\r\n", "\x06\r\n"});
    // The host cancels at once, and UploadToQuarn reports that as -6; a source file that does not
    // exist gives -1.
    EXPECT_EQ(UploadToQuarn(1, (dir / "points.txt").c_str(), &m_transfer.port, &settings, nullptr),
              -6);
    EXPECT_EQ(UploadToQuarn(1, (dir / "none.txt").c_str(), &m_transfer.port, &settings, nullptr),
              -1);
    EXPECT_EQ(libraryState().jobs.find(0), nullptr) << "slot 0 is emptied again";
}

TEST_F(Upload, RecorderThatStopsAskingTimesOutWithoutAPrompt) {
    int shown = 0;  // message boxes shown: none may be
    // Counts every message box shown, while keeping the parent's default answers.
    struct Counting : CancellingHost {
        int* shown;
        ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
            ++*shown;
            return box.defaultAnswer;
        }
    } counting;
    counting.shown = &shown;
    const ui::InstalledHost installed(counting);
    // Only the first line request is ever made, so the upload must time out with -4 and show no
    // message box.
    m_instrument.recorder(1);  // asks for the first line only
    m_transfer.timeout = 1;
    EXPECT_EQ(uploadRc1(m_transfer, &m_window), -4);
    EXPECT_EQ(shown, 0);
}

TEST_F(Upload, HangUpMidUpload) {
    m_instrument.answerLines({"\x06\r\n"});  // the opening frame, then the cable goes
    std::thread pull([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_instrument.hangUp();
    });
    EXPECT_EQ(uploadQuarnInst(m_transfer, &m_window), -1);
    pull.join();
}

TEST_F(Upload, NamesThatAllFailSendNothing) {
    SetPointNameCheckCriteria(1, 9);  // numeric names only: A1 and B2 are refused
    // A separate job of two MP records, neither of which passes the name check.
    test::JobKeeper letters(1);
    int err = 0;
    for (const char* name : {"A1", "B2"}) {
        const SurveyRecord r = point(LV_SC_MP, name, 1, 2, 3);
        InsertRecIntoCont(&r, letters.slot(), letters.size(), &err);
    }
    m_transfer.job = letters.slot();
    m_transfer.count = letters.size();
    m_instrument.answerLines({"\x06\r\n", "\x06\r\n"});
    EXPECT_EQ(uploadQuarnInst(m_transfer, &m_window), 0);
    m_instrument.join();
    // Only the opening and closing frames are sent, and progress still reaches 100.
    EXPECT_EQ(m_instrument.received(), (std::vector<std::string>{"A,01,Z,\r\n", "Z,&,\r\n"}));
    EXPECT_EQ(m_window.progress(), 100);
    SetPointNameCheckCriteria(1, 9);
}

TEST_F(Upload, CancelAndMissingPort) {
    // Only "COM6" is mapped by SetUp, so opening this port fails and each path returns -3.
    std::strcpy(m_transfer.port.port, "COM97");
    EXPECT_EQ(uploadRc1(m_transfer, &m_window), -3);
    EXPECT_EQ(uploadQuarnInst(m_transfer, &m_window), -3);
    EXPECT_EQ(uploadMulti(m_transfer, &m_window), -3);
}

}  // namespace
}  // namespace linvale::upload
