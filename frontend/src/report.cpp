/*
 * Turns survey records into a paginated printed report and keeps the print setup it uses: a font
 * per style and the page margins. The setup moves between the settings profile (loadPrintSetup,
 * savePrintSetup), the page-setup form, and the report. The form shows margins in inches or
 * millimetres and returns a checked PrintSetup on close. ReportLayout reads records through a
 * RecordReader and keeps only the printable ones. It lays pages out lazily, measuring only as far
 * as a request needs and remembering where each page starts. recordLines gives each record's
 * lines, shapeOf gives their height, and a heading goes wherever the record type changes.
 */
#include "linvale/frontend/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "stored_number.h"

namespace linvale::frontend {

namespace {

// Settings section that holds the margins and unit; each style's font lives in a subsection below
// it, see fontSection.
constexpr std::string_view kSection = "Print Setup";
constexpr double kMillimetresPerInch = 25.4;
constexpr int kNameWidth = 16;
constexpr int kCoordinateWidth = 13;
constexpr int kObservationWidth = 12;
constexpr std::string_view kSeparator = "  ";

struct StyleNames {
    std::string_view key;
    std::string_view label;
};
// Entries are looked up by the numeric value of a ReportStyle, so they must stay in the enum's
// order.
constexpr std::array<StyleNames, kReportStyleCount> kStyleNames{{
    {"bold", "Header"},
    {"undr", "Heading"},
    {"cmnt", "Comment"},
    {"text", "Text"},
}};

std::string fontSection(ReportStyle style) {
    return std::string(kSection) + "\\" + std::string(styleKey(style));
}

// The whole text as a margin in inches: a finite number from 0 to 10,
// blanks around it allowed, never read with the locale's decimal comma.
std::optional<double> marginNumber(std::string_view text, double factor = 1.0) {
    const std::optional<double> number = finiteNumber(text);
    if (!number) {
        return std::nullopt;
    }
    // Dividing by the factor turns a millimetre entry into inches before the range check; for
    // example, "25.4" with factor 25.4 gives 1.0.
    const double value = *number / factor;
    if (value < 0.0 || value > kMaxMargin) {
        return std::nullopt;
    }
    return value + 0.0;  // no "-0"
}

// Whole units of a margin, truncated; a hair below a whole unit (0.29 is
// 0.28999... in binary) still counts as that unit.
int units(double inches) {
    return static_cast<int>(inches * 100.0 + 1e-9);
}

// Point names are fixed char arrays that may lack a terminator, so only the characters before the
// first NUL or the array's end are printed, right-aligned in 16 columns.
std::string name(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0') {
        ++n;
    }
    return platform::strprintf("%*.*s", kNameWidth, static_cast<int>(n), field);
}
// Passes the array's own extent as the limit.
template <std::size_t N>
std::string name(const char (&field)[N]) {
    return name(field, N);
}

// An absent value prints as blanks of the same width, so later columns stay aligned; other values
// get four decimals.
std::string value(double number, int width) {
    if (number == LV_NO_VALUE) {
        return std::string(static_cast<std::size_t>(width), ' ');
    }
    return platform::fixed(number, 4, width);
}

// The separator goes in only once the line holds text, so a leading empty field adds none.
std::string joined(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) {
            line += kSeparator;
        }
        line += field;
    }
    return line;
}

// "  %s  %s": northing and easting, or easting first in ENZ order.
std::string coordinatePair(const SurveyRecord& r, int coordOrder) {
    const double first = coordOrder == 1 ? r.Easting : r.Northing;
    const double second = coordOrder == 1 ? r.Northing : r.Easting;
    return std::string(kSeparator) + value(first, kCoordinateWidth) + std::string(kSeparator) +
           value(second, kCoordinateWidth);
}

// The point name, followed by the HT, HA, SD and VA columns, each 12 wide.
std::string observationLine(const SurveyRecord& r) {
    return joined({name(r.PtNum), value(r.HT, kObservationWidth), value(r.HA, kObservationWidth),
                   value(r.SD, kObservationWidth), value(r.VA, kObservationWidth)});
}

