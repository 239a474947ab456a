// Code list files made byte by byte, independent of the library's writer,
// so that the tests state the format themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tagsmith::test {

class CltBuilder {
  public:
    CltBuilder& number(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    CltBuilder& real(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    CltBuilder& raw(std::string_view data) {
        bytes.append(data);
        return *this;
    }
    // A text with a one-byte length (below 255).
    CltBuilder& text(std::string_view value) {
        bytes.push_back(static_cast<char>(value.size()));
        return raw(value);
    }
    CltBuilder& header(std::string_view signature = "Tagsmith", std::int32_t version = 100,
                       std::int32_t sorted = 0, std::int32_t target = 2) {
        return text(signature).number(version).number(sorted).number(target);
    }
    // A node entry without attributes, every other field zero or empty.
    CltBuilder& node(std::int32_t depth, std::string_view label, std::int32_t type = 0) {
        number(depth).text(label).number(type).text(label).text("").text("").number(0);
        return tail();
    }
    // The fields after the attributes: Chartix kind -1, sizes 1.0.
    CltBuilder& tail() {
        number(-1).text("").number(0).text("").number(0).real(1.0).real(1.0).real(1.0);
        number(0).number(0).number(0);
        for (int i = 0; i < 4; ++i) {
            number(0);
        }
        for (int i = 0; i < 4; ++i) {
            real(0.0);
        }
        for (int i = 0; i < 4; ++i) {
            text("");
        }
        return *this;
    }
    // A node whose single attribute has children nested `levels` deep in
    // all (1: the attribute alone).
    CltBuilder& nestedNode(std::int32_t depth, std::string_view label, int levels) {
        number(depth).text(label).number(0).text(label).text("").text("");
        for (int level = 0; level < levels; ++level) {
            number(1).number(0).text("n").text("").text("").text("v");
        }
        number(0);
        return tail();
    }
    CltBuilder& end() { return number(-1); }

    std::string bytes;
};

}  // namespace tagsmith::test
