#include "linvale/platform/settings_store.h"

#include "linvale/platform/atomic_file.h"
#include "linvale/platform/paths.h"
#include "linvale/platform/text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

namespace linvale::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// One line of a key: a REG_SZ / REG_DWORD value, or a value of another type
// (hex:, hex(2):, ...) that this store cannot interpret but keeps verbatim so
// that rewriting the hive does not lose it.
struct Item {
    std::string name;
    bool opaque = false;
    RegistryValue value;  // !opaque
    std::string raw;      // opaque: the line and its continuation lines, joined by '\n'
};

struct Key {
    std::string path;
    std::vector<Item> items;
};

struct Document {
    std::vector<Key> keys;
};

// ---------------------------------------------------------------------------
// Parsing

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    // A UTF-8 byte order mark is tolerated in front of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads a quoted string with \\ and \" escapes starting at the opening quote
// s[0]. On success `s` is left just after the closing quote. A backslash
// before any other character is kept as it stands.
bool takeQuoted(std::string_view& s, std::string& out) {
    if (s.empty() || s.front() != '"') {
        return false;
    }
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out.push_back(s[i + 1]);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return false;  // no closing quote
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "dword:" followed by one to eight hex digits.
bool parseDword(std::string_view s, std::uint32_t& out) {
    constexpr std::string_view kPrefix = "dword:";
    if (s.size() <= kPrefix.size() || !equalsNoCase(s.substr(0, kPrefix.size()), kPrefix)) {
        return false;
    }
    s.remove_prefix(kPrefix.size());
    if (s.size() > 8) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : s) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    out = value;
    return true;
}