// The code text comes last and unpadded, so its length cannot shift any column.
std::string coordinateLine(const SurveyRecord& r, int coordOrder) {
    return name(r.PtNum) + coordinatePair(r, coordOrder) + std::string(kSeparator) +
           value(r.Elev, kCoordinateWidth) + std::string(kSeparator) +
           std::string(platform::fieldText(r.Code));
}

// The number of lines of a record type and their font; no lines for a type
// the report does not know.
struct Shape {
    int lines;
    ReportStyle style;
};
// Line counts must agree with what recordLines returns for the same type. layOut measures pages
// with this and draws them with recordLines, so a mismatch would let drawn pages overrun the body.
// A zero count also makes readPrintable skip the record.
Shape shapeOf(int sc) {
    switch (sc) {
        case LV_SC_CO:
        case LV_SC_INVALID:
            return {1, ReportStyle::Comment};
        case LV_SC_SS:
        case LV_SC_CP:
        case LV_SC_SO:
            return {3, ReportStyle::Text};
        case LV_SC_ST:
        case LV_SC_RE:
        case LV_SC_CC:
        case LV_SC_UP:
        case LV_SC_MP:
        case LV_SC_F1:
        case LV_SC_F2:
        case LV_SC_MC:
        case LV_SC_UC:
            return {1, ReportStyle::Text};
        default:
            return {0, ReportStyle::Text};
    }
}

// Indexed by the style's numeric value, like kStyleNames.
int lineHeight(const LineHeights& heights, ReportStyle style) {
    return heights[static_cast<std::size_t>(style)];
}

// Marks a record the reader did not fill. It also means "no previous type" at the top of a page.
constexpr int kNoType = -1;

}  // namespace

// ---- Print setup -----------------------------------------------------------

std::string_view styleKey(ReportStyle style) {
    return kStyleNames[static_cast<std::size_t>(style)].key;
}

std::string_view styleLabel(ReportStyle style) {
    return kStyleNames[static_cast<std::size_t>(style)].label;
}

namespace {
// Falls back to 1.0 for a zero, negative, NaN or infinite ratio, so the divisions below never
// divide by zero or NaN.
double cellRatio(double cellPerEm) {
    return std::isfinite(cellPerEm) && cellPerEm > 0.0 ? cellPerEm : 1.0;
}
}  // namespace

// Treats height as hundredths of an inch, at 72 points to the inch; for example, height 50 at
// ratio 1 gives 36 pt.
int ReportFont::pointSize(double cellPerEm) const {
    return static_cast<int>(std::lround(height * 72.0 / 100.0 / cellRatio(cellPerEm)));
}

int ReportFont::heightForPoints(double points, double cellPerEm) {
    const double height = points * 100.0 / 72.0 * cellRatio(cellPerEm);
    if (!std::isfinite(height)) {
        return kMinFontHeight;
    }
    return static_cast<int>(
        std::lround(std::clamp(height, double{kMinFontHeight}, double{kMaxFontHeight})));
}

// Body text is normal weight and the other styles are bold; only headings are underlined.
ReportFont defaultReportFont(ReportStyle style) {
    ReportFont font;
    font.weight = style == ReportStyle::Text ? 400 : 700;
    font.underline = style == ReportStyle::Heading;
    return font;
}

PrintSetup::PrintSetup() {
    for (const ReportStyle style : kReportStyles) {
        font(style) = defaultReportFont(style);
    }
}

int PrintSetup::topUnits() const {
    return units(topMargin);
}
int PrintSetup::bottomUnits() const {
    return units(bottomMargin);
}
int PrintSetup::leftUnits() const {
    return units(leftMargin);
}

