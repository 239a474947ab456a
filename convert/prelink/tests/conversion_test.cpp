// The conversion through the library's exports: the job header both ways,
// a set read as raw text, coordinates written into new and existing sets,
// and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bytes.h"
#include "linvale/test/scratch.h"
#include "prelink/prelink.h"

namespace prelink {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Reads a whole file; a missing file gives no bytes.
Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's contents, creating the file if needed.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void writeText(const fs::path& path, const std::string& text) {
    writeBytes(path, Bytes(text.begin(), text.end()));
}

std::string readText(const fs::path& path) {
    const Bytes bytes = fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A job header as the instrument writes it.
Bytes header(int distance = 0, int angle = 0, int va = 0, double factor = 1.0, int cr = 0,
             double coefficient = 0.132, int order = 0, int azimuth = 0) {
    // 702 bytes: version text at 0, a timestamp at 4 and a title at 18. The setting bytes start at
    // 256, with the coefficient as a double at 266 and the scale factor as one at 275. The A, B
    // and C bytes come back as value_a 7, value_b 5 and value_c 9.
    Bytes b(702, 0);
    std::memcpy(b.data(), "2.00", 4);
    std::memcpy(b.data() + 4, "20260102030405", 14);
    std::memcpy(b.data() + 18, "Road works", 10);
    b[256] = static_cast<std::uint8_t>(azimuth);
    b[257] = static_cast<std::uint8_t>(distance);
    b[258] = static_cast<std::uint8_t>(angle);
    b[259] = 1;
    b[260] = static_cast<std::uint8_t>(order);
    b[261] = 5;  // B
    b[262] = 7;  // A
    b[263] = static_cast<std::uint8_t>(va);
    b[264] = 1;
    b[265] = static_cast<std::uint8_t>(cr);
    putF64(b.data() + 266, coefficient);
    b[274] = 9;  // C
    putF64(b.data() + 275, factor);
    b[283] = 1;
    return b;
}

Bytes rawLines(const std::vector<std::string>& lines) {
    Bytes out;
    for (const std::string& line : lines) {
        std::string padded = line;
        // Each line is padded with spaces or cut to 104 characters and ends in CRLF, giving the
        // 106-byte lines of a .QRW.
        padded.resize(104, ' ');
        padded += "\r\n";
        out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
}

// As the imports below show, flags bit 0 carries northing and easting and bit 1 the elevation. So
// 3 has both, 1 drops the elevation and 2 the position; deleted puts '*' at byte 68.
struct Point {
    std::string code = "UP";
    std::string name;
    double n = 0, e = 0, z = 0;
    std::string feature;
    std::uint16_t flags = 3;
    bool deleted = false;
};

// A 16-byte header starting "QCD20", then 70-byte records: code at 0, name at 2 (cut to 16 bytes),
// northing, easting and elevation as doubles at 18, 26 and 34, feature at 42 and flags at 66. The
// code needs at least two characters.
Bytes coordinateFile(const std::vector<Point>& points) {
    Bytes out(16, 0);
    std::memcpy(out.data(), "QCD20", 5);
    for (const Point& p : points) {
        Bytes r(70, 0);
        std::memcpy(r.data(), p.code.data(), 2);
        std::memcpy(r.data() + 2, p.name.data(), std::min<std::size_t>(p.name.size(), 16));
        putF64(r.data() + 18, p.n);
        putF64(r.data() + 26, p.e);
        putF64(r.data() + 34, p.z);
        std::memcpy(r.data() + 42, p.feature.data(), p.feature.size());
        putU16(r.data() + 66, p.flags);
        r[68] = p.deleted ? '*' : 0;
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Settings a new set accepts: metres, DDDMMSS angles, factor 1 and coefficient 0.132, with both
// adjustments off.
PreSettings metres() {
    PreSettings s{};
    s.dist_unit = 'M';
    s.angle_unit = 'D';
    s.scale_factor = 1.0f;
    s.cr_coefficient = 0.132f;
    return s;
}

class Conversion : public ::testing::Test {
  protected:
    linvale::test::TempDir dir;
    // SOURCE_DATE_EPOCH and UTC set the time that exports stamp into new sets; the header and
    // comment checks below compare against it.
    linvale::test::ScopedEnv time{{"SOURCE_DATE_EPOCH", "1767236645"}, {"TZ", "UTC"}};
    // The base has no extension; the members are named or found as ROAD.QJB and so on.
    std::string base = (dir / "ROAD").string();

    void makeSet(const Bytes& qjb, const std::vector<std::string>& raw,
                 const std::vector<Point>& points) {
        // Writes only the three members a reader needs, with no index files.
        writeBytes(dir / "ROAD.QJB", qjb);
        writeBytes(dir / "ROAD.QRW", rawLines(raw));
        writeBytes(dir / "ROAD.QCD", coordinateFile(points));
    }

    int import(std::vector<std::string>& lines, PreSettings* settings = nullptr) {
        PreSettings s{};
        const fs::path out = dir / "out.raw";
        // Settings read from the header go into *settings, or into a local one when none is given.
        const int code =
            PreToIntByFile(settings != nullptr ? settings : &s, base.c_str(), out.c_str());
        lines.clear();
        const std::string text = readText(out);
        // Splits the output at each CRLF. A failed conversion that leaves no out.raw gives no
        // lines.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return code;
    }

    int exportLines(const std::vector<std::string>& lines, const PreSettings& s,
                    const std::string& target, const char* raw = nullptr) {
        std::string text;
        for (const std::string& line : lines) {
            // Each coordinate line gets a CRLF ending before the file is converted into the set at
            // target, with raw lines taken from the file raw when it is given.
            text += line + "\r\n";
        }
        writeText(dir / "coords.txt", text);
        return IntToPreByFile(&s, (dir / "coords.txt").c_str(), raw, target.c_str(), 1);
    }

    std::vector<Bytes> setFiles(const std::string& name = "ROAD") {
        std::vector<Bytes> files;
        // The five members in a fixed order, empty for any that is missing, so sets can be
        // compared before and after.
        for (const char* ext : {".QJB", ".QRW", ".QCD", ".QCP", ".QCC"}) {
            files.push_back(fileBytes(dir / (name + ext)));
        }
        return files;
    }
};

TEST_F(Conversion, TheHeaderFieldsBecomeSettings) {
    struct Case {
        Bytes qjb;
        char dist, angle;
        int va, scale;
        float factor;
        int cr;
        float coefficient;
        int order, azimuth;
    };
    // Distance bytes 0, 1 and 2 read as M, N and F, and angle bytes as D, G and M. Vertical bytes
    // 1 and 2 become zero_va 2 and 3, and 7 becomes 0. A factor of 1.000009 reads as no scale
    // adjustment with factor 1, while 1.00001 turns the adjustment on.
    const std::vector<Case> cases = {
        {header(0, 0, 0, 1.0, 0, 0.132, 0, 0), 'M', 'D', 0, 0, 1.0f, 0, 0.132f, 0, 0},
        {header(1, 1, 1, 0.9996, 1, 0.2, 1, 1), 'N', 'G', 2, 1, 0.9996f, 1, 0.2f, 1, 1},
        {header(2, 2, 2, 1.000009, 0, 0.132, 0, 0), 'F', 'M', 3, 0, 1.0f, 0, 0.132f, 0, 0},
        {header(0, 0, 7, 1.00001, 0, 0.132, 0, 0), 'M', 'D', 0, 1, 1.00001f, 0, 0.132f, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case overwrites the set with its own header and no lines or points, then reads the
        // settings back.
        makeSet(c.qjb, {}, {});
        PreSettings s{};
        std::vector<std::string> lines;
        ASSERT_EQ(import(lines, &s), 0);
        EXPECT_EQ(s.dist_unit, c.dist);
        EXPECT_EQ(s.angle_unit, c.angle);
        EXPECT_EQ(s.zero_va, c.va);
        EXPECT_EQ(s.scale_adjust, c.scale);
        EXPECT_FLOAT_EQ(s.scale_factor, c.factor);
        EXPECT_EQ(s.cr_adjust, c.cr);
        EXPECT_FLOAT_EQ(s.cr_coefficient, c.coefficient);
        EXPECT_EQ(s.coord_order, c.order);
        EXPECT_EQ(s.zero_azimuth, c.azimuth);
        EXPECT_EQ(s.value_a, 7);
        EXPECT_EQ(s.value_b, 5);
        EXPECT_EQ(s.value_c, 9);
        EXPECT_EQ(s.coords_only, 0);
        int field = -1;
        EXPECT_EQ(GetPointField(base.c_str(), &field), 0);
        EXPECT_EQ(field, 1);
    }
}

TEST_F(Conversion, SettingsBecomeTheHeaderFields) {
    struct Case {
        char dist, angle;
        int va, scale;
        float factor;
        int cr;
        float coefficient;
        int order, azimuth;
        int distByte, angleByte, vaByte;
        double storedFactor;
    };
    // The first case's 1.05 is stored as 1.0 because scale_adjust is off; otherwise the float
    // factor is stored widened to double. Vertical 2 is written as byte 1, the reverse of reading.
    const std::vector<Case> cases = {
        {'M', 'D', 0, 0, 1.05f, 0, 0.132f, 0, 0, 0, 0, 0, 1.0},
        {'N', 'G', 2, 1, 0.9996f, 1, 0.2f, 1, 1, 1, 1, 1, static_cast<double>(0.9996f)},
        {'F', 'M', 0, 1, 1.1f, 1, 0.132f, 0, 1, 2, 2, 0, static_cast<double>(1.1f)},
    };
    int n = 0;
    for (const Case& c : cases) {
        PreSettings s{};
        s.dist_unit = c.dist;
        s.angle_unit = c.angle;
        s.zero_va = c.va;
        s.scale_adjust = static_cast<std::int16_t>(c.scale);
        s.scale_factor = c.factor;
        s.cr_adjust = static_cast<std::int16_t>(c.cr);
        s.cr_coefficient = c.coefficient;
        s.coord_order = c.order;
        s.zero_azimuth = c.azimuth;
        // A fresh set name per case, so each export creates a new set rather than updating the
        // previous one.
        const std::string name = "SET" + std::to_string(n++);
        ASSERT_EQ(exportLines({"UP,A1,,1,2,3,X"}, s, (dir / name).string()), 0);
        const Bytes b = fileBytes(dir / (name + ".QJB"));
        ASSERT_EQ(b.size(), 702u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "2.00");
        // The set clock of the fixture gives this timestamp, not the current time.
        EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 18), "20260101030405");
        EXPECT_EQ(std::string(getText(b.data() + 130, 32)), "Pre-installed Software V1.10");
        EXPECT_EQ(std::string(getText(b.data() + 162, 16)), "VX-J/VX-K/VX-L");
        EXPECT_EQ(b[256], c.azimuth);
        EXPECT_EQ(b[257], c.distByte);
        EXPECT_EQ(b[258], c.angleByte);
        EXPECT_EQ(b[259], 1);
        EXPECT_EQ(b[260], c.order);
        EXPECT_EQ(b[263], c.vaByte);
        EXPECT_EQ(b[264], 1);
        EXPECT_EQ(b[265], c.cr);
        EXPECT_EQ(getF64(b.data() + 266), static_cast<double>(c.coefficient));
        EXPECT_EQ(getF64(b.data() + 275), c.storedFactor);
        EXPECT_EQ(b[283], 1);
        // Byte 18, where the title sits, and bytes 178 and 284 stay zero in a new header.
        for (std::size_t at : {std::size_t{18}, std::size_t{178}, std::size_t{284}}) {
            EXPECT_EQ(b[at], 0) << at;
        }
        // And back.
        PreSettings back{};
        std::vector<std::string> lines;
        base = (dir / name).string();
        ASSERT_EQ(import(lines, &back), 0);
        EXPECT_EQ(back.dist_unit, c.dist);
        EXPECT_EQ(back.angle_unit, c.angle);
        EXPECT_EQ(back.zero_va, c.va);
        EXPECT_EQ(back.scale_adjust, c.scale);
        // With the adjustment off, the factor reads back as 1 whatever was set.
        EXPECT_EQ(back.scale_factor, c.scale != 0 ? c.factor : 1.0f);
        EXPECT_EQ(back.cr_coefficient, c.coefficient);
        EXPECT_EQ(back.coord_order, c.order);
        EXPECT_EQ(back.zero_azimuth, c.azimuth);
    }
}

TEST_F(Conversion, ImportPutsThePointsBeforeTheFirstLineThatIsNoComment) {
    // Two leading comments come before the station line, so the points go between them.
    makeSet(header(),
            {"CO,Quarn Raw Data Format V2.00", "CO,second", "ST,S1,,B1,,1.5,0.0000",
             "CO,after the station", "SS,P9,,1.6,90.0000,90.0000,12.3400,TREE"},
            {{"UP", "CP1", 100.5, 200.25, 10.125, "MON"},
             {"UC", "CP2", 1, 2, 3, "", 3},
             {"UP", "GONE", 1, 2, 3, "", 3, true},
             {"XX", "OTHER", 1, 2, 3, "", 3},
             {"UP", "FLAT", 5, 6, 7, "", 1},
             {"UP", "HIGH", 5, 6, 7, "", 2}});
    std::vector<std::string> lines;
    ASSERT_EQ(import(lines), 0);
    // GONE is deleted and OTHER has code XX, so neither appears. FLAT (flags 1) prints elevation
    // 0, and HIGH (flags 2) prints northing and easting 0. Values print with four decimals.
    const std::vector<std::string> expected = {
        "CO,Quarn Raw Data Format V2.00",
        "CO,second",
        "UP,CP1,,100.5000,200.2500,10.1250,MON",
        "UC,CP2,,1.0000,2.0000,3.0000,",
        "UP,FLAT,,5.0000,6.0000,0.0000,",
        "UP,HIGH,,0.0000,0.0000,7.0000,",
        "ST,S1,,B1,,1.5,0.0000",
        "CO,after the station",
        "SS,P9,,1.6,90.0000,90.0000,12.3400,TREE",
    };
    EXPECT_EQ(lines, expected);
    int count = 0;
    EXPECT_EQ(GetRecCount(base.c_str(), &count), 0);
    EXPECT_EQ(count, 5 + 5);  // lines, and UP/UC records with the deleted one
}

TEST_F(Conversion, ImportOfOnlyCommentsEndsWithThePointsAndReadsEastingFirstForENZ) {
    std::vector<std::string> comments;
    for (int i = 0; i < 14; ++i) {
        comments.push_back("CO,header " + std::to_string(i));
    }
    // The header's order byte 1 puts the easting before the northing: A, stored with northing 1
    // and easting 2, prints as "2.0000,1.0000".
    makeSet(
        header(0, 0, 0, 1.0, 0, 0.132, 1), comments,
        {{"UP", "A", 1, 2, 3, ""}, {"UP", "B", 4, 5, 6, ""}, {"UP", "C", 7, 8, 9, "", 3, true}});
    std::vector<std::string> lines;
    ASSERT_EQ(import(lines), 0);
    // Fourteen comments and two points: the deleted C is left out, and with no non-comment line
    // the points come last.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[13], "CO,header 13");
    EXPECT_EQ(lines[14], "UP,A,,2.0000,1.0000,3.0000,");
    EXPECT_EQ(lines[15], "UP,B,,5.0000,4.0000,6.0000,");

    // The same into line slots; too few slots is -12 with the first ones filled.
    std::vector<char> slots(16 * 256, 'x');
    PreSettings s{};
    // Each slot is 256 bytes, and a line is written there with its CRLF and a terminating zero.
    ASSERT_EQ(PreToIntByPtr(&s, base.c_str(), 16, slots.data()), 0);
    EXPECT_STREQ(slots.data() + 14 * 256, "UP,A,,2.0000,1.0000,3.0000,\r\n");
    // The last byte of the final slot, prefilled with 'x', comes back zero.
    EXPECT_EQ(slots[15 * 256 + 255], '\0');
    EXPECT_EQ(PreToIntByPtr(&s, base.c_str(), 15, slots.data()), PRE_ERR_SLOTS);
}

TEST_F(Conversion, ReadersRefuseShortDamagedAndUnknownSets) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        int expected;
    };
    // Each case starts from a fresh set of three comments and two points, then removes or damages
    // one member.
    const std::vector<Case> cases = {
        {"no header", [](const fs::path& d) { fs::remove(d / "ROAD.QJB"); }, PRE_ERR_OPEN},
        {"no raw lines", [](const fs::path& d) { fs::remove(d / "ROAD.QRW"); }, PRE_ERR_OPEN},
        {"no records", [](const fs::path& d) { fs::remove(d / "ROAD.QCD"); }, PRE_ERR_OPEN},
        {"short header", [](const fs::path& d) { fs::resize_file(d / "ROAD.QJB", 701); },
         PRE_ERR_READ},
        {"version 3",
         [](const fs::path& d) {
             writeBytes(d / "ROAD.QJB", [] {
                 Bytes b = header();
                 b[0] = '3';
                 return b;
             }());
         },
         PRE_ERR_VERSION},
        {"distance byte 3", [](const fs::path& d) { writeBytes(d / "ROAD.QJB", header(3)); },
         PRE_ERR_READ},
        {"angle byte 3", [](const fs::path& d) { writeBytes(d / "ROAD.QJB", header(0, 3)); },
         PRE_ERR_READ},
        {"factor not a number",
         [](const fs::path& d) { writeBytes(d / "ROAD.QJB", header(0, 0, 0, std::nan(""))); },
         PRE_ERR_READ},
        {"part of a raw line",
         [](const fs::path& d) { fs::resize_file(d / "ROAD.QRW", 106 * 2 + 50); }, PRE_ERR_READ},
        {"part of a record",
         [](const fs::path& d) { fs::resize_file(d / "ROAD.QCD", 16 + 70 + 69); }, PRE_ERR_READ},
        {"records without their header",
         [](const fs::path& d) { fs::resize_file(d / "ROAD.QCD", 10); }, PRE_ERR_READ},
    };
    for (const Case& c : cases) {
        makeSet(header(), {"CO,a", "CO,b", "CO,c"},
                {{"UP", "A", 1, 2, 3, ""}, {"UP", "B", 1, 2, 3, ""}});
        c.damage(dir.path());
        std::vector<std::string> lines;
        EXPECT_EQ(import(lines), c.expected) << c.what;
        // A refused import leaves no output file behind.
        EXPECT_FALSE(fs::exists(dir / "out.raw")) << c.what;
        std::vector<char> slots(10 * 256);
        PreSettings s{};
        // Reading into slots is refused with the same code.
        EXPECT_EQ(PreToIntByPtr(&s, base.c_str(), 10, slots.data()), c.expected) << c.what;
        // Counting reads the header's version, not its units.
        int count = 0;
        const bool units = std::string(c.what).find("byte") != std::string::npos ||
                           std::string(c.what).find("factor") != std::string::npos;
        EXPECT_EQ(GetRecCount(base.c_str(), &count), units ? 0 : c.expected) << c.what;
    }
}

TEST_F(Conversion, TheRawOutputThatCannotBeMadeOrWritten) {
    makeSet(header(), {"CO,a"}, {{"UP", "A", 1, 2, 3, ""}});
    PreSettings s{};
    // A missing folder means the output cannot be created. Where /dev/full exists, it opens but
    // refuses every write.
    EXPECT_EQ(PreToIntByFile(&s, base.c_str(), (dir / "no" / "out.raw").c_str()),
              PRE_ERR_RAW_CREATE);
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(PreToIntByFile(&s, base.c_str(), "/dev/full"), PRE_ERR_RAW_WRITE);
    }
}

