// The job header file (.QJB): 702 bytes that hold the job's settings and
// texts, and their exchange with the settings block.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "prelink/prelink.h"

namespace prelink {

inline constexpr std::size_t kHeaderSize = 702;

// Offsets of the header's fields.
namespace qjb {
inline constexpr std::size_t kVersion = 0;       // 4: "2.00"
inline constexpr std::size_t kCreated = 4;       // 14: YYYYMMDDhhmmss
inline constexpr std::size_t kDescription = 18;  // 64
inline constexpr std::size_t kClient = 82;       // 16
inline constexpr std::size_t kComments = 98;     // 32
inline constexpr std::size_t kSoftware = 130;    // 32
inline constexpr std::size_t kInstrument = 162;  // 16
inline constexpr std::size_t kZeroAzimuth = 256;
inline constexpr std::size_t kDistance = 257;
inline constexpr std::size_t kAngle = 258;
inline constexpr std::size_t kHaRaw = 259;
inline constexpr std::size_t kCoordOrder = 260;
inline constexpr std::size_t kValueB = 261;
inline constexpr std::size_t kValueA = 262;
inline constexpr std::size_t kZeroVa = 263;
inline constexpr std::size_t kFixedOne = 264;
inline constexpr std::size_t kCrAdjust = 265;
inline constexpr std::size_t kCrCoefficient = 266;  // double
inline constexpr std::size_t kValueC = 274;
inline constexpr std::size_t kScaleFactor = 275;  // double
inline constexpr std::size_t kPointField = 283;
}  // namespace qjb

struct JobHeader {
    std::array<std::uint8_t, kHeaderSize> bytes{};

    std::string description() const;
    std::string client() const;
    std::string comments() const;
    std::string software() const;
    std::string instrument() const;
    int distanceByte() const { return bytes[qjb::kDistance]; }
    int angleByte() const { return bytes[qjb::kAngle]; }
    int haRaw() const { return bytes[qjb::kHaRaw]; }
    int zeroAzimuth() const { return bytes[qjb::kZeroAzimuth]; }
    int zeroVaByte() const { return bytes[qjb::kZeroVa]; }
    int coordOrder() const { return bytes[qjb::kCoordOrder]; }
    int pointField() const { return bytes[qjb::kPointField]; }
};

// Reads the header of a set: 0, -8 it cannot be opened, -10 short, -7 not
// of version "2.".
int readJobHeader(const std::string& base, JobHeader& header);

// The settings a header states: 0, or -10 for a distance or angle unit the
// header cannot hold or a factor or coefficient that is no number.
int settingsFromHeader(const JobHeader& header, PreSettings& out);

// A new header from `s`, made at `created` (local time), with the point
// field value. The settings must have passed checkSettings.
JobHeader headerFromSettings(const PreSettings& s, const std::tm& created, int pointField);

// The refusals of the writers: 0, -14, -17, -15, -18, or -16 for a distance
// letter other than M, N and F.
int checkSettings(const PreSettings& s);

// The byte of a distance letter, -1 for none.
int distanceByteOf(char letter);

}  // namespace prelink
