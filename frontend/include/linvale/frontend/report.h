// The printed job report without the drawing: the print setup kept under
// "Print Setup" (four fonts and three margins), the Page Setup dialog's
// logic, the text of the page header, the headings and every record line,
// and the pagination of a job's records.
//
// Lengths on the page are whole hundredths of an inch ("units"), measured
// from the top left corner of the printer's printable area. Line heights
// depend on the fonts and the output device, so the caller measures them and
// hands them in; everything else here is plain arithmetic on the records.
#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/profile.h"
#include "linvale/frontend/texts.h"
#include "linvale/records.h"

namespace linvale::frontend {

namespace report_text {
// The headings of the record types.
inline constexpr Text kStationSetup{0, "Station Setup"};
inline constexpr Text kSideShot{0, "Side Shot"};
inline constexpr Text kControlPoint{0, "Control Point"};
inline constexpr Text kStakeoutPoint{0, "Stakeout Point"};
inline constexpr Text kResection{0, "Resection Coordinates"};
inline constexpr Text kCalculated{0, "Calculated Coordinates"};
inline constexpr Text kUploaded{0, "Uploaded Coordinates"};
inline constexpr Text kManualInput{0, "Manual Input"};
inline constexpr Text kFace1{0, "Face 1"};
inline constexpr Text kFace2{0, "Face 2"};
inline constexpr Text kInvalidRecord{0, "Invalid Record"};
inline constexpr Text kManualControl{0, "Manual Control Pt"};
inline constexpr Text kUploadControl{0, "Upload Control Pt"};

// The Page Setup dialog and the preview's range question.
inline constexpr Text kPageSetup{0, "Page Setup"};
inline constexpr Text kMargins{0, "Margins"};
inline constexpr Text kTop{0, "Top"};
inline constexpr Text kBottom{0, "Bottom"};
inline constexpr Text kLeft{0, "Left"};
inline constexpr Text kInch{0, "Inch"};
inline constexpr Text kMillimetre{0, "mm"};
inline constexpr Text kFonts{0, "Fonts"};
inline constexpr Text kHeaderFont{0, "Header"};
inline constexpr Text kHeadingFont{0, "Heading"};
inline constexpr Text kCommentFont{0, "Comment"};
inline constexpr Text kTextFont{0, "Text"};
inline constexpr Text kChange{0, "Change"};
inline constexpr Text kClose{0, "Close"};
inline constexpr Text kPreviewOption{0, "Print Preview Option"};
inline constexpr Text kPrintRange{0, "Print Range"};
inline constexpr Text kAll{0, "All"};
inline constexpr Text kSelection{0, "Selection"};

inline constexpr Text kCommandFailed{0, "Command failed."};
// Our own: a margin the report cannot use, nothing to print, a PDF that
// could not be written.
inline constexpr Text kBadMargin{0, "Please enter a margin from 0 to 10 inches (254 mm)."};
inline constexpr Text kNothingToPrint{0, "There are no records to print."};
inline constexpr Text kPdfNotWritten{0, "The report could not be written to \"%s\"."};
}  // namespace report_text

// ---------------------------------------------------------------------------
// Print setup

// The four report fonts, in the order of the Page Setup dialog's rows.
enum class ReportStyle { Header, Heading, Comment, Text };
inline constexpr std::size_t kReportStyleCount = 4;
inline constexpr std::array<ReportStyle, kReportStyleCount> kReportStyles{
    ReportStyle::Header, ReportStyle::Heading, ReportStyle::Comment, ReportStyle::Text};

// The key name of a style below "Print Setup": "bold", "undr", "cmnt", "text".
std::string_view styleKey(ReportStyle style);
// The row label of the Page Setup dialog: "Header", "Heading", ...
std::string_view styleLabel(ReportStyle style);

struct ReportFont {
    // The height of the character cell (ascent and descent) in hundredths
    // of an inch, whatever the device. The size of the font in points is
    // smaller by the face's cell height per em: `cellPerEm` below, which
    // the caller measures (1.13 for Courier New, 1.16 for DejaVu Sans Mono).
    int height = 18;
    int weight = 400;  // 100 to 900, 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string faceName = "Courier New";

