// Editing records by hand, without the widgets: the forms of the record
// editor and of the new-record entry dialog, the type chooser, how a typed
// text goes into a record (names, codes, angles), the completeness check
// that keeps an incomplete record from being left behind, the keys between
// fields, where an inserted record goes, and what deleting does to a
// record's status.
//
// Texts are 8-bit: every byte, also one of 128 or more, is stored as it
// comes; texts longer than their record field are cut to it.
#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/record_rows.h"
#include "linvale/frontend/texts.h"
#include "linvale/records.h"

namespace linvale::frontend {

namespace form_text {
// Form titles (the group box of the editor and of the entry dialog).
inline constexpr Text kManualInput{61273, "Manual Input"};
inline constexpr Text kCalculatedCoordinates{61274, "Calculated Coordinates"};
inline constexpr Text kResectionCoordinates{61275, "Resection Coordinates"};
inline constexpr Text kUploadedCoordinates{61276, "Uploaded Coordinates"};
inline constexpr Text kManualControl{61277, "Manual Control Pt"};
inline constexpr Text kUploadControl{61278, "Upload Control Pt"};
inline constexpr Text kComment{61279, "Comment"};
inline constexpr Text kInvalidRecord{61280, "Invalid Record"};
inline constexpr Text kStationSetup{61281, "Station Setup"};
inline constexpr Text kControlPoint{61282, "Control Point"};
inline constexpr Text kSideShot{61283, "Side Shot"};
inline constexpr Text kStakeoutPoint{61284, "Stakeout Point"};
inline constexpr Text kFace1{61285, "Face 1"};
inline constexpr Text kFace2{61286, "Face 2"};
inline constexpr Text kDeleted{61363, "Deleted "};

// The completeness check.
inline constexpr Text kNotComplete{61372,
                                   "All the required fields for this record are not complete."};
inline constexpr Text kCoordinatesRequire{
    61373, "Coordinate records require the PointNum, N, E and Z fields to be filled with data."};
inline constexpr Text kStakeoutRequires{
    61374,
    "Stakeout records require the Point Name, Orig Point Name, HT, SD, HA and VA fields to be "
    "filled with data."};
inline constexpr Text kStationRequires{
    61375,
    "Station setup records require one of the following combinations of fields to be filled "
    "in:\n Either Occupied Pt Num, BS Pt Num and HI or\n Occupied Pt Num, HI and Ref Azimuth."};
inline constexpr Text kSideShotRequires{
    61376,
    "Sideshot records require the Point Name, HT, SD, HA and VA fields to be filled with data."};
inline constexpr Text kControlRequires{
    61377,
    "Control Pt records require the Point Name, HT, SD, HA and VA fields to be filled with "
    "data."};
inline constexpr Text kFaceRequires{
    61378,
    "Face 1, Face 2 records require the Point Name, SD, HA and VA fields to be  filled with "
    "data."};
inline constexpr Text kEntryNotComplete{
    61396, "All the required fields for this record are not complete. "};
inline constexpr Text kFillInBlack{61397,
                                   "Fields in black must be filled in with data before "
                                   "continuing."};

// The note line of the entry dialog.
inline constexpr Text kBlueOptional{61392, "Note: Fields in blue are optional"};
inline constexpr Text kStationNote1{61393, "Note: Must fill in either: "};
inline constexpr Text kStationNote2{61394, "Stn Pn, BS Pn, and HI  or "};
inline constexpr Text kStationNote3{61395, "Stn Pn, Circle Reading, and HI"};

// Errors and status texts of the commands.
inline constexpr Text kErrorUpdating{61371, "Error updating record."};
inline constexpr Text kErrorInserting{61398, "Error inserting record."};
inline constexpr Text kAppending{61427, "Appending record..."};
inline constexpr Text kInserting{61428, "Inserting record..."};

// Captions of the type chooser and the entry dialog.
inline constexpr std::string_view kInsertCaption = "Insert Record";
inline constexpr std::string_view kAppendCaption = "Append Record";
inline constexpr std::string_view kEntryCaption = "Enter Data For New Record";
}  // namespace form_text

// What a field of a form edits.
enum class FieldRole {
    PtNum,
    PtNumId,
    OrigPtNum,
    BSN,
    BSNID,
    Northing,
    Easting,
    Elev,
    HT,
    HI,
    HA,
    VA,
    SD,
    Razim,
    TrueAz,
    Time,
    Code,
    HorizDist,  // shown only, computed from SD and VA
    Notes,
};

enum class FieldKind {
    Text,      // a text field
    Value,     // a value field of the coordinate kind (distances, coordinates)
    Angle,     // an angle text field: a plain number in the job's angle unit
    Computed,  // Horiz Dist
    TextArea,  // the multi-line text of a comment or invalid record
};

struct FormField {
    FieldRole role;
    Text label;  // kNoText for the text area
    int limit;   // characters the field takes; 0 for the computed field
    FieldKind kind;
    bool readOnly;  // shown disabled
    bool optional;  // entry dialog: label drawn in blue, may stay empty
};

struct RecordForm {
    Text title;
    std::vector<FormField> fields;  // top to bottom
    // The entry dialog's note line (lines joined by '\n'); empty in the
    // editor and for a comment.
    std::string note;

