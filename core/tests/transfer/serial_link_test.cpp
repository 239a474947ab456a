/*
 * Tests the serial link functions against a simulated instrument on a pseudo-terminal: opening a
 * port, reading until an expected text, and sending checksummed frames that the instrument refuses
 * or acknowledges line by line. The fixture installs a host that keeps message texts, clears the
 * cancel request before and after each test, and opens COM7 in plain line mode with 300 ms
 * time-outs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "linvale/platform/ui_host.h"
#include "transfer/serial_link.h"
#include "transfer/simulated_instrument.h"

namespace linvale::link {
namespace {

using Clock = std::chrono::steady_clock;

// A host that keeps the messages instead of printing them.
class QuietHost : public ui::Host {
  public:
    std::vector<std::string> messages;
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.text);
        return ui::Answer::Ok;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
};

class SerialLink : public ::testing::Test {
  protected:
    void SetUp() override {
        m_previous = ui::setHost(&m_host);
        cancelRequest() = 0;
        ASSERT_EQ(open(LV_LINE_PLAIN), 0);
        m_port.setTimeouts(300, 300);
    }
    void TearDown() override {
        ui::setHost(m_previous);
        cancelRequest() = 0;
    }
    // The environment maps COM7 to the instrument's path only during OpenPort; the port is closed
    // first so a second open in one test starts afresh.
    int open(int lineMode, const char* baud = "9600") {
        PortSettings settings;
        std::memset(&settings, 0, sizeof settings);
        std::strncpy(settings.port, "COM7", sizeof settings.port - 1);
        std::strncpy(settings.baud, baud, sizeof settings.baud - 1);
        ::setenv("LINVALE_PORT_COM7", m_instrument.path().c_str(), 1);
        m_port.close();
        const int result = OpenPort(settings, lineMode, m_port);
        ::unsetenv("LINVALE_PORT_COM7");
        return result;
    }

    test::SimulatedInstrument m_instrument;
    platform::SerialPort m_port;
    QuietHost m_host;
    ui::Host* m_previous = nullptr;
};

TEST(FrameChecksum, Examples) {
    // The expectations fit a byte sum taken mod 64 plus 32: "A,01," sums to 65 + 44 + 48 + 49 + 44
    // = 250, 250 % 64 = 58, and 58 + 32 = 90, 'Z'.
    EXPECT_EQ(FrameChecksum("A,01,"), 'Z');
    EXPECT_EQ(InstFrame('A', "01"), "A,01,Z,\r\n");
    // With no data the checksum covers "Z,": 90 + 44 = 134, 134 % 64 = 6, and 6 + 32 = 38, '&'.
    EXPECT_EQ(InstFrame('Z', ""), "Z,&,\r\n");
    // Each 0xB0 counts as -80 where char is signed, so the sum is -160; in C++ -160 % 64 is -32,
    // and -32 + 32 gives 0.
    EXPECT_EQ(FrameChecksum("\xB0\xB0"), static_cast<char>((-160 % 64) + 32)) << "signed bytes";
}

TEST_F(SerialLink, OpenPortCodes) {
    EXPECT_EQ(open(LV_LINE_PLAIN, "x9600"), -1) << "a rate that is no number";
    EXPECT_EQ(open(LV_LINE_XONXOFF, "19200"), 0);
    PortSettings missing;
    std::memset(&missing, 0, sizeof missing);
    std::strncpy(missing.port, "COM99", sizeof missing.port - 1);
    std::strncpy(missing.baud, "4800", sizeof missing.baud - 1);
    platform::SerialPort other;
    // No LINVALE_PORT_COM99 is set, so the port cannot be opened and the code is -3.
    EXPECT_EQ(OpenPort(missing, LV_LINE_PLAIN, other), -3);
}

TEST_F(SerialLink, ReadPortFindsTheExpectedTextAfterOtherBytes) {
    m_instrument.send(std::string("x\0A", 3));
    std::string reply;
    // The reply keeps the bytes that came before the expected text.
    EXPECT_EQ(ReadPort(m_port, reply, Deadline(5), "A"), 0);
    EXPECT_EQ(reply, "xA") << "a zero byte adds nothing";
}

TEST_F(SerialLink, ReadPortRefusesALongAnswer) {
    m_instrument.send(std::string(21, 'q'));
    std::string reply;
    // 21 bytes arrive without the CR LF; the answer is refused with -1 and shown once as a
    // message.
    EXPECT_EQ(ReadPort(m_port, reply, Deadline(5), "\r\n"), -1);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], "WHAT IS THIS? " + std::string(21, 'q'));
}

TEST_F(SerialLink, ReadPortEndsOnDeadlineCancelAndHangUp) {
    std::string reply;
    auto start = Clock::now();
    EXPECT_EQ(ReadPort(m_port, reply, Deadline(1), "\r\n"), -4);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

    std::thread cancel([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelRequest() = 1;
    });
    start = Clock::now();
    EXPECT_EQ(ReadPort(m_port, reply, Deadline(60), "\r\n"), -7);
    // 200 ms until the request, at most one 300 ms read time-out set in SetUp, and 500 ms of
    // slack.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200 + 300 + 500))
        << "within one read time-out of the request";
    cancel.join();
    cancelRequest() = 0;

    // Closing the master side gives the port a hang-up, which ReadPort reports as -1.
    m_instrument.hangUp();
    EXPECT_EQ(ReadPort(m_port, reply, Deadline(60), "\r\n"), -1) << "a pulled cable";
}

TEST_F(SerialLink, FramesAreSentAgainUntilAcknowledged) {
    const std::string frame = InstFrame('G', "1,1000.000,2000.000,100.000,CODE");
    // The first line gets the refusal reply and the second the acknowledgement, so the frame goes
    // out twice.
    m_instrument.answerLines({"\x15\r\n", "\x06\r\n"});
    EXPECT_EQ(SendQuarnInstStr(m_port, frame, Deadline(10), 5), 0);
    m_instrument.join();
}

TEST_F(SerialLink, FiveRefusalsFailTheFrame) {
    const std::string frame = InstFrame('A', "01");
    m_instrument.answerLines(
        {"\x15\r\n", "\x15\r\n", "\x15\r\n", "\x15\r\n", "\x15\r\n", "\x06\r\n"});
    EXPECT_EQ(SendQuarnInstStr(m_port, frame, Deadline(10), 5), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto frames = m_instrument.received();
    EXPECT_EQ(frames.size(), 5u);
    for (const auto& f : frames) {
        EXPECT_EQ(f, "A,01,Z,\r\n");
    }
}

}  // namespace
}  // namespace linvale::link
