/*
 * Turns coordinate text lines into database records: tokens splits a line into at most six
 * columns, pointNumber and coordinate read them, and parseCoordinateLine maps them to a
 * CoordinateLine by the job's distance unit and axis order. addCoordinateLines opens the set at
 * base, or creates it when opening fails other than for memory, then pulls lines from the
 * LineSource until it reports the end or an error. Each usable line goes through addPoint, which
 * may replace an unreferenced record of the same point number before appending a type-4 record;
 * each other non-blank line is stored whole as a type-2 record. Once opened, the set is closed on
 * every path.
 */
#include "coordinate_import.h"

#include <cmath>
#include <memory>
#include <vector>

#include "linvale/platform/text.h"
#include "raptordb/raptordb.h"

namespace raptordb {

namespace {

bool separator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}
bool blank(char c) {
    return c == ' ' || c == '\t';
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

struct Token {
    std::size_t start = 0;
    std::string text;
};

// At most six tokens: a token ends at a blank, a tab or a comma; the blanks
// and tabs after it, one comma and the blanks and tabs after that belong to
// it. A comma where a token would start is an empty column.
std::vector<Token> tokens(std::string_view line) {
    std::vector<Token> out;
    std::size_t at = 0;
    while (at < line.size() && blank(line[at])) {
        ++at;
    }
    // Stopping at six columns leaves the rest unsplit; the code column is later taken from its
    // token's start to the line end, so a code keeps its inner blanks and commas.
    while (at < line.size() && out.size() < 6) {
        Token token;
        token.start = at;
        while (at < line.size() && !separator(line[at])) {
            ++at;
        }
        token.text = std::string(line.substr(token.start, at - token.start));
        while (at < line.size() && blank(line[at])) {
            ++at;
        }
        // For "12, 100.5,,7" the tokens are "12", "100.5", "" (the second comma starts a token
        // that ends at once) and "7". A trailing comma adds no empty token, since the loop ends at
        // the line end.
        if (at < line.size() && line[at] == ',') {
            ++at;
            while (at < line.size() && blank(line[at])) {
                ++at;
            }
        }
        out.push_back(std::move(token));
    }
    return out;
}

// A point number: decimal digits (what follows them is ignored). 0 only
// from a token that begins with a digit; a negative number or one beyond
// 32 bits is no point number.
bool pointNumber(const std::string& token, std::uint32_t& out) {
    std::size_t at = 0;
    bool negative = false;
    // A leading '+' is skipped; a '-' refuses the token, "-0" included.
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    std::uint64_t value = 0;
    for (; at < token.size() && digit(token[at]); ++at) {
        value = value * 10 + static_cast<std::uint64_t>(token[at] - '0');
        // Checked after each digit, so the 64-bit value never exceeds ten times the 32-bit maximum
        // plus nine.
        if (value > 0xFFFFFFFFull) {
            return false;
        }
    }
    // The digits end the number, so "12A" gives 12 and "+5" gives 5; a value of 0 needs a leading
    // digit, so "+0", "+" and "A" are refused.
    if (negative || (value == 0 && (token.empty() || !digit(token[0])))) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

// A coordinate column: absent when empty, a number when it begins with a
// digit, "-" or "."; anything else makes the line unusable.
bool coordinate(const std::vector<Token>& columns, std::size_t index, double factor, double& out) {
    out = absentDouble();
    if (index >= columns.size() || columns[index].text.empty()) {
        return true;
    }
    const char first = columns[index].text[0];
    // A leading '+' or letter makes the line unusable, not absent; only an empty column, as
    // between two commas, is absent.
    if (!digit(first) && first != '-' && first != '.') {
        return false;
    }
    // The value is converted to metres: with unit 'N', 100 becomes 30.48.
    out = linvale::platform::leadingNumber(columns[index].text) * factor;
    return true;
}

bool tooFar(double value) {
    return !absent(value) && std::fabs(value) >= 100000000.0;
}

}  // namespace

CoordinateLine parseCoordinateLine(std::string_view line, const JobSettings& settings,
                                   bool withId) {
    CoordinateLine out;
    const std::vector<Token> columns = tokens(line);
    // Without a valid point number, usable stays false and the line becomes a comment record.
    if (columns.empty() || !pointNumber(columns[0].text, out.number)) {
        return out;
    }
    std::size_t next = 1;
    // An ID column shifts the coordinates by one; the ID is taken as it stands, an empty one
    // included.
    if (withId) {
        if (columns.size() > 1) {
            out.id = columns[1].text;
        }
        next = 2;
    }
    // Metres per unit: 'F' and 'N' select the two foot factors, and any other unit counts as
    // metres.
    const double factor = settings.dist_unit == 'F'   ? 0.3048006096
                          : settings.dist_unit == 'N' ? 0.3048
                                                      : 1.0;
    double first = 0;
    double second = 0;
    if (!coordinate(columns, next, factor, first) ||
        !coordinate(columns, next + 1, factor, second) ||
        !coordinate(columns, next + 2, factor, out.elevation)) {
        return out;
    }
    // coord_order 1 reads easting first; any other value, zero included, reads northing first.
    if (settings.coord_order == 1) {
        out.easting = first;
        out.northing = second;
    } else {
        out.northing = first;
        out.easting = second;
    }
    // The code starts at the fourth column after the coordinates and runs to the line end.
    if (next + 3 < columns.size()) {
        out.code = std::string(line.substr(columns[next + 3].start));
    }
    const bool plan = !absent(out.northing) && !absent(out.easting);
    const bool none = absent(out.northing) && absent(out.easting);
    // Usable with both plan coordinates, or with neither but an elevation; one plan coordinate
    // alone, or nothing after the number, sends the line to the comment path.
    out.usable = plan || (none && !absent(out.elevation));
    return out;
}

namespace {

// A usable line: dropped when a coordinate is too far out or an existing
// record of the point is referenced; an unreferenced one is replaced.
Status addPoint(Database& db, const CoordinateLine& line) {
    // Plan coordinates are tested only when both are present; a magnitude of 1e8 or more drops the
    // line with kOk, leaving neither a point nor a comment.
    if ((!absent(line.northing) && !absent(line.easting) &&
         (tooFar(line.northing) || tooFar(line.easting))) ||
        tooFar(line.elevation)) {
        return kOk;
    }
    std::vector<std::uint32_t> found;
    // Type 0 selects the overall point-number range; any index failure is reported as
    // kWriteFailed.
    if (const Status status = db.findPoint(line.number, 0, found); status != kOk) {
        return kWriteFailed;
    }
    for (std::uint32_t address : found) {
        Record existing;
        if (db.read(address, existing) != kOk) {
            return kWriteFailed;
        }
        const int type = existing.type();
        // Only live records of types 4 to 8 and 12 count; the first one that passes is replaced
        // and any later ones stay.
        if (existing.deleted() || !((type >= 4 && type <= 8) || type == 12)) {
            continue;
        }
        // Field 21 is the count that append raises for each record linking to this one.
        if (existing.u16(21) != 0) {
            return kOk;  // observations refer to it: it stays
        }
        // Flag bit 1 is set before the deletion mark, so the replaced record carries both.
        if (const Status status = db.setFlags(address, 1); status != kOk) {
            return status;
        }
        if (const Status status = db.markDeleted(address); status != kOk) {
            return status;
        }
        break;
    }
    NewRecord record(4);
    // Nine zero-padded digits, the key form findPoint looks up: 42 is stored as "000000042".
    record.setText(20, linvale::platform::strprintf("%09u", line.number));
    if (!line.id.empty()) {
        record.setText(22, line.id);
    }
    // Absent coordinates are stored as eight 0xFF bytes by setDouble.
    record.setDouble(33, line.northing);
    record.setDouble(34, line.easting);
    record.setDouble(35, line.elevation);
    if (!line.code.empty()) {
        record.addText(1, line.code);
    }
    return db.append(record);
}

}  // namespace

int addCoordinateLines(const JobSettings& settings, const char* base, int model, bool withId,
                       const LineSource& source) {
    std::unique_ptr<Database> db;
    Status status = Database::open(base, db);
    // kNoMemory is returned as is; any other open failure leads to creating the set, which gives
    // kNotCreated when any of its files exists.
    if (status == kNoMemory) {
        return kNoMemory;
    }
    if (status != kOk) {
        status = Database::create(
            base, model == RDB_MODEL_RAPTORA ? Model::RaptorA : Model::RaptorB, "", "", "", db);
        if (status != kOk) {
            return status == kNoMemory ? static_cast<int>(kNoMemory)
                                       : static_cast<int>(kNotCreated);
        }
    }
    int result = 0;
    std::string line;
    for (;;) {
        const int got = source(line);
        // A read error ends the import; lines stored before it stay.
        if (got < 0) {
            result = RDB_ERR_INPUT_READ;
            break;
        }
        if (got == 0) {
            break;
        }
        // Empty lines and lines of only blanks and tabs leave no record.
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        const CoordinateLine parsed = parseCoordinateLine(line, settings, withId);
        if (parsed.usable) {
            status = addPoint(*db, parsed);
        } else {
            // An unusable line is kept whole as a type-2 record with one text of kind 0xFFFE.
            NewRecord comment(2);
            comment.addText(0xFFFE, line);
            status = db->append(comment);
        }
        if (status != kOk) {
            result =
                status == kNoMemory ? static_cast<int>(kNoMemory) : static_cast<int>(kWriteFailed);
            break;
        }
    }
    // A close failure is reported only when nothing else failed.
    if (db->close() != kOk && result == 0) {
        result = kWriteFailed;
    }
    return result;
}

}  // namespace raptordb
