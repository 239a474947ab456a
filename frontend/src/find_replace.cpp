/*
 * Finds and rewrites survey records of a job by name, code and height text. search and replaceAll
 * read the job's records one at a time through GetDataFromCont, and walk up or down from the
 * current position with Walk and nextMatch. Each record is tested by matches, which compares the
 * shown name, the code and the formatted height with the criteria and then applies the type
 * filter. replace edits a copy of one record and reports whether the copy differs. replaceAll
 * gathers the changed copies with their positions, and nothing here writes them back to the job.
 */
#include "linvale/frontend/find_replace.h"

#include <algorithm>
#include <cstring>

#include "linvale/frontend/record_forms.h"
#include "linvale/frontend/record_rows.h"
#include "linvale/linvale.h"

namespace linvale::frontend {

namespace {

// An empty search text agrees with any field. Otherwise the field must equal the text when entire
// is set, or contain it anywhere when it is not.
bool agrees(std::string_view field, std::string_view find, bool entire) {
    if (find.empty()) {
        return true;
    }
    return entire ? field == find : field.find(find) != std::string_view::npos;
}

// Returns a reference so replace writes into the same field that heightText formatted: Elev under
// a coordinate filter, HT otherwise.
double& heightField(SurveyRecord& record, bool coordinate) {
    return coordinate ? record.Elev : record.HT;
}

// The walk of a search: the first position and the step, and whether a
// position is still inside the job.
struct Walk {
    int position;
    int step;
    int count;

