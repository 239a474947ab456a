// A fuzz target for the pre-installed set library: the input is a set's
// job header, raw lines, point records and point index, each preceded by
// its length (16 bits, little-endian), and its code index (the rest). The
// set is read as raw text, both indexes are walked and changed in memory,
// and two coordinate lines are entered into the set through the export.
// Bad bytes must give a code, never a crash, a read out of bounds or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "page_index.h"
#include "prelink/prelink.h"

using fuzz::part;
using fuzz::writeFile;

namespace {

std::filesystem::path g_base;

std::filesystem::path member(const char* extension) {
    std::filesystem::path path = g_base;
    path += extension;
    return path;
}

// Walks an index over the records and takes every second key out and in
// again, as an export that changes codes does.
void walk(std::span<const std::uint8_t> bytes, const std::vector<std::uint8_t>& records,
          prelink::PageIndex::Kind kind) {
    using prelink::PageIndex;
    const prelink::KeySource keys{&records, kind == PageIndex::Names ? 2u : 42u,
                                  kind == PageIndex::Names ? 16u : 24u};
    if (records.size() < 16 || (records.size() - 16) % 70 != 0) {
        return;
    }
    std::optional<PageIndex> index;
    if (PageIndex::parse(bytes, kind, keys, index) != PageIndex::Read::Ok) {
        return;
    }
    const std::vector<std::uint32_t> all = index->records();
    for (std::size_t i = 0; i < all.size(); i += 2) {
        if (!index->remove(all[i]) || index->insert(all[i]) == PageIndex::Insert::Full) {
            std::abort();  // a key taken out of a sound index goes back in
        }
        (void)index->find(keys.key(all[i]));
    }
    (void)index->serialize();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_base = fuzz::scratchFolder("prelink") / "FUZZ";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    const auto qjb = part(input, true);
    const auto qrw = part(input, true);
    const auto qcd = part(input, true);
    const auto qcp = part(input, true);
    const auto qcc = part(input, false);
    writeFile(member(".QJB"), qjb);
    writeFile(member(".QRW"), qrw);
    writeFile(member(".QCD"), qcd);
    writeFile(member(".QCP"), qcp);
    writeFile(member(".QCC"), qcc);

    PreSettings settings{};
    std::vector<char> slots(64 * 256);
    (void)PreToIntByPtr(&settings, g_base.c_str(), 64, slots.data());
    int count = 0;
    (void)GetRecCount(g_base.c_str(), &count);

    const std::vector<std::uint8_t> records(qcd.begin(), qcd.end());
    walk(qcp, records, prelink::PageIndex::Names);
    walk(qcc, records, prelink::PageIndex::Codes);

    PreSettings s{};
    s.dist_unit = settings.dist_unit != 0 ? settings.dist_unit : 'M';
    s.angle_unit = 'D';
    s.scale_factor = 1.0f;
    char lines[2 * 256] = {};
    std::strcpy(lines, "UP,FUZZ1,,1.5,2.5,3.5,CODE");
    std::strcpy(lines + 256, "UP,FUZZ2,,,,-999999,OTHER");
    (void)IntToPreByPtr(&s, lines, nullptr, 2, 0, g_base.c_str(), 1);
    return 0;
}
