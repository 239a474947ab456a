/*
 * Builds the field lists that the record editor and the entry dialog show for each record type
 * (SC), and reads and writes SurveyRecord fields by FieldRole. Text roles map to fixed char arrays
 * reached through spans, and numeric roles to double pointers. LV_NO_VALUE marks an unset number
 * and kUnsetName an unset name; the name marker is hidden on reading and put back when a name is
 * cleared. The file also parses and formats angles, checks required fields per type, maps keys to
 * focus moves, commits and inserts, and moves statuses between their deleted and undeleted forms.
 */
#include "linvale/frontend/record_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <type_traits>

#include "linvale/linvale.h"

namespace linvale::frontend {

namespace {

// The labels of the editor's forms, which the entry dialog shares; each form
// files its labels under ids of its own.
namespace label {
// Coordinate records
inline constexpr Text kCoordName{61289, "Point Name"};
inline constexpr Text kCoordNameId{61290, "Point Name ID"};
inline constexpr Text kCoordNorthing{61291, "Northing"};
inline constexpr Text kCoordEasting{61292, "Easting"};
inline constexpr Text kCoordElevation{61293, "Elevation"};
inline constexpr Text kCoordCode{61294, "Code"};
// Station setup
inline constexpr Text kStationName{61295, "Station PN"};
inline constexpr Text kStationId{61296, "Station ID"};
inline constexpr Text kStationHi{61297, "HI"};
inline constexpr Text kBacksightName{61298, "BS Name"};
inline constexpr Text kBacksightId{61299, "BS ID"};
inline constexpr Text kCircleReading{61300, "Circle Reading"};
inline constexpr Text kTrueAzimuth{61301, "True Azimuth"};
}  // namespace label

// The labels of a measurement form (side shot, control point, stakeout).
struct MeasurementLabels {
    Text name;
    std::optional<FieldRole> secondRole;  // PtNumId or OrigPtNum
    Text second;
    Text northing, easting, elevation, ht, ha, va, sd, time, code, horizDist;
};

// A side shot has no second name field, so secondRole is empty and its second label is never used.
constexpr MeasurementLabels kSideShotLabels{
    {61313, "Point Name"}, std::nullopt,           kNoText,
    {61314, "Northing"},   {61315, "Easting"},     {61316, "Elevation"},
    {61317, "HT"},         {61318, "Horiz Angle"}, {61319, "Vert Angle"},
    {61320, "Slope Dist"}, {61321, "Timestamp"},   {61322, "Code"},
    {32809, "Horiz Dist"},
};
// The control point and stakeout forms differ only in their second field: the control point's
// optional name ID, or the stakeout's required original point name.
constexpr MeasurementLabels kControlPointLabels{
    {61302, "Point Name"}, FieldRole::PtNumId,     {61303, "Point Name ID"},
    {61304, "Northing"},   {61305, "Easting"},     {61306, "Elevation"},
    {61307, "HT"},         {61308, "Horiz Angle"}, {61309, "Vert Angle"},
    {61310, "Slope Dist"}, {61311, "Timestamp"},   {61312, "Code"},
    {32810, "Horiz Dist"},
};
constexpr MeasurementLabels kStakeoutLabels{
    {61323, "Point Name"}, FieldRole::OrigPtNum,   {61324, "Orig Point Name"},
    {61325, "Northing"},   {61326, "Easting"},     {61327, "Elevation"},
    {61328, "HT"},         {61329, "Horiz Angle"}, {61330, "Vert Angle"},
    {61331, "Slope Dist"}, {61332, "Timestamp"},   {61333, "Code"},
    {32811, "Horiz Dist"},
};

struct FaceLabels {
    Text name, ht, ha, va, sd, time;
};
constexpr FaceLabels kFaceLabels{
    {61334, "Point Name"}, {61335, "HT"},         {61336, "Horiz Angle"},
    {61337, "Vert Angle"}, {61338, "Slope Dist"}, {120, "Timestamp"},
};

// Input lengths for each kind of field; angleField applies kMeasureLimit to every angle.
constexpr int kNameLimit = 16;
constexpr int kNameIdLimit = 12;
constexpr int kBacksightIdLimit = 15;
constexpr int kMeasureLimit = 12;  // heights, distances, angles
constexpr int kCoordLimit = 13;
constexpr int kTimeLimit = 8;
constexpr int kCodeLimit = 33;
constexpr int kNotesLimit = 127;

// The six values follow FormField's order: role, label, limit, kind, readOnly, optional. Text
// fields are never read-only.
FormField textField(FieldRole role, Text label, int limit, bool optional = false) {
    return {role, label, limit, FieldKind::Text, false, optional};
}
FormField valueField(FieldRole role, Text label, int limit, bool readOnly, bool optional = false) {
    return {role, label, limit, FieldKind::Value, readOnly, optional};
}
FormField angleField(FieldRole role, Text label, bool optional = false) {
    return {role, label, kMeasureLimit, FieldKind::Angle, false, optional};
}

// Northing and Easting in the job's coordinate order.
void addNorthEast(std::vector<FormField>& fields, int coordOrder, Text northing, Text easting,
                  bool readOnly) {
    FormField n = valueField(FieldRole::Northing, northing, kCoordLimit, readOnly);
    FormField e = valueField(FieldRole::Easting, easting, kCoordLimit, readOnly);
    // A coordOrder of 1 puts Easting first; any other value keeps Northing first.
    if (coordOrder == 1) {
        std::swap(n, e);
    }
    fields.push_back(n);
    fields.push_back(e);
}

// Side shot, control point and stakeout: the editor shows the calculated
// coordinates and Horiz Dist; the entry dialog asks only for what was
// measured.
std::vector<FormField> measurementFields(const MeasurementLabels& l, int coordOrder, bool entry) {
    std::vector<FormField> f;
    f.push_back(textField(FieldRole::PtNum, l.name, kNameLimit));
    if (l.secondRole) {
        // The ID of a control point may stay empty, a stakeout's design
        // point may not.
        const bool optional = *l.secondRole == FieldRole::PtNumId;
        const int limit = optional ? kNameIdLimit : kNameLimit;
        f.push_back(textField(*l.secondRole, l.second, limit, optional));
    }
    // Only the editor shows the coordinates, and they are read-only there.
    if (!entry) {
        addNorthEast(f, coordOrder, l.northing, l.easting, true);
        f.push_back(valueField(FieldRole::Elev, l.elevation, kCoordLimit, true));
    }
    // HT, HA, VA and SD are required here, while Time and Code are marked optional.
    f.push_back(valueField(FieldRole::HT, l.ht, kMeasureLimit, false));
    f.push_back(angleField(FieldRole::HA, l.ha));
    f.push_back(angleField(FieldRole::VA, l.va));
    f.push_back(valueField(FieldRole::SD, l.sd, kMeasureLimit, false));
    f.push_back(textField(FieldRole::Time, l.time, kTimeLimit, true));
    f.push_back(textField(FieldRole::Code, l.code, kCodeLimit, true));
    if (!entry) {
        // Horiz Dist has no input limit and a Computed kind, and only the editor shows it.
        f.push_back({FieldRole::HorizDist, l.horizDist, 0, FieldKind::Computed, true, false});
    }
    return f;
}

// In face forms HT and SD are optional; name, HA and VA stay required, which matches the face
// check in missingFields.
std::vector<FormField> faceFields() {
    const FaceLabels& l = kFaceLabels;
    return {
        textField(FieldRole::PtNum, l.name, kNameLimit),
        valueField(FieldRole::HT, l.ht, kMeasureLimit, false, true),
        angleField(FieldRole::HA, l.ha),
        angleField(FieldRole::VA, l.va),
        valueField(FieldRole::SD, l.sd, kMeasureLimit, false, true),
        textField(FieldRole::Time, l.time, kTimeLimit, true),
    };
}

// Only the station ID, backsight ID and true azimuth are marked optional. missingFields accepts
// either a backsight name or a circle reading.
std::vector<FormField> stationFields() {
    return {
        textField(FieldRole::PtNum, label::kStationName, kNameLimit),
        textField(FieldRole::PtNumId, label::kStationId, kNameIdLimit, true),
        valueField(FieldRole::HI, label::kStationHi, kMeasureLimit, false),
        textField(FieldRole::BSN, label::kBacksightName, kNameLimit),
        textField(FieldRole::BSNID, label::kBacksightId, kBacksightIdLimit, true),
        angleField(FieldRole::Razim, label::kCircleReading),
        angleField(FieldRole::TrueAz, label::kTrueAzimuth, true),
    };
}

std::vector<FormField> coordinateFields(int coordOrder) {
    std::vector<FormField> f;
    f.push_back(textField(FieldRole::PtNum, label::kCoordName, kNameLimit));
    f.push_back(textField(FieldRole::PtNumId, label::kCoordNameId, kNameIdLimit, true));
    addNorthEast(f, coordOrder, label::kCoordNorthing, label::kCoordEasting, false);
    f.push_back(valueField(FieldRole::Elev, label::kCoordElevation, kCoordLimit, false));
    f.push_back(textField(FieldRole::Code, label::kCoordCode, kCodeLimit, true));
    return f;
}

std::vector<FormField> textAreaFields() {
    return {{FieldRole::Notes, kNoText, kNotesLimit, FieldKind::TextArea, false, false}};
}

// Gives a title for the six coordinate types only; nullopt sends formOf on to the other types.
std::optional<Text> coordinateTitle(int sc) {
    switch (sc) {
        case LV_SC_RE:
            return form_text::kResectionCoordinates;
        case LV_SC_CC:
            return form_text::kCalculatedCoordinates;
        case LV_SC_UP:
            return form_text::kUploadedCoordinates;
        case LV_SC_MP:
            return form_text::kManualInput;
        case LV_SC_MC:
            return form_text::kManualControl;
        case LV_SC_UC:
            return form_text::kUploadControl;
        default:
            return std::nullopt;
    }
}

// The form of a record type, for the editor or for the entry dialog; the
// optional flags matter to the entry dialog only.
RecordForm formOf(int sc, int coordOrder, bool entry) {
    // The coordinate types share one field list and differ only in title, so they are handled
    // before the switch.
    if (const std::optional<Text> title = coordinateTitle(sc)) {
        return {*title, coordinateFields(coordOrder), {}};
    }
    switch (sc) {
        case LV_SC_CO:
            return {form_text::kComment, textAreaFields(), {}};
        case LV_SC_INVALID:
            return {form_text::kInvalidRecord, textAreaFields(), {}};
        case LV_SC_ST:
            return {form_text::kStationSetup, stationFields(), {}};
        case LV_SC_SS:
            return {
                form_text::kSideShot, measurementFields(kSideShotLabels, coordOrder, entry), {}};
        case LV_SC_CP:
            return {form_text::kControlPoint,
                    measurementFields(kControlPointLabels, coordOrder, entry),
                    {}};
        case LV_SC_SO:
            return {form_text::kStakeoutPoint,
                    measurementFields(kStakeoutLabels, coordOrder, entry),
                    {}};
        case LV_SC_F1:
            return {form_text::kFace1, faceFields(), {}};
        case LV_SC_F2:
            return {form_text::kFace2, faceFields(), {}};
        // An unknown type gets an empty title and no fields.
        default:
            return {kNoText, {}, {}};
    }
}

// The text field of a role with its size (terminating zero included); empty
// for a numeric role.
template <typename Record>
auto textField(Record& r, FieldRole role)
    -> std::span<std::remove_reference_t<decltype(r.PtNum[0])>> {
    // The span covers the whole array, terminating zero included. Its element type keeps the
    // record's const, so the same template serves const and mutable records.
    switch (role) {
        case FieldRole::PtNum:
            return r.PtNum;
        case FieldRole::PtNumId:
            return r.PtNumId;
        case FieldRole::OrigPtNum:
            return r.OrigPtNum;
        case FieldRole::BSN:
            return r.BSN;
        case FieldRole::BSNID:
            return r.BSNID;
        case FieldRole::Time:
            return r.Time;
        case FieldRole::Code:
            return r.Code;
        case FieldRole::Notes:
            return r.Notes;
        default:
            return {};
    }
}

// Stops at the first zero, or at the end of the span if there is none.
std::string_view textOf(std::span<const char> field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return {field.data(), static_cast<std::size_t>(end - field.begin())};
}

// The value of a numeric role; nullptr for a text role.
template <typename Record>
auto valueField(Record& r, FieldRole role) -> decltype(&r.HA) {
    // The return type follows &r.HA, so a const record yields a const pointer.
    switch (role) {
        case FieldRole::Northing:
            return &r.Northing;
        case FieldRole::Easting:
            return &r.Easting;
        case FieldRole::Elev:
            return &r.Elev;
        case FieldRole::HT:
            return &r.HT;
        case FieldRole::HI:
            return &r.HI;
        case FieldRole::HA:
            return &r.HA;
        case FieldRole::VA:
            return &r.VA;
        case FieldRole::SD:
            return &r.SD;
        case FieldRole::Razim:
            return &r.Razim;
        case FieldRole::TrueAz:
            return &r.TrueAz;
        default:
            return nullptr;
    }
}

// These are the roles whose empty entry is stored as kUnsetName; the ID roles stay empty.
bool isNameRole(FieldRole role) {
    return role == FieldRole::PtNum || role == FieldRole::OrigPtNum || role == FieldRole::BSN;
}

bool isAngleRole(FieldRole role) {
    return role == FieldRole::HA || role == FieldRole::VA || role == FieldRole::Razim ||
           role == FieldRole::TrueAz;
}

// Clears a text field and stores `text` in it, cut so that the terminating
// zero stays.
void setField(std::span<char> field, std::string_view text) {
    // Zeroing the whole field first leaves no bytes of a longer old value behind. The span must
    // not be empty, because size() - 1 would wrap; storeText returns before reaching this for
    // empty spans.
    std::fill(field.begin(), field.end(), '\0');
    // For example, a 17-char field given 20 characters keeps 16 of them plus the zero.
    const std::size_t n = std::min(text.size(), field.size() - 1);
    std::copy_n(text.data(), n, field.data());
}

void setNotes(SurveyRecord& record, std::string_view text) {
    const std::string copy(text);  // `text` may point into Notes itself
    setField(record.Notes, copy);
}

// LV_NO_VALUE is the marker for an unset number.
bool has(double value) {
    return value != LV_NO_VALUE;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// These are the same texts as the constants in record_rows.cpp.
constexpr std::string_view kWrittenInvalidLine = "CO,Invalid Record: ";
constexpr std::string_view kInvalidPrefix = "Invalid Record: ";

}  // namespace

// The editor never marks a field as optional; those flags are meant for the entry dialog.
RecordForm editorForm(int sc, int coordOrder) {
    RecordForm form = formOf(sc, coordOrder, false);
    for (FormField& field : form.fields) {
        field.optional = false;
    }
    return form;
}

RecordForm entryForm(int sc, int coordOrder) {
    // Invalid records cannot be entered, so they get an empty form.
    if (sc == LV_SC_INVALID) {
        return {kNoText, {}, {}};
    }
    RecordForm form = formOf(sc, coordOrder, true);
    // A station gets a three-line note; every other non-empty form except a comment gets the
    // optional-fields note.
    if (sc == LV_SC_ST) {
        form.note = std::string(form_text::kStationNote1.text) + '\n' +
                    form_text::kStationNote2.text + '\n' + form_text::kStationNote3.text;
    } else if (sc != LV_SC_CO && !form.fields.empty()) {
        form.note = form_text::kBlueOptional.text;
    }
    return form;
}

bool isDeletedStatus(int status) {
    return status == LV_STATUS_DELETED || status == LV_STATUS_DELETED_INCOMPLETE;
}

std::string editorTitle(const RecordForm& form, int status) {
    std::string title = isDeletedStatus(status) ? form_text::kDeleted.text : "";
    return title + form.title.text;
}

// Searches kTypeChoices in order and returns the first match, or nullptr if no choice has this
// control id.
const TypeChoice* typeChoice(int controlId) {
    const auto it = std::find_if(kTypeChoices.begin(), kTypeChoices.end(),
                                 [&](const TypeChoice& c) { return c.controlId == controlId; });
    return it == kTypeChoices.end() ? nullptr : &*it;
}

bool entryEndsAfterInsert(int sc) {
    return sc == LV_SC_ST;
}

SurveyRecord newRecord(int sc) {
    SurveyRecord r;
    // Zeroing first gives every field not set below, text arrays included, a zero start. The
    // numeric fields are then marked unset and the three name fields set to kUnsetName.
    std::memset(&r, 0, sizeof r);
    r.SC = sc;
    for (double* v : {&r.HA, &r.VA, &r.SD, &r.Northing, &r.Easting, &r.Elev, &r.HI, &r.HT, &r.Razim,
                      &r.TrueAz}) {
        *v = LV_NO_VALUE;
    }
    setField(r.PtNum, kUnsetName);
    setField(r.OrigPtNum, kUnsetName);
    setField(r.BSN, kUnsetName);
    r.Status = LV_STATUS_ACTIVE;
    return r;
}

// A throwaway record is used only to measure the array. The capacity leaves out the terminating
// zero and is 0 for numeric roles.
std::size_t fieldCapacity(FieldRole role) {
    SurveyRecord r{};
    const std::span<char> field = textField(r, role);
    return field.empty() ? 0 : field.size() - 1;
}

// Cuts to the field's capacity; for a numeric role the result is empty.
std::string_view cutToField(FieldRole role, std::string_view text) {
    return text.substr(0, fieldCapacity(role));
}

// Numeric roles are ignored. An empty name becomes kUnsetName, which fieldText turns back into an
// empty string.
void storeText(SurveyRecord& record, FieldRole role, std::string_view text) {
    const std::span<char> field = textField(record, role);
    if (field.empty()) {
        return;
    }
    if (isNameRole(role) && text.empty()) {
        text = kUnsetName;
    }
    const std::string copy(text);  // `text` may point into the record
    setField(field, copy);
}

// Angles are formatted from the stored number. Other numeric roles get an empty span from
// textField and so give an empty string.
std::string fieldText(const SurveyRecord& record, FieldRole role) {
    if (isAngleRole(role)) {
        return angleText(fieldValue(record, role));
    }
    const std::string_view text = textOf(textField(record, role));
    if (isNameRole(role) && text == kUnsetName) {
        return {};
    }
    return std::string(text);
}

double fieldValue(const SurveyRecord& record, FieldRole role) {
    const double* value = valueField(record, role);
    return value ? *value : LV_NO_VALUE;
}

void storeValue(SurveyRecord& record, FieldRole role, double value) {
    if (double* field = valueField(record, role)) {
        *field = value;
    }
}

// LV_NO_VALUE gives an empty string. Otherwise there are always five fixed decimals without the
// locale, so 90.5 gives "90.50000".
std::string angleText(double value) {
    if (value == LV_NO_VALUE) {
        return {};
    }
    // -0.0 compares equal to 0.0, so this assignment replaces it with a positive zero.
    if (value == 0.0) {
        value = 0.0;  // no "-0.00000"
    }
    // 400 bytes hold the widest fixed double: about 309 integer digits, a sign, a point and five
    // decimals.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Accepts an optional sign, digits, and an optional point with more digits, needing at least one
// digit in all. For example ".5" and "5." are accepted, while "+", "1e3" and " 1" are not.
std::optional<double> angleTextValue(std::string_view text) {
    // A minus sign, or one with a point, is a negative number being typed.
    if (text == "-" || text == "-.") {
        return 0.0;
    }
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t numberStart = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0 || i != text.size()) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    // Parsing starts after the sign because from_chars rejects a leading '+'. The sign is applied
    // afterwards: "-12.5" parses "12.5" and returns -12.5.
    const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || stop != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return text.front() == '-' ? -value : value;
}

// Returns true when the text is accepted. Empty text clears both the value and previous. Rejected
// text changes neither, so previous still holds the last accepted text.
bool commitAngleText(SurveyRecord& record, FieldRole role, std::string_view text,
                     std::string& previous) {
    if (!isAngleRole(role)) {
        return false;
    }
    if (text.empty()) {
        storeValue(record, role, LV_NO_VALUE);
        previous.clear();
        return true;
    }
    const std::optional<double> value = angleTextValue(text);
    if (!value) {
        return false;
    }
    storeValue(record, role, *value);
    previous = text;
    return true;
}

// Needs both SD and VA; the result is |SD·sin(VA)|. For example, with SD 100 and VA converting to
// π/2 radians the result is 100. fabs keeps it non-negative when the sine is negative.
std::optional<double> horizontalDistance(const SurveyRecord& record, char angleUnit) {
    if (!has(record.SD) || !has(record.VA)) {
        return std::nullopt;
    }
    return std::fabs(record.SD * std::sin(InternalToRadian(angleUnit, record.VA)));
}

std::string timestampText(const std::tm& time) {
    char buffer[32];
    // Gives HH:MM:SS, so 9 h 5 min 3 s becomes "09:05:03".
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    return buffer;
}

// Acts only on invalid records whose notes begin with the full written line, and drops that line's
// start. setNotes copies the text, because the remainder points into Notes.
bool stripWrittenInvalidLine(SurveyRecord& record) {
    const std::string_view notes = fieldString(record.Notes);
    if (record.SC != LV_SC_INVALID ||
        notes.substr(0, kWrittenInvalidLine.size()) != kWrittenInvalidLine) {
        return false;
    }
    setNotes(record, notes.substr(kWrittenInvalidLine.size()));
    return true;
}

// Unlike the function above, this finds the prefix anywhere in the notes and keeps what follows
// its first occurrence.
bool takeLineAfterInvalidPrefix(SurveyRecord& record) {
    const std::string_view notes = fieldString(record.Notes);
    const std::size_t at = notes.find(kInvalidPrefix);
    if (record.SC != LV_SC_INVALID || at == std::string_view::npos) {
        return false;
    }
    setNotes(record, notes.substr(at + kInvalidPrefix.size()));
    return true;
}

// Returns nullopt when the record is complete or its type has no requirements; otherwise it
// returns the text naming what is required. A station needs a name, HI, and either a backsight
// name or a circle reading.
std::optional<Text> missingFields(const SurveyRecord& r) {
    const bool named = isSetName(fieldString(r.PtNum));
    switch (r.SC) {
        case LV_SC_ST:
            if (named && has(r.HI) && (isSetName(fieldString(r.BSN)) || has(r.Razim))) {
                return std::nullopt;
            }
            return form_text::kStationRequires;
        case LV_SC_SS:
        case LV_SC_CP:
            if (named && has(r.HT) && has(r.HA) && has(r.VA) && has(r.SD)) {
                return std::nullopt;
            }
            return r.SC == LV_SC_SS ? form_text::kSideShotRequires : form_text::kControlRequires;
        case LV_SC_SO:
            if (named && isSetName(fieldString(r.OrigPtNum)) && has(r.HA) && has(r.VA) &&
                has(r.SD) && has(r.HT)) {
                return std::nullopt;
            }
            return form_text::kStakeoutRequires;
        case LV_SC_RE:
        case LV_SC_CC:
        case LV_SC_UP:
        case LV_SC_MP:
        case LV_SC_MC:
        case LV_SC_UC:
            if (named && has(r.Northing) && has(r.Easting) && has(r.Elev)) {
                return std::nullopt;
            }
            return form_text::kCoordinatesRequire;
        case LV_SC_F1:
        case LV_SC_F2:
            if (named && has(r.HA) && has(r.VA)) {
                return std::nullopt;
            }
            return form_text::kFaceRequires;
        default:
            return std::nullopt;
    }
}

std::string incompleteMessage(const Text& missing) {
    return std::string(form_text::kNotComplete.text) + missing.text;
}

// A comment needs any notes text; every other type is checked through missingFields.
bool entryComplete(const SurveyRecord& record) {
    if (record.SC == LV_SC_CO) {
        return !fieldString(record.Notes).empty();
    }
    return !missingFields(record).has_value();
}

std::string entryIncompleteMessage() {
    return std::string(form_text::kEntryNotComplete.text) + ' ' + form_text::kFillInBlack.text;
}

bool rechecksName(const SurveyRecord& record) {
    const int sc = record.SC;
    // Covers every type code from LV_SC_SS to LV_SC_MP by numeric range, plus MC and UC, and only
    // for active records.
    const bool named = (sc >= LV_SC_SS && sc <= LV_SC_MP) || sc == LV_SC_MC || sc == LV_SC_UC;
    return named && record.Status == LV_STATUS_ACTIVE;
}

// Marks the fields whose empty entry counts as zero: HI for a station, and HT for side shots,
// control points and stakeouts.
bool zeroWhenLeftEmpty(int sc, FieldRole role) {
    if (sc == LV_SC_ST) {
        return role == FieldRole::HI;
    }
    return (sc == LV_SC_SS || sc == LV_SC_CP || sc == LV_SC_SO) && role == FieldRole::HT;
}

namespace {

// Up to the previous field, the other keys to the next, round the ends.
KeyAction moveFocus(int current, int count, FieldKey key) {
    // There is no move with fewer than two fields or when current is out of range.
    if (count <= 1 || current < 0 || current >= count) {
        return {};
    }
    // Adding count - 1 steps one back modulo count. With count 5, Up from 0 gives 4, and any other
    // key from 4 gives 0.
    const int step = key == FieldKey::Up ? count - 1 : 1;
    return {KeyAction::Kind::Focus, (current + step) % count};
}

}  // namespace

KeyAction editorKey(int current, int count, FieldKey key, bool inTextArea) {
    // In a text area Enter commits instead of moving the focus.
    if (inTextArea && key == FieldKey::Enter) {
        return {KeyAction::Kind::Commit, current};
    }
    return moveFocus(current, count, key);
}

KeyAction entryKey(int current, int count, FieldKey key) {
    // Enter on the last field inserts; anywhere else it moves like any other key.
    if (key == FieldKey::Enter && current >= 0 && current == count - 1) {
        return {KeyAction::Kind::Insert, current};
    }
    return moveFocus(current, count, key);
}

bool entryInsertAllowed(std::optional<int> focusedField, int count) {
    // Insertion is allowed when no field has focus or when the last field has it.
    return !focusedField || *focusedField == count - 1;
}

// Append goes after the last record. Otherwise, with currentRow 3, the result is 2 outside a run
// and 3 within one, clamped to [0, recordCount].
int insertPosition(InsertMode mode, bool insertedInRun, int currentRow, int recordCount) {
    if (mode == InsertMode::Append) {
        return recordCount;
    }
    // Before the current record (index currentRow - 1), or after the one
    // inserted last, which is the current row.
    const int position = insertedInRun ? currentRow : currentRow - 1;
    return std::clamp(position, 0, std::max(recordCount, 0));
}

// Active and invalid both become deleted, so undeleting an invalid record yields active. Statuses
// that are already deleted, or unknown, stay as they are.
int deletedStatus(int status) {
    switch (status) {
        case LV_STATUS_ACTIVE:
        case LV_STATUS_INVALID:
            return LV_STATUS_DELETED;
        case LV_STATUS_INCOMPLETE:
            return LV_STATUS_DELETED_INCOMPLETE;
        default:
            return status;
    }
}

int undeletedStatus(int status) {
    switch (status) {
        case LV_STATUS_DELETED:
            return LV_STATUS_ACTIVE;
        case LV_STATUS_DELETED_INCOMPLETE:
            return LV_STATUS_INCOMPLETE;
        default:
            return status;
    }
}

}  // namespace linvale::frontend