TEST_F(Conversion, MembersAreFoundWithoutRegardToCase) {
    // The members are in lower and mixed case while the base is "road"; findMember locates each of
    // them.
    writeBytes(dir / "road.qjb", header());
    writeBytes(dir / "Road.Qrw", rawLines({"CO,x"}));
    writeBytes(dir / "road.QCD", coordinateFile({{"UP", "A", 1, 2, 3, ""}}));
    std::vector<std::string> lines;
    base = (dir / "road").string();
    ASSERT_EQ(import(lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"CO,x", "UP,A,,1.0000,2.0000,3.0000,"}));
}

TEST_F(Conversion, ANewSetHasAllFiveFilesAndASecondExportUpdatesInPlace) {
    const std::string target = (dir / "road").string();
    // P2's third field is 7 and its elevation -999999, read as no value. P3 has spaces around its
    // name and feature and no northing or easting.
    ASSERT_EQ(exportLines({"UP,P1,,100.123456789,200.5,10,TREE", "UP,P2,7,1,2,-999999.000000000,",
                           "UP, P3 ,,,,5, FENCE "},
                          metres(), target),
              0);
    for (const char* ext : {".QJB", ".QRW", ".QCD", ".QCP", ".QCC"}) {
        EXPECT_TRUE(fs::exists(dir / (std::string("ROAD") + ext))) << ext;
    }
    Bytes qcd = fileBytes(dir / "ROAD.QCD");
    // Three 70-byte records after the 16-byte header, in the order given.
    ASSERT_EQ(qcd.size(), 16u + 3 * 70);
    EXPECT_EQ(std::string(qcd.begin(), qcd.begin() + 5), "QCD20");
    const std::uint8_t* p2 = qcd.data() + 16 + 70;
    EXPECT_EQ(std::string(getText(p2 + 2, 16)), "P2");
    EXPECT_EQ(getU16(p2 + 66), 1);  // the no-value elevation is absent
    EXPECT_EQ(getF64(p2 + 34), 0.0);
    const std::uint8_t* p3 = qcd.data() + 16 + 140;
    EXPECT_EQ(std::string(getText(p3 + 2, 16)), "P3");
    EXPECT_EQ(std::string(getText(p3 + 42, 24)), "FENCE");
    EXPECT_EQ(getU16(p3 + 66), 2);
    // The northing is stored at full precision; the import below prints it rounded to 100.1235.
    EXPECT_EQ(getF64(qcd.data() + 16 + 18), 100.123456789);

    // The raw file: fourteen header comments of 106 bytes.
    const Bytes qrw = fileBytes(dir / "ROAD.QRW");
    // A new set has only the 14 header comments as raw lines, with no observations.
    ASSERT_EQ(qrw.size(), 14u * 106);
    std::vector<std::string> lines;
    base = target;
    ASSERT_EQ(import(lines), 0);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "CO,Quarn Raw Data Format V2.00");
    // The second comment is the whole base path in capitals, folder included; the substr(0, 0)
    // adds nothing.
    EXPECT_EQ(
        lines[1], "CO," + (dir / "ROAD").string().substr(0, 0) + [&] {
            std::string upper = (dir / "road").string();
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return upper;
        }());
    EXPECT_EQ(lines[2], "CO,Description:");
    EXPECT_EQ(lines[5], "CO,Software: Pre-installed Software V1.10");
    EXPECT_EQ(lines[7], "CO,Dist Units: Metres");
    EXPECT_EQ(lines[8], "CO,Angle Units: DDDMMSS");
    EXPECT_EQ(lines[12], "CO,HA Raw data: Azimuth");
    // The creation line uses the set clock of the fixture.
    EXPECT_EQ(lines[13], "CO, ROAD <JOB> Created 01-Jan-2026 03:04:05");
    EXPECT_EQ(lines[14], "UP,P1,,100.1235,200.5000,10.0000,TREE");
    EXPECT_EQ(lines[16], "UP,P3,,0.0000,0.0000,5.0000,FENCE");

    // Again with a changed point and a new one: same record numbers, one more record.
    ASSERT_EQ(exportLines({"UP,P2,,11,22,33,WALL", "UP,P4,,4,4,4,"}, metres(), target), 0);
    qcd = fileBytes(dir / "ROAD.QCD");
    // P4 is appended as a fourth record, and P1 and P3, absent from this export, stay.
    ASSERT_EQ(qcd.size(), 16u + 4 * 70);
    p2 = qcd.data() + 16 + 70;
    EXPECT_EQ(std::string(getText(p2 + 2, 16)), "P2");
    EXPECT_EQ(getF64(p2 + 18), 11.0);
    // Flags 3: both position and elevation are now present.
    EXPECT_EQ(getU16(p2 + 66), 3);
    EXPECT_EQ(std::string(getText(p2 + 42, 24)), "WALL");
}

