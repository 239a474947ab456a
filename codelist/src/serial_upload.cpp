/*
 * Runs the serial upload of a code list. readComms and storeComms keep the port and baud under the
 * "Comms" key, UploadFile writes the brace text to a temporary file and reads it back, and
 * SerialUpload sends a text from a worker thread. The caller opens the port with openPort, then
 * calls start, which runs send on a new thread; cancel, progress, finished and wait are used from
 * the caller's thread. send closes the port when it ends, and the two threads share only the
 * atomic running flag, progress and status.
 */
#include "serial_upload.h"

#include <poll.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "exports.h"

namespace tagsmith {

namespace {

std::string commsKey(std::string_view registryBase) {
    return std::string(registryBase) + "Comms";
}

}  // namespace

CommsSettings readComms(const ToolSettings& settings, std::string_view registryBase) {
    CommsSettings comms;
    const std::string key = commsKey(registryBase);
    if (auto port = settings.readString(key, "Port")) {
        comms.port = std::move(*port);
    }
    if (auto baud = settings.readString(key, "Baud")) {
        comms.baud = std::move(*baud);
    }
    return comms;
}

// Both values are written even when Port fails; the result is true only if both writes succeed.
bool storeComms(ToolSettings& settings, std::string_view registryBase, std::string_view port,
                std::string_view baud) {
    const std::string key = commsKey(registryBase);
    const bool portStored = settings.writeString(key, "Port", port);
    return settings.writeString(key, "Baud", baud) && portStored;
}

namespace {

// Whether the other side has gone: a write into a line that hung up while
// it waited can return as if the bytes had left.
bool hungUp(int fd) {
    // A zero timeout makes poll return at once, and POLLHUP, POLLERR and POLLNVAL are reported
    // even though no events are requested.
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

UploadFile::~UploadFile() {
    remove();
}

void UploadFile::remove() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

UploadFile::Status UploadFile::prepare(const CodeList& list) {
    // The path is set before writing, so the destructor removes the file whichever later step
    // fails.
    m_path = std::filesystem::path(list.directory) / kUploadTempName;
    if (!writeWhole(m_path, withCrLf(braceText(list.root, "DEFAULT")))) {
        m_message = "Failed to create file \"" + m_path.string() + "\".";
        return Status::CannotCreate;
    }
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        m_message = "Failed to open file \"" + m_path.string() + "\".";
        remove();
        return Status::CannotOpen;
    }
    m_contents = std::move(bytes).str();
    return Status::Ok;
}

SerialUpload::SerialUpload(std::string text) : m_text(std::move(text)) {}

// Cancelling first makes the worker leave after its current line, rather than send the rest while
// the destructor waits.
SerialUpload::~SerialUpload() {
    cancel();
    wait();
}

bool SerialUpload::openPort(std::string_view portName, int baud) {
    using linvale::platform::SerialPort;
    if (m_port.open(portName, baud, SerialPort::LineMode::XonXoffOutput) !=
        SerialPort::OpenResult::Ok) {
        return false;
    }
    // Reads return at once; each write gets its own limit in send().
    m_port.setTimeouts(1, 0);
    return true;
}

void SerialUpload::start() {
    // A worker that wait has not yet joined makes a second start do nothing. Status, progress and
    // the flag are reset before the thread starts, so finished() is false as soon as start
    // returns.
    if (m_worker.joinable()) {
        return;
    }
    m_status = UploadStatus::Running;
    m_progress = 0;
    m_running = true;
    m_worker = std::thread([this] { send(); });
}

UploadStatus SerialUpload::wait() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    return m_status.load();
}

// Splits on '\n' and drops one trailing '\r': "A\r\nB\n\nC" gives "A", "B", "", "C". A final '\n'
// adds no empty line, and an empty text gives no lines.
std::vector<std::string> SerialUpload::lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out.emplace_back(line);
        start = next;
    }
    return out;
}

void SerialUpload::send() {
    using Clock = std::chrono::steady_clock;
    using linvale::platform::SerialPort;
    UploadStatus outcome = UploadStatus::Done;
    std::size_t sent = 0;
    const std::size_t length = m_text.size();
    const std::vector<std::string> all = lines(m_text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string out = all[i] + "\r\n";
        // A tty write returns once the driver holds the bytes: the line has
        // gone only when the transmit queue is empty, within the same limit.
        const int budget = std::max(1, kPerByteMs * static_cast<int>(out.size()) + m_baseMs);
        const auto deadline = Clock::now() + std::chrono::milliseconds(budget);
        m_port.setTimeouts(1, budget);
        std::size_t written = 0;
        const SerialPort::IoResult wrote = m_port.write(out.data(), out.size(), &written);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (wrote != SerialPort::IoResult::Ok || written < out.size() ||
            hungUp(m_port.descriptor()) ||
            m_port.drain(static_cast<int>(std::max<long long>(left, 1))) !=
                SerialPort::IoResult::Ok) {
            outcome = UploadStatus::TransferError;
            break;
        }
        sent += out.size();
        // Progress counts the CR LF added to each line, so sent can pass the text's length, and
        // min caps it. For text "AB\nCD\n" (6 bytes): after the first line sent is 4, giving 66;
        // after the second it is 8, capped to 6, giving 100.
        m_progress = length == 0
                         ? 100
                         : static_cast<int>(std::min<std::size_t>(sent, length) * 100 / length);
        // A cancel that comes while the last line goes out is too late: the
        // whole list has arrived.
        if (!m_running && i + 1 < all.size()) {
            outcome = UploadStatus::Cancelled;
            break;
        }
    }
    if (outcome == UploadStatus::TransferError) {
        // What waits in the queue after a stall would go out later on its own.
        m_port.purgeOutput();
    }
    if (outcome == UploadStatus::Done) {
        m_progress = 100;
    }
    // The status is stored last, after the port is closed and the flag cleared, so finished()
    // turns true only once the worker is done with the port.
    m_port.close();
    m_running = false;
    m_status = outcome;
}

// Running and Done both map to an empty text.
std::string_view uploadMessage(UploadStatus status) {
    switch (status) {
        case UploadStatus::TransferError:
            return kTransferError;
        case UploadStatus::Cancelled:
            return kTransferCancelled;
        default:
            return "";
    }
}

}  // namespace tagsmith
