/*
 * Sends a job's coordinates, or a caller-supplied coordinate table, to an instrument over the
 * serial port. runUpload picks the protocol by transfer type. uploadRc1 answers each request "A"
 * with one line, uploadQuarnInst sends framed, acknowledged lines between an opening and a closing
 * frame, and uploadMulti writes plain lines from the table stored by SetMultiUploadFormat, which
 * it reads at its start. The line builders are also exported, so a caller can get a record's line
 * without a transfer. StartUpload runs the protocol on a worker behind a progress window, and
 * UploadToQuarn first loads a file into job 0 and deletes it afterwards.
 */
#include "transfer/upload.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "calc/name_check.h"
#include "linvale/platform/paths.h"
#include "linvale/platform/text.h"
#include "linvale/platform/trace.h"
#include "model/library_state.h"

namespace linvale::upload {

namespace {

// Both line builders share the record rules: coordinates of an active
// record of a coordinate-bearing type, under a name the target can take.
bool eligible(const SurveyRecord& r, std::string& name) {
    if (!(isMeasurement(r.SC) || isCoordinateRecord(r.SC)) || r.Status != LV_STATUS_ACTIVE ||
        !hasCoordinates(r)) {
        return false;
    }
    name.assign(platform::fieldText(r.PtNum));
    // The name test comes last; a name it refuses drops the record just as an inactive one is
    // dropped.
    return exportNameUsable(name);
}

// The comma goes in even for an empty code, so such a line ends with a bare comma.
std::string withCode(std::string line, std::string_view code) {
    line += ',';
    line += code;
    return line;
}

// Percent of records handled: index 4 of 10 gives 5 * 100 / 10 = 50. count > 0 avoids a division
// by zero. The deadline renews after every record, even one without a line.
void progress(Window* window, link::Deadline& deadline, int index, int count) {
    if (window != nullptr && count > 0) {
        window->setProgress((index + 1) * 100 / count);
    }
    deadline.renew();
}

// A plain upload bounds every write and every wait for the transmit queue
// (TransferTimeouts::plainLine), so that an XOFF that never ends cannot hang
// the transfer for good. The waits go in slices of 100 ms, so that Cancel is
// seen; the trailer, which goes out also after a Cancel, ignores it.
constexpr int kSliceMs = 100;
enum class OnCancel { Stop, Ignore };

// In milliseconds, since the loops compare it with sums of kSliceMs.
int plainLineLimit() {
    return libraryState().timeouts.plainLine;
}

bool cancelled(OnCancel onCancel) {
    return onCancel == OnCancel::Stop && link::cancelRequest().load() != 0;
}

// Waits until the queue is empty.
int drainPort(platform::SerialPort& port, OnCancel onCancel) {
    // Example: a 1000 ms limit allows ten drain slices, and a limit of 0 or less fails without
    // draining. A TimedOut slice means the queue is not yet empty.
    for (int waited = 0; waited < plainLineLimit(); waited += kSliceMs) {
        if (cancelled(onCancel)) {
            return link::kCancelled;
        }
        const auto result = port.drain(kSliceMs);
        if (result == platform::SerialPort::IoResult::Ok) {
            return link::kOk;
        }
        if (result != platform::SerialPort::IoResult::TimedOut) {
            return link::kFailed;
        }
    }
    return link::kFailed;
}

// Writes everything, at most the write limit in all.
int writePort(platform::SerialPort& port, const char* data, std::size_t size, OnCancel onCancel) {
    port.setTimeouts(plainLineLimit(), kSliceMs);
    std::size_t done = 0;
    // Each pass counts as one slice whether or not the write waited, so the limit caps the number
    // of passes. A pass that writes part of the data (TimedOut) goes on from done.
    for (int waited = 0; done < size; waited += kSliceMs) {
        if (cancelled(onCancel)) {
            return link::kCancelled;
        }
        if (waited >= plainLineLimit()) {
            return link::kFailed;
        }
        std::size_t written = 0;
        const auto result = port.write(data + done, size - done, &written);
        done += written;
        if (result != platform::SerialPort::IoResult::Ok &&
            result != platform::SerialPort::IoResult::TimedOut) {
            return link::kFailed;
        }
    }
    return link::kOk;
}

}  // namespace

// Too long a number loses its leading digits and its sign: "12345678.1234" (13 characters) with n
// 12 gives "2345678.1234".
std::string keepRightChars(const std::string& text, std::size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
}

// The coordinates have four decimals and are not cut. An empty code is sent as one space, so the
// line never ends with a bare comma.
int rc1Line(const SurveyRecord& r, std::string& line) {
    line.clear();
    std::string name;
    if (!eligible(r, name)) {
        return LV_UP_NO_LINE;
    }
    using platform::fixed;
    line = name + "," + fixed(r.Northing, 4) + "," + fixed(r.Easting, 4) + "," + fixed(r.Elev, 4) +
           ",";
    const std::string code(platform::fieldText(r.Code));
    line += code.empty() ? " " : code;
    return 0;
}

// Format 10 gives N, E, Z with three decimals, each cut to 10 characters. Formats 3, 12 and 16 use
// four decimals cut to 12, in E, N, Z order when coordOrder is 1. Any other format gives only the
// name and the code. uploadQuarnInst always passes 10.
int totalStationLine(const SurveyRecord& r, int coordOrder, int numberFormat, std::string& line) {
    line.clear();
    std::string name;
    if (!eligible(r, name)) {
        return LV_UP_NO_LINE;
    }
    using platform::fixed;
    line = name;
    if (numberFormat == 10) {
        for (double v : {r.Northing, r.Easting, r.Elev}) {
            line += "," + keepRightChars(fixed(v, 3), 10);
        }
    } else if (numberFormat == 3 || numberFormat == 12 || numberFormat == 16) {
        const bool enz = coordOrder == 1;
        for (double v : {enz ? r.Easting : r.Northing, enz ? r.Northing : r.Easting, r.Elev}) {
            line += "," + keepRightChars(fixed(v, 4), 12);
        }
    }
    line = withCode(line, platform::fieldText(r.Code));
    return 0;
}

int plainLine(const CoordTbl& entry, const std::string& layout, std::string& line) {
    line.clear();
    // Only entry types 2 to 8, 12 and 13 get a line; an empty layout gives none.
    if (entry.type < 2 || entry.type > 13 || entry.type == 9 || entry.type == 10 ||
        entry.type == 11 || layout.empty()) {
        return LV_UP_NO_LINE;
    }
    std::string name(platform::fieldText(entry.name));
    if (!exportNameUsable(name)) {
        return LV_UP_NO_LINE;
    }
    std::vector<std::string> fields;
    std::stringstream names(layout);
    // getline yields no piece after a trailing comma, so "PtName,N,Code," splits into three
    // fields. The check below adds the empty fourth field, which makes the line end with a comma.
    for (std::string field; std::getline(names, field, ',');) {
        fields.push_back(field);
    }
    if (!layout.empty() && layout.back() == ',') {
        fields.emplace_back();
    }
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) {
            line += ',';
        }
        first = false;
        // A field name that matches none of the cases leaves its field empty between the commas.
        if (field == "PtName") {
            line += name;
        } else if (field == "PtNameID") {
            const int t = entry.type;
            // The ID is written only for these four types; for others the field stays empty.
            if (t == LV_SC_CP || t == LV_SC_RE || t == LV_SC_MC || t == LV_SC_UC) {
                line += platform::fieldText(entry.id);
            }
        } else if (field == "N" || field == "E" || field == "Z") {
            const double v = field == "N" ? entry.N : field == "E" ? entry.E : entry.Z;
            line += keepRightChars(platform::fixed(v, 4), 12);
        } else if (field == "Code") {
            line += platform::fieldText(entry.code);
        }
    }
    return 0;
}

