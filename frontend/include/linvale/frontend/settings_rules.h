// The rules of the settings dialogs, without the dialogs: what the job
// settings sheet accepts for the map projection factor and the C&R
// coefficient, which settings of a job count as changed, what the export
// options accept, and the field format dialog's lists with the definition
// text they make.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/ascii_fields.h"
#include "linvale/frontend/profile.h"
#include "linvale/frontend/texts.h"
#include "linvale/records.h"

namespace linvale::frontend {

// ---- Texts -----------------------------------------------------------------

inline constexpr Text kCoefficientFormat{146, "C&R Coefficient must be in 0.NNN format."};
inline constexpr Text kInvalidMapFactor{61367, "Invalid value for Map Projection Factor."};
inline constexpr Text kMapFactorRange{
    149, "Invalid Map Projection Factor. Value must be within the range of 0.999 to 1.001."};
inline constexpr Text kInvalidValue{61382, "Invalid value."};
inline constexpr Text kDecimalPlacesRange{144, "Please input numbers from 1 to 9."};
inline constexpr Text kSettingsChanged{
    61369, "Settings for the job have changed. Do you wish to recalculate coordinates now?"};
// The captions of the job settings sheet by its caller: the Import Job and
// transfer dialogs, the first-run setup; the Job Settings command puts the
// job's file title after kSettingsFor ("Settings for ", 61366).
inline constexpr Text kSettingsTitle{61364, "Settings"};
inline constexpr Text kMiscellaneousSettingsTitle{61365, "Miscellaneous Settings"};
inline constexpr Text kExportOptionsTitle{32781, "Export Options..."};
// The field format dialog: a definition of several fields needs its
// delimiter (the spelling is the program's), and one field at least.
inline constexpr Text kSpecifyDelimiter{0, "Please specify the delimitor."};
inline constexpr Text kNoFieldSelected{0, "Please select at least one field."};
inline constexpr Text kFieldFormatNotStored{
    0, "The field definition could not be written to the settings."};

// ---- Job settings ----------------------------------------------------------

// The C&R coefficient as it is typed, forced into the form 0.NNN: the first
// character becomes "0", the second ".", any later character that is not a
// digit "0", and characters after the fifth go. `changed` tells whether any
// character had to change (the program then shows kCoefficientFormat):
// "1.5" gives "0.5", "0.1325" gives "0.132", "0.13" is left alone.
struct CoefficientText {
    std::string text;
    bool changed = false;
};
CoefficientText forceCoefficientText(std::string_view typed);

// The coefficient a forced text stands for, as the calculation takes it:
// "0.132" is 0.132; an unfinished "0." or an empty field is 0.
double coefficientValue(std::string_view text);

// The map projection factor typed on the Adjustment page, checked on OK: a
// text that fails the program's numeric test (angleTextValue) is refused
// with kInvalidMapFactor; with map projection on, a value outside 0.999 to
// 1.001 (both allowed) with kMapFactorRange. Map projection off takes any
// number: the factor is kept but not used.
struct MapFactorCheck {
    std::optional<double> value;  // set when accepted
    Text refusal = kNoText;       // why not, when refused
};
MapFactorCheck checkMapFactor(std::string_view text, bool mapProjectionOn);

// Whether the settings the job settings sheet edits differ between `before`
// and `after`: zero_va, scale_factor, scale_adjust, cr_coefficient,
// cr_adjust, sea_level_adjust, coord_order, ha_raw_data and zero_azimuth.
// The units (edited elsewhere) and the carried weather values are not
// compared. When they differ the Job Settings command asks kSettingsChanged.
bool jobSettingsChanged(const JobSettings& before, const JobSettings& after);

// The program-wide display choices of the Input/Display page, written as
// soon as the user confirms them: "Input/Display" "Dist" (0 feet-inch, 1
// decimals) and "Angle" (0 azimuth, 1 bearing). False when the store
// refused the write.
bool storeDisplayChoices(Profile& profile, int distanceDisplay, int angleNotation);

// Confirmed display choices taken into the program's settings and written
// through storeDisplayChoices: whether they differ from what the settings
// held, and whether the store took them.
struct DisplayChoicesTaken {
    bool changed = false;
    bool stored = false;
};
DisplayChoicesTaken takeDisplayChoices(ApplicationSettings& settings, Profile& profile,
                                       int distanceDisplay, int angleNotation);

// ---- Export options --------------------------------------------------------

// The DXF text height typed: a number by the program's numeric test that is
// above 0 (a height of 0 or less draws no text at all). Refused: nullopt;
// the program shows kInvalidValue and the field then shows
// kDefaultTextHeightText.
std::optional<double> textHeightValue(std::string_view text);
inline constexpr std::string_view kDefaultTextHeightText = "1.0000";

// A decimal places field (ASCII and CivilSoft exports, the field format
// dialog): a single digit 1 to 9. Anything else is refused with
// kDecimalPlacesRange and the field goes back to 1.
std::optional<int> decimalPlacesValue(std::string_view text);

// ---- The field format dialog -----------------------------------------------

// The lists of the ASCII field format dialog: "Field Option" (the fields
// still available, in the program's order Blank, PtName, PtNameID, N, E, Z,
// Code) and "Field Selected" (the definition in order), the delimiter and
// the definition text they make. "Blank" may be selected any number of
// times and so never leaves the options, except that with the space
// delimiter outside FieldMode::Import it is not allowed at all: choosing
// Space removes it from both lists, choosing Comma or Tab again offers it
// again.
class FieldFormatModel {
  public:
    // Delimiter kinds, as FieldDefinition::delimiterKind gives them.
    static constexpr int kComma = 0;
    static constexpr int kSpace = 1;
    static constexpr int kTab = 2;
    static constexpr int kNone = -1;