TEST_F(Conversion, AnExistingSetKeepsItsObservationsAndProtectedRecords) {
    ASSERT_EQ(exportLines({"UP,KEEP,,1,1,1,", "UP,MOVE,,2,2,2,"}, metres(), base), 0);
    // The instrument records its observations, and one record is protected.
    writeBytes(dir / "ROAD.QRW",
               rawLines({"CO,old header", "CO,old header 2", "ST,S1,,B1,,1.5,0.0000",
                         "UP,X,,1,2,3,", "SS,P9,,1.6,90.0000,90.0000,12.3400,TREE", "CO,a note"}));
    Bytes qcd = fileBytes(dir / "ROAD.QCD");
    // KEEP is the first record; 3 | 8 keeps its position and elevation bits and adds 8.
    putU16(qcd.data() + 16 + 66, 3 | 8);
    writeBytes(dir / "ROAD.QCD", qcd);
    // A leftover ROAD.QR~ that the export is expected to remove.
    writeBytes(dir / "ROAD.QR~", {1});
    ASSERT_EQ(exportLines({"UP,KEEP,,9,9,9,NEW", "UP,MOVE,,8,8,8,"}, metres(), base), 0);
    qcd = fileBytes(dir / "ROAD.QCD");
    // KEEP keeps its old northing 1 and its empty feature despite the new values, while MOVE takes
    // 8.
    EXPECT_EQ(getF64(qcd.data() + 16 + 18), 1.0);
    EXPECT_EQ(std::string(getText(qcd.data() + 16 + 42, 24)), "");
    EXPECT_EQ(getF64(qcd.data() + 16 + 70 + 18), 8.0);
    EXPECT_FALSE(fs::exists(dir / "ROAD.QR~"));

    std::vector<std::string> lines;
    ASSERT_EQ(import(lines), 0);
    // 14 new header comments replace the old ones, then come KEEP and MOVE, then the station, the
    // side shot and the note; the raw UP line is not kept.
    ASSERT_EQ(lines.size(), 14u + 2 + 3);
    EXPECT_EQ(lines[14], "UP,KEEP,,1.0000,1.0000,1.0000,");
    EXPECT_EQ(lines[16], "ST,S1,,B1,,1.5,0.0000");
    EXPECT_EQ(lines[17], "SS,P9,,1.6,90.0000,90.0000,12.3400,TREE");
    EXPECT_EQ(lines[18], "CO,a note");
}

