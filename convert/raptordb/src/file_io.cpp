/*
 * Wraps POSIX calls for whole-file reads and writes, free-space queries, and OpenFile, which holds
 * a descriptor plus a full in-memory copy of the file. Every transfer goes through writeAll and
 * readAll, which retry on EINTR and treat a zero-byte transfer as failure. OpenFile::write touches
 * memory only after the disk write succeeded, so reads from bytes() match what was written.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace raptordb {

namespace {

// Loops because pwrite may write fewer bytes than asked; each pass resumes at the offset plus the
// bytes already done.
bool writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The buffer is sized from fstat once, so only regular files are read; a read that ends early
// fails and leaves out holding the bytes read so far.
bool readAll(int fd, std::vector<std::uint8_t>& out) {
    out.clear();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            out.resize(done);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = readAll(fd, out);
    ::close(fd);
    return ok;
}

bool replaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // mkstemp replaces the six X's with a unique suffix, so the temporary sits beside the target
    // and the rename stays on one file system.
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, bytes, 0) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        return true;
    }
    std::remove(temp.c_str());
    return false;
}

bool createNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // O_EXCL makes the open fail when the file exists, so an existing file is never touched or
    // removed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, bytes, 0);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
    }
    return ok;
}

std::uint64_t freeSpace(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return 0;
    }
    // f_bavail counts the blocks an unprivileged user may still use; f_frsize is their size.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

OpenFile::~OpenFile() {
    close();
}

bool OpenFile::open(const std::filesystem::path& path) {
    close();
    // Read-write is tried first; m_writable records whether it worked, so the read-only fallback
    // leaves it false.
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    m_writable = m_fd >= 0;
    if (m_fd < 0) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (m_fd < 0) {
        return false;
    }
    if (!readAll(m_fd, m_bytes)) {
        close();
        return false;
    }
    return true;
}

void OpenFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_writable = false;
    m_bytes.clear();
}

bool OpenFile::write(std::size_t offset, std::span<const std::uint8_t> bytes) {
    // An offset past the end is refused so neither the file nor m_bytes gets a gap; an offset
    // equal to the size appends.
    if (m_fd < 0 || !m_writable || offset > m_bytes.size()) {
        return false;
    }
    if (!writeAll(m_fd, bytes, static_cast<off_t>(offset))) {
        return false;
    }
    if (offset + bytes.size() > m_bytes.size()) {
        m_bytes.resize(offset + bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

bool OpenFile::flush() {
    // A closed or read-only file has nothing to sync, which counts as success.
    return m_fd < 0 || !m_writable || ::fsync(m_fd) == 0;
}

}  // namespace raptordb