    // The lists of the definition `text` (split at ",", " " and "|"; names
    // are matched without regard to case, unknown names are left out) and
    // its delimiter kind.
    FieldFormatModel(FieldMode mode, std::string_view text);

    FieldMode mode() const { return m_mode; }
    const std::vector<std::string>& options() const { return m_options; }
    const std::vector<std::string>& selected() const { return m_selected; }
    int delimiter() const { return m_delimiter; }
    // The definition text last built (the "Format" line).
    const std::string& text() const { return m_text; }

    // Each change gives where the changed entry of "Field Selected" now is
    // (-1 when nothing changed) and then rebuilds the text, which may refuse
    // (rebuild()).

    // "->": option `option` goes into "Field Selected" before entry
    // `before`, or at the end when `before` is -1 or past the end; it leaves
    // the options unless it is "Blank".
    int add(int option, int before);
    // "<-": selected entry `index` leaves the definition and returns to the
    // options (in their order) unless it is "Blank".
    int remove(int index);
    // "Move Up", "Move Down": by one place, not past the ends.
    int moveUp(int index);
    int moveDown(int index);
    // A delimiter button: kComma, kSpace or kTab.
    void setDelimiter(int kind);

    // The definition text: the selected names joined by the delimiter's
    // character ("," " " or "|" for the tab). Without a delimiter a
    // definition of several fields cannot be joined: the text stays as it
    // was and kSpecifyDelimiter is given (kNoText when the text was built).
    Text rebuild();

    // OK: the text to store, or why the dialog stays open (no field
    // selected: kNoFieldSelected; no delimiter: kSpecifyDelimiter).
    struct Acceptance {
        std::optional<std::string> text;
        Text refusal = kNoText;
    };
    Acceptance accept();

  private:
    bool blankAllowed() const;
    void offerBlank();

    FieldMode m_mode;
    std::vector<std::string> m_options;
    std::vector<std::string> m_selected;
    int m_delimiter = kNone;
    std::string m_text;
};

// The value name under "ASCII" that keeps the definition of `mode`:
// "Import", "Export", "RaptorB8Upload"; empty for FieldMode::PlainUpload,
// which is never stored.
std::string_view fieldDefinitionValueName(FieldMode mode);

// The field format dialog's OK: `text` is stored under "ASCII" and the
// mode's value name (PlainUpload stores nothing). In FieldMode::Export the
// dialog's decimal places become the ASCII export decimal places, in
// `options` and at once under "Export Settings" "Precision", which the ASCII
// export reads with the definition. False when the store refused a write.
bool storeFieldFormat(Profile& profile, ExportOptions& options, FieldMode mode,
                      std::string_view text, int decimals);

}  // namespace linvale::frontend
