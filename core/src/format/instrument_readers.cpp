/*
 * Turns lines in several instrument formats into SurveyRecord values: RC-1, VX-A, a comma- or
 * blank-separated coordinate list, VX-B/VX-C, and internal data lines. Each per-line parser
 * returns one record for a line, and a line it cannot read becomes an invalidRecord holding its
 * text. The block readers walk an array of fixed-size LineSlot buffers through lineOf and hand
 * each record to a RecordSink. The sink either appends to the job or overwrites one existing
 * record. readVxc also moves a station-coordinate record ahead of the station setup before it.
 * readInternalData stops parsing after an "EOF :" line, and VXCToInt exposes readVxc to C callers
 * with its status reported through err.
 */
#include "format/instrument_readers.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "format/fields.h"
#include "format/raw_reader.h"
#include "format/units.h"
#include "linvale/linvale.h"
#include "model/status.h"

namespace linvale::readers {

namespace {

using fields::FieldCursor;
using fields::invalidRecord;
using fields::RecordReader;

// strnlen caps the length at LV_LINE_SLOT, so a slot whose text fills it with no terminating NUL
// still yields a view no longer than the slot.
std::string_view lineOf(const LineSlot& slot) {
    return std::string_view(slot.text, ::strnlen(slot.text, LV_LINE_SLOT));
}

// Hands the records of a block to the job: appended, or the first one over
// record recIndex.
class RecordSink {
  public:
    // A negative recIndex selects append mode; any other value selects replace mode for that
    // index.
    RecordSink(Job& job, int recIndex) : m_job(job), m_recIndex(recIndex) {}

    // In replace mode only the first record is stored, and only when recIndex is inside the job;
    // later records, or all of them when the index is out of range, are dropped but still counted.
    // So a block reader's return counts records handed in, not records stored.
    void add(const SurveyRecord& record) {
        if (m_recIndex < 0) {
            m_job.push_back(record);
        } else if (m_produced == 0 && static_cast<std::size_t>(m_recIndex) < m_job.size()) {
            m_job[static_cast<std::size_t>(m_recIndex)] = record;
        }
        ++m_produced;
    }
    bool appending() const { return m_recIndex < 0; }
    int produced() const { return m_produced; }
    Job& job() { return m_job; }

  private:
    Job& m_job;
    int m_recIndex;
    int m_produced = 0;
};

// Every one of the n slots yields exactly one record, valid or invalid, so the result always
// equals n.
template <typename Parse>
int readEachLine(const LineSlot* lines, int n, Job& job, int recIndex, Parse parse) {
    RecordSink sink(job, recIndex);
    for (int i = 0; i < n; ++i) {
        sink.add(parse(lineOf(lines[i])));
    }
    return sink.produced();
}

// A whole number as the text of a point name ("12.0" gives "12"); false
// for a number too large to be a point number.
bool wholeNumberText(double value, std::string& out) {
    // The negated test also rejects NaN, which compares false with everything, and keeps the value
    // within long long before the cast. Example: -3.7 is truncated to -3 and gives "-3".
    if (!(std::fabs(value) < 1e16)) {
        return false;
    }
    out = std::to_string(static_cast<long long>(std::trunc(value)));
    return true;
}

// Words of a text split at runs of the given separators, with their
// positions.
struct Word {
    // A view into the text that was split; begin and end are byte offsets into that text, end one
    // past the last character, so callers can take the rest of the line from a word onward.
    std::string_view text;
    std::size_t begin;
    std::size_t end;
};
// A run of separators counts as one, and leading or trailing separators yield no empty words.
// Example: "a,,b," gives "a" at 0..1 and "b" at 3..4, and nothing for the trailing comma.
std::vector<Word> splitWords(std::string_view text, std::string_view separators) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < text.size()) {
        i = text.find_first_not_of(separators, i);
        if (i == std::string_view::npos) {
            break;
        }
        std::size_t end = text.find_first_of(separators, i);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        words.push_back({text.substr(i, end - i), i, end});
        i = end;
    }
    return words;
}

