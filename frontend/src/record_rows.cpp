/*
 * Turns survey records into the four text cells and the style number of a list row, and picks
 * column headings for each record type. It also recognizes comments that hold a written-out
 * invalid record ("Invalid Record:" text), turns them back into invalid records, and does this
 * over a whole job in two parallel halves. Heights go through a distance formatter when one is
 * given, and otherwise use four fixed decimals.
 */
#include "linvale/frontend/record_rows.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/platform/second_thread.h"

namespace linvale::frontend {

namespace {

constexpr std::string_view kWrittenInvalidLine = "CO,Invalid Record: ";
constexpr std::string_view kInvalidPrefix = "Invalid Record: ";
// A comment is also recognized when no blank follows the colon.
constexpr std::string_view kInvalidPrefixNoBlank = "Invalid Record:";

// typeText indexes this array directly by SC, so the entries must follow the LV_SC_ numbering from
// 0 to 13.
constexpr std::array<Text, 14> kTypeTexts{
    row_text::kComment,       row_text::kStationSetup,  row_text::kSideShot,
    row_text::kControlPoint,  row_text::kStakeout,      row_text::kResection,
    row_text::kCalculated,    row_text::kUploaded,      row_text::kManualInput,
    row_text::kFace1,         row_text::kFace2,         row_text::kInvalid,
    row_text::kManualControl, row_text::kUploadControl,
};

// Four decimals, the view's distance decimals, never with the locale's
// decimal comma.
std::string fourDecimals(double value) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Both the unset marker and an empty name show as an empty cell.
std::string nameCell(std::string_view name) {
    return isSetName(name) ? std::string(name) : std::string();
}

std::string heightCell(double value, const DistanceText& distanceText) {
    if (value == LV_NO_VALUE) {
        return {};
    }
    // An empty distanceText falls back to four fixed decimals.
    return distanceText ? distanceText(value) : fourDecimals(value);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The length of the invalid-record prefix a comment starts with, or 0.
std::size_t invalidPrefixLength(const SurveyRecord& record) {
    // Only comments are checked. The prefix with the blank is tried first, so "Invalid Record: x"
    // gives 16 and "Invalid Record:x" gives 15.
    if (record.SC != LV_SC_CO) {
        return 0;
    }
    const std::string_view notes = fieldString(record.Notes);
    if (startsWith(notes, kInvalidPrefix)) {
        return kInvalidPrefix.size();
    }
    if (startsWith(notes, kInvalidPrefixNoBlank)) {
        return kInvalidPrefixNoBlank.size();
    }
    return 0;
}

}  // namespace

// Empty text and kUnsetName both count as unset.
bool isSetName(std::string_view name) {
    return !name.empty() && name != kUnsetName;
}

std::optional<Text> typeText(int sc) {
    if (sc < 0 || sc >= static_cast<int>(kTypeTexts.size())) {
        return std::nullopt;
    }
    return kTypeTexts[static_cast<std::size_t>(sc)];
}

// An unknown SC gives four empty cells. Cell 0 holds the type, and which of cells 1–3 are filled
// depends on the type.
RowCells rowCells(const SurveyRecord& record, const DistanceText& distanceText) {
    RowCells cells;
    const std::optional<Text> type = typeText(record.SC);
    if (!type) {
        return cells;
    }
    cells[0] = type->text;
    switch (record.SC) {
        case LV_SC_CO:
            cells[1] = fieldString(record.Notes);
            break;
        case LV_SC_INVALID: {
            std::string_view line = fieldString(record.Notes);
            // The written "CO," line start is hidden, so the row shows only the stored line.
            if (startsWith(line, kWrittenInvalidLine)) {
                line.remove_prefix(kWrittenInvalidLine.size());
            }
            cells[1] = line;
            break;
        }
        case LV_SC_ST:
            cells[1] = nameCell(fieldString(record.PtNum));
            cells[2] = heightCell(record.HI, distanceText);
            cells[3] = nameCell(fieldString(record.BSN));
            break;
        case LV_SC_SS:
        case LV_SC_CP:
        case LV_SC_SO:
            cells[1] = nameCell(fieldString(record.PtNum));
            cells[2] = heightCell(record.HT, distanceText);
            cells[3] = fieldString(record.Code);
            break;
        case LV_SC_F1:
        case LV_SC_F2:
            cells[1] = nameCell(fieldString(record.PtNum));
            cells[2] = heightCell(record.HT, distanceText);
            break;
        // Coordinate rows have no height, so cell 2 stays empty.
        default:  // the coordinate records
            cells[1] = nameCell(fieldString(record.PtNum));
            cells[3] = fieldString(record.Code);
            break;
    }
    return cells;
}

// Invalid records use style 5, or 4 when deleted and 2 when incomplete. Comments use 1 when active
// or incomplete. An unknown status gives nullopt, which the overload below replaces with the
// previous style.
std::optional<int> rowStyle(int sc, int status) {
    if (sc == LV_SC_INVALID) {
        switch (status) {
            case LV_STATUS_ACTIVE:
            case LV_STATUS_INVALID:
                return 5;
            case LV_STATUS_DELETED:
            case LV_STATUS_DELETED_INCOMPLETE:
                return 4;
            case LV_STATUS_INCOMPLETE:
                return 2;
            default:
                return std::nullopt;
        }
    }
    const bool comment = sc == LV_SC_CO;
    switch (status) {
        case LV_STATUS_ACTIVE:
            return comment ? 1 : 0;
        case LV_STATUS_DELETED:
            return 3;
        case LV_STATUS_INCOMPLETE:
            return comment ? 1 : 2;
        case LV_STATUS_DELETED_INCOMPLETE:
            return 4;
        default:
            return std::nullopt;
    }
}

int rowStyle(int sc, int status, int previous) {
    return rowStyle(sc, status).value_or(previous);
}

// Matches by the displayed type text rather than by code; headingsForType reaches it through
// typeText.
std::optional<Headings> headingsFor(std::string_view type) {
    using namespace row_text;
    const auto is = [&](const Text& t) { return type == t.view(); };
    if (is(kComment) || is(kInvalid)) {
        return Headings{kType, kDescription, kNoText, kNoText};
    }
    if (is(kManualInput) || is(kUploaded) || is(kResection) || is(kCalculated) ||
        is(kManualControl) || is(kUploadControl)) {
        return Headings{kType, kPointName, kNoText, kCode};
    }
    if (is(kSideShot) || is(kControlPoint) || is(kStakeout)) {
        return Headings{kType, kPointName, kHt, kCode};
    }
    if (is(kFace1) || is(kFace2)) {
        return Headings{kType, kPointName, kHt, kNoText};
    }
    if (is(kStationSetup)) {
        return Headings{kType, kOccupiedName, kHi, kBacksightName};
    }
    return std::nullopt;
}

std::optional<Headings> headingsForType(int sc) {
    const std::optional<Text> type = typeText(sc);
    return type ? headingsFor(type->view()) : std::nullopt;
}

bool isWrittenInvalidRecord(const SurveyRecord& record) {
    return invalidPrefixLength(record) != 0;
}

// Moves the text after the prefix to the start of Notes, cut so a zero remains, and makes the
// record invalid. Deleted statuses are kept so the record stays deleted; any other status becomes
// invalid.
bool convertToInvalidRecord(SurveyRecord& record) {
    const std::size_t prefix = invalidPrefixLength(record);
    if (prefix == 0) {
        return false;
    }
    // The copy is taken first because the view points into Notes, which is cleared next.
    const std::string line(fieldString(record.Notes).substr(prefix));
    std::memset(record.Notes, 0, sizeof record.Notes);
    std::memcpy(record.Notes, line.data(), std::min(line.size(), sizeof record.Notes - 1));
    record.SC = LV_SC_INVALID;
    if (record.Status != LV_STATUS_DELETED && record.Status != LV_STATUS_DELETED_INCOMPLETE) {
        record.Status = LV_STATUS_INVALID;
    }
    return true;
}

// Returns how many records were updated without error. Each half reads record kinds in blocks of
// kBlock and fetches only the comments; a half stops early if RecordKinds returns zero or less.
int restoreWrittenInvalidRecords(int job, int count) {
    // Only comments can be such records: the others are never copied. A
    // large job is walked in two halves at once.
    constexpr int kBlock = 4096;
    // 64-byte alignment puts the two counters on separate cache lines, so the two halves do not
    // contend when they write them.
    struct alignas(64) Restored {
        int count = 0;
    };
    Restored parts[2];
    platform::inTwoHalves(static_cast<std::size_t>(std::max(count, 0)), 4 * kBlock,
                          [&](std::size_t begin, std::size_t end, int part) {
                              // Each half has its own buffer of types, so the halves share nothing
                              // but their own slot in parts.
                              std::vector<int> types(kBlock);
                              int restored = 0;
                              for (int first = static_cast<int>(begin);
                                   first < static_cast<int>(end);) {
                                  const int n = LinvaleDll_RecordKinds(
                                      job, first, std::min(kBlock, static_cast<int>(end) - first),
                                      types.data(), nullptr, nullptr);
                                  if (n <= 0) {
                                      break;
                                  }
                                  for (int k = 0; k < n; ++k) {
                                      if (types[k] != LV_SC_CO) {
                                          continue;
                                      }
                                      SurveyRecord record;
                                      std::memset(&record, 0, sizeof record);
                                      GetDataFromCont(job, first + k, &record);
                                      if (convertToInvalidRecord(record)) {
                                          int err = 0;
                                          UpdateRecordInCont(&record, job, first + k, &err);
                                          restored += err == 0 ? 1 : 0;
                                      }
                                  }
                                  first += n;
                              }
                              // Each half writes only the slot for its own part, and the two are
                              // added after both have run.
                              parts[part].count = restored;
                          });
    return parts[0].count + parts[1].count;
}

// Replaces the first "%s" in the format with formatName, so the format must contain one. The
// corrected text is appended when corrected is set.
std::string nameIncompatibleStatus(std::string_view formatName, bool corrected) {
    const std::string_view format = row_text::kNameIncompatible.view();
    const std::size_t slot = format.find("%s");
    std::string text(format.substr(0, slot));
    text += formatName;
    text += format.substr(slot + 2);
    if (corrected) {
        text += row_text::kCorrected.text;
    }
    return text;
}

}  // namespace linvale::frontend
