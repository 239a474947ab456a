// Find and replace over a job's records, without the widgets: the type
// filters, what a record is tested against, the walk over the job from the
// current row, and what a replacement does to a record.
//
// Texts are 8-bit like the records' own: every byte, also one of 128 or
// more, is compared as it is, and comparisons are case-sensitive. The third
// text of a record is the display text of its target height (HT), or of its
// elevation (Elev) under a coordinate filter, as the record list shows a
// distance in `ValueFormat`; a value of LV_NO_VALUE is the empty text.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/texts.h"
#include "linvale/frontend/value_text.h"
#include "linvale/records.h"

namespace linvale::frontend {

namespace find_text {
inline constexpr std::string_view kCaption = "Find / Replace";
inline constexpr Text kNotFound{0, "Matching Record Not Found"};
inline constexpr Text kReplaceFailed{0, "Replace failed."};
// The label of the third find text: the height, or the elevation under a
// coordinate filter.
inline constexpr Text kHeightLabel{0, "HT"};
inline constexpr Text kElevationLabel{0, "Elev"};
}  // namespace find_text

// An entry of the type filter: the record types (SC) it lets through, and
// whether it is a coordinate filter (the third text is the elevation).
struct TypeFilter {
    Text text;
    std::uint32_t types;  // bit n: SC n passes; kAllTypes: every record passes
    bool coordinate;

    bool passes(int sc) const;
};

inline constexpr std::uint32_t kAllTypes = 0xFFFFFFFFu;

namespace detail {
constexpr std::uint32_t types(std::initializer_list<int> scs) {
    std::uint32_t mask = 0;
    for (const int sc : scs) {
        mask |= std::uint32_t{1} << sc;
    }
    return mask;
}
}  // namespace detail

// The entries of the "Type" list, in order; the first is the initial one.
inline constexpr std::array<TypeFilter, 18> kTypeFilters{{
    {{32797, "(Any Types)"}, kAllTypes, false},
    {{32798, "(Coordinate and Raw Types)"}, detail::types({2, 3, 4}), false},
    {{32799, "(Coordinate Types)"}, detail::types({5, 6, 7, 8, 12, 13}), true},
    {{32800, "(Misc Types)"}, detail::types({0, 1, 9, 10, 11}), false},
    {{61254, "Stat Setup"}, detail::types({LV_SC_ST}), false},
    {{61255, "Control Pt"}, detail::types({LV_SC_CP}), false},
    {{61256, "Side Shot"}, detail::types({LV_SC_SS}), false},
    {{61257, "Stakeout"}, detail::types({LV_SC_SO}), false},
    {{61258, "Resect Coord"}, detail::types({LV_SC_RE}), true},
    {{61259, "Calc Coord"}, detail::types({LV_SC_CC}), true},
    {{61260, "Upload Coord"}, detail::types({LV_SC_UP}), true},
    {{61261, "Manual Input"}, detail::types({LV_SC_MP}), true},
    {{61262, "Comment"}, detail::types({LV_SC_CO}), false},
    {{61263, "Face 1"}, detail::types({LV_SC_F1}), false},
    {{61264, "Face 2"}, detail::types({LV_SC_F2}), false},
    {{61265, "Invalid"}, detail::types({LV_SC_INVALID}), false},
    {{61266, "Manual Control Pt"}, detail::types({LV_SC_MC}), true},
    {{61267, "Upload Control Pt"}, detail::types({LV_SC_UC}), true},
}};

// The filter of list entry `index`; "(Any Types)" for an index outside the
// list.
const TypeFilter& typeFilter(int index);

enum class Direction { Down, Up };

// What a record is tested against. An empty text is no test.
struct FindCriteria {
    std::string name;    // in PtNum; an unset name is the sixteen dashes
    std::string code;    // in Code
    std::string height;  // in the third text
    int filter = 0;      // entry of kTypeFilters
    bool matchEntire = false;
    Direction direction = Direction::Down;
};

// The third text of `record`: the display text of HT, or of Elev when
// `coordinate`, as a distance in `format`; empty for LV_NO_VALUE.
std::string heightText(const SurveyRecord& record, bool coordinate, const ValueFormat& format);

// The name as find and replace see it: the sixteen dashes for an unset name
// (empty or the dashes), else PtNum.
std::string_view nameText(const SurveyRecord& record);

// Whether `record` passes the tests, in order: the name, the code, the third
// text (equal with `matchEntire`, else containing the find text), then the
// type filter. The third text is formatted only when the other texts agree.
bool matches(const SurveyRecord& record, const FindCriteria& criteria, const ValueFormat& format);

// The first record that matches after `current` (Down) or before it (Up)
// among the `count` records of job slot `slot`; -1 when there is none. The
// walk stops at the end of the job and does not start again at the other
// end. Without a current row (`current` -1) the walk starts at the first
// record (Down) or the last (Up).
int search(int slot, int count, int current, const FindCriteria& criteria,
           const ValueFormat& format);

// What a replacement puts into the fields of a found record.
struct Replacement {
    bool name = false;
    bool code = false;
    bool height = false;  // HT, or Elev under a coordinate filter
    std::string newName;
    std::string newCode;
    std::string newHeight;
    bool entireField = false;
};

enum class ReplaceResult {
    Unchanged,  // nothing to replace, or the same record again: no change
    Changed,    // `record` holds the replaced record
    Failed,     // a new height text cannot be read: `record` is untouched
};

// Replaces texts in the fields chosen by `replacement`, each field on its
// own:
//  - name and code: the new text, with `entireField`, or the field's text
//    with every occurrence of the find text replaced; cut to the field (16
//    and 33 characters) before it is compared or stored. An empty find text
//    occurs nowhere, so the field stays as it is. An empty name is the unset
//    name.
//  - height: with `entireField` the new text read as a display text in
//    `format` (feet and inches in distance mode 0, a decimal number in modes
//    1 to 3); otherwise the value's display text with every occurrence of
//    the find text replaced, read back the same way. An empty text stores
//    LV_NO_VALUE; a display text without the find text leaves the value as
//    it is, not rounded to its display. A non-empty text that does not read
//    as a distance fails the whole replacement rather than wipe the value.
// A field whose text stays the same is not written, so a record where
// nothing changes is Unchanged, byte for byte.
ReplaceResult replace(SurveyRecord& record, const FindCriteria& criteria,
                      const Replacement& replacement, const ValueFormat& format);

// Replace All: every record that matches after `current` (or before it,
// upward) to the end of the job, in the walk's order, each replaced.
struct RecordChange {
    int index;
    SurveyRecord after;
};
struct ReplaceAllResult {
    std::vector<RecordChange> changes;  // the records that change, in walk order
    int lastMatch = -1;                 // the last record that matched; -1 none
    int failures = 0;                   // matches whose replacement failed
};
ReplaceAllResult replaceAll(int slot, int count, int current, const FindCriteria& criteria,
                            const Replacement& replacement, const ValueFormat& format);

// Every occurrence of `find` in `text` replaced by `by`, left to right, each
// replacement skipped over; an empty `find` occurs nowhere.
std::string replaceOccurrences(std::string_view text, std::string_view find, std::string_view by);

}  // namespace linvale::frontend
