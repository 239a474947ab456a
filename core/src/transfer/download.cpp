/*
 * Receives an instrument's download over the serial port: each received line is written to a
 * capture file and stored into a job, and at the end the stored lines become the job's records.
 * The C entry points choose the end markers from the caller's parameter block, from the file
 * type's instrument family or from a default. They then run Download either on a worker behind a
 * transfer window or directly on the calling thread. Window is shared by the worker and the
 * window's thread, so its echo box has a lock and its deadline has one of its own. Every entry
 * point keeps its result as the thread's last error through transferResult.
 */
#include "transfer/download.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "format/file_types.h"
#include "format/loader.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"
#include "model/library_state.h"

namespace linvale::download {

namespace {

constexpr std::size_t kLineLimit = LV_MAX_LINE;  // 253

// Minutes wrap at 60, so hours are lost: 3725 seconds gives 62 % 60 = 2 minutes and 3725 % 60 = 5
// seconds, shown as "02:05".
std::string minutesSeconds(long seconds) {
    return platform::strprintf("%02ld:%02ld", (seconds / 60) % 60, seconds % 60);
}

// The capture file and the download buffer of the library, line by line.
class LineSink {
  public:
    LineSink(std::FILE* capture, int fileType, JobSettings& settings, int job)
        : m_capture(capture), m_fileType(fileType), m_settings(settings), m_job(job) {}

    // 0, -6 the capture file cannot be written, -1 the line cannot be stored.
    int store(const std::string& line) {
        // The capture file gets the line exactly as passed, plus CR LF; only the copy handed to
        // StoreRawData is cut to kLineLimit characters.
        const std::string withEnd = line + "\r\n";
        // The fflush after each line hands the line to the system before the next one comes; a
        // failed write or flush returns before anything is stored for that line.
        if (std::fwrite(withEnd.data(), 1, withEnd.size(), m_capture) != withEnd.size() ||
            std::fflush(m_capture) != 0) {
            return LV_DL_CAPTURE_FAILED;
        }
        // Value-initialised, so every byte of the slot past the copied characters is zero.
        LineSlot slot{};
        std::memcpy(slot.text, line.data(), std::min(line.size(), kLineLimit));
        int err = 0;
        int count = 0;
        // One line per call (the 1) into job m_job with this file type; only a negative err counts
        // as a failure.
        StoreRawData(slot.text, 1, m_fileType, &err, &m_settings, m_job, nullptr, &count, nullptr);
        if (err < 0) {
            return link::kFailed;
        }
        // Download reads this count to decide whether there is anything to turn into a job at the
        // end.
        ++m_lines;
        return 0;
    }
    int lines() const { return m_lines; }

  private:
    std::FILE* m_capture;
    int m_fileType;
    // A reference to the caller's settings, which StoreRawData receives by address, so they must
    // outlive the sink.
    JobSettings& m_settings;
    int m_job;
    int m_lines = 0;
};

}  // namespace

// Example: "END\STOP\\X" gives the alternatives "END" and "STOP"; the empty piece between the two
// backslashes stops the split, so "X" is never read. A trailing backslash just ends the loop, and
// an empty field gives no alternatives.
Markers markersOf(const DownloadParams& params) {
    Markers markers;
    markers.endMarker = std::string(platform::fieldText(params.endMarker));
    markers.lineMode = params.lineMode;
    const std::string_view text = platform::fieldText(params.altEndMarkers);
    for (std::size_t start = 0; start < text.size();) {
        // When no backslash remains, find returns npos and min turns it into the text's size, so
        // the last piece runs to the end.
        const std::size_t end = std::min(text.find('\\', start), text.size());
        if (end == start) {
            break;  // the first empty piece ends the list
        }
        markers.alternatives.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return markers;
}

// The markers are reset only after the family is found, so on false the caller's markers stay
// untouched; DownloadQuarnData relies on this to keep its default. Empty program end markers are
// skipped rather than ending the list as in markersOf.
bool familyMarkers(int fileType, bool fromProgram, Markers& markers) {
    const FileType* type = fileTypeOf(fileType);
    if (type == nullptr || type->family == nullptr) {
        return false;
    }
    const DownloadFamily& family = *type->family;
    markers = Markers{};
    markers.endMarker = std::string(family.endMarker);
    markers.lineMode = family.lineMode;
    if (fromProgram) {
        for (const std::string_view marker : family.programEndMarkers) {
            if (!marker.empty()) {
                markers.alternatives.emplace_back(marker);
            }
        }
    }
    return true;
}

std::string Window::echoText() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_echo;
}

// Example: after 11 lines the next call clears the box first, so it then shows only the new line.
void Window::echo(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_lines == 11) {
        m_echo.clear();
        m_lines = 0;
    }
    m_echo += line;
    m_echo += "\r\n";
    ++m_lines;
}

