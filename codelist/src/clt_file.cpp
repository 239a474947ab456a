/*
 * Reads and writes the binary code list file: a signature text, the format version, the sorted
 * flag and the target, then every node in pre-order, each preceded by its depth, and a depth of -1
 * at the end. ByteReader and ByteWriter handle the little-endian numbers, reals and
 * length-prefixed texts, and readNode and writeNode must list an item's fields in the same order.
 * parseCodeList rebuilds the tree from the depths and stops at the first bad value. openList and
 * saveList wrap the raw load and save with the list's name, directory and modified flag.
 */
#include "clt_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "linvale/platform/atomic_file.h"
#include "linvale/platform/text.h"

namespace tagsmith {

namespace {

// Reads the primitive items of the file from memory; the first failure
// sticks, and every later read fails too.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }

    // Two's complement of the 32 bits: the bytes FF FF FF FF read as -1, the end marker of the
    // node list.
    std::int32_t number() {
        const std::uint32_t value = unsigned32();
        return static_cast<std::int32_t>(value);
    }

    double real() {
        std::uint64_t bits = 0;
        if (!take(8)) {
            return 0.0;
        }
        // The 8 bytes are little-endian: the last one read, at m_pos - 1, ends up in the top 8
        // bits before the bits are reinterpreted as a double.
        for (int i = 7; i >= 0; --i) {
            bits = (bits << 8) | byteAt(m_pos - 8 + static_cast<std::size_t>(i));
        }
        return std::bit_cast<double>(bits);
    }

    // A text in any of its three length forms. The 16-bit length 0xFFFE
    // has no meaning: no writer makes it.
    std::string text() {
        if (!take(1)) {
            return {};
        }
        std::size_t length = byteAt(m_pos - 1);
        if (length == 0xFF) {
            if (!take(2)) {
                return {};
            }
            // Example: a 300-byte text starts FF 2C 01, and 0x012C is 300; a 16-bit length of
            // 0xFFFF means a 4-byte length follows.
            length = byteAt(m_pos - 2) | (byteAt(m_pos - 1) << 8);
            if (length == 0xFFFE) {
                m_ok = false;
                return {};
            }
            if (length == 0xFFFF) {
                length = unsigned32();
            }
        }
        // m_ok is checked because the 4-byte length read may have failed and returned 0.
        if (!m_ok || !take(length)) {
            return {};
        }
        return std::string(m_bytes.substr(m_pos - length, length));
    }

    void fail() { m_ok = false; }

  private:
    std::uint32_t unsigned32() {
        if (!take(4)) {
            return 0;
        }
        return byteAt(m_pos - 4) | (byteAt(m_pos - 3) << 8) | (byteAt(m_pos - 2) << 16) |
               (std::uint32_t{byteAt(m_pos - 1)} << 24);
    }

    std::uint32_t byteAt(std::size_t index) const {
        return static_cast<unsigned char>(m_bytes[index]);
    }

