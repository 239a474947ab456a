// Writing a file that the user may already have without ever leaving it
// half-written: the data goes to a temporary file in the target's folder and
// replaces the target by rename only when every write succeeded.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace linvale::platform {

class AtomicFile {
  public:
    enum class Status { Ok, CannotCreate, WriteFailed };

    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Abandons an uncommitted file: the temporary file is removed.
    ~AtomicFile();

    // Creates the temporary file beside `target`. CannotCreate when the
    // folder is missing or not writable, or the target exists and is not
    // writable. A symbolic link is followed, so the file it names is replaced.
    Status open(const std::filesystem::path& target);

    // Buffered writes; the first failure sticks and makes commit() fail.
    bool write(std::string_view data);
    bool write(const char* data, std::size_t size);
    bool ok() const { return m_file != nullptr && !m_failed; }

    // Flushes, syncs and renames the temporary file over the target. On any
    // failure the temporary file is removed and the target is untouched.
    Status commit();
    void abandon();

    const std::filesystem::path& target() const { return m_target; }
    // The system's error number of the first failure (0 when none): why the
    // file could not be created or written.
    int error() const { return m_errno; }

  private:
    Status fail(Status status, int error);
    void startWriteback();

    std::FILE* m_file = nullptr;
    // Bytes written, and how many of them the disk was asked to take.
    std::size_t m_written = 0;
    std::size_t m_sent = 0;
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    bool m_failed = false;
    int m_errno = 0;
};

}  // namespace linvale::platform
