// The two directions of the conversion: a set read as raw text lines, and
// coordinate and raw lines entered into a set.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prelink/prelink.h"

namespace prelink {

inline constexpr std::size_t kRawLineBytes = 106;
inline constexpr std::size_t kRawTextWidth = 104;
inline constexpr std::size_t kCoordHeaderBytes = 16;
inline constexpr std::size_t kCoordRecordBytes = 70;

// The 70-byte coordinate record.
namespace qcd {
inline constexpr std::size_t kCode = 0;  // 2
inline constexpr std::size_t kName = 2;  // 16
inline constexpr std::size_t kNorthing = 18;
inline constexpr std::size_t kEasting = 26;
inline constexpr std::size_t kElevation = 34;
inline constexpr std::size_t kFeature = 42;  // 24
inline constexpr std::size_t kFlags = 66;    // 16-bit
inline constexpr std::size_t kDeleted = 68;
inline constexpr std::uint16_t kPlanPresent = 1;
inline constexpr std::uint16_t kElevationPresent = 2;
inline constexpr std::uint16_t kProtected = 8;
}  // namespace qcd

// Reads the set at `base` into raw text lines (without line ends), filling
// `settings` from its header. 0 or a reader's code.
int readSet(const std::string& base, PreSettings& settings, std::vector<std::string>& lines);

// The text of a stored raw line of 106 bytes: without its line end and
// trailing blanks, up to a zero byte.
std::string rawLineText(const std::uint8_t* line);
// A raw source line (without its line end) as a stored line of 106 bytes.
void appendRawLine(std::vector<std::uint8_t>& out, std::string_view text);

// The lines of a source, without their line ends.
using Lines = std::vector<std::string>;

struct SetWrite {
    PreSettings settings{};
    const Lines* coordinates = nullptr;
    const Lines* raw = nullptr;  // may be null
    std::string base;
    int pointField = 0;
    std::tm created{};  // the creation time written into the set
};

// Builds or extends the set. 0, 1000, or a writer's code.
int writeSet(const SetWrite& request);

// The raw header comments of a new set's .QRW (without line ends).
std::vector<std::string> headerComments(const std::string& base, const std::string& description,
                                        const std::string& client, const std::string& comments,
                                        const PreSettings& s, const std::tm& created);

}  // namespace prelink