// The type tag of a value the store does not interpret: "hex:", "hex(2):", ...
bool isOtherType(std::string_view s) {
    const std::size_t colon = s.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return false;
    }
    for (const char c : s.substr(0, colon)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '(' || c == ')';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A line that may continue a multi-line value of another type ("  04,05,\").
bool isContinuation(std::string_view line) {
    const std::string_view t = trim(line);
    return !t.empty() && t.front() != '[' && t.front() != '"' && t.front() != '@' &&
           t.front() != ';';
}

Key* findKey(Document& doc, std::string_view path) {
    for (Key& key : doc.keys) {
        if (equalsNoCase(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

Item* findItem(Key& key, std::string_view name) {
    for (Item& item : key.items) {
        if (equalsNoCase(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

// Adds an item to a key; a later line for the same name replaces the earlier
// one in its place, as importing the file into the registry would.
void putItem(Key& key, Item item) {
    if (Item* existing = findItem(key, item.name)) {
        *existing = std::move(item);
    } else {
        key.items.push_back(std::move(item));
    }
}

Document parse(std::string_view text) {
    Document doc;
    Key* current = nullptr;
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            current = nullptr;
            if (line.size() < 3 || line.back() != ']') {
                continue;
            }
            const std::string_view path = line.substr(1, line.size() - 2);
            if (path.front() == '-') {
                continue;  // "[-Key]" deletes a key when imported; nothing to hold here
            }
            current = findKey(doc, path);
            if (current == nullptr) {
                doc.keys.push_back(Key{std::string(path), {}});
                current = &doc.keys.back();
            }
            continue;
        }
        if (current == nullptr) {
            continue;  // header line, or a value outside any key
        }

        Item item;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);  // the key's default value, whose name is empty
        } else if (!takeQuoted(rest, item.name)) {
            continue;
        }
        rest = trim(rest);
        if (rest.empty() || rest.front() != '=') {
            continue;
        }
        rest = trim(rest.substr(1));
        if (!rest.empty() && rest.front() == '"') {
            item.value.type = RegistryValue::Type::String;
            if (!takeQuoted(rest, item.value.text) || !trim(rest).empty()) {
                continue;
            }
        } else if (parseDword(rest, item.value.number)) {
            item.value.type = RegistryValue::Type::Dword;
        } else if (isOtherType(rest)) {
            item.opaque = true;
            item.raw = std::string(line);
            std::string_view last = line;
            while (!last.empty() && last.back() == '\\' && i + 1 < lines.size() &&
                   isContinuation(lines[i + 1])) {
                last = trim(lines[++i]);
                item.raw += '\n';
                item.raw += "  ";
                item.raw += last;
            }
        } else {
            continue;  // "=-" (delete when imported) or something unreadable
        }
        putItem(*current, std::move(item));
    }
    return doc;
}

// ---------------------------------------------------------------------------
// Writing

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

std::string serialize(const Document& doc) {
    std::string out(kHeader);
    out += '\n';
    for (const Key& key : doc.keys) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const Item& item : key.items) {
            if (item.opaque) {
                out += item.raw;
            } else {
                if (item.name.empty()) {
                    out += '@';
                } else {
                    appendQuoted(out, item.name);
                }
                out += '=';
                if (item.value.type == RegistryValue::Type::Dword) {
                    static constexpr char kDigits[] = "0123456789abcdef";
                    out += "dword:";
                    for (int shift = 28; shift >= 0; shift -= 4) {
                        out += kDigits[(item.value.number >> shift) & 0xFu];
                    }
                } else {
                    appendQuoted(out, item.value.text);
                }
            }
            out += '\n';
        }
    }
    return out;
}

// Characters a line-based file cannot carry inside a key path, name or text.
bool fitsOnLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool validKey(std::string_view key) {
    return !key.empty() && key.front() != '-' && fitsOnLine(key);
}

// ---------------------------------------------------------------------------
// File access

enum class Load { Ok, Missing, Failed };

Load loadFile(const fs::path& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? Load::Missing : Load::Failed;
    }
    char buffer[8192];
    Load result = Load::Ok;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result = Load::Failed;
            break;
        }
    }
    ::close(fd);
    return result;
}

Document readDocument(const fs::path& path) {
    std::string text;
    if (loadFile(path, text) != Load::Ok) {
        return {};
    }
    return parse(text);
}

// Holds flock(LOCK_EX) on "<hive>.lock" for its lifetime. The lock file is
// never removed: unlinking it would let two writers lock different files.
// It is opened read-only (flock needs no write access), so that a lock file
// made by another account does not stop a writer that may write the hive.
class HiveLock {
  public:
    explicit HiveLock(const fs::path& hive) {
        const fs::path lockPath = fs::path(hive.string() + ".lock");
        m_fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    ~HiveLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    bool held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

enum class Change { None, Made };

// The read-modify-write cycle of every write: lock, re-read, change, replace.
template <typename Edit>
bool modifyHive(const fs::path& path, Edit&& edit) {
    std::error_code ec;
    const fs::path folder = path.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return false;
        }
    }
    const HiveLock lock(path);
    if (!lock.held()) {
        return false;
    }
    std::string text;
    const Load loaded = loadFile(path, text);
    if (loaded == Load::Failed) {
        return false;  // never replace a hive that could not be read
    }
    Document doc = parse(text);
    if (edit(doc) == Change::None) {
        return true;
    }
    AtomicFile file;
    if (file.open(path) != AtomicFile::Status::Ok) {
        return false;
    }
    file.write(serialize(doc));
    return file.commit() == AtomicFile::Status::Ok;
}

Key& keyFor(Document& doc, std::string_view path) {
    if (Key* found = findKey(doc, path)) {
        return *found;
    }
    doc.keys.push_back(Key{std::string(path), {}});
    return doc.keys.back();
}

void setItem(Key& key, std::string_view name, RegistryValue value) {
    if (Item* item = findItem(key, name)) {
        item->opaque = false;
        item->raw.clear();
        item->value = std::move(value);  // the stored spelling of the name stays
    } else {
        key.items.push_back(Item{std::string(name), false, std::move(value), {}});
    }
}

bool writeValue(const fs::path& path, std::string_view key, std::string_view name,
                RegistryValue value) {
    if (!validKey(key) || !fitsOnLine(name) || !fitsOnLine(value.text)) {
        return false;
    }
    return modifyHive(path, [&](Document& doc) {
        setItem(keyFor(doc, key), name, std::move(value));
        return Change::Made;
    });
}

bool isSubkeyOf(std::string_view path, std::string_view key) {
    return path.size() > key.size() && path[key.size()] == '\\' &&
           equalsNoCase(path.substr(0, key.size()), key);
}

bool removeValue(Document& doc, std::string_view key, std::string_view name) {
    Key* target = findKey(doc, key);
    if (target == nullptr) {
        return false;
    }
    const auto before = target->items.size();
    std::erase_if(target->items, [&](const Item& item) { return equalsNoCase(item.name, name); });
    return target->items.size() != before;
}

bool removeKey(Document& doc, std::string_view key) {
    const auto before = doc.keys.size();
    std::erase_if(doc.keys, [&](const Key& k) {
        return equalsNoCase(k.path, key) || isSubkeyOf(k.path, key);
    });
    return doc.keys.size() != before;
}

fs::path hiveFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] != '\0') ? fs::path(value) : fs::path();
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : m_path(std::move(file)) {}

fs::path SettingsStore::hivePath(Hive hive) {
    if (hive == Hive::Machine) {
        fs::path path = hiveFromEnvironment("LINVALE_MACHINE_HIVE");
        return path.empty() ? fs::path("/etc/linvale/registry.reg") : path;
    }
    fs::path path = hiveFromEnvironment("LINVALE_USER_HIVE");
    return path.empty() ? configDirectory() / "linvale" / "registry.reg" : path;
}