    // The point size the report prints with, rounded to whole points.
    int pointSize(double cellPerEm = 1.0) const;
    // The height of a font of `points` points, rounded to whole units.
    static int heightForPoints(double points, double cellPerEm = 1.0);

    bool operator==(const ReportFont&) const = default;
};

inline constexpr int kMinFontHeight = 1;
inline constexpr int kMaxFontHeight = 500;  // five inches
inline constexpr double kMaxMargin = 10.0;  // inches

enum class MarginUnit { Inch = 0, Millimetre = 1 };

struct PrintSetup {
    PrintSetup();

    std::array<ReportFont, kReportStyleCount> fonts;  // by ReportStyle
    double topMargin = 0.5;                           // inches
    double bottomMargin = 0.5;
    double leftMargin = 0.1;
    MarginUnit unit = MarginUnit::Inch;  // how Page Setup shows the margins

    ReportFont& font(ReportStyle style) { return fonts[static_cast<std::size_t>(style)]; }
    const ReportFont& font(ReportStyle style) const {
        return fonts[static_cast<std::size_t>(style)];
    }
    // The margins in whole units, truncated (0.119 inch is 11 units).
    int topUnits() const;
    int bottomUnits() const;
    int leftUnits() const;

    bool operator==(const PrintSetup&) const = default;
};

// The default font of a style: 18 units of Courier New, the header, heading
// and comment fonts bold (700), the heading font underlined.
ReportFont defaultReportFont(ReportStyle style);

// Reads "Print Setup": the fonts from "Print Setup\<key>" ("Height",
// "Weight", "Italic", "Underline", "StrikeOut" numbers, "FaceName" text),
// the margins "TopMargin", "BottomMargin", "LeftMargin" (decimal texts in
// inches) and "Unit". The file is a text anyone can edit, so a value the
// report cannot use takes its default: a height outside 1 to 500 or a weight
// outside 1 to 1000, an empty face name, a margin that is no number or lies
// outside 0 to 10 inches, a unit other than 0 and 1. Italic, underline and
// strike-out are on for any number but 0.
PrintSetup loadPrintSetup(const Profile& profile);
// Writes every value of `setup` in one write, the margins as "%f" text.
// False when the store refused it (nothing is then written).
bool savePrintSetup(Profile& profile, const PrintSetup& setup);

// The Page Setup dialog without its widgets: the three margin texts in the
// unit shown, the unit, and the four fonts.
class PageSetupForm {
  public:
    explicit PageSetupForm(const PrintSetup& setup);

    enum Margin { Top, Bottom, Left };
    const std::string& marginText(Margin margin) const { return m_margins[margin]; }
    void setMarginText(Margin margin, std::string text) { m_margins[margin] = std::move(text); }

    MarginUnit unit() const { return m_setup.unit; }
    // Converts the margins shown (× 25.4 to millimetres, ÷ 25.4 back); a text
    // that is no number stays as it is.
    void setUnit(MarginUnit unit);

    const ReportFont& font(ReportStyle style) const { return m_setup.font(style); }
    void setFont(ReportStyle style, const ReportFont& font) { m_setup.font(style) = font; }
    // "%s, %d pt": the face name and the point size the report prints with.
    std::string fontText(ReportStyle style, double cellPerEm = 1.0) const;

    // Close: the setup with the margins back in inches, or nullopt with
    // `badMargin` set when a margin is no number or lies outside 0 to 10
    // inches (the dialog then stays open on that margin).
    std::optional<PrintSetup> close(Margin* badMargin = nullptr) const;

  private:
    PrintSetup m_setup;
    std::array<std::string, 3> m_margins;
};

// A margin as the Page Setup dialog shows it: up to six significant digits,
// no trailing zeros ("0.5", "12.7"), never with a decimal comma.
std::string shownMargin(double value);

// ---------------------------------------------------------------------------
// Page texts

// The page header: "Job: %s    " with the job path in lower case (ASCII
// letters; bytes above 127 are left alone so that a UTF-8 name stays
// whole), then the date "Date: %m/%d/%Y  ", then "Page: %d".
std::string pageHeader(std::string_view jobPath, const std::tm& date, int page);

// The heading of record type `sc`; empty for a comment and for a type the
// report does not know.
std::string_view headingText(int sc);

// Where a line starts: at the left edge of the printable area or at the
// left margin.
enum class LineStart { Edge, Margin };

struct ReportLine {
    ReportStyle style;
    LineStart start;
    std::string text;  // empty: an empty line

