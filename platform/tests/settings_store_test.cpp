/*
 * Tests SettingsStore, which keeps registry-style keys and values in a text file in the .reg
 * layout and reads them back. Each test works on registry.reg inside a fresh mkdtemp folder. Many
 * checks read through a second store or slurp the file, so they see what actually reached the
 * disk. The cases cover escaping, the exact layout and order, case-insensitive keys and names,
 * tolerant parsing of hand-written files, and deletes. They also cover update() calls that succeed
 * or fail as a whole, refused and full-disk writes, hive paths from the environment, and two
 * processes writing at once.
 */
#include "linvale/platform/settings_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "linvale/test/scratch.h"

namespace linvale::platform {
namespace {

namespace fs = std::filesystem;

// The key path most tests use; backslashes separate its parts, as in the file's [...] headers.
constexpr std::string_view kSettings = "Software\\Quarn\\Linvale\\Settings";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Counts overlapping matches too, because each search resumes one character after the last match;
// for example, "aa" in "aaa" counts 2.
std::size_t occurrences(std::string_view haystack, std::string_view needle) {
    std::size_t count = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// Every test gets a fresh folder with a hive path inside it.
class SettingsStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "linvale-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_hive = m_dir / "registry.reg";
    }
    void TearDown() override {
        std::error_code ec;
        // A test may leave the folder without write permission, so owner rights are added back
        // first to let remove_all delete its contents.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    fs::path m_dir;
    fs::path m_hive;
};

TEST_F(SettingsStoreTest, StringsRoundTrip) {
    std::string longText(1024, 'x');
    // Every 97th character becomes a backslash or a quote, alternating: index 0 gets a backslash,
    // 97 a quote, 194 a backslash again, so both escapes appear many times.
    for (std::size_t i = 0; i < longText.size(); i += 97) {
        longText[i] = (i % 2 == 0) ? '\\' : '"';
    }
    const std::vector<std::string> texts = {
        "M", "C:\\Survey\\Jobs\\", "say \"hi\"", "\\\"", "", "  padded  ", longText,
    };
    SettingsStore writer(m_hive);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(writer.writeString(kSettings, "Text" + std::to_string(i), texts[i]));
    }
    // A separate store reads the file, so each value comes from what was written and not from the
    // writer object.
    const SettingsStore reader(m_hive);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reader.readString(kSettings, "Text" + std::to_string(i)), texts[i])
            << "value " << i;
    }
}

TEST_F(SettingsStoreTest, DwordsRoundTrip) {
    SettingsStore store(m_hive);
    // 0, the all-ones maximum and a value with only the top bit set cover the full unsigned 32-bit
    // range.
    for (const std::uint32_t value : {0u, 12u, 0xFFFFFFFFu, 0x80000000u}) {
        ASSERT_TRUE(store.writeDword(kSettings, "Number", value));
        EXPECT_EQ(SettingsStore(m_hive).readDword(kSettings, "Number"), value);
    }
}

TEST_F(SettingsStoreTest, TextsTheFileCannotHoldAreRefused) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString(kSettings, "Name", "before"));
    const std::string before = slurp(m_hive);
    EXPECT_FALSE(store.writeString(kSettings, "Name", "two\nlines"));
    EXPECT_FALSE(store.writeString(kSettings, "Bad\rName", "x"));
    // An empty key path is refused for dwords as well.
    EXPECT_FALSE(store.writeDword("", "Name", 1));
    // None of the refused writes may change a byte of the file.
    EXPECT_EQ(slurp(m_hive), before);
}

TEST_F(SettingsStoreTest, WritesTheRegFileLayoutKeepingOrder) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString(kSettings, "Distance", "M"));
    ASSERT_TRUE(store.writeDword(kSettings, "VA", 12));
    ASSERT_TRUE(store.writeString("Software\\Quarn\\Linvale\\Jobs", "Path", "C:\\a \"b\""));
    // Changing a value keeps its place; a new value goes after the key's others.
    ASSERT_TRUE(store.writeString(kSettings, "Distance", "FT"));
    ASSERT_TRUE(store.writeDword(kSettings, "Angle", 0xABCDEF));

    // Keys become [path] sections separated by a blank line. Dwords are written as eight lowercase
    // hex digits, so 12 becomes 0000000c. In strings a backslash is doubled and a quote is
    // escaped, so C:\a "b" is stored as C:\\a \"b\".
    EXPECT_EQ(slurp(m_hive),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[Software\\Quarn\\Linvale\\Settings]\n"
              "\"Distance\"=\"FT\"\n"
              "\"VA\"=dword:0000000c\n"
              "\"Angle\"=dword:00abcdef\n"
              "\n"
              "[Software\\Quarn\\Linvale\\Jobs]\n"
              "\"Path\"=\"C:\\\\a \\\"b\\\"\"\n");
}