std::string Window::statusText() const {
    return platform::strprintf("%d%%", m_progress.load());
}

// Any open failure gives kCannotOpen. count is the smaller of t.count and the job's size, and 0
// for a missing job, which still waits for one request and sends EOF.
int uploadRc1(const Transfer& t, Window* window) {
    platform::SerialPort port;
    if (link::OpenPort(t.port, t.lineMode, port) != link::kOk) {
        return link::kCannotOpen;
    }
    port.setTimeouts(libraryState().timeouts.upload, libraryState().timeouts.upload);
    link::Deadline deadline(t.timeout);
    Job* records = libraryState().jobs.find(t.job);
    const int count =
        records == nullptr ? 0 : std::min<int>(t.count, static_cast<int>(records->size()));
    int result = link::kOk;
    bool requestPending = false;  // a request "A" arrived that no line has answered yet
    for (int i = 0; i < count; ++i) {
        // A record without a line does not answer the pending request, so the next record's line
        // answers it without a new read.
        if (!requestPending) {
            std::string reply;
            result = link::ReadPort(port, reply, deadline, "A");
            if (result != link::kOk) {
                break;
            }
            requestPending = true;
        }
        std::string line;
        if (rc1Line((*records)[static_cast<std::size_t>(i)], line) == 0) {
            line += "\r\n";
            if (port.write(line.data(), line.size()) != platform::SerialPort::IoResult::Ok) {
                platform::trace("UploadRC1() WriteFile Error %d", port.lastError());
                result = link::kFailed;
                break;
            }
            requestPending = false;
        }
        progress(window, deadline, i, count);
        // Cancel is tested after each record's line has gone out; cancel or any failure skips the
        // EOF.
        if (link::cancelRequest().load() != 0) {
            result = link::kCancelled;
            break;
        }
    }
    if (result == link::kOk) {
        // The end goes out on a request of its own, unless the last record
        // left one unanswered.
        if (!requestPending) {
            std::string reply;
            result = link::ReadPort(port, reply, deadline, "A");
        }
        if (result == link::kOk && port.write("EOF\r\n", 5) != platform::SerialPort::IoResult::Ok) {
            result = link::kFailed;
        }
    }
    port.close();
    return result;
}