TEST_F(Conversion, RawLinesFollowTheHeaderAsFixedLines) {
    // Two leading comments, then five lines, the last two being 110 characters long and 104
    // characters ending in LF only.
    writeText(dir / "job.raw",
              "CO,leading\r\nCO,leading 2\r\nST,S1,,B1,,1.5,0.0000\r\nUP,X,,1,2,3,\r\n"
              "CO,later\r\n" +
                  std::string(110, 'L') + "\r\n" + std::string(104, 'K') + "\n");
    const std::string target = (dir / "JOB").string();
    ASSERT_EQ(exportLines({"UP,A,,1,2,3,"}, metres(), target, (dir / "job.raw").c_str()), 0);
    const Bytes qrw = fileBytes(dir / "JOB.QRW");
    // Four of the five lines after the leading comments follow the 14 header comments, each in a
    // 106-byte slot.
    ASSERT_EQ(qrw.size(), (14u + 4) * 106);
    const std::string text(qrw.begin(), qrw.end());
    EXPECT_EQ(text.substr(14 * 106, 106), "ST,S1,,B1,,1.5,0.0000" + std::string(83, ' ') + "\r\n");
    // A line longer than 104 characters fills all 106 bytes and gets no CRLF.
    EXPECT_EQ(text.substr(16 * 106, 106), std::string(106, 'L'));
    // A line ending in LF alone is written with CRLF.
    EXPECT_EQ(text.substr(17 * 106, 106), std::string(104, 'K') + "\r\n");

    // Coordinates only: no raw lines, result 1000.
    PreSettings s = metres();
    s.coords_only = 1;
    const std::string other = (dir / "ONLY").string();
    EXPECT_EQ(exportLines({"UP,A,,1,2,3,"}, s, other, (dir / "job.raw").c_str()),
              PRE_COORDINATES_ONLY);
    // The coordinates-only set still gets its 14 header comments but none of the raw lines.
    EXPECT_EQ(fs::file_size(dir / "ONLY.QRW"), 14u * 106);
}