TEST_F(SettingsStoreTest, KeysAndNamesIgnoreCaseAndKeepTheirSpelling) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString("Software\\Quarn\\Linvale", "DistanceUnit", "M"));
    // Lookup ignores case in both the key and the name.
    EXPECT_EQ(store.readString("SOFTWARE\\quarn\\LINVALE", "distanceunit"), "M");

    // Writing with other casing updates the existing entry, and the spellings stored first stay,
    // as the counts below show.
    ASSERT_TRUE(store.writeString("software\\QUARN\\linvale", "DISTANCEUNIT", "FT"));
    EXPECT_EQ(store.readString("Software\\Quarn\\Linvale", "DistanceUnit"), "FT");

    const std::string text = slurp(m_hive);
    EXPECT_EQ(occurrences(text, "[Software\\Quarn\\Linvale]"), 1u) << text;
    EXPECT_EQ(occurrences(text, "\"DistanceUnit\"=\"FT\""), 1u) << text;
    EXPECT_EQ(occurrences(text, "QUARN"), 0u) << text;
    EXPECT_EQ(occurrences(text, "DISTANCEUNIT"), 0u) << text;
}

TEST_F(SettingsStoreTest, TypedReadsAndMissingValues) {
    SettingsStore store(m_hive);
    EXPECT_FALSE(store.read(kSettings, "Anything")) << "missing file";

    ASSERT_TRUE(store.writeString(kSettings, "Text", "12"));
    ASSERT_TRUE(store.writeDword(kSettings, "Number", 12));

    // A typed read of a value stored with the other type gives nullopt, while read() reports the
    // stored type.
    EXPECT_EQ(store.readDword(kSettings, "Text"), std::nullopt);
    EXPECT_EQ(store.readString(kSettings, "Number"), std::nullopt);
    EXPECT_EQ(store.read(kSettings, "Text")->type, RegistryValue::Type::String);
    EXPECT_EQ(store.read(kSettings, "Number")->type, RegistryValue::Type::Dword);
    EXPECT_FALSE(store.read(kSettings, "Missing"));
    EXPECT_FALSE(store.read("Software\\Quarn\\Missing", "Text"));

    // Writing another type replaces the value.
    ASSERT_TRUE(store.writeDword(kSettings, "Text", 7));
    EXPECT_EQ(store.readDword(kSettings, "Text"), 7u);
    EXPECT_EQ(store.readString(kSettings, "Text"), std::nullopt);
}

TEST_F(SettingsStoreTest, ReadsHandWrittenFile) {
    // The input has CRLF line ends, a comment line, and a value that comes before any key header.
    spit(m_hive,
         "Windows Registry Editor Version 5.00\r\n"
         "\r\n"
         "; written by hand\r\n"
         "\"Orphan\"=\"outside any key\"\r\n"
         "[Software\\Quarn\\Linvale\\Settings]\r\n"
         "\"Distance\"=\"FT\"\r\n"
         ";\"Commented\"=\"no\"\r\n"
         "\"Blob\"=hex:01,02,03,\\\r\n"
         "  04,05\r\n"
         "\"Unclosed\"=\"abc\r\n"
         "\"NoValue\"=\r\n"
         "\"BadDword\"=dword:xyz\r\n"
         "\"LongDword\"=dword:123456789\r\n"
         "\"Trailing\"=\"a\" junk\r\n"
         "\"Name=\"x\"\r\n"
         "just some words\r\n"
         "\"VA\"=dword:0000000C\r\n"
         "@=\"default\"\r\n"
         "[broken\r\n"
         "\"AfterBroken\"=\"x\"\r\n"
         "\r\n"
         "[Software\\Quarn\\Linvale\\Jobs]\r\n"
         "\"Path\"=\"C:\\\\Jobs\\\\\"\r\n");
    const SettingsStore store(m_hive);
    EXPECT_EQ(store.readString(kSettings, "Distance"), "FT");
    EXPECT_EQ(store.readDword(kSettings, "VA"), 12u);
    // @ is the key's default value, read with an empty name.
    EXPECT_EQ(store.readString(kSettings, ""), "default");
    EXPECT_EQ(store.readString("Software\\Quarn\\Linvale\\Jobs", "Path"), "C:\\Jobs\\");
    // These names cover a value outside any key, a commented line, a hex value, an unclosed quote,
    // a missing value, a non-hex dword, a nine-digit dword, text after the closing quote, an
    // unbalanced name, and a value after a header missing its ]. None may be returned under the
    // Settings key.
    for (const char* name : {"Orphan", "Commented", "Blob", "Unclosed", "NoValue", "BadDword",
                             "LongDword", "Trailing", "Name", "AfterBroken"}) {
        EXPECT_FALSE(store.read(kSettings, name)) << name;
    }

    // A rewrite uses LF ends and keeps the value of the other type.
    SettingsStore writer(m_hive);
    // The rewrite keeps the hex value and its backslash continuation line, only with LF ends.
    ASSERT_TRUE(writer.writeDword(kSettings, "VA", 1));
    const std::string text = slurp(m_hive);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("\n\"Blob\"=hex:01,02,03,\\\n  04,05\n"), std::string::npos) << text;
    // The store created before the rewrite still reads the values that were not changed.
    EXPECT_EQ(store.readString(kSettings, "Distance"), "FT");
    EXPECT_EQ(store.readString("Software\\Quarn\\Linvale\\Jobs", "Path"), "C:\\Jobs\\");
}

