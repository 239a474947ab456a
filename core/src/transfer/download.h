// Downloads: the receive loop that turns the bytes of an instrument into
// captured lines and a job, and the transfer window's state.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "linvale/linvale.h"
#include "transfer/serial_link.h"

namespace linvale::download {

// What ends a download and how the port is set up.
struct Markers {
    std::string endMarker;
    std::vector<std::string> alternatives;
    int lineMode = LV_LINE_PLAIN;
};
// The markers a caller's parameter block holds: the end marker, and the
// alternative markers split at each '\' up to the first empty piece.
Markers markersOf(const DownloadParams& params);
// The markers of the instrument family that sends `fileType`, as the
// transfer dialog gives them (`fromProgram`) or as the self-contained entry
// point does, without the alternatives. False for a type no family sends.
bool familyMarkers(int fileType, bool fromProgram, Markers& markers);

// The state of a download's window: the echo box, the countdown and the
// deadline shared by the worker and the window's thread.
class Window : public link::TransferWindow {
  public:
    explicit Window(double timeoutSeconds)
        : m_deadline(timeoutSeconds),
          m_timeout(timeoutSeconds),
          m_start(std::chrono::steady_clock::now()) {}

    std::string echoText() const override;
    std::string statusText() const override;

    link::Deadline& deadline() { return m_deadline; }
    // Appends a line; the box holds at most 11 lines before it is emptied.
    void echo(const std::string& line);

  private:
    link::Deadline m_deadline;
    double m_timeout;
    std::chrono::steady_clock::time_point m_start;
    mutable std::mutex m_lock;
    std::string m_echo;
    int m_lines = 0;
};

// The receive loop. With a window, lines are echoed and the deadline is the
// window's. `messageOwner` owns the time-out prompt.
int Download(Window* window, const PortSettings& port, int fileType, JobSettings& settings,
             DownloadParams& params, const Markers& markers, LvWindow* messageOwner);

}  // namespace linvale::download
