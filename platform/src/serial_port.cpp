/*
 * Maps port names to device paths, lists the serial devices under /dev, and opens and drives one
 * port. open takes the device exclusively and sets raw 8N1 with the chosen flow control, leaving
 * the descriptor non-blocking. read and write then wait in poll against one Limit per call and
 * transfer what is ready, and errors are kept in m_errno.
 */
#include "linvale/platform/serial_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace linvale::platform {

namespace {

// The number after a prefix ("COM3" -> 3), or -1.
int numberAfter(std::string_view name, std::string_view prefix) {
    // The prefix must match with its case as given and be followed by at least one character:
    // ("COM3", "COM") gives 3, while "COM", "COMx" and "com3" give -1.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    int value = 0;
    for (const char c : name.substr(prefix.size())) {
        // Stops before the multiplication can overflow an int: once the value passes 100000, any
        // further digit gives -1.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000) {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

speed_t speedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

// Milliseconds left of a time limit (0 = none: -1 for poll).
class Limit {
  public:
    // A limit of 0 or less means none; the end point is computed once, so every poll in one call
    // shares the same deadline.
    explicit Limit(int ms)
        : m_none(ms <= 0),
          m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    int pollTimeout() const {
        if (m_none) {
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_end - std::chrono::steady_clock::now());
        // Truncated to whole milliseconds and clamped at 0, so an expired limit makes poll return
        // at once.
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

  private:
    bool m_none;
    std::chrono::steady_clock::time_point m_end;
};

// Waits until the descriptor is ready for `events` or the limit passes.
// 1 ready (`revents` set), 0 timed out, -1 failed (`err` set).
int pollFor(int fd, short events, const Limit& limit, short& revents, int& err) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, limit.pollTimeout());
        if (ready > 0) {
            revents = p.revents;
            return 1;
        }
        if (ready == 0) {
            return 0;
        }
        // An interrupted poll is retried with only the time still left, so signals do not stretch
        // the deadline.
        if (errno != EINTR) {
            err = errno;
            return -1;
        }
    }
}

}  // namespace

std::string devicePathForPort(std::string_view name) {
    std::string variable = "LINVALE_PORT_";
    for (const char c : name) {
        // The variable name is the port name in upper case with every other character turned into
        // '_': "com1" looks up LINVALE_PORT_COM1, and "/dev/ttyS0" looks up
        // LINVALE_PORT__DEV_TTYS0.
        variable += std::isalnum(static_cast<unsigned char>(c))
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                        : '_';
    }
    if (const char* override = std::getenv(variable.c_str()); override != nullptr && *override) {
        return override;
    }
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    // COM numbers start at 1: COM1 is /dev/ttyS0, and COM0 falls through to /dev/COM0.
    if (const int n = numberAfter(name, "COM"); n >= 1) {
        return "/dev/ttyS" + std::to_string(n - 1);
    }
    if (const int n = numberAfter(name, "USB"); n >= 0) {
        return "/dev/ttyUSB" + std::to_string(n);
    }
    if (const int n = numberAfter(name, "ACM"); n >= 0) {
        return "/dev/ttyACM" + std::to_string(n);
    }
    // Any other name is taken as a device in /dev, for example "ttyAMA0" gives /dev/ttyAMA0.
    return "/dev/" + std::string(name);
}

std::vector<PortInfo> listPorts() {
    std::vector<PortInfo> ports;
    DIR* dev = ::opendir("/dev");
    if (dev == nullptr) {
        return ports;
    }
    while (const dirent* entry = ::readdir(dev)) {
        const std::string_view name = entry->d_name;
        const std::string device = "/dev/" + std::string(name);
        if (const int n = numberAfter(name, "ttyS"); n >= 0) {
            // Only the ports whose hardware answers.
            const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0) {
                continue;
            }
            int lines = 0;
            // The modem-line query serves only as a test that the device answers as a serial port;
            // the lines read are not used.
            const bool present = ::ioctl(fd, TIOCMGET, &lines) == 0;
            ::close(fd);
            if (present) {
                ports.push_back({"COM" + std::to_string(n + 1), device});
            }
        } else if (const int u = numberAfter(name, "ttyUSB"); u >= 0) {
            ports.push_back({"USB" + std::to_string(u), device});
        } else if (const int a = numberAfter(name, "ttyACM"); a >= 0) {
            ports.push_back({"ACM" + std::to_string(a), device});
        }
    }
    ::closedir(dev);
    // Shorter paths come first, then the paths sort by text, so /dev/ttyS2 comes before
    // /dev/ttyS10.
    std::sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) {
        return a.device.size() != b.device.size() ? a.device.size() < b.device.size()
                                                  : a.device < b.device;
    });
    return ports;
}

bool SerialPort::baudSupported(int baud) {
    return speedOf(baud) != B0;
}