// The countdown appears only after more than 10 seconds of the time-out have gone without
// progress. With a 30-second time-out and 15 seconds left, 15 < 20, so "Timeout in 15 sec.
// Elapsed: 01:05" is shown (elapsed counts from the window's creation); with 25 left only the
// elapsed time is shown.
std::string Window::statusText() const {
    const long elapsed = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start)
            .count());
    const long remaining = m_deadline.secondsLeft();
    if (static_cast<double>(remaining) < m_timeout - 10.0) {
        return platform::strprintf("Timeout in %ld sec. Elapsed: %s", remaining,
                                   minutesSeconds(elapsed).c_str());
    }
    return "Elapsed: " + minutesSeconds(elapsed);
}

// The stored lines are handled at the end on every way out of the loop. After success, time-out or
// cancel they become a new job; after a failure they are discarded. params.recordCount receives
// the number of records kept.
int Download(Window* window, const PortSettings& portSettings, int fileType, JobSettings& settings,
             DownloadParams& params, const Markers& markers, LvWindow* messageOwner) {
    diagLog("Download: dist_unit=%c (%s %d)\n", settings.dist_unit, "comm", __LINE__);
    const std::string& endMarker = markers.endMarker;
    const std::vector<std::string>& altMarkers = markers.alternatives;
    std::string terminator(platform::fieldText(params.lineTerminator));
    // An empty terminator field falls back to CR LF.
    if (terminator.empty()) {
        terminator = "\r\n";
    }
    // Cleared before any early return, so a failed capture or port open reports zero records.
    params.recordCount = 0;

    // The deleter closes the capture on every return, including the early ones below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> capture(
        std::fopen(std::string(platform::fieldText(params.captureFile)).c_str(), "wb"),
        &std::fclose);
    if (!capture) {
        return LV_DL_CAPTURE_FAILED;
    }
    platform::SerialPort port;
    int result = link::OpenPort(portSettings, markers.lineMode, port);
    if (result != link::kOk) {
        return result;
    }
    const TransferTimeouts& timeouts = libraryState().timeouts;
    port.setTimeouts(timeouts.downloadRead, timeouts.downloadWrite);

    link::Deadline ownDeadline(params.timeout);
    // With a window, the loop renews the same deadline that the window's status text counts down;
    // ownDeadline serves only a download without a window.
    link::Deadline& deadline = window != nullptr ? window->deadline() : ownDeadline;
    // The window's deadline started counting when the window was built, so it restarts from now.
    deadline.renew();
    LineSink sink(capture.get(), fileType, settings, params.job);
    std::string line;
    line.reserve(512);
    char buffer[256];
    // have is the number of bytes from the last read and next is the index of the next one to
    // handle; next == have means the buffer is used up.
    std::size_t have = 0;
    std::size_t next = 0;

    for (;;) {
        if (link::cancelRequest().load() != 0) {
            result = link::kCancelled;
            break;
        }
        // The prompt blocks this thread while it is shown. Yes renews the deadline and keeps
        // waiting; any other answer ends the loop with kTimedOut, and the lines stored so far are
        // kept.
        if (deadline.passed()) {
            ui::MessageBox box;
            box.text = "Timeout occurred. Continue Waiting?";
            box.caption = "Communication Timeout";
            box.buttons = ui::Buttons::YesNo;
            box.icon = ui::Icon::Warning;
            box.defaultAnswer = ui::Answer::No;
            if (ui::host().message(messageOwner, box) != ui::Answer::Yes) {
                result = link::kTimedOut;
                break;
            }
            deadline.renew();
            continue;
        }
        // The bytes come in as they arrive; they are handled one by one, with
        // the cancel request and the deadline tested between them.
        if (next == have) {
            std::size_t got = 0;
            // Up to 256 bytes per read. A failed read or a hang-up ends the loop with kFailed, and
            // the lines stored so far are then discarded.
            const auto io = port.read(buffer, sizeof buffer, got);
            if (io == platform::SerialPort::IoResult::Failed ||
                io == platform::SerialPort::IoResult::HungUp) {
                result = link::kFailed;
                break;
            }
            have = got;
            next = 0;
            // A read with no bytes loops back to the cancel and deadline tests.
            if (got == 0) {
                continue;
            }
        }
        const char byte = buffer[next++];

        // A line that never ends is stored in pieces of 253 characters (the
        // character after them is dropped), unless this byte completes the
        // line terminator of a line that fits.
        if (line.size() > kLineLimit) {
            // Example with CR LF: the line holds 253 characters and a CR, and LF arrives. probe is
            // 255 long, ends with CR LF and 255 - 2 = 253 <= 253, so the line is kept and stored
            // whole below. With any other byte, the first 253 characters are stored and the CR is
            // dropped.
            const std::string probe = line + byte;
            const bool ends = probe.size() >= terminator.size() &&
                              probe.compare(probe.size() - terminator.size(), terminator.size(),
                                            terminator) == 0 &&
                              probe.size() - terminator.size() <= kLineLimit;
            if (!ends) {
                result = sink.store(line.substr(0, kLineLimit));
                if (result != 0) {
                    break;
                }
                deadline.renew();
                line.clear();
            }
        }
        // Zero bytes never enter the line, so they reach neither the marker tests nor the capture
        // file.
        if (byte != '\0') {
            line += byte;
        }
        // The marker is searched in the whole pending line, so it ends the download even mid-line,
        // and that line is neither captured nor stored.
        if (line.find(endMarker) != std::string::npos) {
            result = link::kOk;
            break;
        }
        bool alternative = false;
        // Any match among the alternatives ends the download just as the end marker does.
        for (const std::string& marker : altMarkers) {
            alternative = alternative || line.find(marker) != std::string::npos;
        }
        if (alternative) {
            result = link::kOk;
            break;
        }
        // Bytes are appended one at a time, so the terminator is first found at the line's end,
        // and resize removes only the terminator.
        const std::size_t end = line.find(terminator);
        if (end == std::string::npos) {
            continue;
        }
        line.resize(end);
        // The line is echoed before it is stored, so the window shows it even when storing it
        // fails.
        if (window != nullptr) {
            window->echo(line);
        }
        result = sink.store(line);
        if (result != 0) {
            break;
        }
        line.clear();
        // Each stored line renews the deadline, so the time-out measures silence since the last
        // line, not the length of the whole transfer.
        deadline.renew();
    }

    // The capture is closed before the job is built, so all its data has been handed to the system
    // first.
    capture.reset();
    int stored = 0;
    if (sink.lines() > 0) {
        int err = 0;
        // The job is deleted and created anew, then StoreRawData is called with count 0, the job
        // file name and messageOwner; its record count goes to stored. For any other result, the
        // call with count -1 is made and stored is forced to 0.
        if (result == link::kOk || result == link::kTimedOut || result == link::kCancelled) {
            DeleteTheJob(params.job, &err);
            CreateJob(params.job, &err);
            err = 0;
            StoreRawData(nullptr, 0, fileType, &err, &settings, params.job,
                         std::string(platform::fieldText(params.jobFile)).c_str(), &stored,
                         messageOwner);
        } else {
            StoreRawData(nullptr, -1, fileType, &err, &settings, params.job, nullptr, &stored,
                         nullptr);
            stored = 0;
        }
    }
    params.recordCount = stored;
    // No records, whether nothing arrived or the lines were discarded, leaves no job behind.
    if (stored == 0) {
        int err = 0;
        DeleteTheJob(params.job, &err);
    }
    port.close();
    return result;
}

}  // namespace linvale::download

