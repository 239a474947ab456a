/*
 * Names and reads the member files of a set, and replaces them through temporary files. memberBase
 * and memberPath build the capitalised names that writers use, while findMember falls back to a
 * case-insensitive search of the folder for readers. Replacement collects new contents through
 * add. commit then writes every temporary and renames them only after all are written and synced.
 * discard, which the destructor also runs, removes any temporaries not yet renamed.
 */
#include "set_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "linvale/platform/text.h"
#include "prelink/prelink.h"

namespace prelink {

namespace {

std::string upper(std::string text) {
    // Only ASCII a to z change; bytes of 128 and above, such as parts of UTF-8 names, pass through
    // untouched.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write carries on from where it stopped and an interrupted call is retried. A
        // zero return counts as failure, so the loop cannot spin.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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

}  // namespace

std::filesystem::path memberBase(const std::string& base) {
    const std::filesystem::path path(base);
    // Only the file name is capitalised: "dir/road" becomes "dir/ROAD", with the folder kept as
    // typed.
    return path.parent_path() / upper(path.filename().string());
}

std::filesystem::path memberPath(const std::string& base, const char* extension) {
    std::filesystem::path path = memberBase(base);
    // The extension is appended to the name, not swapped in, so a base "a.b" gives "A.B.QJB".
    path += extension;
    return path;
}

std::filesystem::path findMember(const std::string& base, const char* extension) {
    const std::filesystem::path exact = memberPath(base, extension);
    std::error_code ec;
    // An error while checking also ends the search with the exact path.
    if (std::filesystem::exists(exact, ec) || ec) {
        return exact;
    }
    const std::filesystem::path given(base);
    const std::filesystem::path folder =
        given.parent_path().empty() ? std::filesystem::path(".") : given.parent_path();
    const std::string wanted = exact.filename().string();
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (linvale::platform::equalsNoCase(it->path().filename().string(), wanted)) {
            found.push_back(given.parent_path() / it->path().filename());
        }
    }
    if (found.empty()) {
        return exact;
    }
    // The same choice every time when several spellings exist.
    return *std::min_element(found.begin(), found.end());
}

ReadResult readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    // Reads 64 KiB at a time. A short read ends the loop, and ferror tells a failure apart from
    // end of file. On Failed, out holds whatever was read.
    std::uint8_t buffer[65536];
    bool failed = false;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        out.insert(out.end(), buffer, buffer + n);
        if (n < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    return failed ? ReadResult::Failed : ReadResult::Ok;
}

Replacement::~Replacement() {
    discard();
}

void Replacement::add(std::filesystem::path target, std::vector<std::uint8_t> bytes,
                      int createFailure) {
    Member member;
    member.temporary = target;
    // The temporary sits beside its target with ".new~" appended, so the rename stays within one
    // folder.
    member.temporary += ".new~";
    member.target = std::move(target);
    member.bytes = std::move(bytes);
    member.createFailure = createFailure;
    m_members.push_back(std::move(member));
}

void Replacement::discard() {
    for (const Member& member : m_members) {
        // Renamed members have an empty temporary, so only files still under their temporary name
        // are removed.
        if (!member.temporary.empty()) {
            ::unlink(member.temporary.c_str());
        }
    }
    m_members.clear();
}

int Replacement::commit() {
    for (const Member& member : m_members) {
        // Every temporary is written and synced before any rename, so a failure in this loop
        // leaves all targets as they were.
        const int fd =
            ::open(member.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            discard();
            return member.createFailure;
        }
        // fsync puts the contents on storage before the rename can expose them under the target
        // name.
        const bool written = writeAll(fd, member.bytes) && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !written) {
            discard();
            return PRE_ERR_WRITE;
        }
    }
    for (Member& member : m_members) {
        // A failed rename stops here. Members renamed earlier stay in place, and discard removes
        // the remaining temporaries.
        if (std::rename(member.temporary.c_str(), member.target.c_str()) != 0) {
            discard();
            return PRE_ERR_WRITE;
        }
        member.temporary.clear();
    }
    // Clearing the list leaves nothing for the destructor's discard.
    m_members.clear();
    return PRE_OK;
}

}  // namespace prelink