SettingsStore SettingsStore::forHive(Hive hive) {
    return SettingsStore(hivePath(hive));
}

std::optional<RegistryValue> SettingsStore::read(std::string_view key,
                                                 std::string_view name) const {
    Document doc = readDocument(m_path);
    Key* found = findKey(doc, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    const Item* item = findItem(*found, name);
    if (item == nullptr || item->opaque) {
        return std::nullopt;
    }
    return item->value;
}

std::optional<std::uint32_t> SettingsStore::readDword(std::string_view key,
                                                      std::string_view name) const {
    std::optional<RegistryValue> value = read(key, name);
    if (!value || value->type != RegistryValue::Type::Dword) {
        return std::nullopt;
    }
    return value->number;
}

std::optional<std::string> SettingsStore::readString(std::string_view key,
                                                     std::string_view name) const {
    std::optional<RegistryValue> value = read(key, name);
    if (!value || value->type != RegistryValue::Type::String) {
        return std::nullopt;
    }
    return std::move(value->text);
}

std::optional<std::vector<NamedValue>> SettingsStore::readKey(std::string_view key) const {
    Document doc = readDocument(m_path);
    Key* found = findKey(doc, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    std::vector<NamedValue> values;
    for (Item& item : found->items) {
        if (!item.opaque) {
            values.push_back(NamedValue{std::move(item.name), std::move(item.value)});
        }
    }
    return values;
}

bool SettingsStore::writeDword(std::string_view key, std::string_view name, std::uint32_t value) {
    RegistryValue stored;
    stored.type = RegistryValue::Type::Dword;
    stored.number = value;
    return writeValue(m_path, key, name, std::move(stored));
}

bool SettingsStore::writeString(std::string_view key, std::string_view name,
                                std::string_view text) {
    RegistryValue stored;
    stored.type = RegistryValue::Type::String;
    stored.text = std::string(text);
    return writeValue(m_path, key, name, std::move(stored));
}

// Removing what is not there succeeds without touching the file. The unlocked
// look first spares a lock file and a rewrite in that common case; the
// locked pass decides.
bool SettingsStore::deleteValue(std::string_view key, std::string_view name) {
    Document current = readDocument(m_path);
    if (!removeValue(current, key, name)) {
        return true;
    }
    return modifyHive(m_path, [&](Document& doc) {
        return removeValue(doc, key, name) ? Change::Made : Change::None;
    });
}

bool SettingsStore::deleteKey(std::string_view key) {
    if (!validKey(key)) {
        return false;
    }
    Document current = readDocument(m_path);
    if (!removeKey(current, key)) {
        return true;
    }
    return modifyHive(
        m_path, [&](Document& doc) { return removeKey(doc, key) ? Change::Made : Change::None; });
}

bool SettingsStore::update(const std::vector<KeyUpdate>& updates) {
    for (const KeyUpdate& update : updates) {
        if (!validKey(update.key)) {
            return false;
        }
        for (const NamedValue& value : update.values) {
            if (!fitsOnLine(value.name) || !fitsOnLine(value.value.text)) {
                return false;
            }
        }
    }
    if (updates.empty()) {
        return true;
    }
    return modifyHive(m_path, [&](Document& doc) {
        for (const KeyUpdate& update : updates) {
            Key& key = keyFor(doc, update.key);
            if (update.replace) {
                key.items.clear();
            }
            for (const NamedValue& value : update.values) {
                setItem(key, value.name, value.value);
            }
        }
        return Change::Made;
    });
}

bool SettingsStore::isWritable() const {
    const auto folderWritable = [](const fs::path& folder) {
        const fs::path dir = folder.empty() ? fs::path(".") : folder;
        struct stat st {};
        return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
               ::access(dir.c_str(), W_OK | X_OK) == 0;
    };
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0) {
        return !S_ISDIR(st.st_mode) && ::access(m_path.c_str(), W_OK) == 0 &&
               folderWritable(m_path.parent_path());
    }
    if (errno != ENOENT) {
        return false;  // e.g. a path component is a file, or no search permission
    }
    // The file is missing: its folder, or the nearest existing folder above it
    // from which the missing ones can be created, must be writable.
    std::error_code ec;
    fs::path folder = m_path.parent_path();
    while (!folder.empty() && !fs::exists(folder, ec)) {
        if (ec) {
            return false;
        }
        const fs::path up = folder.parent_path();
        if (up == folder) {
            break;
        }
        folder = up;
    }
    return folderWritable(folder);
}

}  // namespace linvale::platform
