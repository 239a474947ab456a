/*
 * Turns raw job lines into MOSS survey text. MossWriter appends to a string the caller owns: its
 * constructor writes the model lines, line() translates one raw line, and finish() closes the
 * file. Comment lines ("CO") update the writer's settings. The header is written just before the
 * first non-comment line, with a warning for each setting MOSS cannot take, and each warning sets
 * the unsupported flag. convertText runs the writer over text held in memory. convertFile streams
 * the input with getline, hands the output to an AtomicFile in chunks, and turns each failure into
 * its status code.
 */
#include "moss_conversion.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "linvale/platform/atomic_file.h"

namespace gridferry {

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kBlanks = "   ";

// Field k: the text between the k-th and the (k+1)-th comma; empty when the
// line has fewer fields.
std::string_view field(std::string_view line, int k) {
    // Skips k commas to reach field k. With k = 2 on "MC,PT1,,5", start passes the commas at 2 and
    // 6 and lands at 7, where the next comma ends an empty field. Field 0 is the two-letter code,
    // and the last field runs to the end of the line.
    std::size_t start = 0;
    for (int i = 0; i < k; ++i) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            return {};
        }
        start = comma + 1;
    }
    const std::size_t end = line.find(',', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view cut4(std::string_view text) {
    return text.substr(0, 4);
}

// label(a, b): field a, or field b when a is empty; at most 4 characters.
std::string_view label(std::string_view line, int a, int b) {
    // Only an exactly empty field falls back: a field of blanks wins over field b.
    const std::string_view first = field(line, a);
    return cut4(first.empty() ? field(line, b) : first);
}

std::string_view trimSpaces(std::string_view text) {
    // Trims only ' ', so tabs stay. A text of nothing but blanks becomes empty.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lower(std::string_view text) {
    // Lowercases ASCII letters only; bytes above 127 pass through unchanged.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool isCoordinateCode(std::string_view code) {
    // The six codes that all give a 180 coordinate line.
    for (const std::string_view known : {"MC", "UC", "MP", "UP", "CC", "RE"}) {
        if (code == known) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string modelName(std::string_view mossPath) {
    // Both '/' and '\' separate folders. For "C:\jobs\road.2024.mos" the name is "road.2024.mos",
    // cut at its first dot to "road". A name that starts with a dot gives an empty model.
    const std::size_t slash = mossPath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? mossPath : mossPath.substr(slash + 1);
    const std::size_t dot = name.find('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool mossAngle(std::string_view text, std::string& out) {
    // out is cleared first, so a failure leaves it empty rather than holding an earlier angle.
    out.clear();
    if (text.empty()) {
        return true;
    }
    std::string_view number = trimSpaces(text);
    bool negative = false;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view part =
        point == std::string_view::npos ? std::string_view{} : number.substr(point + 1);
    // Catches a field that is only a sign, only a point, or only blanks (which trim to nothing).
    if (whole.empty() && part.empty()) {
        return false;
    }
    // Any character other than a digit on either side of the point fails: a second point, an
    // exponent, a blank inside the number, or a second sign.
    for (const std::string_view digits : {whole, part}) {
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
    }
    // The integer digits without leading zeros, then exactly four decimals.
    const std::size_t significant = whole.find_first_not_of('0');
    // For "007.1": the leading zeros drop to give "7", the decimals pad to "1000", and the digits
    // become "71000".
    std::string digits(significant == std::string_view::npos ? std::string_view{}
                                                             : whole.substr(significant));
    std::string decimals(part.substr(0, 4));
    decimals.resize(4, '0');
    digits += decimals;
    // Half away from zero: the fifth decimal decides, the rest cannot
    // take the remainder below one half once it is five or more.
    if (part.size() > 4 && part[4] >= '5') {
        // Adds one at the last digit and carries. For "359.99995" the digits "3599999" become
        // "3600000". For "999.99995" every digit of "9999999" turns to 0, and a '1' put in front
        // gives "10000000".
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
            }
        }
    }
    // Pads to three integer digits: "90.3" gives "903000", with two integer digits, which becomes
    // "0903000". "0" gives "0000" and then "0000000".
    std::size_t intLength = digits.size() - 4;
    if (intLength < 3) {
        digits.insert(0, 3 - intLength, '0');
        intLength = 3;
    }
    // Writes the minus sign only when a digit other than zero remains, so "-0.00001" gives
    // "0000000" and not a negative zero.
    if (negative && digits.find_first_not_of('0') != std::string::npos) {
        out = "-";
    }
    out += digits;
    return true;
}

MossWriter::MossWriter(std::string_view model, std::string& out, NoticeSink notices)
    : m_out(out), m_notices(std::move(notices)) {
    // Written at once, so even an empty input gives these three lines.
    for (const std::string_view command : {"delete,", "create,", "survey,"}) {
        m_out += command;
        m_out += model;
        m_out += kEol;
    }
}

void MossWriter::put(std::string_view text) {
    m_out += text;
    m_out += kEol;
}

void MossWriter::notice(const char* text, const char* title) {
    if (m_notices) {
        m_notices(Notice{text, title});
    }
}

void MossWriter::warning(const std::string& text) {
    // Every warning marks the conversion as unsupported; convertFile turns that into -31.
    m_out += "   **WARNING** ";
    put(text);
    m_unsupported = true;
}

void MossWriter::header() {
    // Called once, before the first line that is not a comment. The settings are read at this
    // moment only, so a comment after it can no longer add or remove a warning. The warnings
    // always come in this order: distance, azimuth, coordinate order, angle units, zero VA.
    m_headerPending = false;
    put("017,DMS,DMS");
    put("190,3=DECR,900000");
    if (m_distUnit != 'M') {
        warning(std::string("Dist Units ") + m_distUnit + " Not Supported");
    }
    if (m_zeroAzimuth != 0) {
        warning("Azimuth Direction " + std::to_string(m_zeroAzimuth) + " Not Supported");
    }
    if (m_coordOrder != 1) {
        warning("Coord Order " + std::to_string(m_coordOrder) + " Not Supported");
    }
    // The angles are read as degrees from a zenith: any other unit or zero
    // would give wrong angles.
    if (!m_angleUnits.empty()) {
        warning("Angle Units " + m_angleUnits + " Not Supported");
    }
    if (!m_zeroVa.empty()) {
        warning("Zero VA " + m_zeroVa + " Not Supported");
    }
}

void MossWriter::comment(std::string_view text) {
    // The key is the text before the first colon, trimmed of spaces and lowercased. The value is
    // what follows the colon. Without a colon the value is empty, which no key accepts.
    const std::size_t colon = text.find(':');
    const std::string key = lower(trimSpaces(text.substr(0, colon)));
    const std::string_view written =
        colon == std::string_view::npos ? std::string_view{} : trimSpaces(text.substr(colon + 1));
    const std::string value = lower(written);
    bool known = true;
    if (key == "dist units") {
        if (value == "feet" || value == "feet-us") {
            m_distUnit = 'F';
        } else if (value == "feet intl") {
            m_distUnit = 'N';
        } else if (value == "metres" || value == "meters") {
            m_distUnit = 'M';
        } else {
            // An unknown value raises a notice and keeps the previous setting: after Feet INTL, a
            // bogus unit still leaves 'N'. Such a value is not echoed.
            known = false;
            notice("Assuming Dist Units:Metres", "Unknown Dist Units");
        }
    } else if (key == "angle units") {
        known = value == "dddmmss" || value == "degrees";
        // An unknown unit is stored as written (trimmed, original case) so the header can warn
        // with it. A known one clears it.
        m_angleUnits = known ? std::string() : std::string(written);
        if (!known) {
            notice("Assuming Angle Units:DDDMMSS", "Unknown Ang Units");
        }
    } else if (key == "zero azimuth") {
        if (value == "north") {
            m_zeroAzimuth = 0;
        } else if (value == "south") {
            m_zeroAzimuth = 1;
        } else {
            known = false;
            notice("Assuming Azimuth:North", "Unknown Azimuth");
        }
    } else if (key == "zero va") {
        known = value == "zenith" || value == "azimuth";
        // "azimuth" is known, so it is echoed, yet it is still stored, so the header warns about
        // it. Only "zenith" clears it.
        m_zeroVa = value == "zenith" ? std::string() : std::string(written);
        if (!known) {
            notice("Assuming Zero Va:Zenith", "Unknown Zero Va");
        }
    } else if (key == "coord order") {
        if (value == "nez") {
            m_coordOrder = 0;
        } else if (value == "enz") {
            m_coordOrder = 1;
        } else {
            known = false;
            notice("Assuming Coord Order ENZ", "Unknown Coord Order");
        }
    } else {
        // A key that is not one of the five settings is copied behind three blanks, with no echo
        // and no notice.
        m_out += kBlanks;
        put(text);
        return;
    }
    if (known) {
        m_out += "   PROCESSED <";
        m_out += text;
        put(">");
    }
}

void MossWriter::line(std::string_view raw) {
    // The code is the first two characters. Comments are handled before the header check, so
    // comments that come before the first record appear above the header. substr(3) skips the code
    // and whatever third character follows it, so "CO" alone gives an empty comment.
    const std::string_view code = raw.substr(0, 2);
    if (code == "CO") {
        comment(raw.size() > 3 ? raw.substr(3) : std::string_view{});
        return;
    }
    if (m_headerPending) {
        header();
    }
    std::string a;
    std::string b;
    // The observation line, or false when one of its angles is no number.
    const auto angles = [&](int first, int second) {
        return mossAngle(field(raw, first), a) && mossAngle(field(raw, second), b);
    };
    std::string& o = m_out;
    // Each observation branch tests its angles in its own condition, so an angle that is no number
    // falls through to the final branch and the line is copied unchanged.
    if (isCoordinateCode(code)) {
        o += "180,,,";
        o += label(raw, 2, 1);
        o += ",,";
        o += field(raw, 3);
        o += ',';
        o += field(raw, 4);
        o += ',';
        put(field(raw, 5));
    } else if (code == "ST" && mossAngle(field(raw, 7), a)) {
        o += "200,";
        o += label(raw, 2, 1);
        o += ',';
        o += label(raw, 4, 3);
        o += ",VASD,";
        o += a;
        o += ",7=";
        put(field(raw, 5));
    } else if (code == "SS" && angles(4, 5)) {
        // The code is cut to four characters before the comparison, so only an exact "STN" becomes
        // FLY; "STNX" stays as "STNX".
        const std::string_view c = cut4(field(raw, 7));
        o += "201,";
        o += c == "STN" ? "FLY" : "";
        o += ",,";
        o += c;
        o += ',';
        o += a;
        o += ',';
        o += b;
        o += ',';
        o += field(raw, 3);
        o += ',';
        o += field(raw, 2);
        o += ",,,";
        put(field(raw, 1));
    } else if (code == "CP" && angles(5, 6)) {
        o += "201,FLY,,";
        o += label(raw, 2, 1);
        o += ',';
        o += a;
        o += ',';
        o += b;
        o += ',';
        o += field(raw, 4);
        o += ',';
        o += field(raw, 3);
        o += ",,,";
        put(field(raw, 1));
    } else if ((code == "F1" || code == "F2") && angles(4, 5)) {
        o += "201,CHE,,";
        o += label(raw, 1, 1);
        o += ',';
        o += a;
        o += ',';
        o += b;
        o += ',';
        o += field(raw, 3);
        o += ',';
        o += field(raw, 2);
        o += ",,,";
        put(field(raw, 1));
    } else {
        // Stake-out points, deleted records, other codes, and observations
        // whose angle is no number.
        o += kBlanks;
        put(raw);
    }
}

void MossWriter::finish() {
    put("999");
    put("fini");
}

std::string convertText(std::string_view raw, std::string_view model, bool* unsupported,
                        NoticeSink notices) {
    std::string out;
    MossWriter writer(model, out, std::move(notices));
    // Splits on '\n' and drops one trailing '\r'. A last line without a line end is still
    // converted. A text ending in '\n' gives no extra empty line, because the loop stops once
    // nothing is left.
    while (!raw.empty()) {
        const std::size_t end = raw.find('\n');
        std::string_view line = raw.substr(0, end);
        raw.remove_prefix(end == std::string_view::npos ? raw.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        writer.line(line);
    }
    writer.finish();
    // Set on every call, so a caller's earlier value does not survive.
    if (unsupported != nullptr) {
        *unsupported = writer.unsupported();
    }
    return out;
}

int convertFile(const char* rawPath, const char* mossPath, const NoticeSink& notices) {
    // The input is checked before the output is opened, so an unreadable input never creates the
    // MOSS file.
    if (rawPath == nullptr) {
        return -2;
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> input(std::fopen(rawPath, "rb"));
    struct stat info {};
    // fstat rejects a directory even when fopen managed to open it.
    if (!input || ::fstat(::fileno(input.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        return -2;
    }
    if (mossPath == nullptr) {
        return -3;
    }
    linvale::platform::AtomicFile output;
    // Output goes through AtomicFile and is committed only after the whole input has been read; a
    // read error or lack of memory abandons it.
    if (output.open(mossPath) != linvale::platform::AtomicFile::Status::Ok) {
        return -3;
    }
    try {
        // 256 KiB. out is flushed once it reaches this size. The reserve covers the usual
        // overshoot of one line, and a longer line simply grows the string.
        constexpr std::size_t kChunk = 1 << 18;
        std::string out;
        out.reserve(kChunk + 4096);
        MossWriter writer(modelName(mossPath), out, notices);
        // getline's buffer, grown to the longest line.
        struct LineBuffer {
            char* data = nullptr;
            std::size_t capacity = 0;
            ~LineBuffer() { std::free(data); }
        } buffer;
        ssize_t length = 0;
        // getline returns -1 at end of file or on error. It uses the returned length, so a line
        // that holds NUL bytes is kept whole.
        while ((length = ::getline(&buffer.data, &buffer.capacity, input.get())) > 0) {
            std::string_view line(buffer.data, static_cast<std::size_t>(length));
            if (line.back() == '\n') {
                line.remove_suffix(1);
            }
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            writer.line(line);
            if (out.size() >= kChunk) {
                output.write(out);
                out.clear();
            }
        }
        // Tells a read error apart from the normal end of the file.
        if (std::ferror(input.get())) {
            output.abandon();
            return -2;
        }
        writer.finish();
        // The status of write is not checked here. Whether the file counts as written, and whether
        // the result is -3, depends on what commit returns.
        output.write(out);
        if (output.commit() != linvale::platform::AtomicFile::Status::Ok) {
            return -3;
        }
        // Warnings still leave a complete file behind, reported as -31.
        return writer.unsupported() ? -31 : 0;
    } catch (const std::bad_alloc&) {
        output.abandon();
        return -9;
    }
}

}  // namespace gridferry
