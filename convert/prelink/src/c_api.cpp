// The library's exports: thin wrappers over the conversion that turn
// pointers and slots into lines and keep every exception inside.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion.h"
#include "job_header.h"
#include "linvale/platform/text.h"
#include "prelink/prelink.h"
#include "set_files.h"

namespace prelink {

namespace {

// Size of one caller line slot in the pointer-based calls.
constexpr std::size_t kSlotBytes = 256;
// 253 characters plus CR LF fill 255 bytes. Because slots are zero-filled first, at least one zero
// byte always ends a slot.
constexpr std::size_t kSlotText = 253;

// The lines of a text file without their line ends: -1 it cannot be
// opened, -5 reading it failed.
int readLines(const char* path, Lines& lines) {
    std::vector<std::uint8_t> bytes;
    // A missing file gives -1. A failure gives -1 when nothing was read and -5 when part of the
    // file was read.
    switch (readWholeFile(path, bytes)) {
        case ReadResult::Missing:
            return PRE_ERR_SOURCE_OPEN;
        case ReadResult::Failed:
            return bytes.empty() ? PRE_ERR_SOURCE_OPEN : PRE_ERR_SOURCE_READ;
        case ReadResult::Ok:
            break;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t start = 0;
    // Splitting "a\r\nb\n" gives "a" and "b". A final newline adds no empty line, because the loop
    // stops once start reaches the end. An empty file gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, end - start);
        // Only one CR right before the LF is removed.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = next;
    }
    return PRE_OK;
}

// The lines of `count` slots of 256 bytes, each up to its line end or its
// first zero byte.
void slotLines(const char* slots, int count, Lines& lines) {
    // With a count of zero or less, no lines are produced.
    for (int i = 0; i < count; ++i) {
        const char* slot = slots + kSlotBytes * static_cast<std::size_t>(i);
        std::size_t n = 0;
        // A slot with no zero byte and no LF gives all 256 bytes as its line.
        while (n < kSlotBytes && slot[n] != '\0' && slot[n] != '\n') {
            ++n;
        }
        std::string_view line(slot, n);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
    }
}

int write(const PreSettings* s, const Lines* coordinates, const Lines* raw, const char* base,
          int pointField) {
    // A null settings block or an empty base returns -8 before any file is touched.
    if (s == nullptr || base == nullptr || *base == '\0') {
        return PRE_ERR_OPEN;
    }
    SetWrite request;
    request.settings = *s;
    request.coordinates = coordinates;
    request.raw = raw;
    request.base = base;
    request.pointField = pointField;
    request.created = linvale::platform::localFileTime();
    return writeSet(request);
}

// Any exception, including a failed allocation, comes back as -11, so nothing escapes through the
// C interface.
template <typename F>
int guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return PRE_ERR_WRITE;
    }
}

}  // namespace

}  // namespace prelink

using namespace prelink;

