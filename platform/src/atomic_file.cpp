/*
 * Writes a file through a temporary file in the target's folder and puts it in place with one
 * rename, so the target holds either its old contents or all of the new. open creates the
 * temporary file, write buffers and starts writeback every few megabytes, commit flushes, syncs,
 * closes and renames, and abandon deletes the temporary file. Only the first errno seen is kept,
 * and a failed write makes the commit fail too.
 */
#include "linvale/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace linvale::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// A large file goes to the disk while it is written, a few megabytes at a
// time, so that the sync at the end waits only for the last of it.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

// The permissions a newly created file gets: 0666 less the umask. The umask
// is read from /proc, since reading it with umask() would change it for a
// moment under the other threads' feet.
mode_t defaultMode() {
    // Used when /proc cannot be read or has no Umask line. Example: Umask 0022 gives 0666 & ~0022
    // = 0644.
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "r"); status != nullptr) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

AtomicFile::~AtomicFile() {
    abandon();
}

// Only the first error is kept, so a failure during cleanup does not hide the cause; an error of 0
// becomes EIO, so a failure never leaves m_errno at 0.
AtomicFile::Status AtomicFile::fail(Status status, int error) {
    if (m_errno == 0) {
        m_errno = error != 0 ? error : EIO;
    }
    return status;
}

AtomicFile::Status AtomicFile::open(const fs::path& target) {
    abandon();
    m_failed = false;
    m_errno = 0;
    std::error_code ec;
    fs::path resolved = target;
    // A symbolic link is resolved so that the rename replaces the file it points to and leaves the
    // link in place; if resolving fails, the link's own path is used.
    if (fs::is_symlink(target, ec)) {
        resolved = fs::weakly_canonical(target, ec);
        if (ec) {
            resolved = target;
        }
    }
    m_target = resolved;

    mode_t mode = defaultMode();
    struct stat st {};
    if (::stat(resolved.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return fail(Status::CannotCreate, EISDIR);
        }
        if (::access(resolved.c_str(), W_OK) != 0) {
            return fail(Status::CannotCreate, errno);
        }
        // An existing file keeps its permission bits (all of 07777); a new one gets defaultMode().
        mode = st.st_mode & 07777;
    }

    fs::path folder = resolved.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // The temporary file sits in the target's folder so the rename stays on one file system: for
    // report.txt it is .report.txt.XXXXXX, with mkstemp filling in the X's.
    std::string pattern = (folder / ("." + resolved.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file with mode 0600, so the fchmod that follows sets the chosen mode.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return fail(Status::CannotCreate, errno);
    }
    ::fchmod(fd, mode);
    m_temp = pattern;
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return fail(Status::CannotCreate, error);
    }
    // A 64 KiB stream buffer, so that many small writes reach the kernel in large pieces.
    std::setvbuf(m_file, nullptr, _IOFBF, kBufferSize);
    m_written = m_sent = 0;
    return Status::Ok;
}

bool AtomicFile::write(const char* data, std::size_t size) {
    if (!ok()) {
        return false;
    }
    if (size != 0 && std::fwrite(data, 1, size, m_file) != size) {
        m_failed = true;
        fail(Status::WriteFailed, errno);
    }
    m_written += size;
    // Example: once 8 MiB have been written since the last step, startWriteback flushes and asks
    // the kernel to begin writing that range, and m_sent catches up with m_written.
    if (!m_failed && m_written - m_sent >= kWritebackStep) {
        startWriteback();
    }
    return !m_failed;
}

void AtomicFile::startWriteback() {
    if (std::fflush(m_file) != 0) {
        m_failed = true;
        fail(Status::WriteFailed, errno);
        return;
    }
    // Only a request to start writing: its outcome is the final sync's.
    ::sync_file_range(::fileno(m_file), static_cast<off_t>(m_sent),
                      static_cast<off_t>(m_written - m_sent), SYNC_FILE_RANGE_WRITE);
    m_sent = m_written;
}

bool AtomicFile::write(std::string_view data) {
    return write(data.data(), data.size());
}

AtomicFile::Status AtomicFile::commit() {
    if (m_file == nullptr) {
        return fail(Status::CannotCreate, m_errno);
    }
    // The fsync comes before the rename so that the renamed file's data is on disk; the && chain
    // skips the flush and sync once a failure is known.
    bool good = !m_failed && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    if (!good) {
        fail(Status::WriteFailed, errno);
    }
    // fclose runs even after a failure, to release the stream; its own error counts only when
    // nothing failed before.
    if (std::fclose(m_file) != 0 && good) {
        good = false;
        fail(Status::WriteFailed, errno);
    }
    m_file = nullptr;
    if (!good) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return Status::WriteFailed;
    }
    // The rename replaces the target in one step; if it fails, the target is untouched and the
    // temporary file is removed.
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return fail(Status::CannotCreate, error);
    }
    m_temp.clear();
    return Status::Ok;
}

// Does nothing when no file is open; open and the destructor call it so that an uncommitted
// temporary file is removed.
void AtomicFile::abandon() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

}  // namespace linvale::platform