// Each stored value replaces the default only when it is usable. Heights and weights out of range,
// an empty face name, and margins that don't parse or fall out of range all keep the defaults.
// Italic, underline and strike-out are true for any nonzero number.
PrintSetup loadPrintSetup(const Profile& profile) {
    PrintSetup setup;
    for (const ReportStyle style : kReportStyles) {
        ReportFont& font = setup.font(style);
        const std::string section = fontSection(style);
        const int height = profile.getInt(section, "Height", font.height);
        if (height >= kMinFontHeight && height <= kMaxFontHeight) {
            font.height = height;
        }
        const int weight = profile.getInt(section, "Weight", font.weight);
        if (weight >= 1 && weight <= 1000) {
            font.weight = weight;
        }
        font.italic = profile.getInt(section, "Italic", font.italic ? 1 : 0) != 0;
        font.underline = profile.getInt(section, "Underline", font.underline ? 1 : 0) != 0;
        font.strikeOut = profile.getInt(section, "StrikeOut", font.strikeOut ? 1 : 0) != 0;
        std::string face = profile.getString(section, "FaceName", font.faceName);
        if (!face.empty()) {
            font.faceName = std::move(face);
        }
    }
    for (auto [valueName, margin] : {std::pair{"TopMargin", &setup.topMargin},
                                     {"BottomMargin", &setup.bottomMargin},
                                     {"LeftMargin", &setup.leftMargin}}) {
        const std::string stored = profile.getString(kSection, valueName, "");
        *margin = marginNumber(stored).value_or(*margin);
    }
    // Only 1 selects millimetres; any other stored number means inches.
    setup.unit =
        profile.getInt(kSection, "Unit", 0) == 1 ? MarginUnit::Millimetre : MarginUnit::Inch;
    return setup;
}

bool savePrintSetup(Profile& profile, const PrintSetup& setup) {
    using platform::KeyUpdate;
    using platform::NamedValue;
    using platform::RegistryValue;
    // Booleans pass through the int parameter, so they are stored as 0 or 1.
    const auto number = [](std::string_view valueName, int value) {
        RegistryValue stored;
        stored.type = RegistryValue::Type::Dword;
        stored.number = static_cast<std::uint32_t>(value);
        return NamedValue{std::string(valueName), std::move(stored)};
    };
    const auto text = [](std::string_view valueName, std::string value) {
        RegistryValue stored;
        stored.text = std::move(value);
        return NamedValue{std::string(valueName), std::move(stored)};
    };
    std::vector<KeyUpdate> updates;
    for (const ReportStyle style : kReportStyles) {
        const ReportFont& font = setup.font(style);
        KeyUpdate key;
        key.key = fontSection(style);
        key.values = {number("Height", font.height),       number("Weight", font.weight),
                      number("Italic", font.italic),       number("Underline", font.underline),
                      number("StrikeOut", font.strikeOut), text("FaceName", font.faceName)};
        // A face name the settings file cannot hold on one line keeps its
        // old value.
        if (font.faceName.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            // FaceName is the last entry above, so dropping the back drops only it. The set is
            // built with an explicit length of 3, so that the NUL is one of the characters
            // searched for.
            key.values.pop_back();
        }
        updates.push_back(std::move(key));
    }
    // Margins are saved as text with six decimals, always in inches whatever the display unit;
    // loadPrintSetup reads them back through marginNumber.
    KeyUpdate margins;
    margins.key = std::string(kSection);
    margins.values = {text("TopMargin", platform::fixed(setup.topMargin, 6)),
                      text("BottomMargin", platform::fixed(setup.bottomMargin, 6)),
                      text("LeftMargin", platform::fixed(setup.leftMargin, 6)),
                      number("Unit", static_cast<int>(setup.unit))};
    updates.push_back(std::move(margins));
    // All font sections and the margins go out in one update, and the result is whatever
    // profile.update reports.
    return profile.update(std::move(updates));
}

std::string shownMargin(double value) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::general, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

PageSetupForm::PageSetupForm(const PrintSetup& setup) : m_setup(setup) {
    // Texts are shown in the setup's unit, while m_setup keeps its margins in inches.
    const double factor = setup.unit == MarginUnit::Millimetre ? kMillimetresPerInch : 1.0;
    m_margins = {shownMargin(setup.topMargin * factor), shownMargin(setup.bottomMargin * factor),
                 shownMargin(setup.leftMargin * factor)};
}

