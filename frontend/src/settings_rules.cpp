/*
 * Checks and normalises what the user types into the job-settings, display, export and
 * field-format dialogs, and stores accepted choices in the profile. Most checks return a value or
 * a refusal text rather than a flag. FieldFormatModel parses a field-format line into the selected
 * fields and the fields still offered. It keeps those two lists apart, except for Blank, which may
 * be chosen any number of times. On acceptance it rebuilds the line with the chosen delimiter.
 * Blank is refused only with a space delimiter outside import mode.
 */
#include "linvale/frontend/settings_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "linvale/frontend/record_forms.h"

namespace linvale::frontend {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The field names in the order "Field Option" lists them.
constexpr std::array<std::string_view, 7> kFieldNames = {"Blank", "PtName", "PtNameID", "N",
                                                         "E",     "Z",      "Code"};
// Blank is the one field that may be selected more than once.
constexpr std::string_view kBlank = "Blank";

// Case folding covers ASCII letters only; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The program's spelling of a field name, or empty for an unknown one.
std::string_view fieldName(std::string_view name) {
    // For example, "ptname" gives "PtName"; this canonical spelling is what the lists hold and
    // compare.
    for (std::string_view known : kFieldNames) {
        if (equalsIgnoringCase(known, name)) {
            return known;
        }
    }
    return {};
}

// Position in kFieldNames; a name not in it gives 7, after every known field.
std::size_t fieldOrder(std::string_view name) {
    return static_cast<std::size_t>(std::find(kFieldNames.begin(), kFieldNames.end(), name) -
                                    kFieldNames.begin());
}

}  // namespace

// ---- Job settings ----------------------------------------------------------

CoefficientText forceCoefficientText(std::string_view typed) {
    // Keeps at most five characters, forces the first two to "0." and turns any later non-digit
    // into '0'. For example, "0.1x34" is cut to "0.1x3" and becomes "0.103". changed is set both
    // for the cut and for the replacement.
    CoefficientText forced;
    forced.text.assign(typed.substr(0, 5));
    forced.changed = typed.size() > 5;
    for (std::size_t i = 0; i < forced.text.size(); ++i) {
        char& c = forced.text[i];
        const char wanted = i == 0 ? '0' : i == 1 ? '.' : isDigit(c) ? c : '0';
        if (c != wanted) {
            c = wanted;
            forced.changed = true;
        }
    }
    return forced;
}

double coefficientValue(std::string_view text) {
    // A text that angleTextValue cannot read counts as 0.
    const std::optional<double> value = angleTextValue(text);
    return value.value_or(0.0);
}

// The range 0.999 to 1.001, ends included, applies only while map projection is on. An unreadable
// text is refused either way, and value is set only when the factor is accepted.
MapFactorCheck checkMapFactor(std::string_view text, bool mapProjectionOn) {
    MapFactorCheck check;
    const std::optional<double> value = angleTextValue(text);
    if (!value) {
        check.refusal = kInvalidMapFactor;
    } else if (mapProjectionOn && (*value < 0.999 || *value > 1.001)) {
        check.refusal = kMapFactorRange;
    } else {
        check.value = value;
    }
    return check;
}

bool jobSettingsChanged(const JobSettings& before, const JobSettings& after) {
    // Only these fields count as a change; any other JobSettings field is ignored.
    return before.zero_va != after.zero_va || before.scale_factor != after.scale_factor ||
           before.scale_adjust != after.scale_adjust ||
           before.cr_coefficient != after.cr_coefficient || before.cr_adjust != after.cr_adjust ||
           before.sea_level_adjust != after.sea_level_adjust ||
           before.coord_order != after.coord_order || before.ha_raw_data != after.ha_raw_data ||
           before.zero_azimuth != after.zero_azimuth;
}

bool storeDisplayChoices(Profile& profile, int distanceDisplay, int angleNotation) {
    // Both writes are made even if the first fails, because the second call comes before the &&
    // and so always runs.
    const bool distance = profile.writeInt("Input/Display", "Dist", distanceDisplay);
    return profile.writeInt("Input/Display", "Angle", angleNotation) && distance;
}

