/*
 * Holds the one process-wide library state, made on first use. It also builds the statuses the
 * entry points give for a missing job or record.
 */
#include "model/library_state.h"

#include <string>

namespace linvale {

LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

Status noSuchJob(int job) {
    return {LV_ERR_NO_JOB, "job " + std::to_string(job) + " does not exist"};
}

Status noSuchRecord(long long index, const Job& job) {
    return {LV_ERR_INDEX, "record " + std::to_string(index) + " is outside the job's " +
                              std::to_string(job.size()) + " records"};
}

Job* jobToReadInto(int job, int recIndex, Status& status) {
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr) {
        status = noSuchJob(job);
    } else if (recIndex >= 0 && !records->contains(recIndex)) {
        status = noSuchRecord(recIndex, *records);
        // A null return tells the caller to stop, and `status` says why.
        records = nullptr;
    }
    return records;
}

}  // namespace linvale
