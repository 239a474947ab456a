/*
 * Answers the queries on the job slot table and on the last export's name-check marks. Each slot
 * query is a linear scan over the fixed-size slot vector, and a slot counts as in use exactly when
 * its `free` flag is false. The active index is stored unchecked and validated only when it is
 * read back.
 */
#include "job_slots.h"

#include <algorithm>

#include "linvale/frontend/record_rows.h"

namespace linvale::app {

bool NameCheckMarks::lists(int record) const {
    // `std::binary_search` finds a record only if `records` is kept sorted; in an unsorted list a
    // listed record can be missed.
    return std::binary_search(records.begin(), records.end(), record);
}

bool NameCheckMarks::marks(int record, const char* currentName) const {
    // A nonzero result from `CheckPointNameCompatibility` under the stored criteria is taken to
    // mean the current name still fails, so the mark clears once the name is corrected.
    return lists(record) && CheckPointNameCompatibility(currentName, numericOnly, maxLength) != 0;
}

std::string NameCheckMarks::statusText(int record, const char* currentName) const {
    if (!lists(record)) {
        return {};
    }
    // The second argument is true once the listed name passes the check, so the status text can
    // say it has been corrected.
    return frontend::nameIncompatibleStatus(format, !marks(record, currentName));
}

void JobSlot::release() {
    *this = JobSlot{};
}

int JobSlots::firstFree() const {
    for (int i = 0; i < count(); ++i) {
        if ((*this)[i].free) {
            return i;
        }
    }
    return -1;
}

int JobSlots::firstInUse() const {
    for (int i = 0; i < count(); ++i) {
        if (!(*this)[i].free) {
            return i;
        }
    }
    return -1;
}

int JobSlots::holding(const std::string& path) const {
    for (int i = 0; i < count(); ++i) {
        if (!(*this)[i].free && (*this)[i].path == path) {
            return i;
        }
    }
    return -1;
}

int JobSlots::inUse() const {
    int n = 0;
    for (const JobSlot& slot : m_slots) {
        n += slot.free ? 0 : 1;
    }
    return n;
}

JobSlot* JobSlots::activeSlot() {
    // `setActive` accepts any index, so an out-of-range or freed active slot yields null here
    // rather than a bad reference.
    if (m_active < 0 || m_active >= count() || (*this)[m_active].free) {
        return nullptr;
    }
    return &(*this)[m_active];
}

}  // namespace linvale::app