// A decimal number that fills the whole word, reduced to five decimals.
bool wholeWordNumber(std::string_view word, double& out) {
    // A word longer than fields::kMaxNumberText is refused before parsing is tried.
    if (word.size() > fields::kMaxNumberText || !fields::parseNumber(word, out)) {
        return false;
    }
    out = fields::reduceToFiveDecimals(out);
    return true;
}

// ---- RC-1 ------------------------------------------------------------------

constexpr std::size_t kRc1NameLength = 10;

// TP, SS, TR and BS: three fields not kept, then the observation and a code.
void rc1Observation(RecordReader& r, SurveyRecord& rec) {
    r.skip();
    r.skip();
    r.skip();
    // The observation fields come in the order height, slope distance, horizontal angle, vertical
    // angle, which differs from the order the record's members are filled elsewhere.
    r.number(rec.HT, false);
    r.number(rec.SD, false);
    r.number(rec.HA, false);
    r.number(rec.VA, false);
    r.text(rec.Code, 33, false, true);
}

void rc1Coordinates(RecordReader& r, SurveyRecord& rec) {
    r.number(rec.Northing, false);
    r.number(rec.Easting, false);
    r.number(rec.Elev, false);
}

}  // namespace

SurveyRecord rc1Record(std::string_view line, const JobSettings& job) {
    // The text before the first comma is the point name; RecordReader starts just past that comma,
    // so the first field it reads is the record code.
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
        return invalidRecord(line);
    }
    const std::string_view name = line.substr(0, comma);
    RecordReader r(line, comma + 1, job, job);
    const auto code = r.field();
    SurveyRecord rec = freshRecord();
    // The name is held to 10 characters and the code to 3 before the code is dispatched; a line
    // with no field after the name fails here.
    if (!code || !r.checkText(name, kRc1NameLength, false) || !r.checkText(*code, 3, true)) {
        return invalidRecord(line);
    }
    bool nameFromField0 = true;
    // The station and backsight come as numbers and become names through wholeNumberText, e.g.
    // 12.0 gives "12". A value of 1e16 or more, or NaN, fails the whole line.
    if (*code == "OP") {
        rec.SC = LV_SC_ST;
        double station = 0.0;
        double backsight = 0.0;
        r.number(station, true);
        r.number(backsight, true);
        r.number(rec.HI, false);
        r.skip();
        r.skip();
        double circle = 0.0;
        r.number(circle, false);
        r.skip();
        r.skip();
        if (r.ok() && !r.cursor().present()) {
            r.fail();  // the tenth field must be followed by a comma
        }
        // The one circle reading sets both Razim and TrueAz.
        rec.Razim = rec.TrueAz = circle;
        std::string stationName;
        std::string backsightName;
        if (!wholeNumberText(station, stationName) || !wholeNumberText(backsight, backsightName)) {
            r.fail();
        }
        platform::copyField(rec.PtNum, stationName);
        platform::copyField(rec.BSN, backsightName);
        // OP names come from its own fields, so the text before the comma is not used as the point
        // name.
        nameFromField0 = false;
    } else if (*code == "TP" || *code == "SS" || *code == "TR" || *code == "BS") {
        // TP maps to LV_SC_CP; SS, TR and BS map to LV_SC_SS.
        rec.SC = *code == "TP" ? LV_SC_CP : LV_SC_SS;
        rc1Observation(r, rec);
        if (*code == "BS") {
            // This overwrites any code read from the BS line itself.
            platform::copyField(rec.Code, "BS_CHECK");
        }
    } else if (*code == "TO") {
        rec.SC = LV_SC_CC;
        rc1Coordinates(r, rec);
        r.skip();
        r.text(rec.Code, 33, false, true);
    } else if (*code == "UP" || *code == "MI" || *code == "RE") {
        rec.SC = *code == "UP" ? LV_SC_UP : (*code == "MI" ? LV_SC_MP : LV_SC_RE);
        rc1Coordinates(r, rec);
        r.text(rec.Code, 33, false, true);
    } else if (*code == "RS") {
        rec.SC = LV_SC_CC;
        rc1Coordinates(r, rec);
        r.skip();
        r.skip(true);
        platform::copyField(rec.Code, "RC1 Stakeout Record");
    } else if (*code == "MU") {
        // MU takes its point name from a field, not from the text before the comma.
        r.text(rec.PtNum, 16, true);
        double notKept = 0.0;
        double face = 0.0;
        r.number(notKept, false);
        r.number(face, false);
        r.number(rec.SD, false);
        r.number(rec.HA, false);
        r.number(rec.VA, false, true);
        // A face value of exactly 1.0 gives LV_SC_F1; any other value, 0 or a failed read
        // included, gives LV_SC_F2.
        rec.SC = face == 1.0 ? LV_SC_F1 : LV_SC_F2;
        nameFromField0 = false;
    } else if (*code == "NO") {
        rec.SC = LV_SC_CO;
        r.text(rec.Notes, 127, true, true);
        nameFromField0 = false;
    } else {
        r.fail();
    }
    // A failed read in any branch, or an unknown code, makes the whole line invalid, so a partly
    // filled record is never returned.
    if (!r.ok()) {
        return invalidRecord(line);
    }
    if (nameFromField0) {
        platform::copyField(rec.PtNum, name);
    }
    // A name with a leading "-" marks a deleted record.
    if (rec.PtNum[0] == '-') {
        // The check also covers names taken from fields. An OP station of -5 becomes point "5"
        // marked deleted, and the rest is cut back to 10 characters.
        const std::string rest(rec.PtNum + 1);
        platform::copyField(rec.PtNum, std::string_view(rest).substr(0, kRc1NameLength));
        rec.Status = LV_STATUS_DELETED;
    }
    return rec;
}

