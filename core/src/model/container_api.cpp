// The exported job container and library switches. Each function is a thin
// wrapper: it checks what it can, works on the job table and never lets an
// exception out.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "linvale/linvale.h"
#include "model/library_state.h"
#include "model/status.h"

using namespace linvale;

extern "C" {

// Table results other than the two errors, including 0, are reported as success. The message names
// the job, e.g. 'job number 7 is not 0 to 3'.
LINVALE_API void CreateJob(int job, int* err) {
    reportTo(err, [&]() -> Status {
        switch (libraryState().jobs.create(job)) {
            case LV_ERR_JOB_NUMBER:
                return {LV_ERR_JOB_NUMBER, "job number " + std::to_string(job) + " is not 0 to 3"};
            case LV_ERR_SLOT_BUSY:
                return {LV_ERR_SLOT_BUSY, "job slot " + std::to_string(job) + " is in use"};
            default:
                return LV_OK;
        }
    });
}

// Any nonzero result from remove, whether an out-of-range number or an empty slot, is reported as
// noSuchJob.
LINVALE_API void DeleteTheJob(int job, int* err) {
    reportTo(err, [&]() -> Status {
        return libraryState().jobs.remove(job) == 0 ? Status() : noSuchJob(job);
    });
}

// A null record is reported the same way as a missing job. Positions run from 0 to the record
// count inclusive, so with 5 records pos 5 places the record after the last one and pos 6 fails
// with LV_ERR_INDEX.
LINVALE_API void InsertRecIntoCont(const SurveyRecord* rec, int job, int pos, int* err) {
    reportTo(err, [&]() -> Status {
        Job* records = libraryState().jobs.find(job);
        if (records == nullptr || rec == nullptr) {
            return noSuchJob(job);
        }
        if (pos < 0 || static_cast<std::size_t>(pos) > records->size()) {
            return {LV_ERR_INDEX, "position " + std::to_string(pos) + " is outside 0 to " +
                                      std::to_string(records->size())};
        }
        records->insert(static_cast<std::size_t>(pos), *rec);
        return LV_OK;
    });
}

LINVALE_API void RemoveRecFromCont(int job, int pos, int* err) {
    reportTo(err, [&]() -> Status {
        Job* records = libraryState().jobs.find(job);
        if (records == nullptr) {
            return noSuchJob(job);
        }
        if (!records->contains(pos)) {
            return noSuchRecord(pos, *records);
        }
        records->erase(static_cast<std::size_t>(pos));
        return LV_OK;
    });
}

// Reports through report() rather than an err pointer, and copies the whole record into out.
LINVALE_API void GetDataFromCont(int job, int index, SurveyRecord* out) {
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr) {
        report(noSuchJob(job));
    } else if (!records->contains(index)) {
        report(noSuchRecord(index, *records));
    } else if (out != nullptr) {
        *out = (*records)[static_cast<std::size_t>(index)];
        report(LV_OK);
    }
}

// Fills entries of each non-null array for records from first onward and returns how many were
// filled, clamped to the records left. With 40 records, first 10 and count 50, 30 entries are
// written. A missing job, a negative first, a count of 0 or below, or a first past the end returns
// 0 and writes nothing.
LINVALE_API int LinvaleDll_RecordKinds(int job, int first, int count, int* sc, int* status,
                                       int* flags) {
    const Job* records = libraryState().jobs.find(job);
    if (records == nullptr || first < 0 || count <= 0 || !records->contains(first)) {
        return 0;
    }
    const std::size_t begin = static_cast<std::size_t>(first);
    const std::size_t n = std::min(static_cast<std::size_t>(count), records->size() - begin);
    const double none = LV_NO_VALUE;
    // Compares bytes, not values: a field counts as held unless its bits are exactly those of
    // LV_NO_VALUE.
    auto holds = [&](double value) { return std::memcmp(&value, &none, sizeof value) != 0; };
    for (std::size_t i = 0; i < n; ++i) {
        const SurveyRecord& r = (*records)[begin + i];
        if (sc != nullptr) {
            sc[i] = r.SC;
        }
        if (status != nullptr) {
            status[i] = r.Status;
        }
        if (flags != nullptr) {
            flags[i] = (holds(r.Northing) ? LV_KIND_NORTHING : 0) |
                       (holds(r.Easting) ? LV_KIND_EASTING : 0) |
                       (holds(r.Elev) ? LV_KIND_ELEV : 0);
        }
    }
    return static_cast<int>(n);
}

// Overwrites the whole record at index; the job's size does not change.
LINVALE_API void UpdateRecordInCont(const SurveyRecord* rec, int job, int index, int* err) {
    reportTo(err, [&]() -> Status {
        Job* records = libraryState().jobs.find(job);
        if (records == nullptr || rec == nullptr) {
            return noSuchJob(job);
        }
        if (!records->contains(index)) {
            return noSuchRecord(index, *records);
        }
        (*records)[static_cast<std::size_t>(index)] = *rec;
        return LV_OK;
    });
}

// Action 1 sets the deleted status, which the raw writer shows as a leading '*', and action 2
// makes the record active again. Any other action changes nothing and still reports success.
LINVALE_API void MarkEntry(int job, int index, int action, int* err) {
    reportTo(err, [&]() -> Status {
        Job* records = libraryState().jobs.find(job);
        if (records == nullptr) {
            return noSuchJob(job);
        }
        if (!records->contains(index)) {
            return noSuchRecord(index, *records);
        }
        SurveyRecord& record = (*records)[static_cast<std::size_t>(index)];
        if (action == 1) {
            record.Status = LV_STATUS_DELETED;
        } else if (action == 2) {
            record.Status = LV_STATUS_ACTIVE;
        }
        return LV_OK;
    });
}

// Each of these switches only stores the given value in the library state, without checking it.
LINVALE_API void SetDeferReprocess(int on) {
    libraryState().deferReprocess = on;
}
LINVALE_API void SetPeglineMode(int on) {
    libraryState().peglineMode = on;
}
LINVALE_API void SetProgressDlg(LvWindow* window) {
    libraryState().progressWindow = window;
}
LINVALE_API void LinvaleDll_EnableLog(int on) {
    libraryState().logEnabled = on;
}
// Both values are stored as given; maxLength is not range-checked here.
LINVALE_API void SetPointNameCheckCriteria(int check, int maxLength) {
    libraryState().nameCheckNumericOnly = check;
    libraryState().nameCheckMaxLength = maxLength;
}

}  // extern "C"
