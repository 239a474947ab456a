/*
 * Tests AtomicFile, which is opened on a target path, takes writes, and then either commits them
 * over the target or drops them. Each test gets a fresh mkdtemp folder holding job.txt with known
 * old contents. Afterwards it checks the target's bytes and that the folder lists only job.txt, so
 * no temporary file is left behind. The cases cover a committed replace that keeps the permission
 * bits, a 20 MiB write, abandoning or destroying without a commit, a missing parent folder, and
 * writes that hit a file size limit.
 */
#include "linvale/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "linvale/test/scratch.h"

namespace linvale::platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string because the
// stream simply fails.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or truncates the file and writes the text unchanged, in binary mode.
void spit(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

class AtomicFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "linvale-atomic-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern becomes the folder
        // name; a null result aborts the test.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_target = m_dir / "job.txt";
        spit(m_target, "old contents\n");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a cleanup failure from throwing out of TearDown.
        fs::remove_all(m_dir, ec);
    }

    // Names in the folder, sorted: shows a leftover temporary file.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    fs::path m_target;
};

TEST_F(AtomicFileTest, CommitReplacesFileAndKeepsPermissions) {
    // 0604 gives the owner read and write and others read only, an unusual mode, so the check
    // after commit shows it was carried over.
    ASSERT_EQ(::chmod(m_target.c_str(), 0604), 0);
    AtomicFile file;
    ASSERT_EQ(file.open(m_target), AtomicFile::Status::Ok);
    ASSERT_TRUE(file.write("new contents\n"));
    EXPECT_EQ(slurp(m_target), "old contents\n") << "replaced before commit";
    ASSERT_EQ(file.commit(), AtomicFile::Status::Ok);

    EXPECT_EQ(slurp(m_target), "new contents\n");
    struct stat st {};
    ASSERT_EQ(::stat(m_target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"job.txt"});
}

// A large file goes to the disk a few megabytes at a time while it is
// written: small and large pieces arrive whole and in order.
TEST_F(AtomicFileTest, LargeFileArrivesWhole) {
    AtomicFile file;
    ASSERT_EQ(file.open(m_target), AtomicFile::Status::Ok);
    std::string expected;
    // 20 << 20 is 20 MiB, and the loop stops after the first piece that reaches it. Every third
    // piece is 1000003 bytes and the rest are 7777, so writes of very different sizes interleave,
    // and each piece's letter, 'a' + i % 26, makes a misplaced piece visible.
    for (std::size_t i = 0; expected.size() < (std::size_t{20} << 20); ++i) {
        const std::string piece(i % 3 == 0 ? 1000003 : 7777, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(file.write(piece));
        expected += piece;
    }
    ASSERT_EQ(file.commit(), AtomicFile::Status::Ok);
    // Comparing with == inside EXPECT_TRUE means a failure does not print two 20 MiB strings.
    EXPECT_TRUE(slurp(m_target) == expected);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"job.txt"});
}

TEST_F(AtomicFileTest, UncommittedFileLeavesTargetAlone) {
    // The same check runs once with abandon() and once relying on the destructor alone; the inner
    // block ends the AtomicFile's life before the target is read.
    for (const bool explicitAbandon : {true, false}) {
        SCOPED_TRACE(explicitAbandon ? "abandon()" : "destructor");
        {
            AtomicFile file;
            ASSERT_EQ(file.open(m_target), AtomicFile::Status::Ok);
            ASSERT_TRUE(file.write(std::string(100000, 'n')));
            if (explicitAbandon) {
                file.abandon();
                // A commit after abandon() is refused with CannotCreate and must not touch the
                // target.
                EXPECT_EQ(file.commit(), AtomicFile::Status::CannotCreate);
            }
        }
        EXPECT_EQ(slurp(m_target), "old contents\n");
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"job.txt"});
    }
}

TEST_F(AtomicFileTest, OpenInMissingFolderCannotCreate) {
    AtomicFile file;
    EXPECT_EQ(file.open(m_dir / "missing" / "job.txt"), AtomicFile::Status::CannotCreate);
    EXPECT_EQ(file.error(), ENOENT) << "the cause is kept";
    EXPECT_FALSE(file.ok());
    // A failed open must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

using test::FileSizeLimit;

// A file larger than the size limit fails either while writing (more than
// the buffer holds) or when commit() flushes the buffer.
TEST_F(AtomicFileTest, WriteFailureKeepsOldFile) {
    // Both 10000 and 300000 bytes exceed the 4096-byte limit; they fail at different points, yet
    // both must end in WriteFailed with EFBIG.
    for (const std::size_t size : {std::size_t{10000}, std::size_t{300000}}) {
        SCOPED_TRACE(size);
        AtomicFile file;
        ASSERT_EQ(file.open(m_target), AtomicFile::Status::Ok);
        AtomicFile::Status status = AtomicFile::Status::Ok;
        {
            // The limit lives only in this block, so the later slurp and folder listing run
            // without it. The write's own result is ignored: the failure must surface from
            // commit() in either case.
            const FileSizeLimit limit(4096);
            file.write(std::string(size, 'w'));
            status = file.commit();
        }
        EXPECT_EQ(status, AtomicFile::Status::WriteFailed);
        EXPECT_EQ(file.error(), EFBIG);
        EXPECT_EQ(slurp(m_target), "old contents\n");
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"job.txt"});
    }
}

}  // namespace
}  // namespace linvale::platform
