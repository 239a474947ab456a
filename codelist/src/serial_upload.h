// The upload of a VX-D/E/F list to the instrument over a serial port: the
// brace text goes through the temporary file "QuarnVX-D.tmp" in the code
// list directory and is sent line by line, each line followed by CR LF,
// from a worker thread that the caller can cancel between lines.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "code_list.h"
#include "linvale/platform/serial_port.h"
#include "tool_settings.h"

namespace tagsmith {

inline constexpr std::string_view kUploadTempName = "QuarnVX-D.tmp";
inline constexpr std::array<std::string_view, 4> kUploadPorts{"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<int, 6> kUploadBauds{1200, 2400, 4800, 9600, 19200, 38400};

inline constexpr std::string_view kPortInitFailed = "Failed to initialize COM Port.";
inline constexpr std::string_view kTransferError = "Transfer Error";
inline constexpr std::string_view kTransferCancelled = "Transfer Canceled By User.";
inline constexpr std::string_view kUploadComplete = "Upload complete";

// The serial settings under "Comms" below the registry base: "Port" and
// "Baud", texts, "COM1" and "4800" when missing.
struct CommsSettings {
    std::string port = "COM1";
    std::string baud = "4800";
};
CommsSettings readComms(const ToolSettings& settings, std::string_view registryBase);
bool storeComms(ToolSettings& settings, std::string_view registryBase, std::string_view port,
                std::string_view baud);

// The temporary file of an upload: written with the brace text, read back
// whole, and removed when this object ends, whatever happened.
class UploadFile {
  public:
    enum class Status { Ok, CannotCreate, CannotOpen };

    UploadFile() = default;
    ~UploadFile();
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;

    // Writes the brace text of `list` ("DEFAULT" root) to "QuarnVX-D.tmp" in
    // the list's directory and reopens it. CannotCreate: "Failed to create
    // file \"%s\"."; CannotOpen: "Failed to open file \"%s\"." (the file is
    // then removed at once).
    Status prepare(const CodeList& list);
    // The message of a failed prepare().
    std::string message() const { return m_message; }

    const std::filesystem::path& path() const { return m_path; }
    // The file as read back.
    const std::string& contents() const { return m_contents; }
    // Removes the file now (also done by the destructor).
    void remove();

  private:
    std::filesystem::path m_path;
    std::string m_contents;
    std::string m_message;
};

enum class UploadStatus { Running, Done, TransferError, Cancelled };

// Sends a text line by line over a serial port. The port is opened by
// openPort() (the "Start" button) and closed by the worker at its end; the
// caller's thread and the worker share only the running flag, the progress
// and the outcome, all atomic.
class SerialUpload {
  public:
    // The time a line may take to leave: this much per byte plus the base.
    static constexpr int kPerByteMs = 10;
    static constexpr int kBaseMs = 3000;

    explicit SerialUpload(std::string text);
    // Cancels a running upload and waits for its worker.
    ~SerialUpload();
    SerialUpload(const SerialUpload&) = delete;
    SerialUpload& operator=(const SerialUpload&) = delete;

    // Opens and sets up the port: the rate, 8N1, software flow control on
    // output only, no hardware flow control, DTR and RTS off, reads that
    // return at once. False when the port cannot be opened or set up
    // ("Failed to initialize COM Port.").
    bool openPort(std::string_view portName, int baud);
    // The base of the time a line may take (tests keep it short).
    void setBaseTimeout(int ms) { m_baseMs = ms; }

    // Starts the worker on the opened port.
    void start();
    // The Cancel button: the worker stops after the line it is sending.
    void cancel() { m_running = false; }
    bool finished() const { return m_status.load() != UploadStatus::Running; }
    // Bytes written × 100 / text length.
    int progress() const { return m_progress.load(); }
    UploadStatus status() const { return m_status.load(); }
    // Waits for the worker; the outcome.
    UploadStatus wait();

    // The lines of a text, their line ends removed.
    static std::vector<std::string> lines(std::string_view text);

  private:
    void send();

    std::string m_text;
    linvale::platform::SerialPort m_port;
    int m_baseMs = kBaseMs;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_progress{0};
    std::atomic<UploadStatus> m_status{UploadStatus::Running};
};

// The message of an upload's outcome ("" for Done).
std::string_view uploadMessage(UploadStatus status);

}  // namespace tagsmith