    bool operator==(const ReportLine&) const = default;
};

// The lines of a record, by its type: a station setup one line, a side
// shot, control point or stakeout its observation line, its coordinate line
// and an empty line, coordinate records and faces one line, a comment and
// an invalid record one line in the comment font. None for a type the
// report does not know. `coordOrder` 1 prints the easting before the
// northing. Values print with four decimals, right-aligned in their width;
// a value without one (LV_NO_VALUE) as blanks of that width.
std::vector<ReportLine> recordLines(const SurveyRecord& record, int coordOrder);

// ---------------------------------------------------------------------------
// Pagination

// The heights of one line of each font on the output device, in units.
using LineHeights = std::array<int, kReportStyleCount>;  // by ReportStyle

// The page in units: the printable area's height and width.
struct PageFrame {
    int height = 0;
    int width = 0;
};

// One line placed on a page; `y` is the top of the line below the top of
// the page body (bodyTop() below the top of the printable area).
struct PlacedLine {
    int y;
    ReportLine line;

    bool operator==(const PlacedLine&) const = default;
};

struct ReportPage {
    int number = 0;  // from 1
    std::string header;
    std::vector<PlacedLine> lines;
    std::vector<int> records;  // the records on the page, in order
    bool last = false;         // no record follows
};

// Reads record `index` of the job; false when it cannot be read.
using RecordReader = std::function<bool(int index, SurveyRecord& record)>;
// Reads the records of job slot `slot` of the core library.
RecordReader jobRecordReader(int slot);

// The report's pagination over a job's records: deleted records (Status 2,
// and the program's deleted incomplete records, Status 4) and records the
// selection leaves out are skipped; a record that does not fit in the rest
// of the page body starts the next page; the type heading comes whenever
// the type changes and at the top of every page; a comment after a record
// of another type follows one empty comment line.
//
// Pages are laid out when they are asked for, and the first record of each
// page is kept: page n costs the records of pages up to n once, however
// often and in whatever order pages are asked for.
class ReportLayout {
  public:
    struct Options {
        int recordCount = 0;
        // The selected records (any order, duplicates allowed); nullopt
        // prints every record.
        std::optional<std::vector<int>> selection;
        int coordOrder = 0;
        std::string jobPath;
        std::tm date{};
        PageFrame frame;
        int topMargin = 50;  // units
        int bottomMargin = 50;
        LineHeights heights{18, 18, 18, 18};
    };
    ReportLayout(RecordReader reader, Options options);

    // The height of the page body: the page less the top and bottom margins
    // and the header line.
    int bodyHeight() const { return m_body; }
    // The top of the body: below the top margin and the header line.
    int bodyTop() const;

    // True when no record is printed at all.
    bool empty();
    // Page `number` (from 1), or nullopt past the last page.
    std::optional<ReportPage> page(int number);
    // The number of pages; lays out every page (without its lines).
    int pageCount();
    // The number of pages when every page has been laid out, else nullopt.
    std::optional<int> knownPageCount() const;

  private:
    struct Run {
        std::size_t end = 0;  // position of the first record after the page
        bool last = false;
    };
    std::size_t candidates() const;
    int candidate(std::size_t position) const;
    bool readPrintable(std::size_t position, SurveyRecord& record) const;
    // Lays out the page starting at `start`; with `page` the lines too.
    Run layOut(std::size_t start, ReportPage* page) const;
    // Finds the start of page `number`; false past the last page.
    bool reach(int number);

    RecordReader m_reader;
    Options m_options;
    std::vector<int> m_selection;  // sorted, unique, in range
    int m_body = 0;
    // The position (in the record sequence) of the first record of each
    // page found so far; complete once m_finished.
    std::vector<std::size_t> m_pageStarts;
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace linvale::frontend
