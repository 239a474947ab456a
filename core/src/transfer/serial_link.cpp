/*
 * Implements the serial link shared by downloads and uploads: the lock-guarded deadline, the
 * pairing of a transfer window with a worker thread, result codes turned into text for the
 * thread's last error, port opening, reply reading and the framed, acknowledged send.
 * SendQuarnInstStr builds on ReadPort. Both test the cancel request and the deadline on every
 * step, so a Cancel or a time-out ends them at the next step. runOnWorker is the one place where a
 * worker is started and joined, and the worker marks the window finished when its protocol
 * returns.
 */
#include "transfer/serial_link.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "linvale/platform/trace.h"
#include "linvale/platform/ui_host.h"
#include "model/library_state.h"
#include "model/status.h"

namespace linvale::link {

std::atomic<int>& cancelRequest() {
    return libraryState().cancelRequest;
}

// Clamping keeps the conversion to long long in range. A negative time-out makes the deadline now,
// so it has passed at once, and a time-out of 20000.9 gives 20000 seconds.
void Deadline::renew() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Whole seconds, however long the caller's time-out (a float of the C
    // API) is: at most about 68 years.
    const double seconds = m_timeout < 0.0 ? 0.0 : (m_timeout > 2.0e9 ? 2.0e9 : m_timeout);
    m_at = Clock::now() + std::chrono::seconds(static_cast<long long>(seconds));
}

bool Deadline::passed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return Clock::now() >= m_at;
}

// Truncates toward zero: with 1.9 seconds left it reports 1.
long Deadline::secondsLeft() const {
    std::lock_guard<std::mutex> guard(m_lock);
    const Clock::time_point now = Clock::now();
    return now < m_at ? static_cast<long>(
                            std::chrono::duration_cast<std::chrono::seconds>(m_at - now).count())
                      : 0L;
}

int runOnWorker(LvWindow* owner, std::string_view title, TransferWindow& window,
                const std::function<int()>& protocol) {
    // Written by the worker and read only after the join, which orders the write before the read.
    int result = kFailed;
    std::thread worker;
    try {
        // An exception from the protocol becomes kFailed, and setFinished runs either way, so the
        // window always learns the worker is done.
        worker = std::thread([&] {
            try {
                result = protocol();
            } catch (...) {
                result = kFailed;
            }
            window.setFinished();
        });
    } catch (const std::system_error&) {
        return kFailed;
    }
    // Joins on every way out, also when the window throws.
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) {
                // Setting the cancel request first makes the worker stop at its next step, so the
                // join does not wait out the whole transfer.
                cancelRequest() = 1;
                thread.join();
            }
        }
    } join{worker};
    ui::host().runTransfer(owner, title, window);
    // The normal join; afterwards Join finds the thread not joinable and does nothing.
    worker.join();
    return result;
}

std::string describeResult(int code, const PortSettings* port) {
    const std::string name =
        port != nullptr ? std::string(platform::fieldText(port->port)) : std::string();
    switch (code) {
        case kOk:
            return "";
        case kFailed:
            return "the transfer failed: a read or write of the port, its set-up or the storing "
                   "of the data failed, or the other side hung up";
        case kCannotOpen:
            return "the port '" + name + "' cannot be opened (" +
                   platform::devicePathForPort(name) + ")";
        case kTimedOut:
            return "no answer before the time-out";
        case LV_DL_CAPTURE_FAILED:
            return "the capture file cannot be created or written";
        case kCancelled:
            return "the transfer was cancelled";
        case LV_DL_TIMEOUTS_FAILED:
            return "the port's time-outs cannot be set, or nothing was stored";
        case LV_DL_NO_NAMES:
            return "neither a job file nor a capture file was named";
        // Gives the same words as kTimedOut, so both time-out codes read alike.
        case LV_DL_TIMED_OUT:
            return "no answer before the time-out";
        case LV_DL_NOT_STARTED:
            return "the transfer was not started";
        case LV_ERR_FILE_TYPE:
            return "no instrument family sends this file type";
        default:
            return "the transfer ended with code " + std::to_string(code);
    }
}

// If building the text throws, the bare code is reported instead, so nothing escapes this noexcept
// function.
void reportTransfer(int code, const PortSettings* port) noexcept {
    try {
        report({code, describeResult(code, port)});
    } catch (...) {
        report(code);
    }
}