TEST_F(SettingsStoreTest, ReadsFileWithoutHeaderOrFinalLineEnd) {
    // No header line, no final newline and a one-digit dword; the key and the name are looked up
    // in another case.
    spit(m_hive, "[K]\n\"a\"=dword:1");
    EXPECT_EQ(SettingsStore(m_hive).readDword("k", "A"), 1u);
}

TEST_F(SettingsStoreTest, DeleteValueLeavesTheRest) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString(kSettings, "A", "1"));
    ASSERT_TRUE(store.writeString(kSettings, "B", "2"));
    ASSERT_TRUE(store.deleteValue(kSettings, "a"));
    EXPECT_FALSE(store.read(kSettings, "A"));
    EXPECT_EQ(store.readString(kSettings, "B"), "2");
    // Deleting a value that is not there counts as success.
    EXPECT_TRUE(store.deleteValue(kSettings, "A")) << "already gone";
}

TEST_F(SettingsStoreTest, DeleteKeyRemovesSubkeysOnly) {
    SettingsStore store(m_hive);
    // JobsArchive starts with the same letters but is not below Jobs, so it must survive.
    for (const char* key : {"Jobs", "Jobs\\North", "Jobs\\North\\Deep", "JobsArchive", "Other"}) {
        ASSERT_TRUE(store.writeDword(key, "V", 1)) << key;
    }
    // The delete removes the key and every key whose path continues after a backslash, matched
    // without regard to case.
    ASSERT_TRUE(store.deleteKey("JOBS"));
    for (const char* key : {"Jobs", "Jobs\\North", "Jobs\\North\\Deep"}) {
        EXPECT_FALSE(store.read(key, "V")) << key;
    }
    for (const char* key : {"JobsArchive", "Other"}) {
        EXPECT_EQ(store.readDword(key, "V"), 1u) << key;
    }
    const std::string text = slurp(m_hive);
    EXPECT_EQ(occurrences(text, "[Jobs]"), 0u) << text;
    EXPECT_EQ(occurrences(text, "[Jobs\\"), 0u) << text;
}

// Leaves the type at its default; the expected file in the update test shows this default is
// written as a string.
NamedValue text(std::string name, std::string value) {
    RegistryValue stored;
    stored.text = std::move(value);
    return NamedValue{std::move(name), std::move(stored)};
}

NamedValue number(std::string name, std::uint32_t value) {
    RegistryValue stored;
    stored.type = RegistryValue::Type::Dword;
    stored.number = value;
    return NamedValue{std::move(name), std::move(stored)};
}

TEST_F(SettingsStoreTest, UpdateSetsBesideOrReplacesAKey) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString("List", "file1", "old1"));
    ASSERT_TRUE(store.writeString("List", "file7", "old7"));
    ASSERT_TRUE(store.writeDword("List\\Below", "V", 1));
    ASSERT_TRUE(store.writeString(kSettings, "Distance", "M"));
    // The third field chooses replace or merge. LIST replaces List's values: file1 and file7
    // disappear, the new names keep their own spelling, and the List\Below subkey stays. The
    // Settings key merges: distance overwrites Distance in place, keeping the stored spelling, and
    // VA goes after it. Fresh, with no values and replace set, becomes an empty [Fresh] section.
    ASSERT_TRUE(store.update({
        KeyUpdate{"LIST", {text("File2", "new2"), text("file3", "new3")}, true},
        KeyUpdate{std::string(kSettings), {number("VA", 2), text("distance", "F")}, false},
        KeyUpdate{"Fresh", {}, true},
    }));
    EXPECT_EQ(slurp(m_hive),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[List]\n"
              "\"File2\"=\"new2\"\n"
              "\"file3\"=\"new3\"\n"
              "\n"
              "[List\\Below]\n"
              "\"V\"=dword:00000001\n"
              "\n"
              "[Software\\Quarn\\Linvale\\Settings]\n"
              "\"Distance\"=\"F\"\n"
              "\"VA\"=dword:00000002\n"
              "\n"
              "[Fresh]\n");
}