    // For example, with 10 records and current 4 the walk starts at 5 going down and at 3 going
    // up. With current -1 it starts at 0 or at 9. A current past the end going up is capped to
    // start at the last record.
    Walk(int records, int current, Direction direction) : count(records) {
        if (direction == Direction::Down) {
            position = current < 0 ? 0 : current + 1;
            step = 1;
        } else {
            position = current < 0 ? records - 1 : std::min(current, records) - 1;
            step = -1;
        }
    }
    bool inside() const { return position >= 0 && position < count; }
};

int nextMatch(int slot, Walk& walk, const FindCriteria& criteria, const ValueFormat& format,
              SurveyRecord& record) {
    // The walk is left one step past the match, so the next call goes on after it instead of
    // finding it again. A return of -1 means the walk left the job.
    for (; walk.inside(); walk.position += walk.step) {
        GetDataFromCont(slot, walk.position, &record);
        if (matches(record, criteria, format)) {
            const int found = walk.position;
            walk.position += walk.step;
            return found;
        }
    }
    return -1;
}

// The replaced text of a name or code field, or the field's own text.
std::string replacedText(std::string_view text, std::string_view find, std::string_view by,
                         bool entire) {
    // With entire set, the whole field becomes the new text, whatever part of it matched.
    return entire ? std::string(by) : replaceOccurrences(text, find, by);
}

}  // namespace

bool TypeFilter::passes(int sc) const {
    if (types == kAllTypes) {
        return true;
    }
    // Codes outside 0 to 31 have no bit in the mask, so only the all-types filter lets them pass.
    return sc >= 0 && sc < 32 && (types & (std::uint32_t{1} << sc)) != 0;
}

const TypeFilter& typeFilter(int index) {
    // An index out of range falls back to the first filter rather than failing.
    if (index < 0 || index >= static_cast<int>(kTypeFilters.size())) {
        return kTypeFilters.front();
    }
    return kTypeFilters[static_cast<std::size_t>(index)];
}

std::string heightText(const SurveyRecord& record, bool coordinate, const ValueFormat& format) {
    const double value = coordinate ? record.Elev : record.HT;
    return values::displayText(values::fromRecord(value), ValueKind::Distance, format);
}

std::string_view nameText(const SurveyRecord& record) {
    const std::string_view name = fieldString(record.PtNum);
    return isSetName(name) ? name : kUnsetName;
}

bool matches(const SurveyRecord& record, const FindCriteria& criteria, const ValueFormat& format) {
    const TypeFilter& filter = typeFilter(criteria.filter);
    // The tests run name, code, height and then type, and stop at the first that fails. The height
    // text is formatted only when a height is searched for.
    if (!agrees(nameText(record), criteria.name, criteria.matchEntire)) {
        return false;
    }
    if (!agrees(fieldString(record.Code), criteria.code, criteria.matchEntire)) {
        return false;
    }
    if (!criteria.height.empty() && !agrees(heightText(record, filter.coordinate, format),
                                            criteria.height, criteria.matchEntire)) {
        return false;
    }
    return filter.passes(record.SC);
}

int search(int slot, int count, int current, const FindCriteria& criteria,
           const ValueFormat& format) {
    Walk walk(count, current, criteria.direction);
    SurveyRecord record;
    // Zeroed so no leftover bytes remain in the record before job data is read into it.
    std::memset(&record, 0, sizeof record);
    return nextMatch(slot, walk, criteria, format, record);
}

std::string replaceOccurrences(std::string_view text, std::string_view find, std::string_view by) {
    if (find.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Replaces non-overlapping occurrences from left to right. For example, "A1A" with find "A"
    // and by "BB" gives "BB1BB": at 0 it appends "BB" and moves from to 1; at 2 it appends "1" and
    // "BB"; after 3 nothing is left. "aaa" with find "aa" replaces only the first two letters.
    for (std::size_t at = text.find(find); at != std::string_view::npos;
         at = text.find(find, from)) {
        out.append(text.substr(from, at - from)).append(by);
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

ReplaceResult replace(SurveyRecord& record, const FindCriteria& criteria,
                      const Replacement& replacement, const ValueFormat& format) {
    // Every change goes to this copy first. A Failed return therefore leaves the caller's record
    // as it was, name and code changes included.
    SurveyRecord next = record;
    if (replacement.name) {
        const std::string_view before = nameText(record);
        const std::string text =
            replacedText(before, criteria.name, replacement.newName, replacement.entireField);
        std::string_view cut = cutToField(FieldRole::PtNum, text);
        // A name cut down to nothing becomes the unset name, the same text nameText shows for an
        // unset one.
        if (cut.empty()) {
            cut = kUnsetName;
        }
        // Stored only when the text differs, so a field left as it was keeps its exact bytes.
        if (cut != before) {
            storeText(next, FieldRole::PtNum, cut);
        }
    }
    if (replacement.code) {
        const std::string_view before = fieldString(record.Code);
        const std::string text =
            replacedText(before, criteria.code, replacement.newCode, replacement.entireField);
        const std::string_view cut = cutToField(FieldRole::Code, text);
        if (cut != before) {
            storeText(next, FieldRole::Code, cut);
        }
    }
    if (replacement.height) {
        const bool coordinate = typeFilter(criteria.filter).coordinate;
        const std::string before = heightText(record, coordinate, format);
        const std::string text =
            replacement.entireField
                ? replacement.newHeight
                : replaceOccurrences(before, criteria.height, replacement.newHeight);
        // A display text left as it was keeps the value it shows, unrounded.
        if (replacement.entireField || text != before) {
            const double value = values::readDisplayText(text, format);
            // Text that reads as no value but holds more than blanks and tabs is a failure. Blank
            // text stores the empty value.
            if (values::isEmpty(value) && text.find_first_not_of(" \t") != std::string::npos) {
                return ReplaceResult::Failed;
            }
            heightField(next, coordinate) = values::toRecord(value);
        }
    }
    // Compared byte for byte, so Unchanged means that no field differs after the edits.
    if (std::memcmp(&next, &record, sizeof next) == 0) {
        return ReplaceResult::Unchanged;
    }
    record = next;
    return ReplaceResult::Changed;
}

ReplaceAllResult replaceAll(int slot, int count, int current, const FindCriteria& criteria,
                            const Replacement& replacement, const ValueFormat& format) {
    ReplaceAllResult result;
    Walk walk(count, current, criteria.direction);
    SurveyRecord record;
    std::memset(&record, 0, sizeof record);
    for (int found = nextMatch(slot, walk, criteria, format, record); found >= 0;
         found = nextMatch(slot, walk, criteria, format, record)) {
        // Keeps the last match whatever replace made of it, including Unchanged and Failed.
        result.lastMatch = found;
        switch (replace(record, criteria, replacement, format)) {
            case ReplaceResult::Changed:
                result.changes.push_back({found, record});
                break;
            case ReplaceResult::Failed:
                ++result.failures;
                break;
            case ReplaceResult::Unchanged:
                break;
        }
    }
    return result;
}

}  // namespace linvale::frontend
