// Plain file access for the engine: whole files in, whole files out, and a
// data file held open for reading and writing at offsets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace raptordb {

bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
// Writes `bytes` beside `path` and renames the result over it, so that the
// file is never left half-written.
bool replaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Creates a new file holding `bytes`; false (nothing made) when it exists.
bool createNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Room left on the drive of `path` for the user, in bytes (0 when unknown).
std::uint64_t freeSpace(const std::filesystem::path& path);

// An open data file and its bytes, kept in memory: reads come from memory,
// writes go to the file and to memory together.
class OpenFile {
  public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Opens for reading and writing, or for reading only when writing is
    // not allowed.
    bool open(const std::filesystem::path& path);
    void close();
    bool writable() const { return m_writable; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    // Writes at `offset` (at most the current size: the file grows at its
    // end only).
    bool write(std::size_t offset, std::span<const std::uint8_t> bytes);
    bool flush();

  private:
    int m_fd = -1;
    bool m_writable = false;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace raptordb
