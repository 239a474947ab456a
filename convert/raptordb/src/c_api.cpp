// The C API: each export checks its arguments, runs the engine and turns
// every failure, an exception included, into its code.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "coordinate_import.h"
#include "database.h"
#include "raptordb/raptordb.h"
#include "raw_text.h"

using raptordb::Database;
using raptordb::Status;

extern "C" {

// Reports the header's count entry 0, which noteRecord raises for every record joined to the chain
// and which create starts at 1 for the header record, so a fresh set gives 1. Any failure leaves
// 0, from a null or empty base to an exception; a null count pointer means nothing is done at all.
void GetRecordCount(const char* base, int* count) {
    if (count == nullptr) {
        return;
    }
    *count = 0;
    if (base == nullptr || *base == '\0') {
        return;
    }
    try {
        std::unique_ptr<Database> db;
        // The close status is not looked at; the count is already taken.
        if (Database::open(base, db) == raptordb::kOk) {
            *count = db->counter(0);
            db->close();
        }
    } catch (...) {
        *count = 0;
    }
}

// Opens the set, refuses a read-only one with RDB_ERR_INPUT_READ and stores the three header
// texts, a null text as empty. Open failures map to RDB_ERR_MEMORY or RDB_ERR_OPEN, and every
// write or close failure or other exception to RDB_ERR_STORAGE_WRITE.
int RaptorA7SetDescription(const char* base, const char* description, const char* client,
                           const char* comments) {
    if (base == nullptr || *base == '\0') {
        return RDB_ERR_OPEN;
    }
    try {
        std::unique_ptr<Database> db;
        const Status opened = Database::open(base, db);
        if (opened != raptordb::kOk) {
            return opened == raptordb::kNoMemory ? RDB_ERR_MEMORY : RDB_ERR_OPEN;
        }
        if (!db->writable()) {
            db->close();
            return RDB_ERR_INPUT_READ;  // the write is refused
        }
        Status status = db->setHeaderTexts(description != nullptr ? description : "",
                                           client != nullptr ? client : "",
                                           comments != nullptr ? comments : "");
        // Close runs even after a failed write, so the files are flushed and released; its status
        // counts only when the texts were written, so the first failure is the one reported.
        const Status closed = db->close();
        if (status == raptordb::kOk) {
            status = closed;
        }
        return status == raptordb::kOk ? RDB_OK : RDB_ERR_STORAGE_WRITE;
    } catch (const std::bad_alloc&) {
        return RDB_ERR_MEMORY;
    } catch (...) {
        return RDB_ERR_STORAGE_WRITE;
    }
}

}  // extern "C"

namespace {

// A null settings pointer yields value-initialised settings, so unit and axis order take their
// zero defaults.
JobSettings settingsOf(const JobSettings* settings) {
    JobSettings copy{};
    if (settings != nullptr) {
        copy = *settings;
    }
    return copy;
}

// Result 1 becomes the caller's code `refused`; every other result, 0 included, passes unchanged.
// Each caller passes the code for a line its sink turned down.
int readerResult(int result, int refused) {
    if (result == 1) {
        return refused;
    }
    return result;
}

// Every exception, not only std::bad_alloc, becomes RDB_ERR_MEMORY, so none crosses the C
// boundary.
template <typename Body>
int guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return RDB_ERR_MEMORY;
    } catch (...) {
        return RDB_ERR_MEMORY;
    }
}

