/*
 * Exercises the download and upload commands of linvale-cli over a pseudo-terminal whose far end
 * plays the instrument. Instrument opens a raw pty pair, keeps the master descriptor, closes the
 * slave and hands its name to the command as --port. One background thread then either writes
 * fixed bytes or answers line by line as the RC-1 does. DownloadCli runs the command in-process
 * with empty input, captures its standard output and error, and checks the files left in a
 * temporary folder. The sender thread must be joined, by join() or the destructor, before
 * `received` is read or the master is closed.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cli.h"
#include "linvale/test/scratch.h"

namespace linvale::cli {
namespace {

namespace fs = std::filesystem;

// The instrument end of a pseudo-terminal, sending after a short pause.
class Instrument {
  public:
    // cfmakeraw puts the line in raw mode, so CR, LF and every other byte pass unchanged and
    // nothing is echoed. The slave is closed at once because the command reopens the pty by its
    // name. If openpty fails, the failure is recorded, m_master stays -1 and m_path is empty.
    Instrument() {
        int slave = -1;
        char name[256] = {};
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&m_master, &slave, name, &raw, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
        }
        ::close(slave);
        m_path = name;
    }
    // The join comes first so that the sender thread has finished with m_master before it is
    // closed; after sendAndHangUp the thread has already closed it and set it to -1.
    ~Instrument() {
        if (m_sender.joinable()) {
            m_sender.join();
        }
        if (m_master >= 0) {
            ::close(m_master);
        }
    }
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;
    const std::string& path() const { return m_path; }
    // Plays an RC-1 recorder: "A" for every line it wants, until "EOF".
    void recorder() {
        // The thread writes "A" to ask for the first line, then reads one byte at a time, polling
        // 10 ms at a time. The idle counter is never reset, so 500 empty polls in all, about 5 s,
        // end the loop.
        m_sender = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::string line;
            if (::write(m_master, "A", 1) != 1) {
                return;
            }
            for (int idle = 0; idle < 500;) {
                pollfd p{m_master, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0) {
                    ++idle;
                    continue;
                }
                char c = 0;
                if (::read(m_master, &c, 1) != 1) {
                    return;
                }
                line += c;
                // A line is complete only on CR LF; a lone CR inside a line stays part of it.
                if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
                    received += line;
                    // "EOF\r\n" is recorded but not acknowledged, and a failed write of the next
                    // "A" also ends the thread.
                    if (line == "EOF\r\n" || ::write(m_master, "A", 1) != 1) {
                        return;
                    }
                    line.clear();
                }
            }
        });
    }
    void join() {
        if (m_sender.joinable()) {
            m_sender.join();
        }
    }
    // This is written by the sender thread, so read it only after join().
    std::string received;
    // The 200 ms pause lets the command open the port before the bytes arrive; all bytes go out in
    // one write.
    void sendLater(std::string bytes) {
        m_sender = std::thread([this, bytes = std::move(bytes)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (::write(m_master, bytes.data(), bytes.size()) < 0) {
                ADD_FAILURE() << "write failed";
            }
        });
    }

    // Sends `bytes`, then hangs up as an unplugged cable does.
    void sendAndHangUp(std::string bytes) {
        // After writing, the thread waits 300 ms and then closes the master, which the command
        // sees as the line going away mid-transfer. Setting -1 stops the destructor from closing
        // the descriptor again.
        m_sender = std::thread([this, bytes = std::move(bytes)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (::write(m_master, bytes.data(), bytes.size()) < 0) {
                ADD_FAILURE() << "write failed";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::close(m_master);
            m_master = -1;
        });
    }

  private:
    int m_master = -1;
    std::string m_path;
    std::thread m_sender;
};

class DownloadCli : public ::testing::Test {
  protected:
    std::string path(const char* name) const { return (m_dir / name).string(); }
    // Runs the command with an empty input stream and returns its exit status. Status 0 means
    // success, 1 a failed transfer and 2 a usage error, as the tests below show.
    static int cli(const std::vector<std::string>& args, std::string& out, std::string& err) {
        std::istringstream in;
        std::ostringstream o;
        std::ostringstream e;
        const int status = run(args, in, o, e, false);
        out = o.str();
        err = e.str();
        return status;
    }
    test::TempDir m_dir;
};

// The two MI lines become job points. The command prints the record count "2" and keeps the bytes
// it received in day.raw, named after the -o file. With --dist M, "2,MI,1100,1000,100,CTRL"
// becomes "MP,2,,1100.0000,1000.0000,100.0000,CTRL".
TEST_F(DownloadCli, Rc1DownloadIntoAJob) {
    Instrument instrument;
    instrument.sendLater("1,MI,1000,1000,100,CTRL\r\n2,MI,1100,1000,100,CTRL\r\nEOF\r\n");
    std::string out;
    std::string err;
    const int status =
        cli({"download", "--port", instrument.path(), "--baud", "9600", "--instrument", "RC-1",
             "-o", path("day.lvj"), "--dist", "M", "--log", path("reproc.txt")},
            out, err);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(out, "2\n");
    EXPECT_TRUE(fs::exists(path("day.raw"))) << "the capture file beside the job";
    std::ifstream job(path("day.lvj"), std::ios::binary);
    std::stringstream text;
    text << job.rdbuf();
    EXPECT_NE(text.str().find("MP,2,,1100.0000,1000.0000,100.0000,CTRL\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(path("reproc.txt"))) << "the received job is calculated";
}

// Regression: the alternative end markers of internal data (14 characters)
// were copied into their 13-byte field and spilled into the line
// terminator; the download then ended on "EO T" and a CR. The markers reach
// the download whole: "EO T" and CR alone end nothing, "EO T\r\n" does.
TEST_F(DownloadCli, VxgInternalDataEndsOnItsAlternativeMarker) {
    Instrument instrument;
    instrument.sendLater(
        "02-05-21 13:15:30 a CO,first\r\nEO T\rX\r\n02-05-21 13:15:31 a CO,second\r\n"
        "EO T\r\n02-05-21 13:15:32 a CO,after the end\r\n");
    std::string out;
    std::string err;
    const int status = cli({"download", "--port", instrument.path(), "--instrument", "VX-G",
                            "--data-format", "Internal Data", "-o", path("internal.lvj"), "--log",
                            path("reproc.txt"), "--timeout", "5"},
                           out, err);
    ASSERT_EQ(status, 0) << err;
    // "EO T\rX" is no end marker and no record, so it counts as the unreadable line. Reading stops
    // at "EO T\r\n", so the line after it is never counted.
    EXPECT_EQ(out, "3\n") << "first, the unreadable line and second";
    std::ifstream capture(path("internal.raw"), std::ios::binary);
    std::stringstream text;
    text << capture.rdbuf();
    // The capture holds what came before the marker, not the marker itself nor anything after it.
    EXPECT_EQ(text.str(),
              "02-05-21 13:15:30 a CO,first\r\nEO T\rX\r\n02-05-21 13:15:31 a CO,second\r\n");
}

// HOME points at the temporary folder, so compchk.txt lands in m_dir/linvale. Only 1001 reaches
// the recorder, and the final "EOF" ends the exchange.
TEST_F(DownloadCli, UploadToTheRc1) {
    std::ofstream(path("job.lvj"), std::ios::binary)
        << "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Metres\r\n"
           "MP,1001,,100.0000,200.0000,10.0000,\r\nMP,A7,,1.0000,2.0000,3.0000,X\r\n";
    Instrument instrument;
    instrument.recorder();
    std::string out;
    std::string err;
    int status = 0;
    {
        // The program's folder for compchk.txt.
        const test::ScopedEnv home({{"HOME", m_dir.path().c_str()}});
        status = cli({"upload", path("job.lvj"), "--port", instrument.path(), "--instrument",
                      "RC-1", "--log", path("reproc.txt")},
                     out, err);
    }
    // Joining first ensures the recorder thread has stopped writing `received`.
    instrument.join();
    ASSERT_EQ(status, 0) << err;
    EXPECT_TRUE(fs::exists(m_dir / "linvale" / "compchk.txt"));
    EXPECT_EQ(instrument.received, "1001,100.0000,200.0000,10.0000, \r\nEOF\r\n")
        << "A7 is no number: the RC-1 cannot take it";
    EXPECT_NE(err.find("1 point name(s) the RC-1 cannot take"), std::string::npos) << err;
    // An unknown instrument is a usage error (status 2), reported before the port COM1 is touched.
    EXPECT_EQ(cli({"upload", path("job.lvj"), "--port", "COM1", "--instrument", "VX-Q"}, out, err),
              2);
}

// A cable pulled during a download: the command fails, and says where the
// lines that arrived are kept.
TEST_F(DownloadCli, UnpluggedDownloadKeepsWhatArrived) {
    // A hang-up after one line gives status 1 and no count on standard output. No job is written,
    // but day.raw is kept and its path is named in the error.
    Instrument instrument;
    instrument.sendAndHangUp("1,MI,1000,1000,100,CTRL\r\n");
    std::string out;
    std::string err;
    const int status = cli({"download", "--port", instrument.path(), "--instrument", "RC-1", "-o",
                            path("day.lvj"), "--timeout", "5"},
                           out, err);
    instrument.join();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("The data received is kept in \"" + path("day.raw") + "\"."),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::exists(path("day.raw")));
    EXPECT_FALSE(fs::exists(path("day.lvj")));
}

TEST_F(DownloadCli, FailuresAndUsage) {
    std::string out;
    std::string err;
    // Without --baud the VX-C line is opened at 4800 baud. The error carries code -3 after the
    // waiting line.
    EXPECT_EQ(cli({"download", "--port", "/dev/no-such-port", "--instrument", "VX-C", "-o",
                   path("x.lvj")},
                  out, err),
              1);
    // Without a terminal one line says what the command waits for.
    EXPECT_EQ(err,
              "linvale-cli: waiting for the VX-C on /dev/no-such-port at 4800 baud (at most 50 s "
              "without data; Ctrl+C cancels)\n"
              "linvale-cli: error: Error opening com port. Make sure the correct port is "
              "selected. (code -3)\n");
    EXPECT_EQ(out, "");
    // Statuses of 2 mark usage errors: an unknown instrument, a data format the VX-A lacks, and an
    // extra argument to "ports".
    EXPECT_EQ(
        cli({"download", "--port", "COM1", "--instrument", "VX-Z", "-o", path("x.lvj")}, out, err),
        2);
    EXPECT_EQ(cli({"download", "--port", "COM1", "--instrument", "VX-A", "--data-format",
                   "Internal Data", "-o", path("x.lvj")},
                  out, err),
              2);
    EXPECT_EQ(cli({"ports", "extra"}, out, err), 2);
    EXPECT_EQ(cli({"ports"}, out, err), 0);
}

}  // namespace
}  // namespace linvale::cli
