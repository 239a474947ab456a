/*
 * Builds, for each model, the table of fields that record types 1 to 14 hold, and turns it into
 * the stored schema block and its checksum. typeFields gives each type's list, mostly the seven
 * common fields followed by fields of that type. The Schema constructor walks types 1 to 14 once
 * and fills three things in the same pass: the per-type list, a field-to-position table and the
 * word block. schemaOf hands out one Schema per model, so fields, position and bytes all read
 * tables that do not change after construction.
 */
#include "schema.h"

namespace raptordb {

namespace {

using Fields = std::vector<FieldSpec>;

// Fields 0 to 6: length, type and deleted mark, serial number, flags, and
// the previous, next and replacing record of the chain.
Fields common() {
    return {{0, 2, kFixed}, {1, 2, kFixed}, {2, 2, kFixed}, {3, 2, kFixed},
            {4, 4, kLink},  {5, 4, kLink},  {6, 4, kLink}};
}

// head is taken by value, so each call extends its own copy and the list returned by common() is
// never shared between types.
Fields with(Fields head, std::initializer_list<FieldSpec> tail) {
    head.insert(head.end(), tail);
    return head;
}

// The point-number key, the text ring, the reference count: how every
// point record (types 4 to 12) begins after the common fields.
constexpr FieldSpec kKey{20, 1, kArray};
constexpr FieldSpec kTexts{19, 4, kLinkAfterArray};
constexpr FieldSpec kRefs{21, 2, kFixedAfterArray};
constexpr FieldSpec kId{22, 1, kArrayAfterArray};

// The two models differ only in type 13, where RaptorB appends field 28. Type 14 does not carry
// all seven common fields: it keeps 0 to 2 and 5 beside its own fields. A type outside 1 to 14
// gets an empty list.
Fields typeFields(int type, Model model) {
    // d, w and l make an 8-byte value, a 2-byte value and a 4-byte link, all of the kinds marked
    // as following an array, since these fields come after the key array.
    const auto d = [](std::uint16_t field) { return FieldSpec{field, 8, kFixedAfterArray}; };
    const auto w = [](std::uint16_t field) { return FieldSpec{field, 2, kFixedAfterArray}; };
    const auto l = [](std::uint16_t field) { return FieldSpec{field, 4, kLinkAfterArray}; };
    switch (type) {
        case 1:
            return with(common(), {{7, 4, kArray},
                                   {8, 4, kArrayAfterArray},
                                   {9, 2, kArrayAfterArray},
                                   {10, 1, kArrayAfterArray},
                                   {11, 1, kArrayAfterArray},
                                   {12, 1, kArrayAfterArray},
                                   d(13),
                                   d(14),
                                   d(15),
                                   d(16),
                                   w(17),
                                   w(18)});
        case 2:
            return with(common(), {{19, 4, kLink}});
        case 3:
            return with(common(),
                        {kKey,  kTexts, kRefs, kId,   l(23), d(24), l(25),
                         d(26), d(27),  d(28), w(29), w(30), w(31), w(32),
                         d(33), d(34),  d(35), d(36), d(37), d(38), {39, 4, kFixedAfterArray}});
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return with(common(), {kKey, kTexts, kRefs, kId, d(33), d(34), d(35)});
        case 9:
            return with(common(), {kKey, kTexts, kRefs, kId, l(25), d(40), d(41), d(42), d(28),
                                   w(32), w(43)});
        // Types 10 and 11 have no kId, so has(10, 22) and has(11, 22) are false while types 9 and
        // 12 have field 22.
        case 10:
            return with(common(),
                        {kKey, kTexts, kRefs, l(25), d(40), d(41), d(42), d(28), w(32), w(43)});
        case 11:
            return with(common(), {kKey, kTexts, kRefs, l(25), d(40), d(41), d(42), d(28), w(44),
                                   w(45), l(46), w(32), w(43)});
        case 12:
            return with(common(),
                        {kKey, kTexts, kRefs, kId, d(33), d(34), d(35), d(47), d(48), d(49)});
        case 13: {
            Fields fields = with(common(), {{50, 4, kFixed},
                                            {51, 2, kFixed},
                                            {40, 8, kFixed},
                                            {41, 8, kFixed},
                                            {42, 8, kFixed},
                                            {32, 2, kFixed}});
            if (model == Model::RaptorB) {
                fields.push_back({28, 8, kFixed});
            }
            return fields;
        }
        case 14:
            return {{0, 2, kFixed}, {1, 2, kFixed}, {2, 2, kFixed}, {52, 2, kFixed},
                    {5, 4, kLink},  {53, 4, kLink}, {54, 1, kArray}};
        default:
            return {};
    }
}

}  // namespace

ModelTag modelTag(Model model) {
    // RaptorA is tagged kind 1, version 10; any other value, here only RaptorB, gets kind 2,
    // version 0.
    return model == Model::RaptorA ? ModelTag{1, 10} : ModelTag{2, 0};
}

Schema::Schema(Model model) : m_model(model) {
    // The block starts with 14 and 55, then for each type its number, its field count and one
    // (field, size, kind) triple per field. Type 2, with eight fields, adds 2 + 8 × 3 = 26 words.
    m_words = {kTypeCount, kFieldCount};
    // -1 marks a field the type lacks. Row 0 is never filled by the loop, because types start at
    // 1, so it stays all -1.
    for (auto& row : m_positions) {
        row.fill(-1);
    }
    for (int type = 1; type <= kTypeCount; ++type) {
        m_fields[type] = typeFields(type, model);
        m_words.push_back(static_cast<std::uint16_t>(type));
        m_words.push_back(static_cast<std::uint16_t>(m_fields[type].size()));
        for (std::size_t i = 0; i < m_fields[type].size(); ++i) {
            const FieldSpec& spec = m_fields[type][i];
            // The position is the index in stored order. For example, field 33 of type 4 sits at
            // 11, after the seven common fields and key, texts, refs and ID. Type 3 is the longest
            // type, with 28 fields, so every position fits in int8_t.
            m_positions[type][spec.field] = static_cast<std::int8_t>(i);
            m_words.insert(m_words.end(), {spec.field, spec.size, spec.kind});
        }
    }
}

std::span<const FieldSpec> Schema::fields(int type) const {
    if (type < 1 || type > kTypeCount) {
        return {};
    }
    return m_fields[type];
}

int Schema::position(int type, int field) const {
    // A type or field out of range gives -1 instead of indexing outside the tables.
    if (type < 1 || type > kTypeCount || field < 0 || field >= kFieldCount) {
        return -1;
    }
    return m_positions[type][field];
}

std::vector<std::uint8_t> Schema::bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(m_words.size() * 2);
    // Each word is written low byte first, so the block is twice the word count in bytes.
    for (std::uint16_t word : m_words) {
        out.push_back(static_cast<std::uint8_t>(word & 0xFF));
        out.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return out;
}

std::uint16_t Schema::checksum() const {
    return schemaChecksum(bytes());
}

// Both schemas are function-local statics built on the first call, and C++ makes that
// initialisation thread-safe. Every later call returns the same objects.
const Schema& schemaOf(Model model) {
    static const Schema a(Model::RaptorA);
    static const Schema b(Model::RaptorB);
    return model == Model::RaptorA ? a : b;
}

// Fewer than two bytes give 0. The first two bytes form the start value, high byte first. Each
// later byte then runs eight rounds: shift left, OR in that byte's 0x80 bit, XOR 0x8005, keep 16
// bits. Starting from 1 with that bit clear, the rounds give 0x8007, then 0x800B.
std::uint16_t schemaChecksum(std::span<const std::uint8_t> block) {
    if (block.size() < 2) {
        return 0;
    }
    unsigned v = block[0] * 256u + block[1];
    for (std::size_t i = 2; i < block.size(); ++i) {
        const unsigned high = block[i] & 0x80u;
        for (int bit = 0; bit < 8; ++bit) {
            v = (((v << 1) | high) ^ 0x8005u) & 0xFFFFu;
        }
    }
    return static_cast<std::uint16_t>(v);
}

}  // namespace raptordb