SerialPort::OpenResult SerialPort::open(std::string_view portName, int baud, LineMode mode) {
    close();
    const std::string device = devicePathForPort(portName);
    // O_NONBLOCK keeps open and every later read and write from blocking in the driver; the
    // waiting is done in poll.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_errno = errno;
        return OpenResult::CannotOpen;
    }
    // Exclusive: no second open of the device, and no other program holding
    // it through the same advisory lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        // errno comes from whichever call failed; flock is tried first, so a lock held elsewhere
        // is reported before the exclusive mode is set.
        m_errno = errno;
        ::close(fd);
        return OpenResult::CannotOpen;
    }
    termios config{};
    if (::tcgetattr(fd, &config) != 0) {
        m_errno = errno;
        ::close(fd);
        return OpenResult::ConfigurationFailed;
    }
    // Keep writes back exactly what tcgetattr read and ignores baud, so an unsupported rate fails
    // only in the other modes.
    if (mode != LineMode::Keep) {
        const speed_t speed = speedOf(baud);
        if (speed == B0) {
            m_errno = EINVAL;
            ::close(fd);
            return OpenResult::ConfigurationFailed;
        }
        ::cfmakeraw(&config);
        // After cfmakeraw (no echo, line editing or output processing) the line gets 8 data bits,
        // no parity and one stop bit; CLOCAL ignores the modem-control lines and CREAD enables the
        // receiver.
        config.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | CSTOPB));
        config.c_cflag |= CS8 | CLOCAL | CREAD;
        // All software flow control is cleared first, so Plain ends with none and each XonXoff
        // mode sets only its own bits.
        config.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
        if (mode == LineMode::XonXoff || mode == LineMode::XonXoffOutput) {
            // IXON alone pauses output on a received DC3 and resumes it on DC1; IXOFF also makes
            // the driver send DC3/DC1 itself as its input fills.
            config.c_iflag |= mode == LineMode::XonXoff ? (IXON | IXOFF) : IXON;
            config.c_cc[VSTART] = 17;  // DC1
            config.c_cc[VSTOP] = 19;   // DC3
        }
        // Only this mode clears CRTSCTS; the other modes leave hardware flow control as the port
        // had it.
        if (mode == LineMode::XonXoffOutput) {
            config.c_cflag &= static_cast<tcflag_t>(~CRTSCTS);
        }
        // Reads return at once with whatever is buffered, even nothing, and the waiting is left to
        // poll.
        config.c_cc[VMIN] = 0;
        config.c_cc[VTIME] = 0;
        ::cfsetispeed(&config, speed);
        ::cfsetospeed(&config, speed);
    }
    if (::tcsetattr(fd, TCSANOW, &config) != 0) {
        m_errno = errno;
        ::close(fd);
        return OpenResult::ConfigurationFailed;
    }
    if (mode == LineMode::XonXoffOutput) {
        // A device without modem lines (a pseudo-terminal) has none to lower.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd, TIOCMBIC, &lines);
    }
    m_fd = fd;
    return OpenResult::Ok;
}

void SerialPort::close() {
    // TIOCNXCL lifts the exclusive mode before the descriptor closes; closing also releases the
    // flock lock.
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
}

SerialPort::IoResult SerialPort::read(char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (m_fd < 0) {
        return IoResult::Failed;
    }
    const Limit limit(m_readTimeout);
    for (;;) {
        short revents = 0;
        const int ready = pollFor(m_fd, POLLIN, limit, revents, m_errno);
        if (ready <= 0) {
            return ready == 0 ? IoResult::TimedOut : IoResult::Failed;
        }
        if ((revents & POLLIN) == 0) {
            // POLLHUP or POLLERR without data: the other side is gone.
            return (revents & POLLHUP) != 0 ? IoResult::HungUp : IoResult::Failed;
        }
        // The limit is shared across passes, so a retry after EAGAIN waits only for what remains
        // of the read time-out.
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return IoResult::Ok;
        }
        if (n == 0) {
            return IoResult::HungUp;
        }
        if (errno == EAGAIN || errno == EINTR) {
            continue;
        }
        m_errno = errno;
        // EIO, which a pseudo-terminal gives once its other side has closed, is reported as
        // HungUp.
        return errno == EIO ? IoResult::HungUp : IoResult::Failed;
    }
}

SerialPort::IoResult SerialPort::write(const char* data, std::size_t size, std::size_t* written) {
    std::size_t ignored = 0;
    std::size_t& done = written != nullptr ? *written : ignored;
    done = 0;
    if (m_fd < 0) {
        return IoResult::Failed;
    }
    const Limit limit(m_writeTimeout);
    // A partial write just advances done: if the driver takes 600 of 1000 bytes, the next pass
    // polls again and sends the other 400, all within the one limit.
    while (done < size) {
        short revents = 0;
        const int ready = pollFor(m_fd, POLLOUT, limit, revents, m_errno);
        if (ready <= 0) {
            return ready == 0 ? IoResult::TimedOut : IoResult::Failed;
        }
        // A hang-up or error without POLLOUT means nothing more can be sent; with POLLOUT still
        // set, the write is tried and reports its own error.
        if ((revents & (POLLHUP | POLLERR)) != 0 && (revents & POLLOUT) == 0) {
            return IoResult::HungUp;
        }
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_errno = errno;
            return errno == EIO ? IoResult::HungUp : IoResult::Failed;
        }
    }
    return IoResult::Ok;
}

SerialPort::IoResult SerialPort::drain(int timeoutMs) {
    if (m_fd < 0) {
        return IoResult::Failed;
    }
    // tcdrain has no time limit: ask the driver how much is queued, with a
    // short sleep between questions.
    const Limit limit(timeoutMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0) {
            m_errno = errno;
            return IoResult::Failed;
        }
        if (queued <= 0) {
            return IoResult::Ok;
        }
        // With timeoutMs of 0 or less, pollTimeout is -1 and never 0, so the wait lasts until the
        // queue empties.
        if (limit.pollTimeout() == 0) {
            return IoResult::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void SerialPort::purgeOutput() {
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCOFLUSH);
    }
}

bool SerialPort::setSoftwareFlowControl(bool on) {
    termios config{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &config) != 0) {
        return false;
    }
    // Turning it on sets IXON and IXOFF together, as XonXoff does; turning it off also clears
    // IXANY. The DC1/DC3 characters stay as configured.
    if (on) {
        config.c_iflag |= IXON | IXOFF;
    } else {
        config.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
    }
    return ::tcsetattr(m_fd, TCSANOW, &config) == 0;
}

}  // namespace linvale::platform
