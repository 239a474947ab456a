// The record list of a job window, without the drawing: what each of the
// four columns of a record's row says, the style the row is drawn in, the
// headings that follow the selected row, the comment that turns out to be a
// written-back invalid record, and the status text of a record whose name a
// format cannot take.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "linvale/frontend/texts.h"
#include "linvale/records.h"

namespace linvale::frontend {

// The unset name: a name field the user left empty holds sixteen dashes.
inline constexpr std::string_view kUnsetName = "----------------";

namespace row_text {
// The type texts of column 1.
inline constexpr Text kStationSetup{61254, "Stat Setup"};
inline constexpr Text kControlPoint{61255, "Control Pt"};
inline constexpr Text kSideShot{61256, "Side Shot"};
inline constexpr Text kStakeout{61257, "Stakeout"};
inline constexpr Text kResection{61258, "Resect Coord"};
inline constexpr Text kCalculated{61259, "Calc Coord"};
inline constexpr Text kUploaded{61260, "Upload Coord"};
inline constexpr Text kManualInput{61261, "Manual Input"};
inline constexpr Text kComment{61262, "Comment"};
inline constexpr Text kFace1{61263, "Face 1"};
inline constexpr Text kFace2{61264, "Face 2"};
inline constexpr Text kInvalid{61265, "Invalid"};
inline constexpr Text kManualControl{61266, "Manual Control Pt"};
inline constexpr Text kUploadControl{61267, "Upload Control Pt"};

// The column headings.
inline constexpr Text kType{61341, "Type"};
inline constexpr Text kHi{61342, "HI"};
inline constexpr Text kHt{61343, "HT"};
inline constexpr Text kCode{61344, "Code"};
inline constexpr Text kOccupiedName{61345, "Occupied PN"};
inline constexpr Text kBacksightName{61346, "BS PN"};
inline constexpr Text kPointName{61349, "Point Name"};
inline constexpr Text kDescription{61350, "Desc"};

// The status bar of a record listed in the point-name compatibility log.
inline constexpr Text kNameIncompatible{163, "Point Name Incompatible with %s."};
inline constexpr Text kCorrected{164, " (Corrected)"};
}  // namespace row_text

// Turns a height (HI, HT) into the text of its cell; the caller gives the
// distance text of its display mode (feet and inches, or decimals).
using DistanceText = std::function<std::string(double)>;

using RowCells = std::array<std::string, 4>;

// The type text of column 1 for record type `sc`; nullopt for a type the
// list does not know.
std::optional<Text> typeText(int sc);

// The four cells of a record's row. Unset names (empty or the dashes) and
// heights without a value (LV_NO_VALUE) are empty cells; a height with a
// value goes through `distanceText` (an empty function gives four
// decimals). An invalid record shows its line without a leading
// "CO,Invalid Record: ". A type the list does not know gives empty cells.
RowCells rowCells(const SurveyRecord& record, const DistanceText& distanceText);

// The six row styles, by number.
struct Rgb {
    int red;
    int green;
    int blue;
};
struct RowStyle {
    bool bold;
    bool italic;  // neither bold nor italic: regular
    Rgb colour;
};
inline constexpr int kRowFontPoints = 8;
inline constexpr std::array<RowStyle, 6> kRowStyles{{
    {true, false, {0, 0, 0}},      // 0 active
    {true, false, {0, 0, 255}},    // 1 comment
    {true, false, {0, 255, 0}},    // 2 incomplete
    {true, false, {255, 0, 0}},    // 3 deleted
    {false, false, {255, 0, 0}},   // 4 deleted incomplete; any record the moment it is deleted
    {false, true, {255, 0, 255}},  // 5 invalid
}};
// The style a row takes at once when its record is deleted, before the next
// full fill shows it by its status.
inline constexpr int kStyleOnDelete = 4;

// The style of a row written with styles, by the record's type and status;
// nullopt where the row keeps the style it has (an invalid status on a
// record other than an invalid one, or a status the program does not use).
std::optional<int> rowStyle(int sc, int status);
// The same, with `previous` the row's style so far (0 for a new row).
int rowStyle(int sc, int status, int previous);

// The four column headings for the type text of the selected row; nullopt
// for a text that is no type text: the headings then stay as they are.
// Unused headings are kNoText.
using Headings = std::array<Text, 4>;
std::optional<Headings> headingsFor(std::string_view typeText);
std::optional<Headings> headingsForType(int sc);

// A comment that is the program's own written-back invalid record ("CO,"
// followed by "Invalid Record: " and the line) is shown and kept as the
// invalid record it was. True when `record` is such a comment: SC 0 and
// Notes starting with "Invalid Record: " or, failing that,
// "Invalid Record:". A comment that only mentions the words further on
// stays a comment, so nothing the user wrote is cut away.
bool isWrittenInvalidRecord(const SurveyRecord& record);
// Turns such a comment into the invalid record: Notes keeps the text after
// the prefix, SC becomes 11 and Status 1; a deleted comment (Status 2 or 4)
// stays deleted, so that a deleted invalid record stays deleted when its
// job is opened again. False, and `record` untouched, for any other record.
// The caller writes the record back into the job.
bool convertToInvalidRecord(SurveyRecord& record);

// Turns every such comment among the first `count` records of job slot
// `job` into its invalid record, in the job; the number turned. Whatever
// loads a job file calls this, so that the program and linvale-cli see the
// same records.
int restoreWrittenInvalidRecords(int job, int count);

// The status bar text of a record that is listed in the point-name
// compatibility log for `formatName`; `corrected` when its name now passes.
std::string nameIncompatibleStatus(std::string_view formatName, bool corrected);

// The text of a fixed-size text field of a record, up to its terminating
// zero (or the whole field when it has none).
template <std::size_t N>
std::string_view fieldString(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') {
        ++n;
    }
    return {field, n};
}

// True when a name field holds a name: neither empty nor the unset name.
bool isSetName(std::string_view name);

}  // namespace linvale::frontend
