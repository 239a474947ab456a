/*
 * Reads, interprets and builds the 702-byte job header. readJobHeader loads and checks the header.
 * settingsFromHeader turns its unit, VA, scale and correction bytes into a settings block, and
 * headerFromSettings does the reverse with the same byte codes. checkSettings limits what a writer
 * may store and has to pass before headerFromSettings is used, and distanceByteOf is the
 * letter-to-byte map both directions share.
 */
#include "job_header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bytes.h"
#include "linvale/platform/text.h"
#include "set_files.h"

namespace prelink {

namespace {

constexpr const char* kSoftwareText = "Pre-installed Software V1.10";
constexpr const char* kInstrumentText = "VX-J/VX-K/VX-L";

// Returns the text of a fixed-width field through getText.
std::string field(const std::array<std::uint8_t, kHeaderSize>& bytes, std::size_t at,
                  std::size_t size) {
    return std::string(getText(bytes.data() + at, size));
}

}  // namespace

std::string JobHeader::description() const {
    return field(bytes, qjb::kDescription, 64);
}
std::string JobHeader::client() const {
    return field(bytes, qjb::kClient, 16);
}
std::string JobHeader::comments() const {
    return field(bytes, qjb::kComments, 32);
}
std::string JobHeader::software() const {
    return field(bytes, qjb::kSoftware, 32);
}
std::string JobHeader::instrument() const {
    return field(bytes, qjb::kInstrument, 16);
}

// Only the first 702 bytes are kept: a longer file is accepted and a shorter one is a read error.
// The version check looks only at the first two bytes, so any version beginning "2." passes.
int readJobHeader(const std::string& base, JobHeader& header) {
    std::vector<std::uint8_t> bytes;
    switch (readWholeFile(findMember(base, ".QJB"), bytes)) {
        case ReadResult::Missing:
            return PRE_ERR_OPEN;
        case ReadResult::Failed:
            // A folder, a file without read permission: it cannot be opened.
            return bytes.empty() ? PRE_ERR_OPEN : PRE_ERR_READ;
        case ReadResult::Ok:
            break;
    }
    if (bytes.size() < kHeaderSize) {
        return PRE_ERR_READ;
    }
    std::copy_n(bytes.begin(), kHeaderSize, header.bytes.begin());
    if (header.bytes[0] != '2' || header.bytes[1] != '.') {
        return PRE_ERR_VERSION;
    }
    return PRE_OK;
}

int settingsFromHeader(const JobHeader& header, PreSettings& out) {
    // The byte value is the index into these tables: distance 0 is M, 1 is N and 2 is F; angle 0
    // is D, 1 is G and 2 is M.
    static constexpr char kDistances[] = {'M', 'N', 'F'};
    static constexpr char kAngles[] = {'D', 'G', 'M'};
    const int distance = header.distanceByte();
    const int angle = header.angleByte();
    // Both doubles must be finite and no larger than 1e30 in size, which keeps them within float
    // range for the casts below.
    const double factor = getF64(header.bytes.data() + qjb::kScaleFactor);
    const double coefficient = getF64(header.bytes.data() + qjb::kCrCoefficient);
    // A unit the job cannot be read in would lose every distance or angle.
    if (distance > 2 || angle > 2 || !std::isfinite(factor) || !std::isfinite(coefficient) ||
        std::fabs(factor) > 1e30 || std::fabs(coefficient) > 1e30) {
        return PRE_ERR_READ;
    }
    out = PreSettings{};
    out.dist_unit = kDistances[distance];
    out.angle_unit = kAngles[angle];
    out.value_a = header.bytes[qjb::kValueA];
    out.value_b = header.bytes[qjb::kValueB];
    const int va = header.zeroVaByte();
    // A VA byte of 1 maps to 2 and a byte of 2 maps to 3; any other value gives 0.
    out.zero_va = va == 1 ? 2 : va == 2 ? 3 : 0;
    // A factor within 0.00001 of 1 counts as no adjustment. For example, 1.000004 gives adjustment
    // off with a factor of 1, while 1.0002 turns adjustment on with a factor of 1.0002.
    if (std::fabs(factor - 1.0) >= 0.00001) {
        out.scale_adjust = 1;
        out.scale_factor = static_cast<float>(factor);
    } else {
        out.scale_adjust = 0;
        out.scale_factor = 1.0f;
    }
    out.cr_adjust = header.bytes[qjb::kCrAdjust];
    out.cr_coefficient = static_cast<float>(coefficient);
    out.value_c = header.bytes[qjb::kValueC];
    out.coord_order = header.coordOrder();
    // A header never states coordinates-only, so this is always cleared.
    out.coords_only = 0;
    out.zero_azimuth = header.zeroAzimuth();
    return PRE_OK;
}

int distanceByteOf(char letter) {
    switch (letter) {
        case 'M':
            return 0;
        case 'N':
            return 1;
        case 'F':
            return 2;
        default:
            return -1;
    }
}

// Writes each field in the byte code settingsFromHeader reads back. The description, client and
// comments stay zero. The stamp is YYYYMMDDhhmmss from the tm fields, with 1900 added to the year
// and 1 to the month.
JobHeader headerFromSettings(const PreSettings& s, const std::tm& created, int pointField) {
    JobHeader header;
    std::uint8_t* b = header.bytes.data();
    putText(b + qjb::kVersion, 4, "2.00");
    const std::string stamp = linvale::platform::strprintf(
        "%04d%02d%02d%02d%02d%02d", created.tm_year + 1900, created.tm_mon + 1, created.tm_mday,
        created.tm_hour, created.tm_min, created.tm_sec);
    putText(b + qjb::kCreated, 14, stamp);
    putText(b + qjb::kSoftware, 32, kSoftwareText);
    putText(b + qjb::kInstrument, 16, kInstrumentText);
    b[qjb::kZeroAzimuth] = static_cast<std::uint8_t>(s.zero_azimuth);
    b[qjb::kDistance] = static_cast<std::uint8_t>(distanceByteOf(s.dist_unit));
    b[qjb::kAngle] = s.angle_unit == 'G' ? 1 : s.angle_unit == 'M' ? 2 : 0;
    b[qjb::kHaRaw] = 1;
    b[qjb::kCoordOrder] = static_cast<std::uint8_t>(s.coord_order);
    b[qjb::kValueB] = static_cast<std::uint8_t>(s.value_b);
    b[qjb::kValueA] = static_cast<std::uint8_t>(s.value_a);
    b[qjb::kZeroVa] = s.zero_va == 2 ? 1 : s.zero_va == 3 ? 2 : 0;
    b[qjb::kFixedOne] = 1;
    b[qjb::kCrAdjust] = static_cast<std::uint8_t>(s.cr_adjust);
    putF64(b + qjb::kCrCoefficient, static_cast<double>(s.cr_coefficient));
    b[qjb::kValueC] = static_cast<std::uint8_t>(s.value_c);
    // With scale adjustment off the stored factor is exactly 1.0, which settingsFromHeader reads
    // back as no adjustment.
    putF64(b + qjb::kScaleFactor, s.scale_adjust != 0 ? static_cast<double>(s.scale_factor) : 1.0);
    b[qjb::kPointField] = static_cast<std::uint8_t>(pointField);
    return header;
}

int checkSettings(const PreSettings& s) {
    // Compared as the block holds them: a factor of 1.1 is 1.1f.
    if (s.scale_adjust != 0 && !(s.scale_factor >= 0.9f && s.scale_factor <= 1.1f)) {
        return PRE_ERR_SCALE;
    }
    const double coefficient = s.cr_coefficient;
    // When correction is on, only coefficients within 0.00001 of 0.132 or 0.200 pass.
    if (s.cr_adjust != 0 &&
        !(std::fabs(coefficient - 0.132) <= 0.00001 || std::fabs(coefficient - 0.200) <= 0.00001)) {
        return PRE_ERR_CR;
    }
    // Zero VA 3 is refused here, so a writer only ever stores VA bytes 0 and 1.
    if (s.zero_va != 0 && s.zero_va != 2) {
        return PRE_ERR_VERTICAL;
    }
    if (s.angle_unit != 'D' && s.angle_unit != 'G' && s.angle_unit != 'M') {
        return PRE_ERR_ANGLE;
    }
    if (distanceByteOf(s.dist_unit) < 0) {
        return PRE_ERR_DISTANCE;
    }
    return PRE_OK;
}

}  // namespace prelink