    bool usesTextArea() const {
        return fields.size() == 1 && fields.front().kind == FieldKind::TextArea;
    }
};

// The colours of an optional label in the entry dialog.
inline constexpr Rgb kOptionalLabelColour{0, 0, 255};
inline constexpr Rgb kOptionalLabelBackground{192, 192, 192};

// The record editor's form for a record of type `sc`; Northing and Easting
// in `coordOrder` (0 NEZ, 1 ENZ, from the job's settings). A type without a
// form gives an empty title and no fields.
RecordForm editorForm(int sc, int coordOrder);
// The new-record entry dialog's form; SC 11 (invalid) and unknown types
// have none.
RecordForm entryForm(int sc, int coordOrder);

// Deleted records (Status 2 or 4) are shown with every field disabled and
// cannot be edited until they are undeleted; Delete Record is offered for
// the others, Undelete Record for these.
bool isDeletedStatus(int status);
// The editor's title: "Deleted " in front for a deleted record.
std::string editorTitle(const RecordForm& form, int status);

// The type chooser of Insert Record and Append Record.
struct TypeChoice {
    const char* radioText;
    int controlId;
    int sc;
    Text entryTitle;
};
inline constexpr std::array<TypeChoice, 13> kTypeChoices{{
    {"Manual Input", 1117, LV_SC_MP, form_text::kManualInput},
    {"Uploaded Coordinates", 1118, LV_SC_UP, form_text::kUploadedCoordinates},
    {"Resection Coordinates", 1119, LV_SC_RE, form_text::kResectionCoordinates},
    {"Calculated Coordinates", 1120, LV_SC_CC, form_text::kCalculatedCoordinates},
    {"Uploaded Control Pt", 1121, LV_SC_UC, form_text::kUploadControl},
    {"Manual Control Pt", 1122, LV_SC_MC, form_text::kManualControl},
    {"Side Shot", 1123, LV_SC_SS, form_text::kSideShot},
    {"Control Point", 1124, LV_SC_CP, form_text::kControlPoint},
    {"Stakeout", 1125, LV_SC_SO, form_text::kStakeoutPoint},
    {"Station Setup", 1126, LV_SC_ST, form_text::kStationSetup},
    {"Comment", 1127, LV_SC_CO, form_text::kComment},
    {"Face 1", 1128, LV_SC_F1, form_text::kFace1},
    {"Face 2", 1129, LV_SC_F2, form_text::kFace2},
}};
inline constexpr int kPreselectedChoice = 1117;  // "Manual Input"
// The choice of a radio button; nullptr for another id.
const TypeChoice* typeChoice(int controlId);

// The end code of the entry dialog that keeps the type chooser open for the
// next choice (after a station setup was inserted).
inline constexpr int kEntryNextChoice = 1154;
// True when inserting a record of type `sc` ends the entry dialog (with
// kEntryNextChoice): a station setup; other types stay for the next record.
bool entryEndsAfterInsert(int sc);

// A new record of type `sc` as the program prepares it: PtNum, OrigPtNum and
// BSN hold the unset name, every other text is empty, every value
// LV_NO_VALUE, Status 0 (the entry dialog only inserts complete records).
SurveyRecord newRecord(int sc);

// ---- Texts into records ------------------------------------------------

// The characters the record keeps for a text role (its field less the
// terminating zero); 0 for the numeric roles.
std::size_t fieldCapacity(FieldRole role);
// `text` cut to what the record keeps for `role`: the name that is looked
// up (duplicates, compatibility) must be the name that is stored.
std::string_view cutToField(FieldRole role, std::string_view text);
// Stores the text of a text field or the text area: the field is cleared,
// then the text stored, cut to the field; an empty name stores the unset
// name. Numeric roles are left alone.
void storeText(SurveyRecord& record, FieldRole role, std::string_view text);
// The text a text or angle field shows for the record: the unset name as
// empty, an angle with five decimals. Value fields show their value through
// the value field (fieldValue); their text here is empty.
std::string fieldText(const SurveyRecord& record, FieldRole role);
// The value of a numeric role (LV_NO_VALUE when it has none); LV_NO_VALUE
// for a text role.
double fieldValue(const SurveyRecord& record, FieldRole role);
// Stores the value of a value field (LV_NO_VALUE for an empty one) or an
// angle field. Text roles are left alone.
void storeValue(SurveyRecord& record, FieldRole role, double value);

// ---- Angle text fields -------------------------------------------------

// A stored angle as the field shows it: exactly five decimals, never with a
// decimal comma; LV_NO_VALUE as empty.
std::string angleText(double value);
// The value of a numeric angle text; nullopt when the text is not numeric.
// Numeric: a plain decimal number ("45.30155", "-12", "+3", ".5", "7."),
// or the start of a negative one being typed ("-", "-."), which reads 0.
// Blanks, exponents, "inf" and "nan" are not angles.
std::optional<double> angleTextValue(std::string_view text);
// Commits the text of angle field `role`: an empty text stores LV_NO_VALUE,
// a numeric text its value; either becomes `previous`, and true is
// returned. Any other text stores nothing and gives false: the field then
// shows `previous` again, selected.
bool commitAngleText(SurveyRecord& record, FieldRole role, std::string_view text,
                     std::string& previous);

// Horiz Dist: |SD x sin(VA)|, VA in the job's angle unit `angleUnit`;
// nullopt when SD or VA has no value.
std::optional<double> horizontalDistance(const SurveyRecord& record, char angleUnit);

// The Timestamp field of a new measurement: the time as hh:mm:ss (24-hour).
std::string timestampText(const std::tm& time);

// ---- Invalid records in the editor -------------------------------------

// Before an invalid record is shown: its Notes lose a leading
// "CO,Invalid Record: " (the form the job file writes it in), as its row
// does. True when Notes changed.
bool stripWrittenInvalidLine(SurveyRecord& record);
// On leaving the text of an invalid record: when Notes holds
// "Invalid Record: ", Notes becomes the text after its first occurrence, the
// line that is then read again. True when Notes changed.
bool takeLineAfterInvalidPrefix(SurveyRecord& record);

// ---- Completeness ------------------------------------------------------

// The editor's pending-record check: the message of what a record of its
// type lacks, or nullopt when nothing is missing. A name is set when it is
// neither empty nor the unset name, a value when it is not LV_NO_VALUE.
// Comments, invalid records and unknown types always pass.
std::optional<Text> missingFields(const SurveyRecord& record);
// The message box text of an incomplete record: 61372 followed at once by
// the message of missingFields.
std::string incompleteMessage(const Text& missing);
// The entry dialog's Insert: as missingFields, and a comment needs text.
bool entryComplete(const SurveyRecord& record);
// The entry dialog's text for an incomplete record: 61396, a blank, 61397.
std::string entryIncompleteMessage();

// After an edit of its name field, or when the editor loses the focus, an
// active record of a type with a point name (SC 2 to 8, 12, 13) has its name
// tested again against the job's compatibility log.
bool rechecksName(const SurveyRecord& record);

// An empty HI of a station setup, or an empty HT of a side shot, control
// point or stakeout, becomes "0" when the editor field is left.
bool zeroWhenLeftEmpty(int sc, FieldRole role);

// ---- Keys between fields -----------------------------------------------

enum class FieldKey { Up, Down, Tab, Enter };

struct KeyAction {
    enum class Kind {
        None,    // nothing happens
        Focus,   // the focus goes to field `field`
        Commit,  // the editor's text area: commit and read the line again
        Insert,  // the entry dialog inserts the record
    };
    Kind kind = Kind::None;
    int field = -1;
};

// A key in field `current` (0-based) of the `count` enabled fields of the
// editor: Up to the previous field (from the first to the last), Down, Tab
// and Enter to the next (from the last to the first), only when there is
// more than one field. Enter in the text area commits instead.
KeyAction editorKey(int current, int count, FieldKey key, bool inTextArea);
// The same in the entry dialog, but Enter in the last field inserts.
KeyAction entryKey(int current, int count, FieldKey key);
// The Insert button does nothing while the focus is in a field other than
// the last one (`focusedField` nullopt: the focus is on no field).
bool entryInsertAllowed(std::optional<int> focusedField, int count);

// ---- Inserting and deleting --------------------------------------------

enum class InsertMode { Append = 0, Insert = 1 };

// Where a new record goes (0-based position for InsertRecIntoCont). Insert
// mode: the first record of a run of the entry dialog goes before the
// current row (1-based `currentRow`), every further one after the record
// inserted last (which is then the current row); append mode: at the end.
// The position never leaves 0 to `recordCount` (an empty job has no
// current row). The new record's row, which becomes current, is
// position + 1.
int insertPosition(InsertMode mode, bool insertedInRun, int currentRow, int recordCount);

// The status a record takes when it is deleted (0 and 1 become 2, 3 becomes
// 4) and when it is undeleted (2 becomes 0, 4 becomes 3); others stay.
int deletedStatus(int status);
int undeletedStatus(int status);

}  // namespace linvale::frontend