int uploadQuarnInst(const Transfer& t, Window* window) {
    platform::trace("Entering UploadQuarnInst()");
    platform::SerialPort port;
    if (link::OpenPort(t.port, t.lineMode, port) != link::kOk) {
        return link::kCannotOpen;
    }
    platform::trace("After OpenPort()");
    port.setTimeouts(libraryState().timeouts.upload, libraryState().timeouts.upload);
    link::Deadline deadline(t.timeout);
    // Opening frame, up to five tries; a failure here returns before any record is sent.
    int result = link::SendQuarnInstStr(port, link::InstFrame('A', "01"), deadline, 5);
    if (result != link::kOk) {
        port.close();
        return result;
    }
    Job* records = libraryState().jobs.find(t.job);
    const int count =
        records == nullptr ? 0 : std::min<int>(t.count, static_cast<int>(records->size()));
    int loop = link::kOk;
    for (int i = 0; i < count; ++i) {
        if (link::cancelRequest().load() != 0) {
            loop = link::kCancelled;
            break;
        }
        std::string line;
        // Records without a line are skipped without a frame, but progress still moves.
        if (totalStationLine((*records)[static_cast<std::size_t>(i)], t.coordOrder, 10, line) ==
            0) {
            loop = link::SendQuarnInstStr(port, link::InstFrame('G', line), deadline, 5);
            if (loop != link::kOk) {
                break;
            }
        }
        progress(window, deadline, i, count);
    }
    // The closing frame goes out also after a failure.
    const int closing = link::SendQuarnInstStr(port, link::InstFrame('Z', ""), deadline, 5);
    // A loop failure outranks the closing frame's result: a loop that failed with kFailed before a
    // closing frame that succeeds gives kFailed.
    result = loop != link::kOk ? loop : closing;
    port.close();
    return result;
}