// ---- VX-A ------------------------------------------------------------------

namespace {

// The length is measured after lineOf, so a trailing CR or blank padding counts toward the 55.
constexpr std::size_t kVxaLineLength = 55;

// The conversions a VX-A line may ask for; any other pair of different
// letters makes the line unreadable.
bool vxaAngle(double& value, char from, char to) {
    // Equal letters pass without conversion, even an unknown letter or '\0'. Otherwise only D, G
    // or M may be converted from.
    if (from == to) {
        return true;
    }
    const bool known = from == 'D' || from == 'G' || from == 'M';
    return known && units::convertAngle(value, from, to);
}

bool vxaDistance(double& value, char from, char to) {
    return units::convertDistance(value, from, to);
}

bool blankTrimmedNumber(std::string_view word, double& out) {
    // Blanks are stripped only at both ends, so " 12.5 " is read as "12.5". An all-blank word
    // fails instead of being read as zero.
    const std::size_t first = word.find_first_not_of(' ');
    const std::size_t last = word.find_last_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    return wholeWordNumber(word.substr(first, last - first + 1), out);
}

}  // namespace

SurveyRecord vxaRecord(std::string_view line, const JobSettings& job) {
    // The line is split on commas alone, so blanks stay inside words and are handled per field.
    const std::vector<Word> words = splitWords(line, ",");
    // splitWords never yields an empty word, so front() is defined. Deletion is judged before any
    // other check, so even an unreadable line starting with '0' gets an invalid record with
    // deleted status.
    const bool deleted = !words.empty() && words[0].text.front() == '0';
    const SurveyRecord invalid =
        invalidRecord(line, deleted ? LV_STATUS_DELETED : LV_STATUS_INVALID);
    // Seven words are status, kind, units, name and three values; kind 0 needs an eighth for its
    // fourth value.
    if (line.size() != kVxaLineLength || words.size() < 7) {
        return invalid;
    }
    const char status = words[0].text.front();
    const char kind = words[1].text.front();
    const std::string_view unitLetters = words[2].text;
    if ((status != '0' && status != '1') || kind < '0' || kind > '3' || unitLetters.empty() ||
        (kind == '0' && words.size() < 8)) {
        return invalid;
    }
    // A coordinate line may name its distance unit alone ("F"): it has no
    // angle to convert. A measurement without an angle letter cannot be read.
    const char dist = unitLetters[0];
    const char angle = unitLetters.size() > 1 ? unitLetters[1] : '\0';

    SurveyRecord rec = freshRecord();
    // The name "TREE-17" is point 17 with the code TREE.
    std::string_view name = words[3].text;
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string_view point = name;
    std::string_view code;
    // The last dash splits the name, so "A-B-7" gives code "A-B" and point "7"; a name without a
    // dash is all point and has no code.
    if (const std::size_t dash = name.rfind('-'); dash != std::string_view::npos) {
        point = name.substr(dash + 1);
        code = name.substr(0, dash);
    }
    // The point and the code may each have at most 12 bytes.
    if (point.size() > 12 || code.size() > 12 || fields::hasHighByte(name)) {
        return invalid;
    }
    platform::copyField(rec.PtNum, point);
    platform::copyField(rec.Code, code);

    double values[4] = {};
    // Kind 0 reads words 4 to 7; kinds 1 to 3 read words 4 to 6.
    const int count = kind == '0' ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        if (!blankTrimmedNumber(words[4 + static_cast<std::size_t>(i)].text, values[i])) {
            return invalid;
        }
    }
    if (kind == '0') {
        rec.SC = LV_SC_SS;
        // On the line a measurement gives slope distance, horizontal angle, vertical angle, then
        // height.
        double sd = values[0], ha = values[1], va = values[2], ht = values[3];
        if (!vxaAngle(ha, angle, job.angle_unit) || !vxaAngle(va, angle, job.angle_unit) ||
            !vxaDistance(sd, dist, job.dist_unit) || !vxaDistance(ht, dist, job.dist_unit)) {
            return invalid;
        }
        rec.SD = sd;
        rec.HA = ha;
        rec.VA = va;
        rec.HT = ht;
    } else {
        // Kind 1 maps to LV_SC_CC, 2 to LV_SC_MP, 3 to LV_SC_UP.
        rec.SC = kind == '1' ? LV_SC_CC : (kind == '2' ? LV_SC_MP : LV_SC_UP);
        for (int i = 0; i < 3; ++i) {
            if (!vxaDistance(values[i], dist, job.dist_unit)) {
                return invalid;
            }
        }
        rec.Northing = values[0];
        rec.Easting = values[1];
        rec.Elev = values[2];
    }
    rec.Status = deleted ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
    return rec;
}

