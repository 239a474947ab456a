/*
 * Converts a set of fixed-format members to text lines and back. readSet reads the job header, the
 * raw member of 106-byte lines and the coordinate store of 70-byte records behind a 16-byte
 * header. It returns one list of lines, with the live point records rendered as comma-separated
 * lines placed after the leading comment lines. writeSet checks the settings and rebuilds the raw
 * member from fresh header comments plus the kept old and new non-point lines. It then enters each
 * coordinate line into the record store and its name and feature indexes through openDatabase and
 * enterPoint, and replaces all five members in one commit.
 */
#include "conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "bytes.h"
#include "job_header.h"
#include "linvale/platform/text.h"
#include "page_index.h"
#include "set_files.h"

namespace prelink {

namespace {

// coordinate reads this as the mark of a field with no value, so a field holding exactly this
// number is stored as absent.
constexpr double kNoValue = -999999.0;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The code of a member that cannot be read: missing, unreadable.
int readMember(const std::string& base, const char* extension, std::vector<std::uint8_t>& out) {
    // Missing maps to the open code. A failed read that produced no bytes also counts as
    // unopenable, while one that produced some bytes is a read error.
    switch (readWholeFile(findMember(base, extension), out)) {
        case ReadResult::Ok:
            return PRE_OK;
        case ReadResult::Missing:
            return PRE_ERR_OPEN;
        case ReadResult::Failed:
            break;
    }
    return out.empty() ? PRE_ERR_OPEN : PRE_ERR_READ;
}

// Renders a record in the field layout enterPoint reads: code, name, an empty third field, the two
// plan coordinates in the job's order, elevation and feature. A value whose presence flag is clear
// is written as zero, so a record with only an elevation of 12.5 gives zeros in both plan fields.
std::string pointLine(const std::uint8_t* record, bool eastingFirst) {
    const std::uint16_t flags = getU16(record + qcd::kFlags);
    const bool plan = (flags & qcd::kPlanPresent) != 0;
    const bool elevation = (flags & qcd::kElevationPresent) != 0;
    const double n = plan ? getF64(record + qcd::kNorthing) : 0.0;
    const double e = plan ? getF64(record + qcd::kEasting) : 0.0;
    const double z = elevation ? getF64(record + qcd::kElevation) : 0.0;
    std::string line;
    line += static_cast<char>(record[qcd::kCode]);
    line += static_cast<char>(record[qcd::kCode + 1]);
    line += ',';
    line += getText(record + qcd::kName, 16);
    line += ",,";
    // With eastingFirst the easting comes first, matching the ENZ order named in the header
    // comments; otherwise the northing comes first.
    line += linvale::platform::fixed(eastingFirst ? e : n, 4);
    line += ',';
    line += linvale::platform::fixed(eastingFirst ? n : e, 4);
    line += ',';
    line += linvale::platform::fixed(z, 4);
    line += ',';
    line += getText(record + qcd::kFeature, 24);
    return line;
}

// Only records whose code is UP or UC are points; readSet leaves out any other kind.
bool isPointRecord(const std::uint8_t* record) {
    return (record[0] == 'U' && (record[1] == 'P' || record[1] == 'C'));
}

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits at every comma with no quoting and keeps empty fields: "a,,b," gives four fields, the
// last one empty, and an empty line gives one empty field.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// A coordinate field: absent when empty, not a number, or the no-value mark.
std::optional<double> coordinate(std::string_view text) {
    text = trim(text);
    // from_chars accepts no leading plus sign, so it is removed first and "+12.5" reads as 12.5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be the number. "12x" stops early and is absent, as are an empty
    // field and infinity.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value) || value == kNoValue) {
        return std::nullopt;
    }
    return value;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The set's state: both indexes and the records, in memory.
struct Database {
    // The 16-byte header followed by 70-byte records; a record's number is its position after the
    // header.
    std::vector<std::uint8_t> records;
    // Empty until openDatabase fills them; enterPoint dereferences both without checking.
    std::optional<PageIndex> names;
    std::optional<PageIndex> codes;
};

// For a new set, starts the records as a zeroed header beginning with QCD20 and creates two empty
// indexes. For an existing set, loads the records and both index members, then parses each index
// against the records. Both key sources point at db.records, one at the 16-byte name field and one
// at the 24-byte feature field. Returns 0, the open code for a missing member or wrong magic, or
// the write code for other damage.
int openDatabase(const std::string& base, bool existing, Database& db) {
    const KeySource nameKeys{&db.records, qcd::kName, 16};
    const KeySource codeKeys{&db.records, qcd::kFeature, 24};
    if (!existing) {
        db.records.assign(kCoordHeaderBytes, 0);
        std::memcpy(db.records.data(), "QCD20", 5);
        db.names.emplace(PageIndex::Names, nameKeys);
        db.codes.emplace(PageIndex::Codes, codeKeys);
        return PRE_OK;
    }
    std::vector<std::uint8_t> qcp;
    std::vector<std::uint8_t> qcc;
    for (auto [extension, bytes] :
         {std::pair{".QCD", &db.records}, std::pair{".QCP", &qcp}, std::pair{".QCC", &qcc}}) {
        if (const int code = readMember(base, extension, *bytes); code != PRE_OK) {
            // A read error in any of the three members is reported as the write code, the same as
            // a damaged store.
            return code == PRE_ERR_OPEN ? PRE_ERR_OPEN : PRE_ERR_WRITE;
        }
    }
    if (db.records.size() < 5 || std::memcmp(db.records.data(), "QCD20", 5) != 0) {
        return PRE_ERR_OPEN;
    }
    // The store must be the header plus whole records: 16 + 70 × 3 = 226 bytes holds three
    // records, while 227 bytes is refused.
    if (db.records.size() < kCoordHeaderBytes ||
        (db.records.size() - kCoordHeaderBytes) % kCoordRecordBytes != 0) {
        return PRE_ERR_WRITE;
    }
    for (auto [bytes, kind, keys, slot] :
         {std::tuple{&qcp, PageIndex::Names, nameKeys, &db.names},
          std::tuple{&qcc, PageIndex::Codes, codeKeys, &db.codes}}) {
        switch (PageIndex::parse(*bytes, kind, keys, *slot)) {
            case PageIndex::Read::Ok:
                break;
            case PageIndex::Read::WrongMagic:
                return PRE_ERR_OPEN;
            case PageIndex::Read::Damaged:
                return PRE_ERR_WRITE;
        }
    }
    return PRE_OK;
}

// Enters one coordinate line. 0 or -11.
int enterPoint(Database& db, std::string_view line, bool eastingFirst) {
    const std::vector<std::string_view> fields = splitFields(line);
    const auto field = [&](std::size_t i) {
        return i < fields.size() ? fields[i] : std::string_view();
    };
    // The name is trimmed, cut to the 16-byte field and trimmed again, because the cut can leave
    // blanks at its end. An empty result refuses the line.
    std::string_view name = trim(field(1));
    name = name.substr(0, 16);
    name = trim(name);
    if (name.empty()) {
        return PRE_ERR_WRITE;
    }
    std::string_view feature = trim(field(6));
    feature = trim(feature.substr(0, 24));
    const std::optional<double> first = coordinate(field(3));
    const std::optional<double> second = coordinate(field(4));
    const std::optional<double> elevation = coordinate(field(5));
    // Plan coordinates count only as a pair: if either is missing, both are stored as zero with
    // the plan flag clear. Elevation stands on its own.
    const bool plan = first && second;

    // The key is the name padded with zero bytes to 16, the form the names index is searched with.
    std::uint8_t key[16] = {};
    std::memcpy(key, name.data(), name.size());
    std::uint8_t record[kCoordRecordBytes] = {};
    // A code shorter than two characters leaves the rest of the code field zero.
    const std::string_view code = field(0).substr(0, 2);
    std::memcpy(record + qcd::kCode, code.data(), code.size());
    std::memcpy(record + qcd::kName, key, sizeof key);
    // With eastingFirst, the line "UP,P1,,100,200,5,TREE" stores easting 100 and northing 200;
    // otherwise it stores northing 100 and easting 200.
    putF64(record + qcd::kNorthing, plan ? (eastingFirst ? *second : *first) : 0.0);
    putF64(record + qcd::kEasting, plan ? (eastingFirst ? *first : *second) : 0.0);
    putF64(record + qcd::kElevation, elevation ? *elevation : 0.0);
    putText(record + qcd::kFeature, 24, feature);
    std::uint16_t flags = (plan ? qcd::kPlanPresent : 0) | (elevation ? qcd::kElevationPresent : 0);

    // A name already in the index replaces that record in place instead of adding a new one.
    if (const std::optional<std::uint32_t> found = db.names->find(key)) {
        std::uint8_t* stored = db.records.data() + kCoordHeaderBytes + kCoordRecordBytes * *found;
        // A record marked deleted with '*' refuses the line. A protected record is left unchanged,
        // and the line still counts as accepted.
        if (stored[qcd::kDeleted] == '*') {
            return PRE_ERR_WRITE;
        }
        const std::uint16_t old = getU16(stored + qcd::kFlags);
        if ((old & qcd::kProtected) != 0) {
            return PRE_OK;
        }
        // Flags other than the two presence bits, such as protection, carry over from the stored
        // record, and so does the deleted byte.
        flags |= static_cast<std::uint16_t>(old & ~(qcd::kPlanPresent | qcd::kElevationPresent));
        putU16(record + qcd::kFlags, flags);
        record[qcd::kDeleted] = stored[qcd::kDeleted];
        record[69] = stored[69];
        // The codes index is touched only when the feature changes. The record is removed from
        // that index before the stored bytes are overwritten, and inserted again after the copy.
        const bool moved = std::memcmp(stored + qcd::kFeature, record + qcd::kFeature, 24) != 0;
        if (moved && !db.codes->remove(*found)) {
            return PRE_ERR_WRITE;
        }
        std::memcpy(stored, record, kCoordRecordBytes);
        if (moved && db.codes->insert(*found) != PageIndex::Insert::Done) {
            return PRE_ERR_WRITE;
        }
        return PRE_OK;
    }
    putU16(record + qcd::kFlags, flags);
    // A new record's number is the count of records before the append: a 226-byte store gives (226
    // − 16) / 70 = 3. The record is appended before either index insert, because each insert takes
    // only that number.
    const auto number =
        static_cast<std::uint32_t>((db.records.size() - kCoordHeaderBytes) / kCoordRecordBytes);
    db.records.insert(db.records.end(), record, record + kCoordRecordBytes);
    if (db.names->insert(number) != PageIndex::Insert::Done ||
        db.codes->insert(number) != PageIndex::Insert::Done) {
        return PRE_ERR_WRITE;
    }
    return PRE_OK;
}

}  // namespace

// Reads up to 106 bytes or up to the first zero byte. A full line with CR LF in its last two bytes
// is cut to the 104-byte text width. Trailing CR, LF and blanks are then dropped, so "CO,abc"
// padded with blanks to 104 bytes plus CR LF gives "CO,abc".
std::string rawLineText(const std::uint8_t* line) {
    std::size_t n = 0;
    while (n < kRawLineBytes && line[n] != '\0') {
        ++n;
    }
    std::string_view text(reinterpret_cast<const char*>(line), n);
    if (text.size() == kRawLineBytes && text.substr(kRawTextWidth) == "\r\n") {
        text = text.substr(0, kRawTextWidth);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Fills a 106-byte slot with blanks. Text of up to 103 bytes is copied to the front, with CR LF at
// bytes 104 and 105.
void appendRawLine(std::vector<std::uint8_t>& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + kRawLineBytes, ' ');
    std::uint8_t* line = out.data() + start;
    if (text.size() + 2 <= kRawLineBytes - 1) {
        std::memcpy(line, text.data(), text.size());
        line[kRawTextWidth] = '\r';
        line[kRawTextWidth + 1] = '\n';
        return;
    }
    // A line too long for the width is kept cut to the whole 106 bytes.
    std::string whole(text);
    // A 104-byte text fills the slot ending exactly in its CR LF. Longer text takes the whole
    // slot, and its line end is partly or wholly cut off.
    whole += "\r\n";
    std::memcpy(line, whole.data(), kRawLineBytes);
}

// Reads the header, the settings, the raw member and the coordinate store in that order, stopping
// at the first failure. A raw member that is not whole 106-byte lines, or a store that is not a
// header plus whole records, is a read error.
int readSet(const std::string& base, PreSettings& settings, std::vector<std::string>& lines) {
    JobHeader header;
    if (const int code = readJobHeader(base, header); code != PRE_OK) {
        return code;
    }
    if (const int code = settingsFromHeader(header, settings); code != PRE_OK) {
        return code;
    }
    std::vector<std::uint8_t> raw;
    if (const int code = readMember(base, ".QRW", raw); code != PRE_OK) {
        return code;
    }
    if (raw.size() % kRawLineBytes != 0) {
        return PRE_ERR_READ;
    }
    std::vector<std::uint8_t> points;
    if (const int code = readMember(base, ".QCD", points); code != PRE_OK) {
        return code;
    }
    if (points.size() < kCoordHeaderBytes ||
        (points.size() - kCoordHeaderBytes) % kCoordRecordBytes != 0) {
        return PRE_ERR_READ;
    }
    const std::size_t rawCount = raw.size() / kRawLineBytes;
    const std::size_t pointCount = (points.size() - kCoordHeaderBytes) / kCoordRecordBytes;
    lines.clear();
    lines.reserve(rawCount + pointCount);
    // Coordinate order byte 1 means easting first, the same reading writeSet uses.
    const bool eastingFirst = header.coordOrder() == 1;
    bool inserted = false;
    // Runs one step past the last raw line, so the point lines still come out when the raw member
    // is empty or holds only comments. The points go in once, just before the first raw line not
    // starting with CO; any comment lines after that stay where they are.
    for (std::size_t i = 0; i <= rawCount; ++i) {
        const std::uint8_t* line = raw.data() + kRawLineBytes * i;
        const bool comment = i < rawCount && line[0] == 'C' && line[1] == 'O';
        if (!comment && !inserted) {
            inserted = true;
            for (std::size_t p = 0; p < pointCount; ++p) {
                const std::uint8_t* record =
                    points.data() + kCoordHeaderBytes + kCoordRecordBytes * p;
                // Records marked deleted with '*' are left out, as are non-point records.
                if (isPointRecord(record) && record[qcd::kDeleted] != '*') {
                    lines.push_back(pointLine(record, eastingFirst));
                }
            }
        }
        if (i < rawCount) {
            lines.push_back(rawLineText(line));
        }
    }
    return PRE_OK;
}

// Builds the header texts from the settings, each prefixed with "CO,". Distance letter N reads as
// Feet INTL and F as Feet US, and anything else as Metres. The angle, zero VA, azimuth and order
// names are chosen the same way, with the last alternative as the fallback.
std::vector<std::string> headerComments(const std::string& base, const std::string& description,
                                        const std::string& client, const std::string& comments,
                                        const PreSettings& s, const std::tm& created) {
    using linvale::platform::strprintf;
    const char* distance = s.dist_unit == 'N'   ? "Feet INTL"
                           : s.dist_unit == 'F' ? "Feet US"
                                                : "Metres";
    const char* angle = s.angle_unit == 'G' ? "Gons" : s.angle_unit == 'M' ? "Mils6400" : "DDDMMSS";
    const char* va = s.zero_va == 2 ? "Horizon" : s.zero_va == 3 ? "Compass" : "Zenith";
    // The job line uses the last path component of base in upper case, while the second text is
    // the whole base in upper case.
    const std::string name = std::filesystem::path(base).filename().string();
    std::vector<std::string> texts = {
        "Quarn Raw Data Format V2.00",
        upper(base),
        "Description: " + description,
        "Client: " + client,
        "Comments: " + comments,
        "Software: Pre-installed Software V1.10",
        "Instrument: VX-J/VX-K/VX-L",
        std::string("Dist Units: ") + distance,
        std::string("Angle Units: ") + angle,
        std::string("Zero azimuth: ") + (s.zero_azimuth == 1 ? "South" : "North"),
        std::string("Zero VA: ") + va,
        std::string("Coord Order: ") + (s.coord_order == 1 ? "ENZ" : "NEZ"),
        "HA Raw data: Azimuth",
        strprintf(" %s <JOB> %s ", upper(name).c_str(), "Created") +
            strprintf("%02u-%s-%04u %02u:%02u:%02u", static_cast<unsigned>(created.tm_mday),
                      kMonths[created.tm_mon >= 0 && created.tm_mon < 12 ? created.tm_mon : 0],
                      static_cast<unsigned>(created.tm_year + 1900),
                      static_cast<unsigned>(created.tm_hour), static_cast<unsigned>(created.tm_min),
                      static_cast<unsigned>(created.tm_sec)),
    };
    std::vector<std::string> lines;
    for (std::string& text : texts) {
        std::string line = "CO," + text;
        // A long base path would break the fixed line.
        line.resize(std::min(line.size(), kRawTextWidth));
        lines.push_back(std::move(line));
    }
    return lines;
}

// Refuses bad settings before touching any file and gathers all new member contents in memory.
// Nothing is written unless every coordinate line is accepted.
int writeSet(const SetWrite& request) {
    const PreSettings& s = request.settings;
    if (const int code = checkSettings(s); code != PRE_OK) {
        return code;
    }
    const std::string& base = request.base;
    // The state of the set: it exists when its header, records and both
    // indexes do.
    bool existing = true;
    for (const char* extension : {".QJB", ".QCD", ".QCP", ".QCC"}) {
        std::error_code ec;
        // .QRW is not part of this test, so a set with the other four members but no raw member
        // still counts as existing.
        const bool there = std::filesystem::exists(findMember(base, extension), ec);
        // A failure to check whether a member exists is a read error.
        if (ec) {
            return PRE_ERR_READ;
        }
        existing = existing && there;
    }
    JobHeader old;
    std::vector<std::uint8_t> oldRaw;
    if (existing) {
        if (const int code = readJobHeader(base, old); code != PRE_OK) {
            return code;
        }
        PreSettings stated{};
        if (const int code = settingsFromHeader(old, stated); code != PRE_OK) {
            return code;
        }
        // An existing set keeps its distance unit; a request in another unit is refused with the
        // distance code.
        if (stated.dist_unit != s.dist_unit) {
            return PRE_ERR_DISTANCE;
        }
        const int code = readMember(base, ".QRW", oldRaw);
        // A raw member that is missing or cannot be opened is taken as empty. A read failure, or a
        // size that is not a multiple of 106, stops the write.
        if (code == PRE_ERR_READ || (code == PRE_OK && oldRaw.size() % kRawLineBytes != 0)) {
            return PRE_ERR_READ;
        }
        if (code != PRE_OK) {
            oldRaw.clear();
        }
    }
    const JobHeader header = headerFromSettings(s, request.created, request.pointField);

    std::vector<std::uint8_t> raw;
    const std::filesystem::path memberName = memberBase(base);
    // New header comments always come first, built from the member base with an empty description,
    // client and comments.
    for (const std::string& line :
         headerComments(memberName.string(), "", "", "", s, request.created)) {
        appendRawLine(raw, line);
    }
    // The instrument's own lines of an existing set stay, behind the new
    // header comments.
    bool leading = true;
    for (std::size_t at = 0; at + kRawLineBytes <= oldRaw.size(); at += kRawLineBytes) {
        const std::uint8_t* line = oldRaw.data() + at;
        // Old leading CO lines are dropped because fresh header comments replace them. UP and UC
        // lines are dropped everywhere, since points are kept in the coordinate store and readSet
        // renders them from there.
        if (leading && line[0] == 'C' && line[1] == 'O') {
            continue;
        }
        leading = false;
        if (line[0] == 'U' && (line[1] == 'P' || line[1] == 'C')) {
            continue;
        }
        raw.insert(raw.end(), line, line + kRawLineBytes);
    }
    // Lines from the request are filtered the same way, and added only when coords_only is zero.
    if (s.coords_only == 0 && request.raw != nullptr) {
        leading = true;
        for (const std::string& line : *request.raw) {
            if (leading && startsWith(line, "CO")) {
                continue;
            }
            leading = false;
            if (startsWith(line, "UP") || startsWith(line, "UC")) {
                continue;
            }
            appendRawLine(raw, line);
        }
    }

    Database db;
    if (const int code = openDatabase(base, existing, db); code != PRE_OK) {
        return code;
    }
    // Order 1 is easting first, matching readSet.
    const bool eastingFirst = s.coord_order == 1;
    if (request.coordinates != nullptr) {
        for (const std::string& line : *request.coordinates) {
            // Blank lines are skipped. The first refused line ends the write before any member is
            // replaced.
            if (trim(line).empty()) {
                continue;
            }
            if (const int code = enterPoint(db, line, eastingFirst); code != PRE_OK) {
                return code;
            }
        }
    }

    // All five members are queued, each with the code it reports on failure, and written by one
    // commit.
    Replacement replacement;
    const auto target = [&](const char* extension) {
        // An existing set keeps the paths its members are found under; a new set gets fresh member
        // paths.
        return existing ? findMember(base, extension) : memberPath(base, extension);
    };
    replacement.add(target(".QJB"), {header.bytes.begin(), header.bytes.end()}, PRE_ERR_OPEN);
    replacement.add(existing ? findMember(base, ".QRW") : memberPath(base, ".QRW"), std::move(raw),
                    PRE_ERR_CREATE);
    replacement.add(target(".QCD"), db.records, PRE_ERR_CREATE);
    replacement.add(target(".QCP"), db.names->serialize(), PRE_ERR_CREATE);
    replacement.add(target(".QCC"), db.codes->serialize(), PRE_ERR_CREATE);
    if (const int code = replacement.commit(); code != PRE_OK) {
        return code;
    }
    std::error_code ec;
    // The .QR~ member is removed only after a successful commit, and any failure to remove it is
    // ignored.
    std::filesystem::remove(findMember(base, ".QR~"), ec);
    // The coordinates-only code tells the caller that no raw lines from the request were written.
    return s.coords_only != 0 ? PRE_COORDINATES_ONLY : PRE_OK;
}

}  // namespace prelink
