/*
 * Tests the download entry points end to end against a simulated instrument on a pseudo-terminal.
 * The fixture installs a scripted host, points the port name COM5 at the instrument's device path
 * through the environment, and clears job slot 2, which every parameter block from params() names.
 * Each test plays bytes, runs a download, then checks the return code, the record count, the
 * capture file's lines and the job. The host answers time-out prompts from a queue, and its
 * transfer window polls the monitor every 20 ms, counting CR LF pairs in the echo to cancel at a
 * chosen line.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>

#include "linvale/platform/text.h"
#include "model/job_table.h"
#include "model/library_state.h"
#include "test_support.h"
#include "transfer/download.h"
#include "transfer/simulated_instrument.h"

namespace linvale::download {
namespace {

using Clock = std::chrono::steady_clock;

// Answers the time-out prompt from a script, and cancels the transfer once
// the echo box shows a given number of lines.
class TransferHost : public ui::Host {
  public:
    // Handed out in order; once the queue is empty, each box gets its default answer.
    std::deque<ui::Answer> answers;
    std::vector<std::string> prompts;
    // -1 never cancels; 0 cancels at the first poll.
    int cancelAfterLines = -1;
    std::string title;
    std::string lastStatus;

    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        prompts.push_back(box.caption + ": " + box.text);
        if (answers.empty()) {
            return box.defaultAnswer;
        }
        const ui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
    // Loops until the monitor reports finished, sampling the echo and status text every 20 ms.
    void runTransfer(LvWindow*, std::string_view windowTitle,
                     ui::TransferMonitor& monitor) override {
        title = windowTitle;
        while (!monitor.finished()) {
            const std::string echo = monitor.echoText();
            lastStatus = monitor.statusText();
            int lines = 0;
            // Counts CR LF pairs: "a\r\nb\r\n" gives 2, and a line still waiting for its CR LF is
            // not counted.
            for (std::size_t at = echo.find("\r\n"); at != std::string::npos;
                 at = echo.find("\r\n", at + 2)) {
                ++lines;
            }
            if (cancelAfterLines >= 0 && lines >= cancelAfterLines) {
                // Called again on each later poll until the worker finishes.
                monitor.cancel();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

class Download : public ::testing::Test {
  protected:
    void SetUp() override {
        m_previous = ui::setHost(&m_host);
        // Replaced for these tests; TearDown puts every time-out back with {}.
        libraryState().timeouts.downloadRead = 200;
        ::setenv("LINVALE_PORT_COM5", m_instrument.path().c_str(), 1);
        std::memset(&m_port, 0, sizeof m_port);
        std::strcpy(m_port.port, "COM5");
        std::strcpy(m_port.baud, "9600");
        std::strcpy(m_port.parity, "n");
        SetDeferReprocess(1);
        int err = 0;
        // Each test starts with slot 2 empty, since every parameter block from params() names job
        // 2.
        DeleteTheJob(2, &err);
    }
    void TearDown() override {
        ui::setHost(m_previous);
        libraryState().timeouts = {};
        ::unsetenv("LINVALE_PORT_COM5");
        SetDeferReprocess(0);
        int err = 0;
        DeleteTheJob(2, &err);
    }

    DownloadParams params(int fileType, double timeout = 30.0) {
        DownloadParams p;
        // Zeroes every field not set below, altEndMarkers included, so run() downloads with the
        // family's end marker only.
        std::memset(&p, 0, sizeof p);
        std::strcpy(p.captureFile, (m_dir / "capture.raw").c_str());
        std::strcpy(p.jobFile, (m_dir / "job.lvj").c_str());
        // The family's end marker and line mode; its alternative markers do
        // not fit the block (runFamily() gives them).
        Markers markers;
        // With false, familyMarkers gives the set without alternatives, as DownloadMarkers shows
        // for type 14; copyField fits the marker into the fixed-size field.
        EXPECT_TRUE(familyMarkers(fileType, false, markers));
        platform::copyField(p.endMarker, markers.endMarker);
        std::strcpy(p.lineTerminator, "\r\n");
        p.timeout = static_cast<float>(timeout);
        p.job = 2;
        p.lineMode = markers.lineMode;
        return p;
    }
    int run(int fileType, DownloadParams& p) {
        JobSettings settings = test::metreDegrees();
        return StartDownload("Transfer Data Recorder to PC", &m_port, fileType, &settings, &p,
                             nullptr);
    }
    // As the program's transfer dialog downloads: the family's markers.
    int runFamily(int fileType, DownloadParams& p) {
        JobSettings settings = test::metreDegrees();
        return LinvaleDll_StartFamilyDownload("Transfer Data Recorder to PC", &m_port, fileType,
                                              &settings, &p, nullptr);
    }
    // readLines drops the CR, so lines compare without their terminators.
    std::vector<std::string> capture() const { return test::readLines(m_dir / "capture.raw"); }
    int jobSize() const {
        const Job* job = libraryState().jobs.find(2);
        return job == nullptr ? -1 : static_cast<int>(job->size());
    }

    // Members are destroyed in reverse order, so the instrument stops its thread and closes its
    // pty before m_dir is destroyed.
    test::TempDir m_dir;
    test::SimulatedInstrument m_instrument;
    TransferHost m_host;
    ui::Host* m_previous = nullptr;
    PortSettings m_port;
};

TEST_F(Download, Rc1RecordThenEof) {
    // The 50 ms pause comes before the record; the second piece follows the EOF line, and the
    // expected capture holds only the record.
    m_instrument.play({{50, "1,MI,1000,1000,100,CTRL\r\nEOF\r\n"}, {0, "after the end\r\n"}});
    DownloadParams p = params(0);
    EXPECT_EQ(run(0, p), 0);
    EXPECT_EQ(p.recordCount, 1);
    EXPECT_EQ(capture(), (std::vector<std::string>{"1,MI,1000,1000,100,CTRL"}));
    EXPECT_EQ(jobSize(), 1);
    // 13 lines for one record here and 17 for five in CancelKeepsWhatArrived fit twelve lines plus
    // one per record.
    EXPECT_EQ(test::readLines(m_dir / "job.lvj").size(), 13u);
    EXPECT_EQ(m_host.title, "Transfer Data Recorder to PC");
}

TEST_F(Download, TotalStationEndsAtCharacter26) {
    // The literal is split after "\0" so the next '0' does not join it as an octal escape, and the
    // explicit length keeps the zero byte, which would end a char pointer string; the second
    // record is also split across two pieces.
    m_instrument.play({{0, "SS,1,1.5,25,90,89,,A\r\nSS,2,1.5,2"},
                       {100, std::string("5,9\0"
                                         "0,89,,B\r\nunterminated",
                                         26)},
                       {50, "\x1a"}});
    DownloadParams p = params(16);
    EXPECT_EQ(run(16, p), 0);
    EXPECT_EQ(capture(), (std::vector<std::string>{"SS,1,1.5,25,90,89,,A", "SS,2,1.5,25,90,89,,B"}))
        << "zero bytes are dropped; the unterminated text is neither captured nor stored";
    EXPECT_EQ(p.recordCount, 2);
}

TEST_F(Download, VxcStationCoordinatesComeBeforeTheirStation) {
    m_instrument.play({{0, "1,0,MD,1,,1.5,2,0,d,t\r\n1,1,MD,1,C,1000,1000,100,d,t\r\n\x1a"}});
    DownloadParams p = params(7);
    EXPECT_EQ(run(7, p), 0);
    ASSERT_EQ(jobSize(), 2);
    EXPECT_EQ((*libraryState().jobs.find(2))[0].SC, LV_SC_MP);
    EXPECT_EQ((*libraryState().jobs.find(2))[1].SC, LV_SC_ST);
}

// The alternative end markers of internal data, "EO T\r\r\n" and
// "EO T\r\n", are longer than the parameter block holds: they once spilled
// into the line terminator, and "EO T\r" ended the download before its LF.
TEST_F(Download, InternalDataAlternativeEndMarkers) {
    const std::string first = "02-05-21 13:15:30 a CO,first\r\n";
    const std::string second = "02-05-21 13:15:31 a CO,second\r\n";
    struct Case {
        std::string sent;
        int records;
    };
    // Cases one and two stop at an alternative marker after one record; in case three "EO
    // T\rX\r\n" is an ordinary line, giving three records before "EOF :", and case four has no
    // alternative marker at all.
    const Case cases[] = {
        {first + "EO T\r\n" + second, 1},
        {first + "EO T\r\r\n" + second, 1},
        {first + "EO T\rX\r\n" + second + "EOF :\r\n", 3},  // "EO T" and CR alone end nothing
        {first + second + "EOF :\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        m_instrument.play({{0, c.sent}});
        DownloadParams p = params(11);
        EXPECT_EQ(runFamily(11, p), 0);
        EXPECT_EQ(p.recordCount, c.records);
        // Waits for the player to send all its pieces before the next case plays.
        m_instrument.join();
    }
    DownloadParams p = params(11);
    EXPECT_EQ(runFamily(13, p), LV_ERR_FILE_TYPE) << "no family sends file type 13";
}

TEST(DownloadMarkers, FromTheBlockAndFromTheFamily) {
    DownloadParams p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.endMarker, "EOF\r\n");
    // As C text this is AB\CD\\EF: the backslash separates pieces, giving AB, CD, an empty piece
    // and EF.
    std::strcpy(p.altEndMarkers, "AB\\CD\\\\EF");
    p.lineMode = 7;
    const Markers fromBlock = markersOf(p);
    EXPECT_EQ(fromBlock.endMarker, "EOF\r\n");
    EXPECT_EQ(fromBlock.alternatives, (std::vector<std::string>{"AB", "CD"}))
        << "the first empty piece ends the list";
    EXPECT_EQ(fromBlock.lineMode, 7);
    // A field filled to its last byte, without a terminator, is read within it.
    std::memset(p.altEndMarkers, 'Z', sizeof p.altEndMarkers);
    EXPECT_EQ(markersOf(p).alternatives, (std::vector<std::string>{std::string(13, 'Z')}));

    Markers family;
    ASSERT_TRUE(familyMarkers(14, true, family));
    EXPECT_EQ(family.endMarker, "EOF :\r\n");
    EXPECT_EQ(family.alternatives, (std::vector<std::string>{"EO T\r\r\n", "EO T\r\n"}));
    EXPECT_EQ(family.lineMode, LV_LINE_PLAIN);
    ASSERT_TRUE(familyMarkers(14, false, family));
    EXPECT_TRUE(family.alternatives.empty()) << "the self-contained download has none";
    ASSERT_TRUE(familyMarkers(12, true, family));
    EXPECT_EQ(family.endMarker, "\x1a");
    EXPECT_EQ(family.lineMode, LV_LINE_XONXOFF);
    EXPECT_FALSE(familyMarkers(6, true, family)) << "a raw file chosen for import is no download";
}

TEST_F(Download, LongLinesAreCutAt253) {
    const std::string longLine(300, 'L');
    // "CO," plus 250 x's makes 3 + 250 = 253 characters.
    const std::string exact = "CO," + std::string(250, 'x');  // 253 characters: stays whole
    m_instrument.play({{0, longLine + "\r\n" + exact + "\r\nEOF\r\n"}});
    DownloadParams p = params(0);
    EXPECT_EQ(run(0, p), 0);
    const auto lines = capture();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(253, 'L'));
    // Of 300 L's, the first 253 make one line, the 254th is dropped and the remaining 300 - 254 =
    // 46 start the next.
    EXPECT_EQ(lines[1], std::string(46, 'L')) << "the 254th character is dropped";
    EXPECT_EQ(lines[2], exact);
}

TEST_F(Download, CancelKeepsWhatArrived) {
    std::string five;
    for (int i = 1; i <= 5; ++i) {
        five += "SS," + std::to_string(i) + ",1.5,25,90,89,,\r\n";
    }
    m_instrument.play({{0, five}});
    // The host cancels once the echo holds five CR LF pairs; -7 is also what ReadPort returns on a
    // cancel request.
    m_host.cancelAfterLines = 5;
    DownloadParams p = params(16);
    const auto start = Clock::now();
    EXPECT_EQ(run(16, p), -7);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "within a read time-out";
    EXPECT_EQ(p.recordCount, 5);
    EXPECT_EQ(jobSize(), 5);
    EXPECT_EQ(test::readLines(m_dir / "job.lvj").size(), 17u);
}

TEST_F(Download, SilenceAsksThenGivesUp) {
    // Yes to the first time-out keeps waiting; No to the second ends the download with -4, the
    // code ReadPort gives at its deadline.
    m_host.answers = {ui::Answer::Yes, ui::Answer::No};
    // With a 1 s time-out, two time-outs take about 2 s, which is why at least 1500 ms must pass.
    DownloadParams p = params(0, 1.0);
    const auto start = Clock::now();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(run(0, p), -4);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Adds user and system CPU time in microseconds and gives milliseconds: 0.1 s user and 0.05 s
    // system give 150.
    const auto cpu = [](const rusage& u) {
        const long micros = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L +
                            u.ru_utime.tv_usec + u.ru_stime.tv_usec;
        return static_cast<double>(micros) / 1000.0;
    };
    EXPECT_LT(cpu(after) - cpu(before), 300.0)
        << "waiting for a silent instrument blocks in poll, it does not spin (ms of CPU)";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500)) << "Yes waited once more";
    EXPECT_EQ(m_host.prompts, (std::vector<std::string>{
                                  "Communication Timeout: Timeout occurred. Continue Waiting?",
                                  "Communication Timeout: Timeout occurred. Continue Waiting?"}));
    EXPECT_EQ(p.recordCount, 0);
    EXPECT_EQ(jobSize(), -1) << "no job is left in the slot";
}

TEST_F(Download, HangUpKeepsTheCaptureOnly) {
    // With true, the instrument closes its side after the last piece, in the middle of "SS,3,1".
    m_instrument.play({{0, "SS,1,1.5,25,90,89,,\r\nSS,2,1.5,25,90,89,,\r\n"}, {100, "SS,3,1"}},
                      true);
    DownloadParams p = params(16);
    const auto start = Clock::now();
    // -1 is the hang-up code, as ReadPort returns for a pulled cable; the two complete lines reach
    // the capture, but no record is counted.
    EXPECT_EQ(run(16, p), -1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "no wait for the deadline";
    EXPECT_EQ(capture().size(), 2u);
    EXPECT_EQ(p.recordCount, 0);
}

TEST_F(Download, PortAndCaptureFailures) {
    DownloadParams p = params(0);
    // The folder "missing" is never created, so the capture file cannot be opened.
    std::strcpy(p.captureFile, (m_dir / "missing" / "capture.raw").c_str());
    EXPECT_EQ(run(0, p), -6);
    EXPECT_STREQ(LinvaleDll_LastErrorText(), "the capture file cannot be created or written");
    p = params(0);
    // No LINVALE_PORT_COM98 is set, so the name maps to the device path in the expected text,
    // which does not open.
    std::strcpy(m_port.port, "COM98");
    EXPECT_EQ(run(0, p), -3);
    EXPECT_STREQ(LinvaleDll_LastErrorText(), "the port 'COM98' cannot be opened (/dev/ttyS97)");
}

TEST_F(Download, SelfContainedEntryPoint) {
    JobSettings settings = test::metreDegrees();
    char empty[129] = "";
    char none[129] = "";
    int count = -1;
    // Empty job and capture paths give -15; count starts at -1 so that a later call writing it
    // shows.
    EXPECT_EQ(DownloadQuarnData(0, empty, none, &settings, &m_port, nullptr, &count), -15);

    char job[129];
    char cap[129];
    std::strcpy(job, (m_dir / "dq.lvj").c_str());
    std::strcpy(cap, (m_dir / "dq.raw").c_str());
    m_instrument.play({{0, "1,MI,1,2,3,C\r\n2,MI,4,5,6,D\r\nEOF\r\n"}});
    EXPECT_EQ(DownloadQuarnData(0, job, cap, &settings, &m_port, nullptr, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(libraryState().jobs.find(0), nullptr) << "slot 0 is emptied again";
    EXPECT_EQ(test::readLines(m_dir / "dq.raw").size(), 2u);
    ASSERT_FALSE(m_host.prompts.empty());
    // rfind from position 0 is a prefix test: it gives 0 only when the first prompt starts with
    // this text.
    EXPECT_EQ(m_host.prompts[0].rfind("Linvale: Prepare the RC-1 for the DOWNLOAD.", 0), 0u);

    // Without the program's alternative markers, "EO T" does not end an
    // internal-data download; "EOF :" does.
    m_instrument.play({{0,
                        "02-05-21 13:15:30 a CO,one\r\nEO T\r\n02-05-21 13:15:31 a CO,two\r\n"
                        "EOF :\r\n"}});
    EXPECT_EQ(DownloadQuarnData(11, job, cap, &settings, &m_port, nullptr, &count), 0);
    EXPECT_EQ(test::readLines(m_dir / "dq.raw").size(), 3u);
}

// Regression: a transfer window that failed (threw) left the worker running
// and the program ended in std::terminate. The worker is cancelled and
// joined, and the entry point answers -1.
TEST_F(Download, AFailingWindowCancelsAndJoinsTheWorker) {
    // Throws from the window while the worker waits on an instrument that sends nothing, with the
    // 30 s time-out that params() sets by default.
    struct FailingWindowHost : TransferHost {
        void runTransfer(LvWindow*, std::string_view, ui::TransferMonitor&) override {
            throw std::runtime_error("the window cannot be shown");
        }
    } failing;
    // While it lives, the failing host takes the place of m_host.
    const ui::InstalledHost installed(failing);
    DownloadParams p = params(0);
    const auto start = Clock::now();
    EXPECT_EQ(run(0, p), -1);
    // Nothing is played, so only a cancel ends the worker before its 30 s time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "the silent port is not waited out";
    EXPECT_EQ(jobSize(), -1);
}

TEST(DownloadWindow, EchoKeepsElevenLinesAndTheCountdownWaitsTenSeconds) {
    // Twelve echoes leave only "L12\r\n" in the box.
    Window window(50.0);
    for (int i = 1; i <= 12; ++i) {
        window.echo("L" + std::to_string(i));
    }
    EXPECT_EQ(window.echoText(), "L12\r\n");
    EXPECT_EQ(window.statusText(), "Elapsed: 00:00");
    Window shortTimeout(5.0);
    EXPECT_EQ(shortTimeout.statusText(), "Elapsed: 00:00")
        << "the countdown shows only after ten seconds without progress";
}

}  // namespace
}  // namespace linvale::download
