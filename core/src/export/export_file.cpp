#include "export/export_file.h"

#include "model/library_state.h"
#include "linvale/linvale.h"

namespace linvale {

int ExportFile::open(const char* path) {
    if (path == nullptr || *path == '\0') {
        return LV_ERR_CREATE;
    }
    m_text.reserve(kChunk + 1024);
    return m_file.open(path) == platform::AtomicFile::Status::Ok ? LV_OK : LV_ERR_CREATE;
}

void ExportFile::flush() {
    m_file.write(m_text);
    m_text.clear();
}

int ExportFile::commit() {
    flush();
    switch (m_file.commit()) {
        case platform::AtomicFile::Status::Ok:
            return LV_OK;
        case platform::AtomicFile::Status::CannotCreate:
            return LV_ERR_CREATE;
        case platform::AtomicFile::Status::WriteFailed:
            break;
    }
    return LV_ERR_WRITE;
}

const Job& exportedJob(int job) {
    static const Job empty;
    const Job* records = libraryState().jobs.find(job);
    return records != nullptr ? *records : empty;
}

void ExportFile::abandon() {
    m_text.clear();
    m_file.abandon();
}

}  // namespace linvale
