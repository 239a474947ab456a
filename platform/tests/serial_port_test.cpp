/*
 * Tests the serial port layer against a pseudo-terminal, so no hardware is needed.
 * devicePathForPort is checked as a mapping from port names to device files, with an environment
 * override. SerialPort is opened on the terminal's port side for each line mode and speed, and its
 * settings are read back with tcgetattr through descriptor(). Reads, writes, a drain and a hang-up
 * are then driven from the master side.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "linvale/platform/serial_port.h"

namespace linvale::platform {
namespace {

// A pseudo-terminal: the port side is what a transfer opens, the master
// side plays the instrument.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        int slave = -1;
        char name[256] = {};
        // openpty returns both ends' descriptors and writes the port side's path into name; on
        // failure m_master stays -1 and the path stays empty.
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        m_path = name;
        ::close(slave);  // the port opens it again by name
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& path() const { return m_path; }
    // ASSERT_ inside a void member ends only this function on failure, not the whole test.
    void send(const std::string& bytes) const {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The port side sees closing the master as a hang-up; m_master is reset so the destructor does
    // not close it a second time.
    void hangUp() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

  private:
    int m_master = -1;
    std::string m_path;
};

TEST(SerialPortNames, MapToDevices) {
    // COM numbers start at 1 and serial devices at 0, so COM1 maps to ttyS0 and COM4 to ttyS3. USB
    // and ACM keep their number, and a full device path passes through unchanged.
    EXPECT_EQ(devicePathForPort("COM1"), "/dev/ttyS0");
    EXPECT_EQ(devicePathForPort("COM4"), "/dev/ttyS3");
    EXPECT_EQ(devicePathForPort("USB0"), "/dev/ttyUSB0");
    EXPECT_EQ(devicePathForPort("ACM2"), "/dev/ttyACM2");
    EXPECT_EQ(devicePathForPort("/dev/pts/7"), "/dev/pts/7");
    ::setenv("LINVALE_PORT_COM2", "/dev/pts/42", 1);
    EXPECT_EQ(devicePathForPort("COM2"), "/dev/pts/42");
    ::unsetenv("LINVALE_PORT_COM2");
}

TEST(SerialPort, OpensExclusivelyWithTheLineMode) {
    PseudoTerminal pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.path(), 19200, SerialPort::LineMode::Plain),
              SerialPort::OpenResult::Ok);
    termios config{};
    ASSERT_EQ(::tcgetattr(port.descriptor(), &config), 0);
    EXPECT_EQ(::cfgetospeed(&config), B19200);
    // Plain mode means 8 data bits, no parity, one stop bit and no software flow control.
    EXPECT_EQ(config.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(config.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(config.c_iflag & (IXON | IXOFF), 0u);

    SerialPort second;
    EXPECT_EQ(second.open(pty.path(), 19200, SerialPort::LineMode::Plain),
              SerialPort::OpenResult::CannotOpen)
        << "a port in use by another transfer";
    port.close();

    ASSERT_EQ(port.open(pty.path(), 4800, SerialPort::LineMode::XonXoff),
              SerialPort::OpenResult::Ok);
    ASSERT_EQ(::tcgetattr(port.descriptor(), &config), 0);
    EXPECT_EQ(config.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    // 17 and 19 are the ASCII DC1 and DC3 codes, used as XON and XOFF.
    EXPECT_EQ(config.c_cc[VSTART], 17);
    EXPECT_EQ(config.c_cc[VSTOP], 19);
    EXPECT_EQ(::cfgetospeed(&config), B4800);
    port.close();

    // Flow control on output only: DC3 from the other side pauses us, we
    // never pause it.
    ASSERT_EQ(port.open(pty.path(), 9600, SerialPort::LineMode::XonXoffOutput),
              SerialPort::OpenResult::Ok);
    ASSERT_EQ(::tcgetattr(port.descriptor(), &config), 0);
    EXPECT_EQ(config.c_iflag & (IXON | IXOFF | IXANY), static_cast<tcflag_t>(IXON));
    EXPECT_EQ(config.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(config.c_cc[VSTART], 17);
    EXPECT_EQ(config.c_cc[VSTOP], 19);
    EXPECT_EQ(::cfgetospeed(&config), B9600);
    port.close();

    // Speed 0 with Keep changes nothing, so the 9600 speed and the input flags set by the previous
    // open must still be there.
    ASSERT_EQ(port.open(pty.path(), 0, SerialPort::LineMode::Keep), SerialPort::OpenResult::Ok);
    termios kept{};
    ASSERT_EQ(::tcgetattr(port.descriptor(), &kept), 0);
    EXPECT_EQ(::cfgetospeed(&kept), B9600) << "the port is left as it was";
    EXPECT_EQ(kept.c_iflag, config.c_iflag);
    port.close();

    // 1234 is not a speed termios offers, so the device opens but configuring it fails.
    EXPECT_EQ(port.open(pty.path(), 1234, SerialPort::LineMode::Plain),
              SerialPort::OpenResult::ConfigurationFailed);
    EXPECT_EQ(port.open("/dev/no-such-port", 4800, SerialPort::LineMode::Plain),
              SerialPort::OpenResult::CannotOpen);
}

TEST(SerialPort, ReadsWithTimeOutsAndSeesTheHangUp) {
    PseudoTerminal pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.path(), 9600, SerialPort::LineMode::Plain), SerialPort::OpenResult::Ok);
    // Both timeouts are 200 ms; the elapsed-time check below allows down to 150 ms for timer
    // slack.
    port.setTimeouts(200, 200);
    char buffer[16];
    std::size_t got = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), SerialPort::IoResult::TimedOut);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

    // Passing the length keeps the embedded NUL in the string; the read must return all three
    // bytes.
    pty.send(std::string("A\0B", 3));
    ASSERT_EQ(port.read(buffer, sizeof buffer, got), SerialPort::IoResult::Ok);
    EXPECT_EQ(std::string(buffer, got), std::string("A\0B", 3)) << "bytes arrive untouched";

    ASSERT_EQ(port.write("XY\r\n", 4), SerialPort::IoResult::Ok);
    EXPECT_EQ(port.drain(1000), SerialPort::IoResult::Ok);

    // Once the master is closed, a read reports HungUp instead of timing out.
    pty.hangUp();
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), SerialPort::IoResult::HungUp);
}

}  // namespace
}  // namespace linvale::platform
