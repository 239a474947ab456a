/*
 * Checks point names against a target's rules and reports the result as bit flags per name. The
 * rules are a length limit, and optionally a demand for a whole number from 1 to 4294967295.
 * checkPointName does the test, and exportNameUsable applies the library's settings to one name
 * and shortens one that is only too long. CheckJobPointNameCompatibility runs the test over a
 * job's active records, in two halves at once for large jobs, and hands back a malloc'd list of
 * flag words that FreePointNameCheckResult frees.
 */
#include "calc/name_check.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/platform/second_thread.h"
#include "linvale/platform/text.h"
#include "model/job_table.h"
#include "model/library_state.h"

namespace linvale {

namespace {

// A negative maxLength keeps nothing. Example: "ABC12345" with 4 keeps "2345".
std::string_view lastCharacters(std::string_view name, int maxLength) {
    const std::size_t keep = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    return name.size() > keep ? name.substr(name.size() - keep) : name;
}

}  // namespace

std::uint32_t checkPointName(std::string_view name, bool numericOnly, int maxLength) {
    // A negative maxLength marks every name as too long.
    const bool tooLong = maxLength < 0 || name.size() > static_cast<std::size_t>(maxLength);
    if (!numericOnly) {
        return tooLong ? kNameTooLong : 0u;
    }
    // The empty name passes this test but has value 0 below, so it is out of range.
    if (name.find_first_not_of("0123456789") != std::string_view::npos) {
        return kNameNotNumeric;
    }
    std::uint32_t bits = tooLong ? kNameTooLong : 0u;
    // The (cut) name as a whole number; more digits than fit are simply
    // too large.
    std::uint64_t value = 0;
    // Only the last maxLength characters count, the part an export keeps. value stops growing once
    // it passes 0xFFFFFFFF, so any number of digits stays within uint64. Example: "4294967296" and
    // "000" are both out of range.
    for (const char c : lastCharacters(name, maxLength)) {
        value = value > 0xFFFFFFFFull ? value : value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value == 0 || value > 4294967295ull) {
        bits |= kNameOutOfRange;
    }
    return bits;
}

// Returns false when the name cannot be used. A name that is only too long is cut in place to its
// last maxLength characters.
bool exportNameUsable(std::string& name) {
    const LibraryState& state = libraryState();
    const std::uint32_t bits =
        checkPointName(name, state.nameCheckNumericOnly != 0, state.nameCheckMaxLength);
    if ((bits & (kNameNotNumeric | kNameOutOfRange)) != 0) {
        return false;
    }
    if ((bits & kNameTooLong) != 0) {
        name = std::string(lastCharacters(name, state.nameCheckMaxLength));
    }
    return true;
}

}  // namespace linvale

using namespace linvale;

extern "C" {

LINVALE_API int CheckPointNameCompatibility(const char* name, int numericOnly, int maxLength) {
    // A null name is checked as an empty one.
    const std::string_view text = name != nullptr ? std::string_view(name) : std::string_view();
    return static_cast<int>(checkPointName(text, numericOnly != 0, maxLength));
}

LINVALE_API int CheckJobPointNameCompatibility(int job, int numericOnly, int maxLength,
                                               const int* selection, uint32_t** result) {
    // *result is set to null first, so every return of 0 leaves it null.
    if (result != nullptr) {
        *result = nullptr;
    }
    const Job* records = libraryState().jobs.find(job);
    if (records == nullptr || result == nullptr) {
        return 0;
    }
    // A large job is walked in two halves at once; each half's findings
    // follow in order.
    struct alignas(64) Words {
        std::vector<std::uint32_t> list;
    };
    Words parts[2];
    std::vector<std::uint32_t>& words = parts[0].list;
    try {
        platform::inTwoHalves(
            records->size(), 1 << 14, [&](std::size_t begin, std::size_t end, int part) {
                std::vector<std::uint32_t>& found = parts[part].list;
                auto check = [&](std::size_t i, std::string_view name, std::uint32_t flag) {
                    const std::uint32_t bits = checkPointName(name, numericOnly != 0, maxLength);
                    if (bits != 0) {
                        // Each word holds the record index under kNameIndexMask, the check bits,
                        // and kNameBacksight when the name is a station's backsight.
                        found.push_back((static_cast<std::uint32_t>(i) & kNameIndexMask) | bits |
                                        flag);
                    }
                };
                for (std::size_t i = begin; i < end; ++i) {
                    if (selection != nullptr && selection[i] == 0) {
                        continue;
                    }
                    const SurveyRecord& r = (*records)[i];
                    if (r.Status != LV_STATUS_ACTIVE) {
                        continue;
                    }
                    // Observations count only when they hold coordinates; station setups check
                    // both their occupied and backsight names.
                    if ((isMeasurement(r.SC) && hasCoordinates(r)) || isCoordinateRecord(r.SC)) {
                        check(i, platform::fieldText(r.PtNum), 0);
                    } else if (r.SC == LV_SC_ST) {
                        check(i, platform::fieldText(r.PtNum), 0);
                        check(i, platform::fieldText(r.BSN), kNameBacksight);
                    }
                }
            });
        // Appending part 1 after part 0 keeps the words in record order.
        words.insert(words.end(), parts[1].list.begin(), parts[1].list.end());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (words.empty()) {
        return 0;
    }
    // A malloc'd copy, so the caller can free it with FreePointNameCheckResult.
    auto* list = static_cast<std::uint32_t*>(std::malloc(words.size() * sizeof(std::uint32_t)));
    if (list == nullptr) {
        return 0;
    }
    std::memcpy(list, words.data(), words.size() * sizeof(std::uint32_t));
    *result = list;
    return static_cast<int>(words.size());
}

LINVALE_API void FreePointNameCheckResult(uint32_t* result) {
    std::free(result);
}

}  // extern "C"