// Converts each shown margin into the new unit; for example, "1" inch becomes "25.4". from_chars
// takes no leading blanks or plus sign. A text that is not wholly a finite number is left exactly
// as typed, for close to judge.
void PageSetupForm::setUnit(MarginUnit unit) {
    if (unit == m_setup.unit) {
        return;
    }
    const double factor =
        unit == MarginUnit::Millimetre ? kMillimetresPerInch : 1.0 / kMillimetresPerInch;
    for (std::string& text : m_margins) {
        std::string_view shown = text;
        double number = 0.0;
        const auto [stop, error] =
            std::from_chars(shown.data(), shown.data() + shown.size(), number);
        if (error == std::errc() && stop == shown.data() + shown.size() && std::isfinite(number)) {
            text = shownMargin(number * factor);
        }
    }
    // The unit is set after converting, so close reads the converted texts with the new factor.
    m_setup.unit = unit;
}

std::string PageSetupForm::fontText(ReportStyle style, double cellPerEm) const {
    const ReportFont& f = font(style);
    return platform::strprintf("%s, %d pt", f.faceName.c_str(), f.pointSize(cellPerEm));
}

// Margins are checked in the Margin enum's order, and its value indexes both m_margins and
// targets. The first text that is not a valid margin is named through badMargin, when given, and
// nothing is returned. Fonts and unit pass through unchanged.
std::optional<PrintSetup> PageSetupForm::close(Margin* badMargin) const {
    const double factor = m_setup.unit == MarginUnit::Millimetre ? kMillimetresPerInch : 1.0;
    PrintSetup setup = m_setup;
    double* const targets[] = {&setup.topMargin, &setup.bottomMargin, &setup.leftMargin};
    for (int m = Top; m <= Left; ++m) {
        const std::optional<double> inches = marginNumber(m_margins[m], factor);
        if (!inches) {
            if (badMargin != nullptr) {
                *badMargin = static_cast<Margin>(m);
            }
            return std::nullopt;
        }
        *targets[m] = *inches;
    }
    return setup;
}

// ---- Page texts ------------------------------------------------------------

std::string pageHeader(std::string_view jobPath, const std::tm& date, int page) {
    // Only ASCII capitals are lowered, so the path prints the same in any locale.
    std::string path(jobPath);
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    char day[64];
    // strftime returns 0 when the text does not fit. The date is then left out rather than
    // printing a buffer that was never filled.
    if (std::strftime(day, sizeof day, "Date: %m/%d/%Y  ", &date) == 0) {
        day[0] = '\0';
    }
    return "Job: " + path + "    " + day + platform::strprintf("Page: %d", page);
}

// Comments and unknown types get an empty heading; layOut places no heading for comments at all.
std::string_view headingText(int sc) {
    namespace t = report_text;
    switch (sc) {
        case LV_SC_ST:
            return t::kStationSetup.view();
        case LV_SC_SS:
            return t::kSideShot.view();
        case LV_SC_CP:
            return t::kControlPoint.view();
        case LV_SC_SO:
            return t::kStakeoutPoint.view();
        case LV_SC_RE:
            return t::kResection.view();
        case LV_SC_CC:
            return t::kCalculated.view();
        case LV_SC_UP:
            return t::kUploaded.view();
        case LV_SC_MP:
            return t::kManualInput.view();
        case LV_SC_F1:
            return t::kFace1.view();
        case LV_SC_F2:
            return t::kFace2.view();
        case LV_SC_INVALID:
            return t::kInvalidRecord.view();
        case LV_SC_MC:
            return t::kManualControl.view();
        case LV_SC_UC:
            return t::kUploadControl.view();
        default:
            return {};
    }
}