using namespace linvale;

namespace {

// StartDownload with the markers already chosen: the caller's parameter
// block is copied for the worker, and only the record count comes back.
int startDownload(const char* title, const PortSettings& port, int fileType, JobSettings& settings,
                  DownloadParams& params, const download::Markers& markers, LvWindow* owner) {
    // Cleared before the worker starts, so a Cancel left from an earlier transfer does not end
    // this one at once.
    link::cancelRequest() = 0;
    download::Window window(params.timeout);
    const PortSettings portCopy = port;
    // The worker changes only these copies, so whatever StoreRawData does to the settings stays in
    // settingsCopy.
    JobSettings settingsCopy = settings;
    DownloadParams paramsCopy = params;
    // runOnWorker returns only after the worker is joined, so the locals captured by reference
    // outlive it.
    const int result = link::runOnWorker(
        owner, title != nullptr ? title : "Transfer Data Recorder to PC", window, [&] {
            return download::Download(&window, portCopy, fileType, settingsCopy, paramsCopy,
                                      markers, owner);
        });
    params.recordCount = paramsCopy.recordCount;
    return result;
}

}  // namespace

extern "C" {

// Null pointers give -1 before any port is touched; the markers come from the parameter block's
// own fields.
LINVALE_API int StartDownload(const char* title, const PortSettings* port, int fileType,
                              JobSettings* settings, DownloadParams* params, LvWindow* owner) {
    return link::transferResult(port, [&] {
        if (port == nullptr || settings == nullptr || params == nullptr) {
            return static_cast<int>(link::kFailed);
        }
        return startDownload(title, *port, fileType, *settings, *params,
                             download::markersOf(*params), owner);
    });
}

// The markers come from the file type's family, including its program end markers; a type no
// family sends gives LV_ERR_FILE_TYPE before any prompt or port.
LINVALE_API int LinvaleDll_StartFamilyDownload(const char* title, const PortSettings* port,
                                               int fileType, JobSettings* settings,
                                               DownloadParams* params, LvWindow* owner) {
    return link::transferResult(port, [&] {
        download::Markers markers;
        if (port == nullptr || settings == nullptr || params == nullptr) {
            return static_cast<int>(link::kFailed);
        }
        if (!download::familyMarkers(fileType, true, markers)) {
            return static_cast<int>(LV_ERR_FILE_TYPE);
        }
        return startDownload(title, *port, fileType, *settings, *params, markers, owner);
    });
}

// Missing names are replaced by fixed temporary files in the current directory, which are removed
// after the transfer. With neither name given, the call fails before any prompt.
LINVALE_API int DownloadQuarnData(int fileType, char* jobFile, char* captureFile,
                                  JobSettings* settings, PortSettings* port, LvWindow* owner,
                                  int* recordCount) {
    const bool noJob = jobFile == nullptr || *jobFile == '\0';
    const bool noCapture = captureFile == nullptr || *captureFile == '\0';
    return link::transferResult(port, [&] {
        if (noJob && noCapture) {
            return static_cast<int>(LV_DL_NO_NAMES);
        }
        if (settings == nullptr || port == nullptr) {
            return static_cast<int>(link::kFailed);
        }
        DownloadParams params;
        std::memset(&params, 0, sizeof params);
        platform::copyField(params.jobFile, noJob ? "tmplvj~~.lvj" : jobFile);
        platform::copyField(params.captureFile, noCapture ? "tmpraw~~.raw" : captureFile);
        // A file type no family sends ends on character 26, on a plain line.
        download::Markers markers{"\x1a", {}, LV_LINE_PLAIN};
        // The result is ignored: for a type no family sends, familyMarkers changes nothing and the
        // default just set stays.
        download::familyMarkers(fileType, false, markers);
        platform::copyField(params.endMarker, markers.endMarker);
        platform::copyField(params.lineTerminator, "\r\n");
        params.lineMode = markers.lineMode;
        // Deadline works in whole seconds, so this allows 20000 seconds between lines.
        params.timeout = 20000.0f;
        // Job 0 is deleted at the end whatever the result, so only the job file keeps the records.
        params.job = 0;

        ui::MessageBox prepare;
        prepare.text =
            fileType == LV_FILE_RC1
                ? "Prepare the RC-1 for the DOWNLOAD.  The PC should be waiting when receiving "
                  "data from the RC-1.  Click on OK and then press ENTER on the RC-1."
                : "Prepare the Quarn Total Station for the transfer.The PC should be waiting to "
                  "receive data before the Quarn Total Station starts transferring data.Press OK "
                  "to begin and then start the transfer from the Quarn Total Station.";
        prepare.buttons = ui::Buttons::OkCancel;
        prepare.icon = ui::Icon::Warning;
        // Any answer but Cancel starts the transfer.
        if (ui::host().message(nullptr, prepare) == ui::Answer::Cancel) {
            ui::MessageBox cancelled;
            cancelled.text = "Transfer cancelled.";
            cancelled.icon = ui::Icon::Warning;
            ui::host().message(nullptr, cancelled);
            return static_cast<int>(LV_DL_NOT_STARTED);
        }
        int result = 0;
        // Without an owner, Download runs on this thread with no echo and no Cancel button, only
        // its own deadline and the time-out prompt.
        if (owner != nullptr) {
            result = startDownload("Linvale DLL Download", *port, fileType, *settings, params,
                                   markers, owner);
        } else {
            link::cancelRequest() = 0;
            result =
                download::Download(nullptr, *port, fileType, *settings, params, markers, nullptr);
        }
        // -13 and LV_ERR_MEMORY become LV_DL_TIMEOUTS_FAILED and kTimedOut becomes
        // LV_DL_TIMED_OUT; other codes pass through unchanged.
        if (result == -13 || result == LV_ERR_MEMORY) {
            result = LV_DL_TIMEOUTS_FAILED;
        } else if (result == link::kTimedOut) {
            result = LV_DL_TIMED_OUT;
        }
        if (noJob) {
            std::remove("tmplvj~~.lvj");
        }
        if (noCapture) {
            std::remove("tmpraw~~.raw");
        }
        int err = 0;
        DeleteTheJob(0, &err);
        if (recordCount != nullptr) {
            *recordCount = params.recordCount;
        }
        // A failed delete of job 0 replaces whatever result the transfer had.
        return err != 0 ? static_cast<int>(LV_DL_TIMEOUTS_FAILED) : result;
    });
}

// Only sets the flag, so this returns before the transfer ends; each loop sees the flag at its
// next step.
LINVALE_API void LinvaleDll_CancelTransfer(void) {
    link::cancelRequest() = 1;
}

}  // extern "C"