// ---- Coordinate list -------------------------------------------------------

SurveyRecord coordinateListRecord(std::string_view line, const JobSettings& job) {
    // Dropping the CR keeps it out of the last word and out of the code text.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const SurveyRecord invalid = invalidRecord(line);
    if (!line.empty() && line.front() == ',') {
        return invalid;
    }
    // No empty field between the first three commas.
    const std::size_t c1 = line.find(',');
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
    const std::size_t c3 = c2 == std::string_view::npos ? c2 : line.find(',', c2 + 1);
    // This matters because splitWords merges separator runs, so an empty field would otherwise
    // shift the next value into its place.
    if ((c2 != std::string_view::npos && c2 == c1 + 1) ||
        (c3 != std::string_view::npos && c3 == c2 + 1)) {
        return invalid;
    }
    constexpr std::string_view kSeparators = ", ";
    const std::vector<Word> words = splitWords(line, kSeparators);
    // At least a name and two numbers are needed, and the name may have at most 16 bytes.
    if (words.size() < 3 || words[0].text.size() > 16 || fields::hasHighByte(words[0].text)) {
        return invalid;
    }
    double first = 0.0;
    double second = 0.0;
    if (!wholeWordNumber(words[1].text, first) || !wholeWordNumber(words[2].text, second)) {
        return invalid;
    }
    SurveyRecord rec = freshRecord(LV_SC_UP);
    platform::copyField(rec.PtNum, words[0].text);
    // With coord_order 1 the first number is the easting. "P1 100 200" then gives Northing 200 and
    // Easting 100; any other coord_order reads northing first.
    rec.Northing = job.coord_order == 1 ? second : first;
    rec.Easting = job.coord_order == 1 ? first : second;
    rec.Elev = 0.0;

    std::size_t codeWord = 3;
    // A fourth word is the elevation only when it reads as a number; otherwise it starts the code
    // and the elevation stays 0.
    if (words.size() > 3 && wholeWordNumber(words[3].text, rec.Elev)) {
        codeWord = 4;
    }
    if (words.size() > codeWord) {
        // The code word, then the line's separator and whatever follows.
        std::string code(words[codeWord].text);
        if (words.size() > codeWord + 1) {
            // The separator is the first character of the line's last separator run. For
            // "P1,1,2,3,TREE OAK" that is the blank, so the code becomes "TREE OAK". Text from the
            // second code word to the end is kept verbatim.
            const std::size_t lastRunEnd = line.find_last_of(kSeparators);
            const std::size_t lastRunBegin = line.find_last_not_of(kSeparators, lastRunEnd);
            const char separator =
                line[lastRunBegin == std::string_view::npos ? 0 : lastRunBegin + 1];
            code += separator;
            code += line.substr(words[codeWord + 1].begin);
        }
        // The joined code may have at most 33 bytes.
        if (code.size() > 33 || fields::hasHighByte(code)) {
            return invalid;
        }
        platform::copyField(rec.Code, code);
    }
    return rec;
}