DisplayChoicesTaken takeDisplayChoices(ApplicationSettings& settings, Profile& profile,
                                       int distanceDisplay, int angleNotation) {
    DisplayChoicesTaken taken;
    // changed compares against the old settings before they are overwritten. settings take the new
    // choices even when storing fails.
    taken.changed =
        distanceDisplay != settings.distanceDisplay || angleNotation != settings.angleNotation;
    settings.distanceDisplay = distanceDisplay;
    settings.angleNotation = angleNotation;
    taken.stored = storeDisplayChoices(profile, distanceDisplay, angleNotation);
    return taken;
}

// ---- Export options --------------------------------------------------------

std::optional<double> textHeightValue(std::string_view text) {
    const std::optional<double> value = angleTextValue(text);
    // The test !(x > 0) refuses zero, negatives and NaN alike.
    if (!value || !(*value > 0.0)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> decimalPlacesValue(std::string_view text) {
    // Accepts exactly one digit from 1 to 9; "0", "10" and an empty text are refused.
    if (text.size() != 1 || text[0] < '1' || text[0] > '9') {
        return std::nullopt;
    }
    return text[0] - '0';
}

// ---- The field format dialog -----------------------------------------------

FieldFormatModel::FieldFormatModel(FieldMode mode, std::string_view text) : m_mode(mode) {
    // A comma wins over a space, and a space over '|', which stands for the tab delimiter. With
    // none of them, the delimiter keeps its initial value.
    if (text.find(',') != std::string_view::npos) {
        m_delimiter = kComma;
    } else if (text.find(' ') != std::string_view::npos) {
        m_delimiter = kSpace;
    } else if (text.find('|') != std::string_view::npos) {
        m_delimiter = kTab;
    }
    std::size_t start = 0;
    // Splits on all three marks whichever delimiter was chosen, and the <= lets the loop take the
    // piece after a trailing mark. Empty or unknown pieces are dropped, as is Blank when not
    // allowed, while repeated fields are kept. For example, "N,E,z" selects N, E and Z.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(", |", start), text.size());
        const std::string_view name = fieldName(text.substr(start, end - start));
        if (!name.empty() && (name != kBlank || blankAllowed())) {
            m_selected.emplace_back(name);
        }
        start = end + 1;
    }
    // Offers the fields not yet selected in kFieldNames order; Blank stays offered even when
    // selected.
    for (std::string_view name : kFieldNames) {
        const bool taken = name != kBlank && std::find(m_selected.begin(), m_selected.end(),
                                                       name) != m_selected.end();
        if (!taken && (name != kBlank || blankAllowed())) {
            m_options.emplace_back(name);
        }
    }
    // When the parsed fields can be joined, m_text keeps the caller's own text rather than the
    // rebuilt one.
    if (!rebuild().view().empty()) {
        m_text.assign(text);
    }
}

bool FieldFormatModel::blankAllowed() const {
    return m_delimiter != kSpace || m_mode == FieldMode::Import;
}

void FieldFormatModel::offerBlank() {
    if (std::find(m_options.begin(), m_options.end(), kBlank) == m_options.end()) {
        m_options.insert(m_options.begin(), std::string(kBlank));
    }
}

// A before outside 0 to size appends. Returns where the field went, or -1 for a bad option. Blank
// stays offered so it can be added again.
int FieldFormatModel::add(int option, int before) {
    if (option < 0 || option >= static_cast<int>(m_options.size())) {
        return -1;
    }
    const std::string name = m_options[static_cast<std::size_t>(option)];
    const int at = before < 0 || before > static_cast<int>(m_selected.size())
                       ? static_cast<int>(m_selected.size())
                       : before;
    m_selected.insert(m_selected.begin() + at, name);
    if (name != kBlank) {
        m_options.erase(m_options.begin() + option);
    }
    return at;
}

int FieldFormatModel::remove(int index) {
    if (index < 0 || index >= static_cast<int>(m_selected.size())) {
        return -1;
    }
    const std::string name = m_selected[static_cast<std::size_t>(index)];
    m_selected.erase(m_selected.begin() + index);
    if (name != kBlank) {
        // Reinserts the field before the first offered field that comes later in kFieldNames,
        // keeping the offered list in that order. Blank, still offered, is only dropped from the
        // selection.
        const auto place = std::find_if(
            m_options.begin(), m_options.end(),
            [&](const std::string& option) { return fieldOrder(option) > fieldOrder(name); });
        m_options.insert(place, name);
    }
    return index;
}

// Returns the new index, or -1 when the field is already first or index is out of range.
int FieldFormatModel::moveUp(int index) {
    if (index <= 0 || index >= static_cast<int>(m_selected.size())) {
        return -1;
    }
    std::swap(m_selected[static_cast<std::size_t>(index)],
              m_selected[static_cast<std::size_t>(index - 1)]);
    return index - 1;
}

// Returns the new index, or -1 when the field is already last or index is out of range.
int FieldFormatModel::moveDown(int index) {
    if (index < 0 || index + 1 >= static_cast<int>(m_selected.size())) {
        return -1;
    }
    std::swap(m_selected[static_cast<std::size_t>(index)],
              m_selected[static_cast<std::size_t>(index + 1)]);
    return index + 1;
}

// Unknown kinds are ignored. Switching to a delimiter that forbids Blank removes every Blank from
// both lists; switching back offers it again at the front.
void FieldFormatModel::setDelimiter(int kind) {
    if (kind != kComma && kind != kSpace && kind != kTab) {
        return;
    }
    m_delimiter = kind;
    if (blankAllowed()) {
        offerBlank();
        return;
    }
    std::erase(m_selected, kBlank);
    std::erase(m_options, kBlank);
}

Text FieldFormatModel::rebuild() {
    // A single field needs no delimiter. More than one field without a delimiter is refused, and
    // m_text is then left as it was.
    if (m_delimiter == kNone && m_selected.size() > 1) {
        return kSpecifyDelimiter;
    }
    // kTab, like any other value, joins with '|'; for example, N, E and Z with a space delimiter
    // give "N E Z".
    const char delimiter = m_delimiter == kComma ? ',' : m_delimiter == kSpace ? ' ' : '|';
    m_text.clear();
    for (std::size_t i = 0; i < m_selected.size(); ++i) {
        if (i > 0) {
            m_text += delimiter;
        }
        m_text += m_selected[i];
    }
    return kNoText;
}

FieldFormatModel::Acceptance FieldFormatModel::accept() {
    Acceptance acceptance;
    // An empty selection is refused before rebuilding, since rebuild alone would accept it.
    if (m_selected.empty()) {
        acceptance.refusal = kNoFieldSelected;
        return acceptance;
    }
    acceptance.refusal = rebuild();
    if (acceptance.refusal.view().empty()) {
        acceptance.text = m_text;
    }
    return acceptance;
}

// PlainUpload has no stored value name and gets an empty view.
std::string_view fieldDefinitionValueName(FieldMode mode) {
    switch (mode) {
        case FieldMode::Import:
            return "Import";
        case FieldMode::Export:
            return "Export";
        case FieldMode::RaptorBUpload:
            return "RaptorB8Upload";
        case FieldMode::PlainUpload:
            break;
    }
    return {};
}

bool storeFieldFormat(Profile& profile, ExportOptions& options, FieldMode mode,
                      std::string_view text, int decimals) {
    const std::string_view name = fieldDefinitionValueName(mode);
    // With no value name, nothing is written and the format counts as stored.
    bool stored = name.empty() || profile.writeString("ASCII", name, text);
    // Precision applies only to export, and only for 1 to 9 places. options takes the new
    // precision even when writing it fails.
    if (mode == FieldMode::Export && decimals >= 1 && decimals <= 9) {
        options.precision = decimals;
        stored = profile.writeInt("Export Settings", "Precision", decimals) && stored;
    }
    return stored;
}

}  // namespace linvale::frontend
