// The record schema of a field database: which fields each record type
// holds, in which stored order, with which element size and kind, for the
// two models. Both data files of a set carry the schema of their model as a
// block of 16-bit words behind the file header, with a checksum.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace raptordb {

// The two models and how a data file names them (kind, version).
enum class Model { RaptorA, RaptorB };

struct ModelTag {
    std::uint16_t kind;
    std::uint16_t version;
};
ModelTag modelTag(Model model);

inline constexpr int kTypeCount = 14;   // record types 1 to 14
inline constexpr int kFieldCount = 55;  // fields 0 to 54
inline constexpr int kTextType = 14;    // text records, kept in the second data file

// Field kinds: bit 0 a single value, bit 1 an array (16-bit count and the
// elements), bit 2 a link (record address); bit 8 marks fields that may
// follow an array.
enum FieldKind : std::uint16_t {
    kFixed = 1,
    kArray = 2,
    kLink = 5,
    kFixedAfterArray = 9,
    kArrayAfterArray = 10,
    kLinkAfterArray = 13,
};
inline bool isArray(std::uint16_t kind) {
    return (kind & 2) != 0;
}
inline bool isLink(std::uint16_t kind) {
    return (kind & 4) != 0;
}

struct FieldSpec {
    std::uint16_t field;
    std::uint16_t size;  // bytes of one element
    std::uint16_t kind;
};

class Schema {
  public:
    explicit Schema(Model model);

    Model model() const { return m_model; }
    // The fields of a record type (1 to 14) in stored order; empty for any
    // other type.
    std::span<const FieldSpec> fields(int type) const;
    // The stored position of `field` in `type`, or -1 when the type has none.
    int position(int type, int field) const;
    bool has(int type, int field) const { return position(type, field) >= 0; }

    // The schema block as stored: its words and their bytes (little-endian).
    const std::vector<std::uint16_t>& words() const { return m_words; }
    std::vector<std::uint8_t> bytes() const;
    std::uint16_t checksum() const;

  private:
    Model m_model;
    std::array<std::vector<FieldSpec>, kTypeCount + 1> m_fields;
    std::array<std::array<std::int8_t, kFieldCount>, kTypeCount + 1> m_positions{};
    std::vector<std::uint16_t> m_words;
};

// The schema of a model, built once.
const Schema& schemaOf(Model model);

// The checksum of a schema block as stored (at least two bytes).
std::uint16_t schemaChecksum(std::span<const std::uint8_t> block);

}  // namespace raptordb