// ---- VX-B and VX-C ---------------------------------------------------------

namespace {

// The time of a "date,time" stamp.
void storeStampTime(std::string_view stamp, SurveyRecord& rec) {
    // The time is the text after the first comma; a stamp without a comma sets an empty time.
    const std::size_t comma = stamp.find(',');
    platform::copyField(
        rec.Time, comma == std::string_view::npos ? std::string_view() : stamp.substr(comma + 1));
}

bool oneDigit(std::string_view field) {
    return field.size() == 1 && field[0] >= '0' && field[0] <= '9';
}

}  // namespace

SurveyRecord vxcRecord(std::string_view line, const JobSettings& job) {
    // `from` starts as a copy of the job's settings; its units are replaced by the line's unit
    // letters before any distance or angle is read.
    JobSettings from = job;
    RecordReader r(line, 0, job, from);
    const auto status = r.field();
    const auto kind = r.field();
    // Status and kind must each be exactly one digit.
    if (!status || !kind || !oneDigit(*status) || !oneDigit(*kind)) {
        return invalidRecord(line);
    }
    SurveyRecord rec = freshRecord();
    // Kind 9 keeps the whole line as notes. It needs no unit field, and the status digit is not
    // applied because the function returns before the status is set.
    if ((*kind)[0] == '9') {
        rec.SC = LV_SC_CO;
        platform::copyField(rec.Notes, line);
        return rec;
    }
    const auto unitLetters = r.field();
    // Exactly two letters are needed: the distance unit, then the angle unit.
    if (!unitLetters || unitLetters->size() != 2) {
        return invalidRecord(line);
    }
    from.dist_unit = (*unitLetters)[0];
    from.angle_unit = (*unitLetters)[1];
    switch ((*kind)[0]) {
        case '0': {
            rec.SC = LV_SC_ST;
            r.text(rec.PtNum, 9, true);
            r.text(rec.PtNumId, 12, false);
            r.distance(rec.HI, true, false, 7);
            r.text(rec.BSN, 9, false);
            r.angle(rec.TrueAz, true, false, 10);
            rec.Razim = rec.TrueAz;
            if (const auto stamp = r.field(true); stamp && r.checkText(*stamp, 19, false)) {
                storeStampTime(*stamp, rec);
            }
            break;
        }
        case '2':
        case '5': {
            rec.SC = (*kind)[0] == '2' ? LV_SC_SS : LV_SC_CP;
            r.text(rec.PtNum, 9, true);
            r.text(rec.Code, 12, false);
            r.distance(rec.SD, true, false, 10);
            r.angle(rec.HA, true, false, 10);
            r.angle(rec.VA, true, false, 10);
            // Kind 5 has one extra field before the height, which is not kept. A missing field
            // passes; anything but a single digit fails the line.
            if ((*kind)[0] == '5') {
                const auto digit = r.field();
                if (digit && !oneDigit(*digit)) {
                    r.fail();
                }
            }
            r.distance(rec.HT, false, false, 7);
            if (const auto stamp = r.field(true);
                stamp && r.checkText(*stamp, std::string_view::npos, false)) {
                storeStampTime(*stamp, rec);
            }
            break;
        }
        case '1':
        case '3':
        case '4':
        case '6': {
            const char k = (*kind)[0];
            // Kind 1 maps to LV_SC_MP, kind 4 to LV_SC_UP, and kinds 3 and 6 to LV_SC_CC.
            rec.SC = k == '1' ? LV_SC_MP : (k == '4' ? LV_SC_UP : LV_SC_CC);
            r.text(rec.PtNum, 9, true);
            r.text(rec.Code, 12, false);
            r.distance(rec.Northing, true, false, 13);
            r.distance(rec.Easting, true, false, 13);
            r.distance(rec.Elev, false, false, 13);
            if (const auto stamp = r.field(true);
                stamp && r.checkText(*stamp, std::string_view::npos, false)) {
                storeStampTime(*stamp, rec);
            }
            break;
        }
        default:
            // Kinds 7 and 8 reach here and make the line invalid.
            r.fail();
            break;
    }
    if (!r.ok()) {
        return invalidRecord(line);
    }
    // Status '0' means deleted; any other digit gives an active record.
    rec.Status = (*status)[0] == '0' ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
    return rec;
}

