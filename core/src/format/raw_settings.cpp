/*
 * Reads the settings header at the top of a raw data text: comment lines holding "keyword: value"
 * pairs. GetQuarnRawSettings looks up each setting under one keyword, or under a second spelling
 * when the first gives nothing. It maps the value text to a code and stores it in the file
 * settings, and for job file types in the job settings too. A setting the header does not state
 * takes the job's value. Callers hand it either the first lines of a file or a whole download
 * buffer as line slots.
 */
#include "format/raw_settings.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "format/file_types.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"

namespace linvale::raw {

namespace {

using platform::equalsNoCase;

// Words separated by blanks or tabs.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // Each pass skips a run of separators and then takes one word, so " On\t0.2 " gives "On" and
    // "0.2", and an all-blank text gives no words.
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        if (i > start) {
            out.push_back(text.substr(start, i - start));
        }
    }
    return out;
}

// "On <number>" or "Off" as the alternative correction keywords state them.
// Returns the switch, and sets `number` for "On".
std::optional<int> onWithNumber(std::string_view value, double& number, bool offAnyCase) {
    // "On" without a second word gives nothing, as does any first word other than On or Off;
    // `offAnyCase` decides whether "OFF" or "off" count as Off.
    const auto w = words(value);
    if (w.empty()) {
        return std::nullopt;
    }
    if (equalsNoCase(w[0], "On") && w.size() >= 2) {
        number = platform::leadingNumber(w[1]);
        return 1;
    }
    if (offAnyCase ? equalsNoCase(w[0], "Off") : w[0] == "Off") {
        return 0;
    }
    return std::nullopt;
}