TEST_F(Conversion, HeaderCommentsOfALongBaseAreCutToTheLineWidth) {
    // Two 60-character folders make the base path longer than a 104-character line.
    const fs::path deep = dir / std::string(60, 'f') / std::string(60, 'g');
    fs::create_directories(deep);
    const std::string target = (deep / "road").string();
    ASSERT_EQ(exportLines({"UP,A,,1,2,3,"}, metres(), target), 0);
    const Bytes qrw = fileBytes(deep / "ROAD.QRW");
    ASSERT_EQ(qrw.size(), 14u * 106);
    for (std::size_t line = 0; line < 14; ++line) {
        EXPECT_EQ(qrw[line * 106 + 104], '\r') << line;
        EXPECT_EQ(qrw[line * 106 + 105], '\n') << line;
    }
}

TEST_F(Conversion, RefusedExportsLeaveTheSetAsItWas) {
    const std::string target = (dir / "ROAD").string();
    ASSERT_EQ(exportLines({"UP,A,,1,2,3,", "UP,B,,4,5,6,"}, metres(), target), 0);
    // The deleted mark on B.
    Bytes qcd = fileBytes(dir / "ROAD.QCD");
    qcd[16 + 70 + 68] = '*';
    writeBytes(dir / "ROAD.QCD", qcd);
    // B is marked deleted before the snapshot, which every refused export must leave unchanged.
    const std::vector<Bytes> before = setFiles();

    struct Case {
        const char* what;
        std::function<void(PreSettings&)> change;
        std::vector<std::string> lines;
        int expected;
    };
    // The first six cases fail on the settings: scale factor 1.2, coefficient 0.15, vertical zero
    // 1 or 3, angle unit L, and feet against this metre set. The last two fail on the points: a
    // blank name, and the name of the deleted record.
    const std::vector<Case> cases = {
        {"factor 1.2",
         [](PreSettings& s) {
             s.scale_adjust = 1;
             s.scale_factor = 1.2f;
         },
         {"UP,C,,1,1,1,"},
         PRE_ERR_SCALE},
        {"coefficient 0.15",
         [](PreSettings& s) {
             s.cr_adjust = 1;
             s.cr_coefficient = 0.15f;
         },
         {"UP,C,,1,1,1,"},
         PRE_ERR_CR},
        {"nadir", [](PreSettings& s) { s.zero_va = 1; }, {"UP,C,,1,1,1,"}, PRE_ERR_VERTICAL},
        {"compass", [](PreSettings& s) { s.zero_va = 3; }, {"UP,C,,1,1,1,"}, PRE_ERR_VERTICAL},
        {"mils 6000", [](PreSettings& s) { s.angle_unit = 'L'; }, {"UP,C,,1,1,1,"}, PRE_ERR_ANGLE},
        {"feet into metres",
         [](PreSettings& s) { s.dist_unit = 'F'; },
         {"UP,C,,1,1,1,"},
         PRE_ERR_DISTANCE},
        {"empty name", [](PreSettings&) {}, {"UP,C,,1,1,1,", "UP, ,,1,1,1,"}, PRE_ERR_WRITE},
        {"deleted name", [](PreSettings&) {}, {"UP,C,,1,1,1,", "UP,B,,1,1,1,"}, PRE_ERR_WRITE},
    };
    for (const Case& c : cases) {
        PreSettings s = metres();
        c.change(s);
        EXPECT_EQ(exportLines(c.lines, s, target), c.expected) << c.what;
        EXPECT_EQ(setFiles(), before) << c.what;
        // Six entries, the five members and coords.txt, so no temporary file survives.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 6)
            << c.what;  // the five and the coordinate file, nothing left over
    }
    // A damaged index and a wrong magic.
    Bytes qcp = fileBytes(dir / "ROAD.QCP");
    // Byte 2564 holds the first record number of page 0. 77 lies beyond the two records, so the
    // index parses as Damaged.
    putU32(qcp.data() + 2564, 77);
    writeBytes(dir / "ROAD.QCP", qcp);
    EXPECT_EQ(exportLines({"UP,C,,1,1,1,"}, metres(), target), PRE_ERR_WRITE);
    // A wrong first byte is a wrong magic, reported as an open failure.
    qcp[0] = 'X';
    writeBytes(dir / "ROAD.QCP", qcp);
    EXPECT_EQ(exportLines({"UP,C,,1,1,1,"}, metres(), target), PRE_ERR_OPEN);
    // The coordinate file, cut by one byte, now ends in a partial record.
    writeBytes(dir / "ROAD.QCD", Bytes(qcd.begin(), qcd.end() - 1));
    EXPECT_EQ(exportLines({"UP,C,,1,1,1,"}, metres(), target), PRE_ERR_WRITE);

    // A new set that fails leaves no file.
    EXPECT_EQ(exportLines({"UP,C,,1,1,1,", "UP,,,1,1,1,"}, metres(), (dir / "NEW").string()),
              PRE_ERR_WRITE);
    EXPECT_FALSE(fs::exists(dir / "NEW.QJB"));
    EXPECT_FALSE(fs::exists(dir / "NEW.QCD"));
    // A source that is not there.
    PreSettings s = metres();
    EXPECT_EQ(IntToPreByFile(&s, (dir / "none.txt").c_str(), nullptr, target.c_str(), 1),
              PRE_ERR_SOURCE_OPEN);
    EXPECT_EQ(IntToPreByFile(&s, (dir / "coords.txt").c_str(), (dir / "none.raw").c_str(),
                             (dir / "NEW").c_str(), 1),
              PRE_ERR_SOURCE_OPEN);
    // A folder that is not there.
    EXPECT_EQ(exportLines({"UP,C,,1,1,1,"}, metres(), (dir / "no" / "SET").string()), PRE_ERR_OPEN);
}