int OpenPort(const PortSettings& settings, int lineMode, platform::SerialPort& port) {
    using platform::SerialPort;
    // strnlen stops at the field's size, so a field filled to the end without a NUL still gives a
    // bounded name.
    const std::string name(settings.port, ::strnlen(settings.port, sizeof settings.port));
    // The rate as a decimal conversion reads it: leading digits, else 0.
    const int baud = std::atoi(
        std::string(settings.baud, ::strnlen(settings.baud, sizeof settings.baud)).c_str());
    const SerialPort::LineMode mode = lineMode == LV_LINE_XONXOFF ? SerialPort::LineMode::XonXoff
                                      : lineMode == LV_LINE_PLAIN ? SerialPort::LineMode::Plain
                                                                  : SerialPort::LineMode::Keep;
    switch (port.open(name, baud, mode)) {
        case SerialPort::OpenResult::Ok:
            return kOk;
        case SerialPort::OpenResult::CannotOpen:
            return kCannotOpen;
        case SerialPort::OpenResult::ConfigurationFailed:
            return kFailed;
    }
    // Reached only by a value outside the listed OpenResult cases.
    return kFailed;
}

// Cancel and the deadline are tested after each read and before its result. reply keeps what it
// held before the call, so its 20-character limit includes that text.
int ReadPort(platform::SerialPort& port, std::string& reply, const Deadline& deadline,
             std::string_view expected) {
    using platform::SerialPort;
    for (;;) {
        char byte = 0;
        std::size_t got = 0;
        const SerialPort::IoResult result = port.read(&byte, 1, got);
        if (cancelRequest().load() != 0) {
            return kCancelled;
        }
        if (deadline.passed()) {
            return kTimedOut;
        }
        if (result == SerialPort::IoResult::Failed || result == SerialPort::IoResult::HungUp) {
            platform::trace("ReadFile Error %d", port.lastError());
            return kFailed;
        }
        if (got == 0) {
            platform::trace("ReadPort(): ReadFile() succeeded but no char read.");
            continue;
        }
        if (byte != '\0') {
            reply += byte;
        }
        if (reply.find(expected) != std::string::npos) {
            return kOk;
        }
        if (reply.size() > 20) {
            ui::MessageBox box;
            box.text = platform::strprintf("WHAT IS THIS? %s", reply.c_str());
            box.icon = ui::Icon::Warning;
            ui::host().message(nullptr, box);
            return kFailed;
        }
    }
}

// Example: "A," sums to 65 + 44 = 109, 109 % 64 = 45, and 45 + 32 = 77 gives 'M'. A negative sum
// keeps its sign: -5 % 64 = -5, giving 27.
char FrameChecksum(std::string_view text) {
    int sum = 0;
    for (const char c : text) {
        sum += static_cast<signed char>(c);
    }
    return static_cast<char>(sum % 64 + 32);
}

// Example: tag 'A' with "01" gives "A,01," summing to 250, 250 % 64 = 58, 58 + 32 = 90, so the
// frame is "A,01,Z,\r\n". Tag 'Z' with an empty payload gives "Z,&,\r\n".
std::string InstFrame(char tag, std::string_view payload) {
    std::string frame(1, tag);
    frame += ',';
    if (!payload.empty()) {
        frame += payload;
        frame += ',';
    }
    frame += FrameChecksum(frame);
    frame += ",\r\n";
    return frame;
}

// Each attempt writes the whole frame and reads one fresh answer line. A line not starting with
// byte 6 uses up an attempt; cancel, time-out or an I/O failure ends at once. With attempts of 0
// or less nothing is sent and -1 is returned.
int SendQuarnInstStr(platform::SerialPort& port, std::string_view frame, const Deadline& deadline,
                     int attempts) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (cancelRequest().load() != 0) {
            return kCancelled;
        }
        if (deadline.passed()) {
            return kTimedOut;
        }
        if (port.write(frame.data(), frame.size()) != platform::SerialPort::IoResult::Ok) {
            return kFailed;
        }
        std::string reply;
        const int read = ReadPort(port, reply, deadline, "\r\n");
        platform::trace("SendQuarnInstStr() After ReadPort() lv_szAck=[%s]", reply.c_str());
        if (read != kOk) {
            return read;
        }
        if (!reply.empty() && reply[0] == '\x06') {
            return kOk;
        }
    }
    return kFailed;
}

}  // namespace linvale::link