    // Moves past `count` bytes; false (and failed) when fewer are left.
    bool take(std::size_t count) {
        // Comparing with the bytes left avoids adding count to m_pos, which could wrap for a huge
        // 32-bit length; m_pos never passes the size.
        if (!m_ok || count > m_bytes.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += count;
        return true;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

bool readAttributes(ByteReader& in, std::vector<CodeListAttr>& out, int level);

bool readAttribute(ByteReader& in, CodeListAttr& attr, int level) {
    attr.type = in.number();
    attr.name = in.text();
    attr.text = in.text();
    attr.extra = in.text();
    attr.value = in.text();
    // Children are read one level deeper, so the level check in readAttributes bounds this
    // recursion.
    return in.ok() && readAttributes(in, attr.children, level + 1);
}

// A count, then that many attributes at nesting `level` (1 for an item's own).
bool readAttributes(ByteReader& in, std::vector<CodeListAttr>& out, int level) {
    const std::int32_t count = in.number();
    // A negative count fails, and so does a non-empty list nested beyond kMaxAttributeLevels; an
    // empty list at that depth is allowed.
    if (!in.ok() || count < 0 || (count > 0 && level > kMaxAttributeLevels)) {
        in.fail();
        return false;
    }
    // No reserve from the count: a hostile count ends with the bytes.
    for (std::int32_t i = 0; i < count; ++i) {
        out.emplace_back();
        if (!readAttribute(in, out.back(), level)) {
            return false;
        }
    }
    return true;
}

// One node entry after its depth: the label and the item.
bool readNode(ByteReader& in, CodeListNode& node) {
    node.label = in.text();
    CodeListItem& item = node.item;
    item.type = in.number();
    item.firstText = in.text();
    item.secondText = in.text();
    item.thirdText = in.text();
    // Cleared so that the node ends up holding only the attributes read here, whatever it held
    // before.
    item.attributes.clear();
    if (!in.ok() || !readAttributes(in, item.attributes, 1)) {
        return false;
    }
    item.chartixKind = in.number();
    item.MapRef = in.text();
    item.ignoreCode = in.number();
    item.Layer = in.text();
    item.SizeType = in.number();
    item.paperSize = in.real();
    item.groundSize = in.real();
    item.scaleSize = in.real();
    item.LineType = in.number();
    item.PlineType = in.number();
    item.Smooth = in.number();
    // The reserved values are kept in the item so that writeNode writes them out again.
    for (auto& value : item.reservedIntegers) {
        value = in.number();
    }
    for (auto& value : item.reservedReals) {
        value = in.real();
    }
    for (auto& value : item.reservedTexts) {
        value = in.text();
    }
    return in.ok();
}

class ByteWriter {
  public:
    void number(std::int32_t value) { unsigned32(static_cast<std::uint32_t>(value)); }

    void real(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        }
    }

    // The shortest length form that holds the text.
    void text(std::string_view text) {
        const std::size_t length = text.size();
        // Example: a 10-byte text takes one length byte; a 300-byte text takes FF and a 16-bit
        // length; 0xFFFE bytes or more take FF, FF FF and a 32-bit length, which is why a 16-bit
        // 0xFFFE never appears in a file.
        if (length < 0xFF) {
            m_bytes.push_back(static_cast<char>(length));
        } else if (length < 0xFFFE) {
            m_bytes.push_back('\xFF');
            unsigned16(static_cast<std::uint16_t>(length));
        } else {
            m_bytes.push_back('\xFF');
            unsigned16(0xFFFF);
            unsigned32(static_cast<std::uint32_t>(length));
        }
        m_bytes.append(text);
    }

    std::string take() { return std::move(m_bytes); }

  private:
    void unsigned16(std::uint16_t value) {
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        m_bytes.push_back(static_cast<char>(value >> 8));
    }
    void unsigned32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }

    std::string m_bytes;
};

void writeAttributes(ByteWriter& out, const std::vector<CodeListAttr>& attributes) {
    out.number(static_cast<std::int32_t>(attributes.size()));
    for (const CodeListAttr& attr : attributes) {
        out.number(attr.type);
        out.text(attr.name);
        out.text(attr.text);
        out.text(attr.extra);
        out.text(attr.value);
        // Children follow right after their parent's fields, the order readAttribute reads them
        // in.
        writeAttributes(out, attr.children);
    }
}

// Writes the depth, then the node in exactly the order readNode reads it; a field added to one
// needs the same place in the other.
void writeNode(ByteWriter& out, std::int32_t depth, const CodeListNode& node) {
    const CodeListItem& item = node.item;
    out.number(depth);
    out.text(node.label);
    out.number(item.type);
    out.text(item.firstText);
    out.text(item.secondText);
    out.text(item.thirdText);
    writeAttributes(out, item.attributes);
    out.number(item.chartixKind);
    out.text(item.MapRef);
    out.number(item.ignoreCode);
    out.text(item.Layer);
    out.number(item.SizeType);
    out.real(item.paperSize);
    out.real(item.groundSize);
    out.real(item.scaleSize);
    out.number(item.LineType);
    out.number(item.PlineType);
    out.number(item.Smooth);
    for (const auto value : item.reservedIntegers) {
        out.number(value);
    }
    for (const auto value : item.reservedReals) {
        out.real(value);
    }
    for (const auto& value : item.reservedTexts) {
        out.text(value);
    }
}

}  // namespace

LoadResult parseCodeList(std::string_view bytes) {
    LoadResult result;
    ByteReader in(bytes);
    // A failure here or later in the header returns result before its status is ever set to Ok.
    const std::string signature = in.text();
    if (!in.ok()) {
        return result;
    }
    if (signature != kSignature) {
        result.status = LoadStatus::NotCodeList;
        return result;
    }
    result.version = in.number();
    if (!in.ok()) {
        return result;
    }
    if (result.version > kFileVersion) {
        result.status = LoadStatus::TooNew;
        return result;
    }
    const std::int32_t sorted = in.number();
    const std::int32_t target = in.number();
    // An out-of-range target rejects the file in the same way as a short one.
    if (!in.ok() || target < 0 || target >= kTargetCount) {
        return result;
    }

    CodeList list;
    // Any non-zero sorted value is stored as 1.
    list.sorted = sorted != 0 ? 1 : 0;
    list.target = target;
    // The root comes first, at depth 0; each later node is a child of the
    // last node read one level up, so its depth is 1 to one more than the
    // depth of the node before it.
    if (in.number() != 0 || !in.ok() || !readNode(in, list.root)) {
        return result;
    }
    // path[d] is the last node read at depth d, starting with the root at index 0.
    std::vector<CodeListNode*> path{&list.root};
    for (;;) {
        const std::int32_t depth = in.number();
        if (!in.ok()) {
            return result;
        }
        if (depth == -1) {
            break;
        }
        // Example: after the root (path size 1), depth 1 is taken and depth 2 rejected; after the
        // root and a child A, depth 2 makes a child of A, and depth 1 makes another child of the
        // root.
        if (depth < 1 || depth > static_cast<std::int32_t>(path.size()) || depth > kMaxTreeDepth) {
            return result;
        }
        // Trimming before emplace_back matters: growing parent.children may move its elements, and
        // after the resize path holds no pointer into that vector.
        path.resize(static_cast<std::size_t>(depth));
        CodeListNode& parent = *path.back();
        parent.children.emplace_back();
        if (!readNode(in, parent.children.back())) {
            return result;
        }
        path.push_back(&parent.children.back());
    }
    result.status = LoadStatus::Ok;
    result.list = std::move(list);
    return result;
}

LoadResult loadCodeList(const std::filesystem::path& path) {
    LoadResult result;
    result.status = LoadStatus::CannotOpen;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return result;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    // Reads the whole file in 64 KiB pieces before any parsing starts.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
    }
    // A read error is reported as CannotOpen, the same as a failed open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return result;
    }
    return parseCodeList(bytes);
}