TEST_F(Conversion, ACodeChangeMovesThePointInATwoPageCodeIndex) {
    std::vector<std::string> lines;
    // 700 points, record i named P(1000 + i); the first 350 have code AA and the rest MM. More
    // than 511 keys means the code index needs two pages.
    for (int i = 0; i < 700; ++i) {
        lines.push_back("UP,P" + std::to_string(1000 + i) + ",,1,2,3," + (i < 350 ? "AA" : "MM"));
    }
    const std::string target = (dir / "ROAD").string();
    ASSERT_EQ(exportLines(lines, metres(), target), 0);
    // P1005 (record 5) moves to ZZ and P1600 (record 600) to AA.
    ASSERT_EQ(exportLines({"UP,P1005,,1,2,3,ZZ", "UP,P1600,,1,2,3,AA"}, metres(), target), 0);
    const Bytes qcc = fileBytes(dir / "ROAD.QCC");
    ASSERT_EQ(getU16(qcc.data() + 6), 2);
    // Read the record numbers in directory order.
    std::vector<std::uint32_t> order;
    for (int entry = 0; entry < 2; ++entry) {
        const std::uint16_t page = getU16(qcc.data() + 8 + 30 * entry);
        const std::uint8_t* p = qcc.data() + 2560 + 2048 * page;
        for (std::uint32_t k = 0; k < getU32(p); ++k) {
            order.push_back(getU32(p + 4 + 4 * k));
        }
    }
    // Equal codes sort by record number. The 349 AA records 0 to 349 without 5 take positions 0 to
    // 348, record 600 follows at 349, then the 349 MM records, and record 5, the only ZZ, comes
    // last.
    ASSERT_EQ(order.size(), 700u);
    EXPECT_EQ(order.back(), 5u);
    EXPECT_EQ(order[349], 600u);
    // The directory's first keys name the first records of the pages.
    const std::uint8_t* second = qcc.data() + 8 + 30;
    const Bytes qcd = fileBytes(dir / "ROAD.QCD");
    // Entry bytes 2 to 5 hold the page's first record, and bytes 6 onward hold its 24-byte code,
    // equal to that record's feature field at 42 in the coordinate file.
    EXPECT_EQ(std::memcmp(second + 6, qcd.data() + 16 + 70 * getU32(second + 2) + 42, 24), 0);
}

