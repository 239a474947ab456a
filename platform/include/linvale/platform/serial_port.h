// Serial ports on POSIX: names, exclusive opening, the line modes of the
// transfers and reads and writes limited by time-outs (poll, never a busy
// loop).
//
// Port names: "COMn" is /dev/ttyS(n-1), "USBn" /dev/ttyUSBn, "ACMn"
// /dev/ttyACMn, a name beginning with "/" is a device path; the environment
// variable LINVALE_PORT_<NAME> (for example LINVALE_PORT_COM1=/dev/pts/4)
// overrides the mapping of a name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace linvale::platform {

std::string devicePathForPort(std::string_view name);

struct PortInfo {
    std::string name;    // the name to give to a transfer ("COM1", "USB0", ...)
    std::string device;  // the device path
};
// The serial ports present: /dev/ttyS* that answer as serial ports,
// /dev/ttyUSB*, /dev/ttyACM*.
std::vector<PortInfo> listPorts();

class SerialPort {
  public:
    // How the port is configured on opening.
    enum class LineMode {
        XonXoff,  // software flow control both ways (DC1/DC3), 8N1, the given rate
        // Software flow control on output only: the other side's DC3 pauses
        // our sending and DC1 resumes it, we never send DC1/DC3 ourselves;
        // no hardware flow control, DTR and RTS off; 8N1, the given rate.
        XonXoffOutput,
        Plain,  // no flow control, 8N1, the given rate
        Keep    // the current configuration read and written back unchanged
    };
    enum class OpenResult { Ok, CannotOpen, ConfigurationFailed };
    enum class IoResult { Ok, TimedOut, Failed, HungUp };

    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device of a port name for reading and writing, exclusively
    // (TIOCEXCL and an advisory lock), as an existing device.
    OpenResult open(std::string_view portName, int baud, LineMode mode);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    int lastError() const { return m_errno; }

    // Per-call time-outs in milliseconds; 0 means no limit.
    void setTimeouts(int readMs, int writeMs) {
        m_readTimeout = readMs;
        m_writeTimeout = writeMs;
    }

    // Reads at most `size` bytes of what has arrived, waiting up to the read
    // time-out for the first. `got` is 0 on a time-out. An end of file or a
    // hang-up of the other side is HungUp.
    IoResult read(char* buffer, std::size_t size, std::size_t& got);
    // Writes everything, the whole call limited by the write time-out;
    // `written` (when given) tells how much went out.
    IoResult write(const char* data, std::size_t size, std::size_t* written = nullptr);
    // Waits until the transmit queue is empty, at most `timeoutMs`.
    IoResult drain(int timeoutMs);
    // Discards what waits in the transmit queue.
    void purgeOutput();
    // Switches the software flow control.
    bool setSoftwareFlowControl(bool on);

    static bool baudSupported(int baud);

  private:
    int m_fd = -1;
    int m_errno = 0;
    int m_readTimeout = 0;
    int m_writeTimeout = 0;
};

}  // namespace linvale::platform