std::string loadMessage(const LoadResult& result, const std::filesystem::path& path) {
    switch (result.status) {
        case LoadStatus::Ok:
            return {};
        case LoadStatus::NotCodeList:
            return linvale::platform::strprintf("The file \"%s\" is not a CodeList file.",
                                                path.string().c_str());
        case LoadStatus::TooNew:
            return linvale::platform::strprintf(
                "CodeList file version %d is not supported by the app (version %d).",
                result.version, kFileVersion);
        case LoadStatus::CannotOpen:
        // A file that cannot be opened and a malformed one get the same kLoadFailed text.
        case LoadStatus::Malformed:
            break;
    }
    return std::string(kLoadFailed);
}

std::string serializeCodeList(const CodeList& list) {
    ByteWriter out;
    out.text(kSignature);
    out.number(kFileVersion);
    out.number(list.sorted);
    out.number(list.target);
    // Pre-order without recursion: a node, then its children in order.
    std::vector<std::pair<const CodeListNode*, std::int32_t>> pending{{&list.root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        writeNode(out, depth, *node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.emplace_back(&*child, depth + 1);
        }
    }
    // Read by parseCodeList as the end marker; without it the parse would run out of bytes and
    // fail.
    out.number(-1);
    return out.take();
}

bool saveCodeList(const CodeList& list, const std::filesystem::path& path) {
    // The whole file is serialized before the file is opened.
    const std::string bytes = serializeCodeList(list);
    linvale::platform::AtomicFile file;
    if (file.open(path) != linvale::platform::AtomicFile::Status::Ok) {
        return false;
    }
    file.write(bytes);
    // Succeeds only when the open succeeded and the commit reports Ok.
    return file.commit() == linvale::platform::AtomicFile::Status::Ok;
}

LoadResult openList(CodeList& current, const std::filesystem::path& path) {
    LoadResult read = loadCodeList(path);
    // On any failure current is left as it was.
    if (read.status != LoadStatus::Ok) {
        return read;
    }
    CodeList& list = read.list;
    list.name = path.stem().string();
    list.directory = path.parent_path().string();
    list.modified = false;
    // The rules run on the freshly read list before it replaces current.
    applyOpeningRules(list);
    current = list;
    return read;
}

SaveStatus saveList(CodeList& list, bool saveAs, bool& changed) {
    // Example: saving a list whose root has no children returns Empty, unless it is a Save As.
    if (!saveAs && list.root.children.empty()) {
        return SaveStatus::Empty;
    }
    // The root takes the list's name with the file; a failed save leaves it.
    const bool renameRoot = !saveAs && list.root.label == kNoName;
    if (renameRoot) {
        list.root.label = list.name;
    }
    std::error_code error;
    // The error-code form never throws; if the directory cannot be made, the save below fails
    // instead.
    std::filesystem::create_directories(list.directory, error);
    if (!saveCodeList(list, listPath(list.directory, list.name))) {
        if (renameRoot) {
            list.root.label = kNoName;
        }
        return SaveStatus::Failed;
    }
    // changed only ever becomes true here, so across several saves it tells whether any of them
    // wrote a modified list.
    if (list.modified) {
        changed = true;
    }
    list.modified = false;
    return SaveStatus::Saved;
}

std::filesystem::path listPath(std::string_view directory, std::string_view name) {
    // Example: directory "/lists" and name "roads" give "/lists/roads.clt"; the name is not
    // checked for an existing extension.
    return std::filesystem::path(directory) / (std::string(name) + ".clt");
}

}  // namespace tagsmith
