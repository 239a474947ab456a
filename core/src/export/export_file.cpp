/*
 * ExportFile gathers export text in memory and hands it to a platform AtomicFile once 64 KiB have
 * gathered; the target is replaced only by commit(), and abandon() drops everything written.
 * Failures become Status values whose message names the path and, when the file recorded an error
 * number, its strerror text. exportedJob maps a job slot to its records, or to one shared empty
 * job.
 */
#include "export/export_file.h"

#include <cstring>

#include "linvale/linvale.h"
#include "model/library_state.h"

namespace linvale {

namespace {

std::string because(const platform::AtomicFile& file) {
    return file.error() != 0 ? std::string(": ") + std::strerror(file.error()) : std::string();
}

}  // namespace

Status ExportFile::open(const std::string& path) {
    if (path.empty()) {
        return {LV_ERR_CREATE, "no file name to export to"};
    }
    // The extra room past the chunk size lets the record that crosses the flush threshold fit
    // without the buffer growing again.
    m_text.reserve(kChunk + 1024);
    if (m_file.open(path) != platform::AtomicFile::Status::Ok) {
        return {LV_ERR_CREATE, "cannot create '" + path + "'" + because(m_file)};
    }
    return LV_OK;
}

void ExportFile::flush() {
    m_file.write(m_text);
    m_text.clear();
}

Status ExportFile::commit() {
    flush();
    const std::string target = m_file.target().string();
    switch (m_file.commit()) {
        case platform::AtomicFile::Status::Ok:
            return LV_OK;
        case platform::AtomicFile::Status::CannotCreate:
            return {LV_ERR_CREATE, "cannot replace '" + target + "'" + because(m_file)};
        case platform::AtomicFile::Status::WriteFailed:
            break;
    }
    return {LV_ERR_WRITE, "error writing '" + target + "'" + because(m_file)};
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