// Returns as many lines, in the same styles, as shapeOf gives for the type, and none for a type
// neither knows. The three-line types end with an empty line that spaces one record from the next.
std::vector<ReportLine> recordLines(const SurveyRecord& r, int coordOrder) {
    using S = ReportStyle;
    using L = LineStart;
    switch (r.SC) {
        case LV_SC_CO:
            // A comment is framed with stars; an invalid record shows its notes bare.
            return {{S::Comment, L::Margin,
                     "*** " + std::string(platform::fieldText(r.Notes)) + " ***"}};
        case LV_SC_INVALID:
            return {{S::Comment, L::Margin, std::string(platform::fieldText(r.Notes))}};
        case LV_SC_ST:
            return {
                {S::Text, L::Edge,
                 joined({name(r.PtNum), value(r.HI, kObservationWidth), name(r.BSN),
                         value(r.Razim, kObservationWidth), value(r.TrueAz, kObservationWidth)})}};
        case LV_SC_SS:
        case LV_SC_CP:
        case LV_SC_SO:
            return {{S::Text, L::Edge, observationLine(r)},
                    {S::Text, L::Margin, coordinateLine(r, coordOrder)},
                    {S::Text, L::Margin, ""}};
        case LV_SC_RE:
        case LV_SC_CC:
        case LV_SC_UP:
        case LV_SC_MP:
        case LV_SC_MC:
        case LV_SC_UC:
            return {{S::Text, L::Margin, coordinateLine(r, coordOrder)}};
        case LV_SC_F1:
        case LV_SC_F2:
            return {{S::Text, L::Edge, observationLine(r)}};
        default:
            return {};
    }
}

// ---- Pagination ------------------------------------------------------------

RecordReader jobRecordReader(int slot) {
    return [slot](int index, SurveyRecord& record) {
        // The container leaves the record as it was for a record it lacks.
        std::memset(&record, 0, sizeof record);
        // Presetting the type to kNoType lets an untouched record be told apart from one that was
        // read.
        record.SC = kNoType;
        GetDataFromCont(slot, index, &record);
        return record.SC != kNoType;
    };
}

// The selection is sorted, deduplicated and cut to indices 0 to recordCount - 1, so pages follow
// record order and no record prints twice. The body is the frame less both margins and the header
// line; for example, a frame of 1000 with margins 50 and 50 and a header of 20 gives 880.
ReportLayout::ReportLayout(RecordReader reader, Options options)
    : m_reader(std::move(reader)), m_options(std::move(options)) {
    if (m_options.selection) {
        m_selection = *m_options.selection;
        std::sort(m_selection.begin(), m_selection.end());
        m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
        std::erase_if(m_selection,
                      [&](int index) { return index < 0 || index >= m_options.recordCount; });
    }
    m_body = m_options.frame.height - (m_options.topMargin + m_options.bottomMargin +
                                       lineHeight(m_options.heights, ReportStyle::Header));
}

int ReportLayout::bodyTop() const {
    return m_options.topMargin + lineHeight(m_options.heights, ReportStyle::Header);
}

// Without a selection, every index from 0 to recordCount - 1 is a candidate; a negative count
// gives none.
std::size_t ReportLayout::candidates() const {
    return m_options.selection ? m_selection.size()
                               : static_cast<std::size_t>(std::max(m_options.recordCount, 0));
}

int ReportLayout::candidate(std::size_t position) const {
    return m_options.selection ? m_selection[position] : static_cast<int>(position);
}

// Records the reader lacks, deleted records, and types that shapeOf gives no lines are not
// printable.
bool ReportLayout::readPrintable(std::size_t position, SurveyRecord& record) const {
    if (!m_reader(candidate(position), record)) {
        return false;
    }
    if (record.Status == LV_STATUS_DELETED || record.Status == LV_STATUS_DELETED_INCOMPLETE) {
        return false;
    }
    return shapeOf(record.SC).lines > 0;
}

