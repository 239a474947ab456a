// The serial upload end to end over a pseudo-terminal against a simulated
// instrument: the lines, the flow control, a stalled line, a hang-up, a
// cancel, a missing port and the temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "linvale/test/scratch.h"
#include "serial_upload.h"
#include "transfer/simulated_instrument.h"

namespace tagsmith {
namespace {

using Clock = std::chrono::steady_clock;
using linvale::test::SimulatedInstrument;

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

const std::string kText =
    "  DEFAULT\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n";

// Waits until `done` holds, at most `ms`.
template <typename F>
bool waitFor(F done, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The instrument sends XOFF once the port is set up to obey it; the
// terminal layer takes it in a moment later.
void pause(SimulatedInstrument& instrument) {
    instrument.send(std::string(1, kXoff));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The port's input flags as the next program to open it finds them.
tcflag_t inputFlags(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios config{};
    ::tcgetattr(fd, &config);
    ::close(fd);
    return config.c_iflag;
}

TEST(SerialUpload, EveryLineArrivesWithCrLf) {
    SimulatedInstrument instrument;
    instrument.collect();
    SerialUpload upload(kText);
    ASSERT_TRUE(upload.openPort(instrument.path(), 4800));
    upload.start();
    EXPECT_EQ(upload.wait(), UploadStatus::Done);
    EXPECT_EQ(upload.progress(), 100);
    ASSERT_TRUE(waitFor([&] { return instrument.collected().size() >= kText.size(); }));
    EXPECT_EQ(instrument.collected(), kText);
    // Output flow control only: the port never pauses the instrument.
    EXPECT_EQ(inputFlags(instrument.path()) & (IXON | IXOFF), static_cast<tcflag_t>(IXON));

    // Line ends of any kind go out as CR LF.
    EXPECT_EQ(SerialUpload::lines("a\nb\r\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(SerialUpload, XoffPausesAndXonResumes) {
    SimulatedInstrument instrument;
    SerialUpload upload(kText);
    ASSERT_TRUE(upload.openPort(instrument.path(), 4800));
    pause(instrument);
    instrument.collect();
    upload.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(instrument.collected(), "") << "nothing goes out while paused";
    EXPECT_FALSE(upload.finished());
    EXPECT_EQ(upload.progress(), 0);
    instrument.send(std::string(1, kXon));
    EXPECT_EQ(upload.wait(), UploadStatus::Done);
    ASSERT_TRUE(waitFor([&] { return instrument.collected().size() >= kText.size(); }));
    EXPECT_EQ(instrument.collected(), kText);
}

TEST(SerialUpload, ALineThatDoesNotLeaveInTimeIsATransferError) {
    SimulatedInstrument instrument;
    SerialUpload upload(kText);
    upload.setBaseTimeout(100);
    ASSERT_TRUE(upload.openPort(instrument.path(), 4800));
    pause(instrument);
    const auto started = Clock::now();
    upload.start();
    EXPECT_EQ(upload.wait(), UploadStatus::TransferError);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // The first line "  DEFAULT" + CR LF: 11 bytes × 10 ms + 100 ms.
    EXPECT_GE(took.count(), 200);
    EXPECT_LT(took.count(), 2000);
    EXPECT_EQ(upload.progress(), 0);
    EXPECT_EQ(uploadMessage(upload.status()), "Transfer Error");
}

TEST(SerialUpload, AHangUpIsATransferError) {
    SimulatedInstrument instrument;
    SerialUpload upload(kText);
    ASSERT_TRUE(upload.openPort(instrument.path(), 4800));
    instrument.hangUp();
    upload.start();
    EXPECT_EQ(upload.wait(), UploadStatus::TransferError);

    // A hang-up while a line waits for XON: the line has not gone.
    SimulatedInstrument paused;
    SerialUpload waiting(kText);
    ASSERT_TRUE(waiting.openPort(paused.path(), 4800));
    pause(paused);
    waiting.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    paused.hangUp();
    EXPECT_EQ(waiting.wait(), UploadStatus::TransferError);
    EXPECT_EQ(waiting.progress(), 0);
}

TEST(SerialUpload, CancelStopsAfterTheLineBeingSent) {
    SimulatedInstrument instrument;
    SerialUpload upload(kText);
    ASSERT_TRUE(upload.openPort(instrument.path(), 4800));
    pause(instrument);
    instrument.collect();
    upload.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    upload.cancel();
    instrument.send(std::string(1, kXon));
    EXPECT_EQ(upload.wait(), UploadStatus::Cancelled);
    EXPECT_EQ(uploadMessage(upload.status()), "Transfer Canceled By User.");
    EXPECT_EQ(upload.progress(), static_cast<int>(11 * 100 / kText.size()));
    EXPECT_TRUE(waitFor([&] { return instrument.collected().size() >= 11; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(instrument.collected(), "  DEFAULT\r\n") << "the instrument keeps a partial list";
}

TEST(SerialUpload, AMissingPortCannotBeOpened) {
    SerialUpload upload(kText);
    EXPECT_FALSE(upload.openPort("/dev/no-such-port", 4800));
    SimulatedInstrument instrument;
    EXPECT_FALSE(upload.openPort(instrument.path(), 1234)) << "a rate the port does not have";
}

TEST(UploadFile, HoldsTheBraceTextAndIsRemovedInEveryCase) {
    linvale::test::TempDir dir;
    CodeList list;
    list.directory = dir.path().string();
    list.target = 0;
    list.root.label = "SITE";
    CodeListNode a{"A", newItem(1), {}};
    a.item.firstText = "A";
    CodeListNode x{"X", newItem(0), {}};
    x.item.firstText = "X";
    x.item.secondText = "Y";
    a.children.push_back(x);
    list.root.children.push_back(a);
    const auto temp = dir / "QuarnVX-D.tmp";
    {
        UploadFile file;
        ASSERT_EQ(file.prepare(list), UploadFile::Status::Ok);
        EXPECT_EQ(file.path(), temp);
        EXPECT_EQ(file.contents(), kText);
        EXPECT_TRUE(std::filesystem::exists(temp));
    }
    EXPECT_FALSE(std::filesystem::exists(temp));

    list.directory = (dir / "missing").string();
    UploadFile file;
    EXPECT_EQ(file.prepare(list), UploadFile::Status::CannotCreate);
    EXPECT_EQ(file.message(),
              "Failed to create file \"" + (dir / "missing" / "QuarnVX-D.tmp").string() + "\".");
}

}  // namespace
}  // namespace tagsmith