TEST_F(SettingsStoreTest, ReadKeyListsValuesInStoredOrder) {
    spit(m_hive,
         "[Jobs]\n\"b\"=\"2\"\n\"Blob\"=hex:01\n\"a\"=dword:00000001\n"
         "[Empty]\n");
    const SettingsStore store(m_hive);
    // The key is looked up in another case; the hex value is skipped and the rest keep their file
    // order.
    const auto jobs = store.readKey("JOBS");
    ASSERT_TRUE(jobs);
    ASSERT_EQ(jobs->size(), 2u) << "the value of another type is left out";
    EXPECT_EQ((*jobs)[0].name, "b");
    EXPECT_EQ((*jobs)[0].value.text, "2");
    EXPECT_EQ((*jobs)[1].name, "a");
    EXPECT_EQ((*jobs)[1].value.type, RegistryValue::Type::Dword);
    EXPECT_EQ((*jobs)[1].value.number, 1u);
    const auto empty = store.readKey("Empty");
    ASSERT_TRUE(empty) << "a key without values exists";
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(store.readKey("Missing"));
    // A missing file also gives no result rather than an empty list.
    EXPECT_FALSE(SettingsStore(m_dir / "none.reg").readKey("Jobs"));
}

// One update is all or nothing: a text the file cannot hold, or a disk that
// fills up, leaves every value as it was.
TEST_F(SettingsStoreTest, UpdateIsAllOrNothing) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString("A", "Kept", "yes"));
    const std::string before = slurp(m_hive);
    // The change to the first key is valid, but the newline in the second key's value makes the
    // whole call fail.
    EXPECT_FALSE(store.update({KeyUpdate{"A", {text("Kept", "no")}, true},
                               KeyUpdate{"B", {text("Bad", "two\nlines")}, false}}));
    EXPECT_FALSE(
        store.update({KeyUpdate{"A", {text("Kept", "no")}, false}, KeyUpdate{"-B", {}, false}}));
    {
        const test::FileSizeLimit limit(4096);
        // Under a 4096-byte limit an 8192-character value cannot be written, and the replace of A
        // must not survive either.
        EXPECT_FALSE(store.update({KeyUpdate{"A", {}, true},
                                   KeyUpdate{"B", {text("Big", std::string(8192, 'z'))}, false}}));
    }
    EXPECT_EQ(slurp(m_hive), before);
}

TEST_F(SettingsStoreTest, DeletingFromMissingHiveCreatesNothing) {
    const fs::path hive = m_dir / "sub" / "registry.reg";
    SettingsStore store(hive);
    // Deletes on a missing hive succeed without creating the file or its folder.
    EXPECT_TRUE(store.deleteValue(kSettings, "A"));
    EXPECT_TRUE(store.deleteKey(kSettings));
    EXPECT_FALSE(fs::exists(m_dir / "sub"));
}

TEST_F(SettingsStoreTest, WriteCreatesMissingFolders) {
    const fs::path hive = m_dir / "a" / "b" / "registry.reg";
    SettingsStore store(hive);
    // isWritable holds even though folders a and b do not exist yet; the write then creates them.
    EXPECT_TRUE(store.isWritable());
    ASSERT_TRUE(store.writeDword(kSettings, "V", 3));
    EXPECT_EQ(SettingsStore(hive).readDword(kSettings, "V"), 3u);
}

TEST_F(SettingsStoreTest, IsWritable) {
    EXPECT_TRUE(SettingsStore(m_hive).isWritable()) << "missing file, writable folder";
    spit(m_hive, "");
    EXPECT_TRUE(SettingsStore(m_hive).isWritable()) << "existing file";
    // A regular file where a folder would have to be.
    EXPECT_FALSE(SettingsStore(m_hive / "below" / "registry.reg").isWritable());
    EXPECT_FALSE(SettingsStore(m_dir).isWritable()) << "a folder is no hive";
}

