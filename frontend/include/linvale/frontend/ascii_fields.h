// ASCII coordinate lines: the field definitions the program keeps (which
// fields a line holds, in which order, with which delimiter), reading a line
// into a record and writing a record as a line, and the program's ASCII
// coordinate import and export built on them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linvale/frontend/profile.h"
#include "linvale/records.h"

namespace linvale::frontend {

// Blank is a column that is skipped on reading and left empty on writing.
// PtName is PtNum, PtNameID PtNumId, N/E/Z Northing/Easting/Elev.
enum class AsciiField { Blank, PtName, PtNameID, N, E, Z, Code };

// The four definitions the program keeps, one per mode of its field format
// dialog. Import, Export and RaptorBUpload are stored under "ASCII" as
// "Import", "Export" and "RaptorB8Upload"; PlainUpload is built from the
// active job's coordinate order and never stored.
enum class FieldMode { Import = 0, Export = 1, RaptorBUpload = 2, PlainUpload = 3 };

class FieldDefinition {
  public:
    // Splits `text` at ",", " " and "|" into field names ("Blank", "PtName",
    // "PtNameID", "N", "E", "Z", "Code"); empty pieces between adjacent
    // delimiters are skipped. Names are matched without regard to ASCII case
    // ("ptname" is PtName) and text() gives them back in the program's own
    // spelling. The delimiter kind is comma when the text holds ",", else
    // space when it holds " ", else tab when it holds "|", else none. With
    // the space delimiter outside FieldMode::Import every "Blank" is dropped
    // (a space-delimited file cannot show an empty column).
    //
    // `decimals` is the number of decimals coordinates are written with,
    // 1 to 9. std::nullopt when a name is unknown, no field is left or the
    // decimals are out of range; `error` (when given) then receives a
    // message naming the fault, e.g. `unknown field name "Northing"`.
    static std::optional<FieldDefinition> parse(std::string_view text, FieldMode mode, int decimals,
                                                std::string* error = nullptr);

    // The definition of `mode` as the program has it. Import, Export and
    // RaptorBUpload come from the stored settings under "ASCII" with the
    // defaults "PtName,N,E,Z,Code", "PtName,N,E,Z,Code" and
    // "PtName,PtNameID,N,E,Z,Code"; a stored text that does not parse counts
    // as missing. PlainUpload is "PtName,N,E,Z,Code", or "PtName,E,N,Z,Code"
    // when `coordOrder` is 1 (ENZ). The upload modes write 4 decimals; Import
    // and Export the ASCII export decimal places ("Export Settings"
    // "Precision", default 4; a stored value outside 1 to 9 is taken as 4,
    // the range the program's dialogs allow).
    static FieldDefinition forMode(FieldMode mode, const Profile& profile, int coordOrder);

    // The field names joined by the delimiter character: ",", " ", "|"
    // standing for the tab, or nothing for kind none.
    std::string text() const;
    // 0 comma, 1 space, 2 tab, -1 none.
    int delimiterKind() const { return m_kind; }
    const std::vector<AsciiField>& fields() const { return m_fields; }
    int decimals() const { return m_decimals; }
    FieldMode mode() const { return m_mode; }

    // Reads one line (a trailing CR is removed) into `record`. Tokens by the
    // delimiter kind: space - runs of blanks and tabs separate and there are
    // no empty tokens; comma - every "," separates and empty tokens count;
    // tab - every tab separates likewise; none - the whole line is one
    // token. The n-th token goes to the n-th field: texts are copied byte for
    // byte, cut to their field (PtNum 16, PtNumId 12, Code 33 characters);
    // N, E and Z take a token that is a complete finite decimal number (blanks
    // around it allowed, never locale-dependent) and LV_NO_VALUE otherwise,
    // so an empty or garbled coordinate is never taken as 0. Fields without a
    // token and fields not in the definition keep what `record` held.
    // True when the line is complete: at least as many tokens as fields
    // (surplus tokens are ignored). `unreadableNumber` (when given) tells
    // whether a coordinate token held text that is not a number, as against
    // an empty one.
    bool readLine(std::string_view line, SurveyRecord& record,
                  bool* unreadableNumber = nullptr) const;

    // One record as a line without line end: texts as stored, coordinates
    // as "%.*f" with decimals() in the C locale (LV_NO_VALUE is written as
    // the number it is), Blank as the empty text, joined by the delimiter
    // (a tab for kind 2, nothing for kind none). With the space delimiter
    // outside FieldMode::Import no delimiter follows a Blank.
    std::string writeRecord(const SurveyRecord& record) const;
    // The same line appended to `out`.
    void appendRecord(std::string& out, const SurveyRecord& record) const;

  private:
    FieldDefinition(std::vector<AsciiField> fields, int kind, int decimals, FieldMode mode)
        : m_fields(std::move(fields)), m_kind(kind), m_decimals(decimals), m_mode(mode) {}

    std::vector<AsciiField> m_fields;
    int m_kind = -1;
    int m_decimals = 4;
    FieldMode m_mode = FieldMode::Import;
};

// The program's ASCII coordinate import into job slot `job`, which the
// caller has created and which must be empty. Each non-empty line of
// `source` (LF or CR LF; a line of only blanks and tabs is empty) becomes an
// uploaded-coordinates record (SC 7) read with `definition`; a missing or
// empty elevation becomes 0.0. A line without a point name, northing or
// easting, or whose elevation is not a number, becomes a deleted comment record (SC 0, Status 2,
// which the job file keeps) with the line (first 127 characters) in Notes, and is counted in
// `invalid`. The job is then written to `jobPath` as a job file with `settings`
// (an empty `jobPath` writes nothing).
//
// Returns the number of records, or -1 when `source` cannot be opened or
// read, a record cannot be stored, or the job file cannot be written.
int importAsciiFile(const std::filesystem::path& source, const std::filesystem::path& jobPath,
                    int job, const JobSettings& settings, const FieldDefinition& definition,
                    int& invalid);

// "Found %d invalid record(s) in the ASCII file. They are imported as
// deleted comment records."
std::string invalidAsciiRecordsMessage(int count);

// The program's ASCII coordinate export of the first `count` records of
// `job`; selection[i] 0 leaves record i out (a null `selection` takes all).
// Deleted or otherwise non-active records and records of SC 0, 1, 9, 10 and
// 11 (comments, station setups, face observations, invalid lines) are left
// out; every other record is written with `definition` and a CR LF line end.
// Returns `count`, or -1 when the file cannot be created or written (an
// existing file is then left as it was).
int exportAsciiFile(const std::filesystem::path& target, int job, int count, const int* selection,
                    const FieldDefinition& definition);

}  // namespace linvale::frontend
