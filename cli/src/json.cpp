/*
 * Builds the JSON text the CLI prints. The append functions add a number, a string or a member key
 * to a string. ObjectWriter wraps them: it writes '{' when built and '}' when destroyed, with a
 * comma only between members. recordJson, tableEntryJson and settingsJson each run a writer inside
 * an inner block, so the brace is closed before the string is returned. Each writes its fields in
 * a fixed order that the tests compare against.
 */
#include "json.h"

#include <charconv>
#include <cmath>

#include "linvale/platform/text.h"

namespace linvale::cli {

namespace {

// Writes into a string it does not own. m_first leaves out the ", " before the first member.
class ObjectWriter {
  public:
    explicit ObjectWriter(std::string& out) : m_out(out) { m_out += '{'; }
    ~ObjectWriter() { m_out += '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    void key(std::string_view name) {
        appendJsonKey(m_out, name, m_first);
        m_first = false;
    }
    void integer(std::string_view name, long long value) {
        key(name);
        m_out += std::to_string(value);
    }
    void number(std::string_view name, double value) {
        key(name);
        appendJsonNumber(m_out, value);
    }
    void text(std::string_view name, std::string_view value) {
        key(name);
        appendJsonString(m_out, value);
    }

  private:
    std::string& m_out;
    bool m_first = true;
};

}  // namespace

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    out.append(text, res.ptr);
}

void appendJsonString(std::string& out, std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x80) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            // All other bytes pass through as they are, 0x7F included.
            out += c;
        }
    }
    out += '"';
}

// ": " follows the key and ", " comes before it; the tests compare this spacing as exact text.
void appendJsonKey(std::string& out, std::string_view key, bool first) {
    if (!first) {
        out += ", ";
    }
    appendJsonString(out, key);
    out += ": ";
}

std::string recordJson(const SurveyRecord& r) {
    std::string out;
    {
        // The writer's block ends before the return, which appends the closing '}'.
        ObjectWriter o(out);
        o.integer("SC", r.SC);
        o.text("PtNum", platform::fieldText(r.PtNum));
        o.text("PtNumId", platform::fieldText(r.PtNumId));
        o.text("OrigPtNum", platform::fieldText(r.OrigPtNum));
        o.number("HA", r.HA);
        o.number("VA", r.VA);
        o.number("SD", r.SD);
        o.number("Northing", r.Northing);
        o.number("Easting", r.Easting);
        o.number("Elev", r.Elev);
        o.number("HI", r.HI);
        o.number("HT", r.HT);
        o.text("BSN", platform::fieldText(r.BSN));
        o.text("BSNID", platform::fieldText(r.BSNID));
        o.number("Razim", r.Razim);
        o.number("TrueAz", r.TrueAz);
        o.text("Code", platform::fieldText(r.Code));
        o.text("Notes", platform::fieldText(r.Notes));
        o.integer("Status", r.Status);
        o.text("Time", platform::fieldText(r.Time));
    }
    return out;
}

std::string tableEntryJson(const CoordTbl& e) {
    std::string out;
    {
        ObjectWriter o(out);
        o.text("name", platform::fieldText(e.name));
        o.text("id", platform::fieldText(e.id));
        o.number("N", e.N);
        o.number("E", e.E);
        o.number("Z", e.Z);
        o.integer("type", e.type);
        o.text("code", platform::fieldText(e.code));
    }
    return out;
}

std::string settingsJson(const JobSettings& s) {
    // The outer object is written by hand: its '{' is in this literal, and its '}' is added after
    // the inner writer has closed.
    std::string out = "{\"settings\": ";
    {
        ObjectWriter o(out);
        // A unit is a one-character string, or "" when the field holds NUL.
        o.text("dist_unit", std::string_view(&s.dist_unit, s.dist_unit != '\0' ? 1 : 0));
        o.text("angle_unit", std::string_view(&s.angle_unit, s.angle_unit != '\0' ? 1 : 0));
        o.integer("temperature", s.temperature);
        o.integer("temperature_unit", s.temperature_unit);
        o.integer("pressure", s.pressure);
        o.integer("pressure_unit", s.pressure_unit);
        o.integer("zero_va", s.zero_va);
        o.integer("scale_adjust", s.scale_adjust);
        o.number("scale_factor", s.scale_factor);
        o.integer("cr_adjust", s.cr_adjust);
        o.number("cr_coefficient", s.cr_coefficient);
        o.integer("sea_level_adjust", s.sea_level_adjust);
        o.integer("coord_order", s.coord_order);
        o.integer("ha_raw_data", s.ha_raw_data);
        o.integer("zero_azimuth", s.zero_azimuth);
    }
    out += '}';
    return out;
}

}  // namespace linvale::cli
