// Downloads: the receive loop that turns the bytes of an instrument into
// captured lines and a job, and the transfer window's state.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "linvale/linvale.h"
#include "linvale/platform/ui_host.h"
#include "transfer/serial_link.h"

namespace linvale::download {

// End markers and line mode of an instrument family, by file type.
struct Family {
    std::string endMarker;
    std::string altEndMarkers;  // separated by '\'
    int lineMode = LV_LINE_PLAIN;
};
// False for a file type no family sends. `fromProgram` gives the internal
// data its alternative end markers, which the self-contained entry point
// does without.
bool familyOf(int fileType, bool fromProgram, Family& family);

// The state of a download's window: the echo box, the countdown and the
// deadline shared by the worker and the window's thread.
class Window : public ui::TransferMonitor {
  public:
    explicit Window(double timeoutSeconds)
        : m_deadline(timeoutSeconds),
          m_timeout(timeoutSeconds),
          m_start(std::chrono::steady_clock::now()) {}

    bool finished() const override { return m_finished.load(); }
    void cancel() override { link::cancelRequest() = 1; }
    std::string echoText() const override;
    std::string statusText() const override;

    link::Deadline& deadline() { return m_deadline; }
    // Appends a line; the box holds at most 11 lines before it is emptied.
    void echo(const std::string& line);
    void setFinished() { m_finished = true; }

  private:
    link::Deadline m_deadline;
    double m_timeout;
    std::chrono::steady_clock::time_point m_start;
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_lock;
    std::string m_echo;
    int m_lines = 0;
};

// The receive loop. With a window, lines are echoed and the deadline is the
// window's. `messageOwner` owns the time-out prompt.
int Download(Window* window, const PortSettings& port, int fileType, JobSettings& settings,
             DownloadParams& params, LvWindow* messageOwner);

}  // namespace linvale::download
