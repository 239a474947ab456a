#include "transfer/download.h"

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "model/diag_log.h"
#include "model/library_state.h"
#include "linvale/platform/text.h"
#include "format/loader.h"

namespace linvale::download {

namespace {

constexpr std::size_t kLineLimit = LV_MAX_LINE;  // 253
constexpr int kReadTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 10000;
constexpr char kEndOfFile[] = "\x1a";

// The alternative markers, up to the first empty piece.
std::vector<std::string> splitMarkers(const std::string& text) {
    std::vector<std::string> markers;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\\', start);
        const std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        if (piece.empty()) {
            break;
        }
        markers.push_back(piece);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return markers;
}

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
        const std::string withEnd = line + "\r\n";
        if (std::fwrite(withEnd.data(), 1, withEnd.size(), m_capture) != withEnd.size() ||
            std::fflush(m_capture) != 0) {
            return LV_DL_CAPTURE_FAILED;
        }
        LineSlot slot{};
        std::memcpy(slot.text, line.data(), std::min(line.size(), kLineLimit));
        int err = 0;
        int count = 0;
        StoreRawData(slot.text, 1, m_fileType, &err, &m_settings, m_job, nullptr, &count, nullptr);
        if (err < 0) {
            return link::kFailed;
        }
        ++m_lines;
        return 0;
    }
    int lines() const { return m_lines; }

  private:
    std::FILE* m_capture;
    int m_fileType;
    JobSettings& m_settings;
    int m_job;
    int m_lines = 0;
};

}  // namespace

bool familyOf(int fileType, bool fromProgram, Family& family) {
    family = Family{};
    family.endMarker = kEndOfFile;
    switch (fileType) {
        case 0:
            family.endMarker = "EOF\r\n";
            family.lineMode = LV_LINE_PLAIN;
            return true;
        case 1:
        case 7:
        case 9:
            family.lineMode = LV_LINE_PLAIN;
            return true;
        case 2:
        case 3:
        case 12:
        case 16:
            family.lineMode = LV_LINE_XONXOFF;
            return true;
        case 11:
        case 14:
            family.endMarker = "EOF :\r\n";
            family.altEndMarkers = fromProgram ? "EO T\r\r\n\\EO T\r\n" : "";
            family.lineMode = LV_LINE_PLAIN;
            return true;
        default:
            return false;
    }
}

std::string Window::echoText() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_echo;
}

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

int Download(Window* window, const PortSettings& portSettings, int fileType, JobSettings& settings,
             DownloadParams& params, LvWindow* messageOwner) {
    diagLog("Download: dist_unit=%c (%s %d)\n", settings.dist_unit, "comm", __LINE__);
    const std::string endMarker(platform::fieldText(params.endMarker));
    const std::vector<std::string> altMarkers =
        splitMarkers(std::string(platform::fieldText(params.altEndMarkers)));
    std::string terminator(platform::fieldText(params.lineTerminator));
    if (terminator.empty()) {
        terminator = "\r\n";
    }
    params.recordCount = 0;

    std::FILE* capture =
        std::fopen(std::string(platform::fieldText(params.captureFile)).c_str(), "wb");
    if (capture == nullptr) {
        return LV_DL_CAPTURE_FAILED;
    }
    platform::SerialPort port;
    int result = link::OpenPort(portSettings, params.lineMode, port);
    if (result != link::kOk) {
        std::fclose(capture);
        return result;
    }
    port.setTimeouts(kReadTimeoutMs, kWriteTimeoutMs);

    link::Deadline ownDeadline(params.timeout);
    link::Deadline& deadline = window != nullptr ? window->deadline() : ownDeadline;
    deadline.renew();
    LineSink sink(capture, fileType, settings, params.job);
    std::string line;
    line.reserve(512);
    char buffer[256];
    std::size_t have = 0;
    std::size_t next = 0;

    for (;;) {
        if (link::cancelRequest().load() != 0) {
            result = link::kCancelled;
            break;
        }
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
            const auto io = port.read(buffer, sizeof buffer, got);
            if (io == platform::SerialPort::IoResult::Failed ||
                io == platform::SerialPort::IoResult::HungUp) {
                result = link::kFailed;
                break;
            }
            have = got;
            next = 0;
            if (got == 0) {
                continue;
            }
        }
        const char byte = buffer[next++];

        // A line that never ends is stored in pieces of 253 characters (the
        // character after them is dropped), unless this byte completes the
        // line terminator of a line that fits.
        if (line.size() > kLineLimit) {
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
        if (byte != '\0') {
            line += byte;
        }
        if (line.find(endMarker) != std::string::npos) {
            result = link::kOk;
            break;
        }
        bool alternative = false;
        for (const std::string& marker : altMarkers) {
            alternative = alternative || line.find(marker) != std::string::npos;
        }
        if (alternative) {
            result = link::kOk;
            break;
        }
        const std::size_t end = line.find(terminator);
        if (end == std::string::npos) {
            continue;
        }
        line.resize(end);
        if (window != nullptr) {
            window->echo(line);
        }
        result = sink.store(line);
        if (result != 0) {
            break;
        }
        line.clear();
        deadline.renew();
    }

    std::fclose(capture);
    int stored = 0;
    if (sink.lines() > 0) {
        int err = 0;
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
    if (stored == 0) {
        int err = 0;
        DeleteTheJob(params.job, &err);
    }
    port.close();
    return result;
}

}  // namespace linvale::download