// Case-sensitive, exact match: any other text gives nothing, which lets `either` go on to the
// second keyword.
std::optional<int> onOff(std::string_view value) {
    if (value == "On")
        return 1;
    if (value == "Off")
        return 0;
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> findSetting(const LineSlot* lines, int n,
                                            std::string_view keyword) {
    // The search ends at the first line with no "CO" anywhere in it, so only the leading run of
    // comment lines is searched and a keyword after a record line is never found.
    for (int i = 0; i < n; ++i) {
        const std::string_view line(lines[i].text, ::strnlen(lines[i].text, LV_LINE_SLOT));
        if (line.find("CO") == std::string_view::npos) {
            break;
        }
        // A case-sensitive substring match, so "Zero azimuth" and "Zero Azimuth" are separate
        // keywords; the first line that holds the keyword decides.
        if (line.find(keyword) == std::string_view::npos) {
            continue;
        }
        // The value starts two characters past the colon, skipping it and one blank: "CO,Dist
        // Units: Feet" gives "Feet". A matching line with no colon ends the search with nothing.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        // A line ending right after its ':' states an empty value.
        return colon + 2 <= line.size() ? line.substr(colon + 2) : std::string_view();
    }
    return std::nullopt;
}

void GetQuarnRawSettings(const LineSlot* lines, JobSettings* fileSettings, JobSettings* jobSettings,
                         int n, int fileType) {
    JobSettings& file = *fileSettings;
    JobSettings& job = *jobSettings;
    diagLog("GetQuarnRawSettings: IN dist_unit file=%X tran=%X (%s %d)\n",
            static_cast<unsigned>(static_cast<unsigned char>(file.dist_unit)),
            static_cast<unsigned>(static_cast<unsigned char>(job.dist_unit)), "parseqrf", __LINE__);
    const FileType* type = fileTypeOf(fileType);
    // An unknown file type counts as not a job file, so only the file settings change.
    const bool intoJob = type != nullptr && type->jobFile;
    auto find = [&](std::string_view keyword) { return findSetting(lines, n, keyword); };
    // A stated setting goes into the file settings (and, for a job file, the
    // job settings); an unstated one is taken to be the job's.
    auto settle = [&](auto field, const auto& stated) {
        if (stated) {
            file.*field = *stated;
            if (intoJob) {
                job.*field = *stated;
            }
        } else {
            file.*field = job.*field;
        }
    };
    // The value of the first keyword when it reads, else of the second.
    auto either = [&](std::string_view first, auto readFirst, std::string_view second,
                      auto readSecond) {
        // Starts empty; it stays empty when neither keyword is found or neither value reads.
        decltype(readFirst(std::string_view())) value;
        if (auto text = find(first)) {
            value = readFirst(*text);
        }
        // The second keyword is tried when the first is absent or its value does not read; an
        // empty second keyword skips this.
        if (!value && !second.empty()) {
            if (auto text = find(second)) {
                value = readSecond(*text);
            }
        }
        return value;
    };
    auto only = [&](std::string_view keyword, auto read) {
        decltype(read(std::string_view())) value;
        if (auto text = find(keyword)) {
            value = read(*text);
        }
        return value;
    };
    using OptChar = std::optional<char>;
    using OptInt = std::optional<int>;

    // The two keywords use different value spellings that map to the same letters: "Distance
    // Units: USFt" gives 'F', as does "Dist Units: Feet".
    settle(&JobSettings::dist_unit, either(
                                        "Dist Units",
                                        [](std::string_view v) -> OptChar {
                                            if (v == "Metres")
                                                return 'M';
                                            if (v == "Feet")
                                                return 'F';
                                            if (v == "Feet INTL")
                                                return 'N';
                                            return std::nullopt;
                                        },
                                        "Distance Units",
                                        [](std::string_view v) -> OptChar {
                                            if (v == "Meters")
                                                return 'M';
                                            if (v == "USFt")
                                                return 'F';
                                            if (v == "IntFt")
                                                return 'N';
                                            return std::nullopt;
                                        }));
    settle(&JobSettings::angle_unit, only("Angle Units", [](std::string_view v) -> OptChar {
        if (v == "Degrees" || v == "Quadrant" || v == "DDDMMSS")
            return 'D';
        if (v == "Gons")
            return 'G';
        if (v == "Mils 6000" || v == "Mils60")
            return 'L';
        if (v == "Mils 6400" || v == "Mils64")
            return 'M';
        // 'I' is the angle unit that openDataFile refuses for a job file.
        if (v == "Dec. Deg.")
            return 'I';
        return std::nullopt;
    }));
    auto northSouth = [](std::string_view v) -> OptInt {
        if (v == "North")
            return 0;
        if (v == "South")
            return 1;
        return std::nullopt;
    };
    settle(&JobSettings::zero_azimuth,
           either("Zero azimuth", northSouth, "Zero Azimuth", northSouth));
    settle(&JobSettings::zero_va, only("Zero VA", [](std::string_view v) -> OptInt {
        if (v == "Zenith")
            return 0;
        if (v == "Nadir")
            return 1;
        if (v == "Compass")
            return 3;
        // Any other stated value, an empty one included, reads as 2; only an absent keyword leaves
        // the job's zero.
        return 2;
    }));

    // The alternative keywords state a correction and its number together:
    // "C&R correction: On 0.200", "Projection correction: On 0.9996".
    double crCoefficient = 0.0;
    bool crFromAlternative = false;
    // The flag is set whenever the alternative reader runs. When cr is 1 and the flag is set, the
    // 1 came from "C&R correction", so the number parsed with it is valid.
    const OptInt cr = either("C & R Adjustment", onOff, "C&R correction", [&](std::string_view v) {
        crFromAlternative = true;
        return onWithNumber(v, crCoefficient, true);
    });
    settle(&JobSettings::cr_adjust, cr);
    if (cr == 1 && crFromAlternative) {
        settle(&JobSettings::cr_coefficient, std::optional<double>(crCoefficient));
    }
    auto number = [](std::string_view v) {
        return std::optional<double>(platform::leadingNumber(v));
    };
    // When "C & R Coefficient" is stated, its number replaces the one taken from "C&R correction".
    settle(&JobSettings::cr_coefficient, only("C & R Coefficient", number));

    double scaleFactor = 0.0;
    bool scaleFromAlternative = false;
    const OptInt scale =
        either("Scale Adjustment", onOff, "Projection correction", [&](std::string_view v) {
            scaleFromAlternative = true;
            // Unlike the C&R keyword, only an exact "Off" switches the projection correction off
            // here.
            return onWithNumber(v, scaleFactor, false);
        });
    settle(&JobSettings::scale_adjust, scale);
    if (scale == 1 && scaleFromAlternative) {
        settle(&JobSettings::scale_factor, std::optional<double>(scaleFactor));
    }
    settle(&JobSettings::scale_factor, only("Scale Factor", number));

    settle(&JobSettings::sea_level_adjust,
           either("Sea Level Adjustment", onOff, "Sea level correction",
                  [](std::string_view v) -> OptInt {
                      // The alternative keyword accepts On and Off in any case, while "Sea Level
                      // Adjustment" needs exact case.
                      if (equalsNoCase(v, "On"))
                          return 1;
                      if (equalsNoCase(v, "Off"))
                          return 0;
                      return std::nullopt;
                  }));
    settle(
        &JobSettings::coord_order,
        either(
            "Coord Order", [](std::string_view v) -> OptInt { return v == "NEZ" ? 0 : 1; },
            "Coordinate Order", [](std::string_view v) -> OptInt { return v == "NE/YX" ? 0 : 1; }));
    settle(&JobSettings::ha_raw_data, only("HA Raw data", [](std::string_view v) -> OptInt {
        // Any stated text other than "HA zero to BS" gives 0.
        return v == "HA zero to BS" ? 1 : 0;
    }));

    diagLog("GetQuarnRawSettings: OUT dist_unit file=%c tran=%c (%s %d)\n", file.dist_unit,
            job.dist_unit, "parseqrf", __LINE__);
}

}  // namespace linvale::raw
