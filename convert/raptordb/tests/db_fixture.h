// What the field-database tests share: a set in a temporary folder with a
// fixed creation stamp, the bytes of its files, hex dumps that read as the
// layout, and the records the writers make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "linvale/test/scratch.h"

namespace raptordb::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// "00 01 ff" for bytes [from, from + n).
inline std::string hex(const Bytes& bytes, std::size_t from = 0, std::size_t n = SIZE_MAX) {
    std::string out;
    for (std::size_t i = from; i < bytes.size() && i - from < n; ++i) {
        char cell[4];
        std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
        if (!out.empty()) {
            out += ' ';
        }
        out += cell;
    }
    return out;
}

// Words of a hex dump written with spaces anywhere: "0100 0900" == "01 00 09 00".
inline std::string dump(std::string text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\n') {
            digits += c;
        }
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        if (!out.empty()) {
            out += ' ';
        }
        out += digits.substr(i, 2);
    }
    return out;
}

inline std::string asciiHex(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        char cell[3];
        std::snprintf(cell, sizeof cell, "%02x", c);
        out += cell;
    }
    return out;
}

inline void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}
inline std::uint16_t get16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The record area of a data file of the model: behind the header, the
// schema, the file table and the index directory.
inline std::size_t recordArea(Model model) {
    return 8 + 2 * schemaOf(model).words().size() + 2 + 512;
}

// A UP record as the coordinate writers make it.
inline NewRecord upRecord(std::uint32_t point, double northing, double easting, double elevation,
                          std::string_view code = {}, std::string_view id = {}) {
    NewRecord record(4);
    char key[16];
    std::snprintf(key, sizeof key, "%09u", point);
    record.setText(20, key);
    if (!id.empty()) {
        record.setText(22, id);
    }
    record.setDouble(33, northing);
    record.setDouble(34, easting);
    record.setDouble(35, elevation);
    if (!code.empty()) {
        record.addText(1, code);
    }
    return record;
}

class DatabaseTest : public ::testing::Test {
  protected:
    std::filesystem::path base(std::string_view name = "SITE") const { return m_dir / name; }
    std::filesystem::path file(std::string_view ext, std::string_view name = "SITE") const {
        return setFile(base(name), ext);
    }
    std::unique_ptr<Database> create(Model model = Model::RaptorA, std::string_view name = "SITE") {
        std::unique_ptr<Database> db;
        EXPECT_EQ(Database::create(base(name), model, "", "", "", db), kOk);
        return db;
    }
    std::unique_ptr<Database> open(std::string_view name = "SITE") {
        std::unique_ptr<Database> db;
        EXPECT_EQ(Database::open(base(name), db), kOk);
        return db;
    }
    // Every record of the chain after the header.
    static std::vector<Record> chain(const Database& db) {
        std::vector<Record> records;
        Record record;
        std::uint32_t address = db.headerAddress();
        while (address != 0) {
            EXPECT_EQ(db.read(address, record), kOk);
            if (address != db.headerAddress()) {
                records.push_back(record);
            }
            if (db.next(record, address) != kOk) {
                ADD_FAILURE() << "the chain breaks";
                break;
            }
        }
        return records;
    }

    linvale::test::TempDir m_dir;
    linvale::test::ScopedEnv m_env{{"SOURCE_DATE_EPOCH", "1000000000"}};
};

}  // namespace raptordb::test