extern "C" {

PRELINK_API int PreToIntByFile(PreSettings* out, const char* base, const char* rawPath) {
    return guarded([&] {
        if (base == nullptr || rawPath == nullptr) {
            return static_cast<int>(PRE_ERR_OPEN);
        }
        PreSettings settings{};
        JobHeader header;
        // The header is read and turned into settings before rawPath is opened, so a set that
        // cannot be read produces no output file.
        if (int code = readJobHeader(base, header); code != PRE_OK) {
            return code;
        }
        if (int code = settingsFromHeader(header, settings); code != PRE_OK) {
            return code;
        }
        // Only a file this call made is removed again on failure.
        std::error_code ec;
        // symlink_status counts a dangling link as existing. If the check fails, existed is false.
        const bool existed = std::filesystem::exists(std::filesystem::symlink_status(rawPath, ec));
        std::FILE* file = std::fopen(rawPath, "wb");
        if (file == nullptr) {
            return static_cast<int>(PRE_ERR_RAW_CREATE);
        }
        Lines lines;
        const int code = readSet(base, settings, lines);
        bool written = code == PRE_OK;
        // Writing stops at the first failed write. Each line is followed by CR LF.
        for (std::size_t i = 0; written && i < lines.size(); ++i) {
            written = std::fwrite(lines[i].data(), 1, lines[i].size(), file) == lines[i].size() &&
                      std::fwrite("\r\n", 1, 2, file) == 2;
        }
        // fclose is evaluated first, so the file is closed even after a write has failed.
        written = std::fclose(file) == 0 && written;
        if (code != PRE_OK) {
            // Only a file that this call created is removed. A file that existed before stays as
            // the "wb" open left it.
            if (!existed) {
                std::remove(rawPath);
            }
            return code;
        }
        // out is filled whenever the set was read, even when a write failed and -2 is returned.
        if (out != nullptr) {
            *out = settings;
        }
        return written ? static_cast<int>(PRE_OK) : static_cast<int>(PRE_ERR_RAW_WRITE);
    });
}

PRELINK_API int PreToIntByPtr(PreSettings* out, const char* base, int slots, char* lines) {
    return guarded([&] {
        if (base == nullptr) {
            return static_cast<int>(PRE_ERR_OPEN);
        }
        PreSettings settings{};
        Lines text;
        if (int code = readSet(base, settings, text); code != PRE_OK) {
            return code;
        }
        if (out != nullptr) {
            *out = settings;
        }
        // With a null buffer or a negative slot count, room is 0, so any non-empty set returns -12
        // while out is still filled.
        const std::size_t room =
            lines == nullptr || slots < 0 ? 0 : static_cast<std::size_t>(slots);
        for (std::size_t i = 0; i < room; ++i) {
            std::memset(lines + kSlotBytes * i, 0, kSlotBytes);
        }
        for (std::size_t i = 0; i < text.size() && i < room; ++i) {
            // A 300-character line keeps 253 characters. CR and LF go to bytes 253 and 254, and
            // byte 255 stays zero.
            const std::size_t n = std::min(text[i].size(), kSlotText);
            char* slot = lines + kSlotBytes * i;
            std::memcpy(slot, text[i].data(), n);
            slot[n] = '\r';
            slot[n + 1] = '\n';
        }
        // On -12 the first `room` lines are already in place.
        return text.size() > room ? static_cast<int>(PRE_ERR_SLOTS) : static_cast<int>(PRE_OK);
    });
}

PRELINK_API int IntToPreByFile(const PreSettings* s, const char* coordPath, const char* rawPath,
                               const char* base, int pointField) {
    return guarded([&] {
        // Settings are checked only when given. A null s reaches write, which returns -8.
        if (s != nullptr) {
            if (const int code = checkSettings(*s); code != PRE_OK) {
                return code;
            }
        }
        Lines raw;
        // Raw text is read only when a non-empty path is given and coords_only is 0. Because it is
        // read before the coordinates, its errors are reported first.
        const bool withRaw =
            rawPath != nullptr && *rawPath != '\0' && s != nullptr && s->coords_only == 0;
        if (withRaw) {
            if (const int code = readLines(rawPath, raw); code != PRE_OK) {
                return code;
            }
        }
        Lines coordinates;
        if (coordPath == nullptr) {
            return static_cast<int>(PRE_ERR_SOURCE_OPEN);
        }
        if (const int code = readLines(coordPath, coordinates); code != PRE_OK) {
            return code;
        }
        return write(s, &coordinates, withRaw ? &raw : nullptr, base, pointField);
    });
}

PRELINK_API int IntToPreByPtr(const PreSettings* s, char* coordLines, char* rawLines,
                              int coordCount, int rawCount, const char* base, int pointField) {
    return guarded([&] {
        // A null buffer with a count of zero or less is accepted as an empty coordinate list.
        if ((coordLines == nullptr && coordCount > 0)) {
            return static_cast<int>(PRE_ERR_SOURCE_OPEN);
        }
        Lines coordinates;
        Lines raw;
        slotLines(coordLines, coordLines == nullptr ? 0 : coordCount, coordinates);
        // The settings block is not checked here, and coords_only is not consulted to decide
        // whether raw lines are passed.
        const bool withRaw = rawLines != nullptr && rawCount > 0;
        if (withRaw) {
            slotLines(rawLines, rawCount, raw);
        }
        return write(s, &coordinates, withRaw ? &raw : nullptr, base, pointField);
    });
}

PRELINK_API int GetPointField(const char* base, int* value) {
    return guarded([&] {
        JobHeader header;
        if (base == nullptr) {
            return static_cast<int>(PRE_ERR_OPEN);
        }
        if (const int code = readJobHeader(base, header); code != PRE_OK) {
            return code;
        }
        if (value != nullptr) {
            *value = header.pointField();
        }
        return static_cast<int>(PRE_OK);
    });
}

// The count is set to 0 first, so every failure leaves it at 0.
PRELINK_API int GetRecCount(const char* base, int* count) {
    return guarded([&] {
        if (count != nullptr) {
            *count = 0;
        }
        int field = 0;
        // The header is validated first, so -8, -10 or -7 come from the .QJB before the other
        // members are opened.
        if (const int code = GetPointField(base, &field); code != PRE_OK) {
            return code;
        }
        std::vector<std::uint8_t> raw;
        std::vector<std::uint8_t> points;
        for (auto [extension, bytes] : {std::pair{".QRW", &raw}, std::pair{".QCD", &points}}) {
            switch (readWholeFile(findMember(base, extension), *bytes)) {
                case ReadResult::Ok:
                    break;
                case ReadResult::Missing:
                    return static_cast<int>(PRE_ERR_OPEN);
                case ReadResult::Failed:
                    // -8 when nothing could be read, -10 when the member was read only in part.
                    return static_cast<int>(bytes->empty() ? PRE_ERR_OPEN : PRE_ERR_READ);
            }
        }
        // Both members must be whole. A .QCD of 16 + 140 bytes holds two records, while 16 + 100
        // bytes returns -10.
        if (raw.size() % kRawLineBytes != 0 || points.size() < kCoordHeaderBytes ||
            (points.size() - kCoordHeaderBytes) % kCoordRecordBytes != 0) {
            return static_cast<int>(PRE_ERR_READ);
        }
        std::size_t total = raw.size() / kRawLineBytes;
        for (std::size_t at = kCoordHeaderBytes; at < points.size(); at += kCoordRecordBytes) {
            // A record counts when its first two bytes are "UP" or "UC". No deleted flag is
            // examined here.
            total += points[at] == 'U' && (points[at + 1] == 'P' || points[at + 1] == 'C') ? 1 : 0;
        }
        if (count != nullptr) {
            *count = static_cast<int>(std::min<std::size_t>(total, 0x7fffffff));
        }
        return static_cast<int>(PRE_OK);
    });
}

}  // extern "C"