TEST_F(Conversion, ExportedPointsComeBackAsTheyWereWritten) {
    PreSettings s = metres();
    // With coord_order 1, the first number of each line is the easting.
    s.coord_order = 1;
    std::vector<char> slots(3 * 256, 0);
    // The slots end in CRLF, in LF alone, or in nothing, and all three are read.
    std::strcpy(slots.data(), "UP,E1,,500.25,100.75,12.5,PEG\r\n");
    std::strcpy(slots.data() + 256, "UP,E2,,,,7,\n");
    // -999999 marks no elevation, which prints as 0.0000 below.
    std::strcpy(slots.data() + 512, "UC,E3,,1.5,2.5,-999999,CTRL");
    const std::string target = (dir / "SLOTS").string();
    ASSERT_EQ(IntToPreByPtr(&s, slots.data(), nullptr, 3, 0, target.c_str(), 0), 0);
    int field = -1;
    EXPECT_EQ(GetPointField(target.c_str(), &field), 0);
    EXPECT_EQ(field, 0);
    std::vector<std::string> lines;
    base = target;
    // The set's own order puts the easting first again, so the lines come back as written.
    ASSERT_EQ(import(lines), 0);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[14], "UP,E1,,500.2500,100.7500,12.5000,PEG");
    EXPECT_EQ(lines[15], "UP,E2,,0.0000,0.0000,7.0000,");
    EXPECT_EQ(lines[16], "UC,E3,,1.5000,2.5000,0.0000,CTRL");
    const Bytes qcd = fileBytes(dir / "SLOTS.QCD");
    EXPECT_EQ(getF64(qcd.data() + 16 + 18), 100.75);  // northing, read second
}

}  // namespace
}  // namespace prelink