using namespace linvale;

extern "C" {

LINVALE_API int StartDownload(const char* title, const PortSettings* port, int fileType,
                              JobSettings* settings, DownloadParams* params, LvWindow* owner) {
    if (port == nullptr || settings == nullptr || params == nullptr) {
        return link::kFailed;
    }
    link::cancelRequest() = 0;
    download::Window window(params->timeout);
    PortSettings portCopy = *port;
    JobSettings settingsCopy = *settings;
    DownloadParams paramsCopy = *params;
    int result = 0;
    try {
        std::thread worker([&] {
            try {
                result = download::Download(&window, portCopy, fileType, settingsCopy, paramsCopy,
                                            owner);
            } catch (...) {
                result = link::kFailed;
            }
            window.setFinished();
        });
        ui::host().runTransfer(owner, title != nullptr ? title : "Transfer Data Recorder to PC",
                               window);
        worker.join();
    } catch (const std::system_error&) {
        return link::kFailed;
    }
    params->recordCount = paramsCopy.recordCount;
    return result;
}

LINVALE_API int DownloadQuarnData(int fileType, char* jobFile, char* captureFile,
                                  JobSettings* settings, PortSettings* port, LvWindow* owner,
                                  int* recordCount) {
    const bool noJob = jobFile == nullptr || *jobFile == '\0';
    const bool noCapture = captureFile == nullptr || *captureFile == '\0';
    if (noJob && noCapture) {
        return LV_DL_NO_NAMES;
    }
    if (settings == nullptr || port == nullptr) {
        return link::kFailed;
    }
    DownloadParams params;
    std::memset(&params, 0, sizeof params);
    platform::copyField(params.jobFile, noJob ? "tmplvj~~.lvj" : jobFile);
    platform::copyField(params.captureFile, noCapture ? "tmpraw~~.raw" : captureFile);
    download::Family family;
    download::familyOf(fileType, false, family);
    platform::copyField(params.endMarker, family.endMarker.empty() ? "\x1a" : family.endMarker);
    platform::copyField(params.altEndMarkers, family.altEndMarkers);
    platform::copyField(params.lineTerminator, "\r\n");
    params.lineMode = family.lineMode;
    params.timeout = 20000.0f;
    params.job = 0;

    ui::MessageBox prepare;
    prepare.text =
        fileType == 0
            ? "Prepare the RC-1 for the DOWNLOAD.  The PC should be waiting when receiving data "
              "from the RC-1.  Click on OK and then press ENTER on the RC-1."
            : "Prepare the Quarn Total Station for the transfer.The PC should be waiting to "
              "receive "
              "data before the Quarn Total Station starts transferring data.Press OK to begin and "
              "then start the transfer from the Quarn Total Station.";
    prepare.buttons = ui::Buttons::OkCancel;
    prepare.icon = ui::Icon::Warning;
    if (ui::host().message(nullptr, prepare) == ui::Answer::Cancel) {
        ui::MessageBox cancelled;
        cancelled.text = "Transfer cancelled.";
        cancelled.icon = ui::Icon::Warning;
        ui::host().message(nullptr, cancelled);
        return LV_DL_NOT_STARTED;
    }
    int result = 0;
    if (owner != nullptr) {
        result = StartDownload("Linvale DLL Download", port, fileType, settings, &params, owner);
    } else {
        link::cancelRequest() = 0;
        result = download::Download(nullptr, *port, fileType, *settings, params, nullptr);
    }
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
    return err != 0 ? LV_DL_TIMEOUTS_FAILED : result;
}

LINVALE_API void LinvaleDll_CancelTransfer(void) {
    link::cancelRequest() = 1;
}

}  // extern "C"