// Lines of a text file: at most 255 characters at a time, so that a longer
// line continues as the next one; the line end (LF or CR LF) removed.
int fileLines(const JobSettings* settings, const char* textPath, const char* base, int model,
              bool withId) {
    if (textPath == nullptr || base == nullptr) {
        return RDB_ERR_INPUT_OPEN;
    }
    // Opened in text mode; the CR check below also covers files whose CR LF the library leaves as
    // it is.
    std::FILE* file = std::fopen(textPath, "r");
    if (file == nullptr) {
        return RDB_ERR_INPUT_OPEN;
    }
    int result = guarded([&] {
        return raptordb::addCoordinateLines(
            settingsOf(settings), base, model, withId, [file](std::string& line) {
                // fgets stores at most 255 characters plus the terminator, so a longer line is
                // handed over in pieces, each taken as a line of its own.
                char buffer[256];
                if (std::fgets(buffer, sizeof buffer, file) == nullptr) {
                    // -5 is the LineSource read-error code, which addCoordinateLines turns into
                    // RDB_ERR_INPUT_READ; a clean end of file gives 0.
                    return std::ferror(file) != 0 ? -5 : 0;
                }
                line.assign(buffer);
                if (!line.empty() && line.back() == '\n') {
                    line.pop_back();
                }
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return 1;
            });
    });
    // A close failure is reported only when the import itself succeeded, so an earlier error is
    // not hidden.
    if (std::fclose(file) != 0 && result == 0) {
        result = RDB_ERR_CLOSE;
    }
    return result;
}

// Lines of n slots of 256 bytes: each slot's text up to its line feed.
int slotLines(const JobSettings* settings, const char* slots, int n, const char* base, int model,
              bool withId) {
    // A null slot array is accepted only with n of zero or less; then the source gives no lines,
    // yet the set is still opened or created.
    if (base == nullptr || (slots == nullptr && n > 0)) {
        return RDB_ERR_INPUT_READ;
    }
    int next = 0;
    return guarded([&] {
        return raptordb::addCoordinateLines(
            settingsOf(settings), base, model, withId, [&](std::string& line) {
                if (next >= n) {
                    return 0;
                }
                // Slot k starts at byte k*256; the size_t cast keeps the product from overflowing
                // int.
                const char* slot = slots + static_cast<std::size_t>(next) * 256;
                ++next;
                // The line feed must lie within the slot's 256 bytes; a slot without one ends the
                // import with a read error, and the lines before it stay stored.
                const void* end = std::memchr(slot, '\n', 256);
                if (end == nullptr) {
                    return -5;
                }
                line.assign(slot, static_cast<const char*>(end));
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return 1;
            });
    });
}

}  // namespace

