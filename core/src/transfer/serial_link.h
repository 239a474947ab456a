// The serial link shared by downloads and uploads: opening the port with a
// line mode, the receive deadline, the cancel request, the reply reader and
// the framed, acknowledged exchange of the total-station upload.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "linvale/platform/serial_port.h"
#include "linvale/platform/ui_host.h"
#include "linvale/records.h"

namespace linvale::link {

// Link result codes.
inline constexpr int kOk = 0;
inline constexpr int kFailed = -1;
inline constexpr int kCannotOpen = -3;
inline constexpr int kTimedOut = -4;
inline constexpr int kCancelled = -7;

// The process-wide cancel request (of the library's state): set by a
// transfer window's Cancel, cleared by each transfer entry point, read once
// per protocol step.
std::atomic<int>& cancelRequest();

// The time-out of the transfer in whole seconds after the last unit of
// progress, on the monotonic clock (a change of the system time neither
// ends nor stretches a wait); shared by the worker and the transfer window,
// so guarded by a lock.
class Deadline {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(double timeoutSeconds = 0.0) : m_timeout(timeoutSeconds) { renew(); }
    // Now plus the transfer time-out (truncated toward zero).
    void renew();
    // The current time is not before the deadline.
    bool passed() const;
    // Whole seconds left (0 once passed).
    long secondsLeft() const;

  private:
    mutable std::mutex m_lock;
    double m_timeout;
    Clock::time_point m_at;
};

// What a transfer window and its worker share: the end of the worker and
// the Cancel button, which sets the cancel request.
class TransferWindow : public ui::TransferMonitor {
  public:
    bool finished() const override { return m_finished.load(); }
    void cancel() override { cancelRequest() = 1; }
    void setFinished() { m_finished = true; }

  private:
    std::atomic<bool> m_finished{false};
};

// Runs `protocol` on a worker thread while the host runs the transfer
// window titled `title`, and returns the protocol's result. The worker is
// always joined before this returns: should the window fail (throw), the
// cancel request is set so that the worker ends at its next step, and the
// failure goes on after the join. -1 when no thread can be started.
int runOnWorker(LvWindow* owner, std::string_view title, TransferWindow& window,
                const std::function<int()>& protocol);

// A transfer's result in words, for LinvaleDll_LastErrorText, and its
// report as the thread's last error.
std::string describeResult(int code, const PortSettings* port);
void reportTransfer(int code, const PortSettings* port) noexcept;

// The result of a transfer entry point's body, kept as the thread's last
// error; no exception leaves a C entry point: -1.
template <typename Body>
int transferResult(const PortSettings* port, Body&& body) noexcept {
    int code = kFailed;
    try {
        code = body();
    } catch (...) {
        code = kFailed;
    }
    reportTransfer(code, port);
    return code;
}

// Opens the port of `settings` with the line mode (0 XON/XOFF, 2 plain,
// other: keep). 0, -3 the port cannot be opened, -1 the configuration
// failed (also for a baud rate that is not a number).
int OpenPort(const PortSettings& settings, int lineMode, platform::SerialPort& port);

// Appends received bytes to `reply` until it contains `expected`. 0; -7
// cancelled; -4 deadline passed; -1 read failure or hang-up, or more than 20
// characters without the expected text ("WHAT IS THIS? ..." is shown).
int ReadPort(platform::SerialPort& port, std::string& reply, const Deadline& deadline,
             std::string_view expected);

// The checksum character of a frame's text: the signed byte sum, remainder
// by 64 with the sum's sign, plus 32.
char FrameChecksum(std::string_view text);
// "TAG,[PAYLOAD,]C,\r\n".
std::string InstFrame(char tag, std::string_view payload);

// Sends one frame and waits for its answer line, up to `attempts` times
// until an ACK (byte 6) comes. 0; -1 no ACK after the last attempt, a write
// or read failure; -4; -7.
int SendQuarnInstStr(platform::SerialPort& port, std::string_view frame, const Deadline& deadline,
                     int attempts);

}  // namespace linvale::link