// With page null it only measures; otherwise it also fills the page. Line positions start at 0 at
// the top of the body, see bodyTop. It returns where the next page starts, or the candidate count
// with last set when the records run out. lastType starts fresh on each page, so the first record
// of every page repeats its type's heading.
ReportLayout::Run ReportLayout::layOut(std::size_t start, ReportPage* page) const {
    const LineHeights& h = m_options.heights;
    const int headingLine = lineHeight(h, ReportStyle::Heading);
    const int commentLine = lineHeight(h, ReportStyle::Comment);
    int position = 0;
    int lastType = kNoType;
    bool placed = false;
    SurveyRecord record;
    for (std::size_t p = start; p < candidates(); ++p) {
        if (!readPrintable(p, record)) {
            continue;
        }
        const Shape shape = shapeOf(record.SC);
        const bool newType = record.SC != lastType;
        // A new type adds one comment line for comments, or three heading lines otherwise: one
        // above the heading, the heading itself, and one below it. For example, with heading 20
        // and text 15, a first SS record needs 3 × 15 + 60 = 105.
        int need = shape.lines * lineHeight(h, shape.style);
        if (newType) {
            need += record.SC == LV_SC_CO ? commentLine : 3 * headingLine;
        }
        // A record that does not fit starts the next page; the first record
        // of a page is placed even when the page is too small for it, so
        // that every page moves the report on.
        if (placed && position + need >= m_body) {
            // The test uses >=, so a record that would end exactly at the body's bottom also moves
            // to the next page.
            return {p, false};
        }
        if (page == nullptr) {
            // Measuring adds the same total that drawing adds below, so measured page starts match
            // the drawn pages.
            position += need;
        } else {
            if (newType && record.SC == LV_SC_CO) {
                position += commentLine;
            } else if (newType) {
                position += headingLine;
                page->lines.push_back({position,
                                       {ReportStyle::Heading, LineStart::Margin,
                                        std::string(headingText(record.SC))}});
                position += 2 * headingLine;
            }
            for (ReportLine& line : recordLines(record, m_options.coordOrder)) {
                const int height = lineHeight(h, line.style);
                page->lines.push_back({position, std::move(line)});
                position += height;
            }
            page->records.push_back(candidate(p));
        }
        lastType = record.SC;
        placed = true;
    }
    return {candidates(), true};
}

// Lays pages out only up to the one asked for. The first page starts at the first printable
// candidate; with none, the report is finished with no pages. Later starts come from measuring
// each page in turn. Returns whether the page number exists, and numbers below 1 never do.
bool ReportLayout::reach(int number) {
    if (!m_started) {
        m_started = true;
        SurveyRecord record;
        std::size_t first = 0;
        while (first < candidates() && !readPrintable(first, record)) {
            ++first;
        }
        if (first == candidates()) {
            m_finished = true;
        } else {
            m_pageStarts.push_back(first);
        }
    }
    while (static_cast<int>(m_pageStarts.size()) < number && !m_finished) {
        const Run run = layOut(m_pageStarts.back(), nullptr);
        if (run.last) {
            m_finished = true;
        } else {
            m_pageStarts.push_back(run.end);
        }
    }
    return number >= 1 && static_cast<int>(m_pageStarts.size()) >= number;
}

bool ReportLayout::empty() {
    return !reach(1);
}

// When this is the newest known page, drawing it also records the next page's start or marks the
// report finished, which saves a measuring pass.
std::optional<ReportPage> ReportLayout::page(int number) {
    if (!reach(number)) {
        return std::nullopt;
    }
    ReportPage page;
    page.number = number;
    page.header = pageHeader(m_options.jobPath, m_options.date, number);
    const Run run = layOut(m_pageStarts[static_cast<std::size_t>(number - 1)], &page);
    page.last = run.last;
    if (static_cast<int>(m_pageStarts.size()) == number) {
        if (run.last) {
            m_finished = true;
        } else {
            m_pageStarts.push_back(run.end);
        }
    }
    return page;
}

int ReportLayout::pageCount() {
    // Measures every remaining page, reading the rest of the candidates.
    reach(std::numeric_limits<int>::max());
    return static_cast<int>(m_pageStarts.size());
}

// The count is known only once the layout has run to the end, and this call never reads records.
std::optional<int> ReportLayout::knownPageCount() const {
    if (!m_finished) {
        return std::nullopt;
    }
    return static_cast<int>(m_pageStarts.size());
}

}  // namespace linvale::frontend