extern "C" {

int RaptorA7ToIntByFile(const JobSettings* settings, const char* base, const char* textPath) {
    // Checked before opening, so an empty path never creates a file.
    if (textPath == nullptr || *textPath == '\0') {
        return RDB_ERR_OUTPUT_OPEN;
    }
    // Binary mode, so each line ends with exactly the CR LF the sink writes.
    std::FILE* file = std::fopen(textPath, "wb");
    if (file == nullptr) {
        return RDB_ERR_OUTPUT_OPEN;
    }
    int result = guarded([&] {
        return readerResult(
            raptordb::writeRawLines(settingsOf(settings), base != nullptr ? base : "",
                                    [file](const std::string& line) {
                                        return std::fwrite(line.data(), 1, line.size(), file) ==
                                                   line.size() &&
                                               std::fwrite("\r\n", 1, 2, file) == 2;
                                    }),
            RDB_ERR_LINE_WRITE);
    });
    // When the database could not be opened, the fresh output file holds nothing, so it is closed
    // and removed; other failures keep what was written.
    if (result == RDB_ERR_OPEN) {
        std::fclose(file);
        std::remove(textPath);
        return result;
    }
    // fflush and fclose failures are reported only after an otherwise successful export.
    if (std::fflush(file) != 0 && result == 0) {
        result = RDB_ERR_LINE_WRITE;
    }
    if (std::fclose(file) != 0 && result == 0) {
        result = RDB_ERR_CLOSE;
    }
    return result;
}

int RaptorA7ToIntByPtr(const JobSettings* settings, const char* base, int n, char* slots) {
    // n below zero, or a null array with n positive, is refused before any byte is touched.
    if (n < 0 || (slots == nullptr && n > 0)) {
        return RDB_ERR_TOO_SMALL;
    }
    if (n > 0) {
        // All slots are zeroed first, so unused slots stay empty and each used slot holds its
        // line, a line feed and zeros.
        std::memset(slots, 0, static_cast<std::size_t>(n) * 256);
    }
    int next = 0;
    return guarded([&] {
        return readerResult(
            raptordb::writeRawLines(settingsOf(settings), base != nullptr ? base : "",
                                    [&](const std::string& line) {
                                        // Out of slots, the line is refused and the export ends
                                        // with RDB_ERR_TOO_SMALL, the first n lines in place: with
                                        // n = 2 and three lines, the third is refused.
                                        if (next >= n) {
                                            return false;
                                        }
                                        char* slot = slots + static_cast<std::size_t>(next) * 256;
                                        // A line longer than 255 bytes is cut so its line feed
                                        // still fits in the slot's last byte.
                                        const std::size_t length =
                                            std::min<std::size_t>(line.size(), 255);
                                        std::memcpy(slot, line.data(), length);
                                        slot[length] = '\n';
                                        ++next;
                                        return true;
                                    }),
            RDB_ERR_TOO_SMALL);
    });
}

int RaptorA7ToQR2Text(const JobSettings* settings, const char* base, int bufSize, char* buf) {
    // Cleared first, so a failed export leaves an empty string or the lines copied so far,
    // terminated.
    if (buf != nullptr && bufSize > 0) {
        buf[0] = '\0';
    }
    std::size_t used = 0;
    return guarded([&] {
        return readerResult(
            raptordb::writeRawLines(settingsOf(settings), base != nullptr ? base : "",
                                    [&](const std::string& line) {
                                        // A null buffer accepts every line and copies nothing, so
                                        // only the reader's own result comes back.
                                        if (buf == nullptr) {
                                            return true;
                                        }
                                        // Room is needed for the line, CR LF and a terminator:
                                        // with bufSize 10 a 7-byte line fits exactly (0 + 7 + 3 =
                                        // 10), and any further line is refused.
                                        if (bufSize <= 0 || used + line.size() + 3 >
                                                                static_cast<std::size_t>(bufSize)) {
                                            return false;
                                        }
                                        std::memcpy(buf + used, line.data(), line.size());
                                        used += line.size();
                                        // Copies CR, LF and the terminator but advances by two, so
                                        // the next line overwrites the terminator and the buffer
                                        // stays terminated after each line.
                                        std::memcpy(buf + used, "\r\n", 3);
                                        used += 2;
                                        return true;
                                    }),
            RDB_ERR_TOO_SMALL);
    });
}

int RaptorA7ToQR2Count(const JobSettings* settings, const char* base, int* size, int* count) {
    // Starts at 1 for the terminator and adds each line plus CR LF, the bufSize RaptorA7ToQR2Text
    // needs: lines "AB" and "C" give 1 + 4 + 3 = 8, which that function fills exactly.
    std::size_t bytes = 1;
    long lines = 0;
    const int result = guarded([&] {
        return readerResult(
            raptordb::writeRawLines(settingsOf(settings), base != nullptr ? base : "",
                                    [&](const std::string& line) {
                                        bytes += line.size() + 2;
                                        ++lines;
                                        return true;
                                    }),
            RDB_ERR_TOO_SMALL);
    });
    // Size and count are reported only for a successful run whose byte total fits an int;
    // otherwise both are 0 while the result keeps the reader's code.
    const bool fits = result == 0 && bytes <= 0x7FFFFFFF;
    if (size != nullptr) {
        *size = fits ? static_cast<int>(bytes) : 0;
    }
    if (count != nullptr) {
        *count = fits ? static_cast<int>(lines) : 0;
    }
    return result;
}

int IntToRaptorA7ByFile(const JobSettings* settings, const char* textPath, const char* base,
                        int model) {
    return fileLines(settings, textPath, base, model, false);
}

// The Ex variants read a point ID column after the point number; the plain ones do not.
int IntToRaptorA7ByFileEx(const JobSettings* settings, const char* textPath, const char* base,
                          int model) {
    return fileLines(settings, textPath, base, model, true);
}

int IntToRaptorA7ByPtr(const JobSettings* settings, const char* slots, int n, const char* base,
                       int model) {
    return slotLines(settings, slots, n, base, model, false);
}

int IntToRaptorA7ByPtrEx(const JobSettings* settings, const char* slots, int n, const char* base,
                         int model) {
    return slotLines(settings, slots, n, base, model, true);
}

}  // extern "C"
