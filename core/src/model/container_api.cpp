// The exported job container and library switches. Each function is a thin
// wrapper: it checks what it can, works on the job table and never lets an
// exception out.
#include <new>

#include "model/library_state.h"
#include "linvale/linvale.h"

using namespace linvale;

namespace {

int& orDummy(int* err) {
    static thread_local int dummy = 0;
    return err != nullptr ? *err : dummy;
}

}  // namespace

extern "C" {

LINVALE_API void CreateJob(int job, int* err) {
    try {
        orDummy(err) = libraryState().jobs.create(job);
    } catch (const std::bad_alloc&) {
        orDummy(err) = LV_ERR_MEMORY;
    }
}

LINVALE_API void DeleteTheJob(int job, int* err) {
    orDummy(err) = libraryState().jobs.remove(job);
}

LINVALE_API void InsertRecIntoCont(const SurveyRecord* rec, int job, int pos, int* err) {
    int& result = orDummy(err);
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr || rec == nullptr) {
        result = LV_ERR_NO_JOB;
        return;
    }
    if (pos < 0 || static_cast<std::size_t>(pos) > records->size()) {
        result = LV_ERR_INDEX;
        return;
    }
    try {
        records->insert(static_cast<std::size_t>(pos), *rec);
        result = 0;
    } catch (const std::bad_alloc&) {
        result = LV_ERR_MEMORY;
    }
}

LINVALE_API void GetDataFromCont(int job, int index, SurveyRecord* out) {
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr || out == nullptr || !records->contains(index)) {
        return;
    }
    *out = (*records)[static_cast<std::size_t>(index)];
}

LINVALE_API void UpdateRecordInCont(const SurveyRecord* rec, int job, int index, int* err) {
    int& result = orDummy(err);
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr || rec == nullptr) {
        result = LV_ERR_NO_JOB;
        return;
    }
    if (!records->contains(index)) {
        result = LV_ERR_INDEX;
        return;
    }
    (*records)[static_cast<std::size_t>(index)] = *rec;
    result = 0;
}

LINVALE_API void MarkEntry(int job, int index, int action, int* err) {
    int& result = orDummy(err);
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr) {
        result = LV_ERR_NO_JOB;
        return;
    }
    if (!records->contains(index)) {
        result = LV_ERR_INDEX;
        return;
    }
    SurveyRecord& record = (*records)[static_cast<std::size_t>(index)];
    if (action == 1) {
        record.Status = LV_STATUS_DELETED;
    } else if (action == 2) {
        record.Status = LV_STATUS_ACTIVE;
    }
    result = 0;
}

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
LINVALE_API void SetPointNameCheckCriteria(int check, int maxLength) {
    libraryState().nameCheckNumericOnly = check;
    libraryState().nameCheckMaxLength = maxLength;
}

}  // extern "C"