int uploadMulti(const Transfer& t, Window* window) {
    platform::trace("----------> UploadMulti \n");
    platform::SerialPort port;
    if (link::OpenPort(t.port, t.lineMode, port) != link::kOk) {
        return link::kCannotOpen;
    }
    // Drops whatever was still queued for output before the first line is written.
    port.purgeOutput();
    link::Deadline deadline(t.timeout);
    const MultiUploadFormat format = libraryState().multiUpload;
    auto traceWriteError = [&port] {
        platform::trace("WriteFile error %d. %s\n", port.lastError(),
                        std::strerror(port.lastError()));
    };
    int result = link::kOk;
    for (int i = 0; i < format.count && format.table != nullptr; ++i) {
        if (link::cancelRequest().load() != 0) {
            result = link::kCancelled;
            break;
        }
        std::string line;
        // Lines that cannot be built are skipped with a trace and do not move the progress.
        if (plainLine(format.table[i], format.layout, line) != 0) {
            platform::trace("error string [%s] [%s]\n", line.c_str(), format.layout.c_str());
            continue;
        }
        platform::trace("%s\n", line.c_str());
        line += "\r\n";
        // The deadline is tested before each write and renewed by progress after each drained
        // line.
        if (deadline.passed()) {
            result = link::kTimedOut;
            break;
        }
        result = writePort(port, line.data(), line.size(), OnCancel::Stop);
        if (result != link::kOk) {
            traceWriteError();
            break;
        }
        platform::trace("After WriteFile\n");
        result = drainPort(port, OnCancel::Stop);
        if (result != link::kOk) {
            break;
        }
        progress(window, deadline, i, format.count);
    }
    // The trailer goes out also when the loop ended early - after a Cancel
    // too, so that the instrument sees the end of what it received.
    const std::string_view trailer = format.endMode == 1   ? "EOF\r\n"
                                     : format.endMode == 2 ? "\x1a"
                                                           : "";
    if (!trailer.empty()) {
        const int sent = writePort(port, trailer.data(), trailer.size(), OnCancel::Ignore);
        if (sent != link::kOk) {
            traceWriteError();
            result = link::kFailed;
        } else if (const int drained = drainPort(port, OnCancel::Ignore); result == link::kOk) {
            result = drained;
        }
    }
    // A Cancel seen at any point turns every result but kFailed into kCancelled, including a
    // success after the last line.
    if (link::cancelRequest().load() != 0 && result != link::kFailed) {
        result = link::kCancelled;
    }
    // The port is left without software flow control on every way out, so
    // that the next program that opens it does not inherit XON/XOFF (and
    // lose the bytes 17 and 19).
    if (!port.setSoftwareFlowControl(false)) {
        platform::trace("SetCommState error %d. %s\n", port.lastError(),
                        std::strerror(port.lastError()));
        result = link::kFailed;
    }
    port.close();
    return result;
}

int runUpload(int transferType, const Transfer& transfer, Window* window) {
    switch (transferType) {
        case 0:
            return uploadRc1(transfer, window);
        case 1:
        case 7:
        case 9:
            return uploadQuarnInst(transfer, window);
        case 8:
        case 13:
        case 17:
        case 18:
            return uploadMulti(transfer, window);
        // An unknown transfer type does nothing and reports success.
        default:
            return link::kOk;
    }
}

}  // namespace linvale::upload

using namespace linvale;

namespace {

// A line builder of the C API: the record's line into `line` (256 bytes),
// the empty text and LV_UP_NO_LINE for an index outside the job.
template <typename Build>
void buildLine(int job, int index, char* line, int* status, Build build) noexcept {
    std::string text;
    int result = LV_UP_NO_LINE;
    // Exceptions from the lookup or the builder give LV_UP_NO_LINE and an empty line, so none
    // leaves the C API.
    try {
        const Job* records = libraryState().jobs.find(job);
        if (records != nullptr && records->contains(index)) {
            result = build((*records)[static_cast<std::size_t>(index)], text);
        }
    } catch (...) {
        text.clear();
        result = LV_UP_NO_LINE;
    }
    if (line != nullptr) {
        // The text is copied only on success, bounded by the 256-byte buffer; otherwise the empty
        // text is copied.
        platform::copyField(line, 256, result == 0 ? std::string_view(text) : std::string_view());
    }
    if (status != nullptr) {
        *status = result;
    }
}

}  // namespace