// ---- Internal data (VX-G, VX-H) --------------------------------------------

namespace {

// The header a line too short to hold one is read with.
constexpr std::string_view kDefaultHeader = "02-05-21 13:13:42 e ";
constexpr char kDegreeSign = '\xDF';

bool allDigits(std::string_view text) {
    // An empty text is not all digits, so an empty degree, minute or integer part fails.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The value after the word's label, which ends at the first marker; an empty
// view when the word has no marker.
std::string_view afterMarker(std::string_view word, std::string_view markers) {
    // Only the first marker counts, and the value may itself contain further marker characters.
    const std::size_t marker = word.find_first_of(markers);
    return marker == std::string_view::npos ? std::string_view() : word.substr(marker + 1);
}

// A number with its decimal point, as "123.4567".
bool pointedNumber(std::string_view text, double& out) {
    // Only the part before the first point must be digits. So ".5" fails because its integer part
    // is empty, and "5" fails because it has no point.
    return text.find('.') != std::string_view::npos && allDigits(text.substr(0, text.find('.'))) &&
           wholeWordNumber(text, out);
}

// An angle word: D°MM'SS" (the degree sign being 0xDF) or gons ending in
// "g", in the job's unit. A word without its label marker, its separators or
// a known ending leaves the angle unset (LV_NO_VALUE): a measurement with a
// garbled angle must not calculate as if the angle were zero.
double angleWord(std::string_view word, const JobSettings& job) {
    // The label ends at the first of '*', '#' or ':'.
    const std::string_view value = afterMarker(word, "*#:");
    if (value.empty()) {
        return LV_NO_VALUE;
    }
    double angle = 0.0;
    char unit = 0;
    if (value.back() == '"') {
        const std::size_t degreeSign = value.find(kDegreeSign);
        const std::size_t minuteMark = value.find('\'');
        if (degreeSign == std::string_view::npos || minuteMark == std::string_view::npos ||
            minuteMark < degreeSign) {
            return LV_NO_VALUE;
        }
        const std::string_view degrees = value.substr(0, degreeSign);
        const std::string_view minutes = value.substr(degreeSign + 1, minuteMark - degreeSign - 1);
        // The seconds run from the minute mark to just before the closing quote, and their point
        // is removed. Example: 12°34'56.7" gives degrees "12", minutes "34", seconds "567", packed
        // into "12.34567" and read in unit D.
        std::string seconds(value.substr(minuteMark + 1, value.size() - minuteMark - 2));
        std::erase(seconds, '.');
        if (!allDigits(degrees) || !allDigits(minutes) || !allDigits(seconds)) {
            return LV_NO_VALUE;
        }
        const std::string packed = std::string(degrees) + "." + std::string(minutes) + seconds;
        if (!wholeWordNumber(packed, angle)) {
            return LV_NO_VALUE;
        }
        unit = 'D';
    } else if (value.back() == 'g') {
        // Example: "123.4567g" reads as 123.4567 in unit G before conversion to the job's unit.
        if (!pointedNumber(value.substr(0, value.size() - 1), angle)) {
            return LV_NO_VALUE;
        }
        unit = 'G';
    } else {
        return LV_NO_VALUE;
    }
    // A failed conversion also leaves the angle unset rather than unconverted.
    return units::convertAngle(angle, unit, job.angle_unit) ? angle : LV_NO_VALUE;
}

// A distance word ending in "m" (metres) or "f" (US survey feet), in the
// job's unit. Without its marker, its decimal point or a known ending the
// distance is 0.0, as an unknown ending gives.
double distanceWord(std::string_view word, const JobSettings& job) {
    const std::string_view value = afterMarker(word, "x:");
    if (value.empty() || (value.back() != 'm' && value.back() != 'f')) {
        return 0.0;
    }
    double distance = 0.0;
    if (!pointedNumber(value.substr(0, value.size() - 1), distance)) {
        return 0.0;
    }
    // The ending letter picks the source unit M or F for the conversion.
    const char unit = value.back() == 'm' ? 'M' : 'F';
    return units::convertDistance(distance, unit, job.dist_unit) ? distance : 0.0;
}

// The check character: the sum of the line's characters from column 21 to
// the third-last, each a signed byte, modulo 64 (keeping the sum's sign),
// plus 32.
bool checkCharacterMatches(std::string_view body) {
    // The 23-byte minimum covers the 20 header columns plus room for the summed span and the
    // trailing bytes.
    if (body.size() < 23) {
        return false;
    }
    int sum = 0;
    // The loop stops before the last two bytes, so the check character itself is never summed.
    for (std::size_t i = 20; i + 2 < body.size(); ++i) {
        sum += static_cast<signed char>(body[i]);
    }
    // C++ % keeps the dividend's sign. A sum of -70 gives -6, so the expected check character is
    // 26.
    return sum % 64 + 32 == static_cast<signed char>(body.back());
}

}  // namespace

InternalLine internalDataRecord(std::string_view line, const JobSettings& job, SurveyRecord& out) {
    // A line shorter than 18 bytes is judged by kDefaultHeader, whose column 18 holds 'e', so such
    // a line always becomes an invalid record.
    const std::string_view header = line.size() < 18 ? kDefaultHeader : line;
    if (header.size() > 18 && header[18] == 'e') {
        out = invalidRecord(line);
        return InternalLine::Record;
    }
    // Columns 20 and 21 give the line kind. A line of 21 bytes or fewer gets a kind other than
    // "00" and goes to the raw parser.
    const std::string_view kind = line.size() > 20 ? line.substr(20, 2) : std::string_view();
    if (kind != "00") {
        if (line.find("EOF :") != std::string_view::npos) {
            return InternalLine::EndOfBlock;
        }
        const std::string_view text =
            fields::trimTrailingBlanks(line.size() > 20 ? line.substr(20) : std::string_view());
        // The raw parser reads the text from column 20 with its trailing blanks trimmed. A false
        // return means the line gives no record.
        if (!raw::parseLine(text, job, job, out)) {
            return InternalLine::NoRecord;
        }
        if (out.SC == LV_SC_INVALID) {
            // An unreadable line keeps all of its text, header included.
            platform::copyField(out.Notes, line);
        }
        return InternalLine::Record;
    }

    // A measurement: point word, vertical angle, horizontal angle, slope
    // distance and the check character.
    std::string_view body = line;
    // The CR is removed so the check character is the true last byte.
    if (!body.empty() && body.back() == '\r') {
        body.remove_suffix(1);
    }
    if (!checkCharacterMatches(body)) {
        out = invalidRecord(line);
        return InternalLine::Record;
    }
    const std::vector<Word> words =
        splitWords(body.substr(23, body.size() - 1 - 23), std::string_view(", "));
    if (words.size() < 4) {
        out = invalidRecord(line);
        return InternalLine::Record;
    }
    // The point name is up to five bytes starting at offset 3 of the first word; a word of three
    // bytes or fewer gives an empty name.
    const std::string_view point = words[0].text.size() > 3 ? words[0].text.substr(3, 5) : "";
    if (fields::hasHighByte(point)) {
        out = invalidRecord(line);
        return InternalLine::Record;
    }
    SurveyRecord rec = freshRecord(LV_SC_SS);
    platform::copyField(rec.PtNum, point);
    // The line gives the vertical angle before the horizontal one.
    rec.VA = angleWord(words[1].text, job);
    rec.HA = angleWord(words[2].text, job);
    rec.SD = distanceWord(words[3].text, job);
    rec.HT = 0.0;
    // The time is bytes 9 to 16, present because the check above needs at least 23 bytes. Blanks
    // become zeros, so " 9:05:07" is stored as "09:05:07".
    std::string time(line.substr(9, 8));
    for (char& c : time) {
        if (c == ' ') {
            c = '0';
        }
    }
    platform::copyField(rec.Time, time);
    out = rec;
    return InternalLine::Record;
}

// ---- Block readers ---------------------------------------------------------

int readRc1(const LineSlot* lines, int n, Job& job, const JobSettings& settings, int recIndex) {
    return readEachLine(lines, n, job, recIndex,
                        [&](std::string_view line) { return rc1Record(line, settings); });
}

int readVxa(const LineSlot* lines, int n, Job& job, const JobSettings& settings, int recIndex) {
    return readEachLine(lines, n, job, recIndex,
                        [&](std::string_view line) { return vxaRecord(line, settings); });
}

int readCoordinateList(const LineSlot* lines, int n, Job& job, const JobSettings& settings,
                       int recIndex) {
    return readEachLine(lines, n, job, recIndex, [&](std::string_view line) {
        return coordinateListRecord(line, settings);
    });
}

int readVxc(const LineSlot* lines, int n, int recordsBefore, Job& job, const JobSettings& settings,
            int recIndex) {
    RecordSink sink(job, recIndex);
    for (int i = 0; i < n; ++i) {
        const SurveyRecord rec = vxcRecord(lineOf(lines[i]), settings);
        // Station coordinates go before the station setup they follow, so
        // that the station's coordinates are known when it is calculated.
        if (sink.appending() && rec.SC == LV_SC_MP) {
            // For the block's first record the neighbour is the job's record just before the
            // block; after that it is the job's last record. An index outside the job skips the
            // swap.
            const long before = sink.produced() == 0 ? static_cast<long>(recordsBefore) - 1
                                                     : static_cast<long>(job.size()) - 1;
            if (before >= 0 && static_cast<std::size_t>(before) < job.size() &&
                job[static_cast<std::size_t>(before)].SC == LV_SC_ST) {
                // The station setup is appended again and the coordinate record takes its old
                // slot. So [..., ST] followed by an MP line becomes [..., MP, ST], and the count
                // grows by one as usual.
                sink.add(job[static_cast<std::size_t>(before)]);
                job[static_cast<std::size_t>(before)] = rec;
                continue;
            }
        }
        sink.add(rec);
    }
    return sink.produced();
}

int readInternalData(const LineSlot* lines, int n, Job& job, const JobSettings& settings,
                     int recIndex) {
    RecordSink sink(job, recIndex);
    // Once set, every remaining line is added as an empty comment without being parsed.
    bool ended = false;
    for (int i = 0; i < n; ++i) {
        SurveyRecord rec = freshRecord(LV_SC_CO);
        if (!ended) {
            switch (internalDataRecord(lineOf(lines[i]), settings, rec)) {
                case InternalLine::Record:
                    break;
                case InternalLine::NoRecord:
                    // Settings lines add no record, so the return can be less than n.
                    continue;
                case InternalLine::EndOfBlock:
                    ended = true;
                    // The "EOF :" line itself also becomes an empty comment record.
                    rec = freshRecord(LV_SC_CO);
                    break;
            }
        }
        sink.add(rec);
    }
    return sink.produced();
}

}  // namespace linvale::readers

using namespace linvale;

// lines points to n consecutive LineSlot buffers, and job is a handle resolved by jobToReadInto.
// The return is the count from readVxc, or 0 when the job is not resolved, a pointer is null or n
// is not positive. The status is handed to reportTo along with err.
extern "C" LINVALE_API int VXCToInt(const char* lines, int n, int recordsBefore, int job, int* err,
                                    const JobSettings* settings, int recIndex) {
    int produced = 0;
    reportTo(err, [&]() -> Status {
        Status status;
        Job* records = jobToReadInto(job, recIndex, status);
        if (records != nullptr && lines != nullptr && settings != nullptr && n > 0) {
            produced = readers::readVxc(reinterpret_cast<const LineSlot*>(lines), n, recordsBefore,
                                        *records, *settings, recIndex);
        }
        return status;
    });
    return produced;
}