// Writes that the file system refuses return false and leave the file as it was.
TEST_F(SettingsStoreTest, RefusedWriteLeavesFileIdentical) {
    // Permission bits cannot make the writes below fail for root, so the test is skipped.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores permission bits";
    }
    struct Case {
        const char* what;
        fs::path locked;  // made read-only for the write
    };
    // The folder case removes write rights from the hive's folder and the file case from the hive
    // itself; each case first writes Kept so the file exists.
    for (const Case& c : {Case{"read-only folder", m_dir}, Case{"read-only file", m_hive}}) {
        SCOPED_TRACE(c.what);
        SettingsStore store(m_hive);
        ASSERT_TRUE(store.writeString(kSettings, "Kept", "yes"));
        const std::string before = slurp(m_hive);
        // The old mode is saved and put back before the file is compared and before the next case
        // writes again.
        const auto mode = fs::status(c.locked).permissions();
        fs::permissions(c.locked,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        EXPECT_FALSE(store.isWritable());
        EXPECT_FALSE(store.writeString(kSettings, "New", "no"));
        EXPECT_FALSE(store.writeString(kSettings, "Kept", "changed"));
        // Deleting an existing value is also a write and must fail the same way.
        EXPECT_FALSE(store.deleteValue(kSettings, "Kept"));
        fs::permissions(c.locked, mode);
        EXPECT_EQ(slurp(m_hive), before);
    }
}

using test::FileSizeLimit;

TEST_F(SettingsStoreTest, FullDiskLeavesFileIdentical) {
    SettingsStore store(m_hive);
    ASSERT_TRUE(store.writeString(kSettings, "Kept", "yes"));
    const std::string before = slurp(m_hive);
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(store.writeString(kSettings, "Big", std::string(8192, 'z')));
    }
    EXPECT_EQ(slurp(m_hive), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Only the hive and its lock file may remain: the failed write leaves no temporary file
    // behind.
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(SettingsStoreTest, HivePathsFollowTheEnvironment) {
    {
        // Explicit hive variables set both paths directly.
        const test::ScopedEnv env({{"LINVALE_MACHINE_HIVE", "/srv/hives/machine.reg"},
                                   {"LINVALE_USER_HIVE", "/srv/hives/user.reg"}});
        EXPECT_EQ(SettingsStore::hivePath(Hive::Machine), "/srv/hives/machine.reg");
        EXPECT_EQ(SettingsStore::hivePath(Hive::User), "/srv/hives/user.reg");
        EXPECT_EQ(SettingsStore::forHive(Hive::User).path(), "/srv/hives/user.reg");
    }
    // An unset variable and one set to the empty string must both fall back to the defaults: /etc
    // for the machine hive and XDG_CONFIG_HOME for the user hive.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        const test::ScopedEnv env({{"XDG_CONFIG_HOME", "/srv/config"},
                                   {"LINVALE_MACHINE_HIVE", unset},
                                   {"LINVALE_USER_HIVE", unset}});
        EXPECT_EQ(SettingsStore::hivePath(Hive::Machine), "/etc/linvale/registry.reg");
        EXPECT_EQ(SettingsStore::hivePath(Hive::User), "/srv/config/linvale/registry.reg");
        EXPECT_EQ(SettingsStore::forHive(Hive::Machine).path(), "/etc/linvale/registry.reg");
    }
}

// Two processes writing through their own stores at the same time: the lock
// and the re-read under it keep every value.
TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothing) {
    constexpr int kEach = 100;
    const auto writeAll = [this](const char* prefix) {
        SettingsStore store(m_hive);
        int failures = 0;
        for (int i = 0; i < kEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            failures += store.writeString(kSettings, name, name) ? 0 : 1;
        }
        return failures;
    };
    // The pipe keeps the child waiting until the parent sends a byte, so both loops start at about
    // the same time.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[1]);
        char go = 0;
        // _exit ends the child without running exit handlers inherited from the parent. The exit
        // code is 0 only if the start byte arrived and all 100 writes succeeded.
        const bool started = ::read(ready[0], &go, 1) == 1;
        ::_exit(started && writeAll("Child") == 0 ? 0 : 1);
    }
    ::close(ready[0]);
    ASSERT_EQ(::write(ready[1], "g", 1), 1);
    ::close(ready[1]);
    const int parentFailures = writeAll("Parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child writes failed";
    EXPECT_EQ(parentFailures, 0);

    // A fresh reader must find all 200 names, each holding its own name as its value.
    const SettingsStore reader(m_hive);
    int missing = 0;
    for (const char* prefix : {"Child", "Parent"}) {
        for (int i = 0; i < kEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            missing += reader.readString(kSettings, name) == name ? 0 : 1;
        }
    }
    EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace linvale::platform