extern "C" {

LINVALE_API void GetRC1UploadString(int job, int index, char* line, int* status) {
    buildLine(job, index, line, status, upload::rc1Line);
}

LINVALE_API void GetUploadString(int job, int index, char* line, int coordOrder, int* status,
                                 int numberFormat) {
    buildLine(job, index, line, status, [&](const SurveyRecord& record, std::string& text) {
        return upload::totalStationLine(record, coordOrder, numberFormat, text);
    });
}

// Only the pointer is kept, so the caller's table must stay valid until the upload that uses it
// ends. A negative count becomes 0, and the layout keeps at most 1023 characters.
LINVALE_API void SetMultiUploadFormat(const char* layout, const CoordTbl* table, int count,
                                      int endMode) {
    MultiUploadFormat& format = libraryState().multiUpload;
    try {
        format.layout = layout != nullptr ? std::string(layout).substr(0, 1023) : std::string();
    } catch (const std::bad_alloc&) {
        format.layout.clear();  // an empty layout sends no line
    }
    format.table = table;
    format.count = count > 0 ? count : 0;
    format.endMode = endMode;
}

LINVALE_API int StartUpload(const char* title, const PortSettings* port,
                            const JobSettings* settings, int transferType, int job, float timeout,
                            int recordCount, int lineMode, LvWindow* owner) {
    return link::transferResult(port, [&] {
        if (port == nullptr || settings == nullptr) {
            return static_cast<int>(link::kFailed);
        }
        // Cleared before the worker starts, so an old Cancel does not end this upload; timeout is
        // in seconds, as Deadline takes it.
        link::cancelRequest() = 0;
        upload::Transfer transfer;
        transfer.port = *port;
        transfer.job = job;
        transfer.count = recordCount;
        transfer.lineMode = lineMode;
        transfer.coordOrder = settings->coord_order;
        transfer.timeout = timeout;
        upload::Window window;
        return link::runOnWorker(owner, title != nullptr ? title : "Transfer Status", window, [&] {
            return upload::runUpload(transferType, transfer, &window);
        });
    });
}

LINVALE_API int UploadToQuarn(int transferType, const char* file, PortSettings* port,
                              JobSettings* settings, LvWindow* owner) {
    return link::transferResult(port, [&]() -> int {
        if (file == nullptr || port == nullptr || settings == nullptr) {
            return link::kFailed;
        }
        // The file is opened only to check that it can be read, then closed.
        if (std::FILE* f = std::fopen(file, "rb"); f != nullptr) {
            std::fclose(f);
        } else {
            return link::kFailed;
        }
        ui::MessageBox prepare;
        prepare.text =
            transferType == 0
                ? "Prepare the RC-1 for UPLOAD.  The PC should be waiting when sending data "
                  "to the RC-1.  Click on OK and then press ENTER on the RC-1."
                : "Prepare the Quarn Total Station for the transfer. Make sure the Quarn "
                  "Total Station is waiting to receive data and then press the OK button to "
                  "start the transfer.";
        prepare.buttons = ui::Buttons::OkCancel;
        prepare.icon = ui::Icon::Warning;
        if (ui::host().message(nullptr, prepare) == ui::Answer::Cancel) {
            ui::MessageBox cancelled;
            cancelled.text = "Transfer cancelled";
            cancelled.icon = ui::Icon::Warning;
            ui::host().message(nullptr, cancelled);
            return LV_DL_NOT_STARTED;
        }
        const std::string jobFile = (platform::tempDirectory() / "lvj~~lvj.lvj").string();
        int err = 0;
        // Job 0 is created before the file is loaded into it; on failure the job file name is
        // removed.
        CreateJob(0, &err);
        if (err != 0) {
            std::remove(jobFile.c_str());
            return link::kFailed;
        }
        // Maps codes: 0, -4 and -2 pass through, -7 and -6 both become -6, and any other code
        // becomes -1; a cancelled upload (-7) is thus reported as -6.
        auto translate = [](int code) {
            switch (code) {
                case 0:
                    return 0;
                case -7:
                case -6:
                    return -6;
                case -4:
                    return -4;
                case -2:
                    return -2;
                default:
                    return -1;
            }
        };
        int count = 0;
        // Loads the file as coordinates with a temporary job file that is removed right after; on
        // failure job 0 is deleted.
        OpenDataFile(file, jobFile.c_str(), LV_FILE_COORDINATES, 0, &err, &count, settings, owner);
        std::remove(jobFile.c_str());
        if (err != 0) {
            int ignored = 0;
            DeleteTheJob(0, &ignored);
            return translate(err);
        }
        // The request and framed protocols use plain lines; the multi types, and any other type,
        // use XON/XOFF.
        const int lineMode =
            (transferType == 0 || transferType == 1 || transferType == 7 || transferType == 9)
                ? LV_LINE_PLAIN
                : LV_LINE_XONXOFF;
        const int result = StartUpload("Linvale DLL Upload", port, settings, transferType, 0,
                                       20000.0f, count, lineMode, owner);
        DeleteTheJob(0, &err);
        // A failed delete of job 0 replaces the upload's result with -1.
        return err != 0 ? link::kFailed : translate(result);
    });
}

}  // extern "C"
