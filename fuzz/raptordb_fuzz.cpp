// A fuzz target for the field-database engine: the input is a set's two data
// files and its point-number index, each of the first two preceded by its
// length (16 bits, little-endian). The set is opened, its chain walked with
// every record's texts and links, its points looked up, one record appended
// and the set closed; then the whole set is converted to raw text lines.
// Bad bytes must give a code, never a crash, a read out of bounds or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database.h"
#include "fuzz_files.h"
#include "raw_text.h"

using fuzz::part;
using fuzz::writeFile;

namespace {

std::filesystem::path g_base;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_base = fuzz::scratchFolder("raptordb") / "FUZZ";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace raptordb;
    std::span<const std::uint8_t> input(data, size);
    writeFile(setFile(g_base, ".DBM"), part(input, true));
    writeFile(setFile(g_base, ".DBC"), part(input, true));
    writeFile(setFile(g_base, ".DPI"), part(input, false));
    const std::uint8_t empty[4] = {0, 0, 0, 0};
    writeFile(setFile(g_base, ".DII"), empty);
    std::filesystem::remove(setFile(g_base, ".DTI"));  // rebuilt at every opening
    writeFile(setFile(g_base, ".DCI"), empty);

    std::unique_ptr<Database> db;
    if (Database::open(g_base, db) != kOk) {
        return 0;
    }
    std::uint32_t address = db->headerAddress();
    std::uint32_t lastPoint = 0;
    for (int steps = 0; address != 0; ++steps) {
        if (steps > 100000) {
            std::abort();  // the chain must lead forward
        }
        Record record;
        if (db->read(address, record) != kOk) {
            break;
        }
        std::vector<RingText> texts;
        (void)db->texts(record, texts);
        for (int field : {6, 23, 25, 46}) {
            std::uint32_t target = 0;
            if (db->link(record, field, target) == kOk && target != 0) {
                std::uint32_t current = 0;
                Record linked;
                if (db->resolve(target, current) == kOk) {
                    (void)db->read(current, linked);
                }
            }
        }
        lastPoint = static_cast<std::uint32_t>(std::strtoul(record.text(20).c_str(), nullptr, 10));
        if (db->next(record, address) != kOk) {
            break;
        }
    }
    std::vector<std::uint32_t> found;
    (void)db->findPoint(lastPoint, 0, found);
    NewRecord point(4);
    point.setText(20, "000000012");
    point.setDouble(33, 1.0);
    point.setDouble(34, 2.0);
    point.setDouble(35, absentDouble());
    point.addText(1, "CODE");
    (void)db->append(point);
    (void)db->close();
    db.reset();

    JobSettings settings{};
    settings.dist_unit = 'F';
    settings.angle_unit = 'G';
    settings.zero_azimuth = 1;
    settings.zero_va = static_cast<std::int32_t>(size % 4);
    settings.ha_raw_data = 0;
    std::size_t lines = 0;
    (void)writeRawLines(settings, g_base.c_str(), [&lines](const std::string& line) {
        lines += line.size() > 0 ? 1 : 0;
        return true;
    });
    return 0;
}
