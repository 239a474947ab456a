#include "cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "codes_json.h"
#include "compatibility.h"
#include "defaults.h"
#include "detect.h"
#include "duplicate_host.h"
#include "exports.h"
#include "json.h"
#include "linvale/frontend/ascii_fields.h"
#include "linvale/frontend/cogo.h"
#include "linvale/frontend/compat_log.h"
#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/export_refusals.h"
#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/file_errors.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/job_summary.h"
#include "linvale/frontend/name_check.h"
#include "linvale/frontend/profile.h"
#include "linvale/frontend/recorders.h"
#include "linvale/frontend/transfer_results.h"
#include "linvale/linvale.h"
#include "linvale/platform/paths.h"
#include "linvale/platform/serial_port.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/text.h"
#include "raptordb/raptordb.h"
#include "serial_upload.h"

#ifndef LINVALE_VERSION
// Fallback for builds that leave LINVALE_VERSION undefined; it is what --version prints after
// "linvale-cli ".
#define LINVALE_VERSION "unknown"
#endif

namespace linvale::cli {

namespace {

// A wrong command line: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failed operation: exit status 1, with the library's code when there is one.
struct OperationError : std::runtime_error {
    // The code is nullopt when the failure has no library code; run() appends " (code N)" to the
    // message only when it is set, and exits with kExitFailed either way.
    OperationError(const std::string& text, std::optional<int> c)
        : std::runtime_error(text), code(c) {}
    std::optional<int> code;
};

// Printed by "linvale-cli --help" and followed by kJobSettingsUsage without its first newline,
// because this text already ends in a blank line.
constexpr const char* kUsage =
    "usage: linvale-cli COMMAND [options] [args]\n"
    "\n"
    "Commands:\n"
    "  import INPUT [--format FMT] -o JOB.lvj load an instrument or raw file into a job\n"
    "  dump FILE [--format FMT] [--settings]  print a job's records as JSON Lines\n"
    "  calc JOB.lvj [--list|--table|--dump] [-o OUT]   calculate a job's coordinates\n"
    "  download --port PORT --instrument NAME -o JOB.lvj   receive from an instrument\n"
    "  upload JOB.lvj --port PORT --instrument NAME   send coordinates to an instrument\n"
    "  ports                                  list the serial ports\n"
    "  export JOB.lvj --format FMT -o OUT     write a job in another format\n"
    "  raptordb raw|add|describe|count DB ... a field-software database without a job\n"
    "  codes show|records LIST.clt            print a code list file as JSON Lines\n"
    "  codes check|convert|export|upload LIST.clt   check, save, export or upload a code list\n"
    "  cogo JOB.lvj TOOL ...                  direction-distance, inverse or intersect\n"
    "\n"
    "Run 'linvale-cli COMMAND --help' for a command's options; --version prints the version.\n"
    "\n";

// Printed after the usage of the commands that take job settings, with the
// values they have now.
constexpr const char* kJobSettingsUsage =
    "\n"
    "Job settings options (default: the stored program settings):\n"
    "  --dist M|F|N  --angle D|G|L|M  --zero-va zenith|nadir|horizon|compass\n"
    "  --order nez|enz  --ha azimuth|bs  --zero-az north|south\n"
    "  --cr off|COEFFICIENT  --sea on|off  --scale off|FACTOR\n"
    "  import and dump also take --dist file and --angle file: the units the\n"
    "  file states. A file in other units than the job's is converted into them.\n";

// The command texts below are printed unchanged by "COMMAND --help". Only import, dump and
// download have jobSettings set in run()'s table, so only they are followed by kJobSettingsUsage
// and the current defaults.
constexpr const char* kImportUsage =
    "usage: linvale-cli import INPUT [--format FMT] -o JOB.lvj [job settings options]\n"
    "                          [--no-calc] [--log FILE] [--duplicates POLICY] [--table]\n"
    "                          [--fields DEF]\n"
    "\n"
    "Creates a job, loads INPUT with the reader of FMT, writes JOB.lvj and calculates\n"
    "the coordinates (unless --no-calc); --table prints the coordinate table. One line\n"
    "on standard error tells what was read and calculated. Without --format the file\n"
    "is looked at (its name and its first lines) and the reader chosen is named; when\n"
    "several would do, --format must choose. JOB.lvj may not be INPUT.\n"
    "FMT: raw (raw text file), rc1 (RC-1 data recorder), vxa, vxb, vxc (VX-A, VX-B,\n"
    "     VX-C data), coord (coordinate list), vxg-internal, vxh-internal (internal data),\n"
    "     raptora, raptorb (field-software database: its .DBM file or base path; the\n"
    "     raw text is kept beside JOB.lvj as JOB.raw),\n"
    "     ascii (coordinate lines read with --fields DEF, default the stored import\n"
    "     definition, e.g. \"PtName,N,E,Z,Code\"; \",\" comma, \" \" space, \"|\" tab)\n"
    "     A comma definition splits the lines at commas only (blanks stay in the\n"
    "     values), a tab definition at tabs only; a space definition at runs of\n"
    "     blanks and tabs.\n";

constexpr const char* kDumpUsage =
    "usage: linvale-cli dump FILE [--format FMT] [job settings options] [--calc]\n"
    "                        [--duplicates POLICY] [--settings] [--fields DEF]\n"
    "\n"
    "Loads FILE into a job without writing any file and prints every record as one\n"
    "JSON object per line; --settings first prints the job settings.\n"
    "FMT: job (a job file whose header sets the job settings; the default for raw\n"
    "     text, other files are looked at as import does), or any format\n"
    "     of import: raw, rc1, vxa, vxb, vxc, coord, vxg-internal, vxh-internal,\n"
    "     raptora, raptorb, ascii\n"
    "     (--fields DEF as for import)\n";

constexpr const char* kCalcUsage =
    "usage: linvale-cli calc JOB.lvj [-o OUT.lvj] [--log FILE] [--duplicates POLICY]\n"
    "                        [--list | [--table] [--dump]]\n"
    "\n"
    "Opens a job file, calculates its coordinates and prints the coordinate table\n"
    "(--table) and the calculated records (--dump) as JSON Lines, or the table for\n"
    "people (--list: name, N, E, Z and code in columns); -o saves the job. One line\n"
    "on standard error tells what was calculated and which points were left out.\n"
    "--log FILE places the calculation log. POLICY answers the duplicate-point dialog:\n"
    "replace, rename:NAME, keep, replace-all, keep-all, raptor, abort, ask.\n";

constexpr const char* kDownloadUsage =
    "usage: linvale-cli download --port PORT [--baud B] --instrument NAME\n"
    "                            [--data-format NAME] -o JOB.lvj [--capture FILE]\n"
    "                            [--timeout SECONDS] [job settings options]\n"
    "                            [--duplicates POLICY]\n"
    "\n"
    "Receives a transfer from an instrument into JOB.lvj (the lines also go to the\n"
    "capture file, default JOB.raw) and prints the number of records stored.\n"
    "Instruments: RC-1, VX-A, VX-B, VX-C, VX-D, VX-E, VX-F, VX-G, VX-H, PX-M; data\n"
    "formats \"Quarn Raw\", \"Quarn Coordinate\", \"Internal Data\" where the instrument\n"
    "has them. PORT: COM1, USB0, ACM0 or a device path. Ctrl+C cancels.\n";

constexpr const char* kUploadUsage =
    "usage: linvale-cli upload JOB.lvj --port PORT [--baud B] --instrument NAME\n"
    "                          [--timeout SECONDS]\n"
    "\n"
    "Sends the job's coordinates to an instrument. Instruments: RC-1, VX-A, VX-B,\n"
    "VX-C, VX-D, VX-E, VX-F, VX-G, \"VX-H (Pre-Installed)\", \"VX-H (RaptorB)\",\n"
    "\"PX-M (Pre-Installed)\", \"PX-M (RaptorB)\". Names the instrument cannot take are\n"
    "listed in compchk.txt. Ctrl+C cancels.\n";

constexpr const char* kPortsUsage =
    "usage: linvale-cli ports\n\nLists the serial ports present: name and device path.\n";

constexpr const char* kExportUsage =
    "usage: linvale-cli export JOB.lvj --format FMT -o OUT [--records LIST]\n"
    "                          [--fields DEF] [--decimals N] [--2d]\n"
    "                          [--delimiter comma|space]\n"
    "                          [--codes|--no-codes] [--text-height H]\n"
    "                          [--stakeout|--no-stakeout]\n"
    "\n"
    "Opens a job file, calculates it and writes the selected records (1-based\n"
    "positions such as 1,3,7-9; default all) in format FMT. Names the format cannot\n"
    "take are listed in compchk.txt. OUT may not be the job file.\n"
    "FMT: raw (job file / raw text), ascii (field definition --fields, --decimals),\n"
    "     coord-ascii (--delimiter, --decimals, --2d), civilsoft (--decimals, --2d),\n"
    "     dxf (--codes, --text-height, --stakeout), landsoft, sdr, trps, tds,\n"
    "     fbk (--2d), raptora, raptorb (field-software database: OUT without the\n"
    "     extension of its file name is the base path; a new database takes the\n"
    "     format's model, an existing one gets the points added)\n";

constexpr const char* kRaptorDbUsage =
    "usage: linvale-cli raptordb raw DB -o OUT.raw [job settings options]\n"
    "       linvale-cli raptordb add COORDS -o DB [--model raptora|raptorb] [--with-id]\n"
    "                                [--dist M|F|N] [--order nez|enz]\n"
    "       linvale-cli raptordb describe DB [--description T] [--client T] [--comments T]\n"
    "       linvale-cli raptordb count DB\n"
    "\n"
    "The field-database library without a job. DB is the base path or the .DBM file.\n"
    "raw writes the database as raw text (CR LF lines); add adds coordinate lines\n"
    "(number, [ID with --with-id,] two plan coordinates in the --order, elevation,\n"
    "code) and creates the database when there is none (default model raptorb);\n"
    "describe sets the description, client and comments texts (32 characters each;\n"
    "a text left out stays); count prints the number of records ever appended.\n";

constexpr const char* kCodesUsage =
    "usage: linvale-cli codes show LIST.clt\n"
    "       linvale-cli codes records LIST.clt\n"
    "       linvale-cli codes check LIST.clt [--target T]\n"
    "       linvale-cli codes convert LIST.clt -o OUT.clt [--target T] [--sorted on|off]\n"
    "       linvale-cli codes export LIST.clt -o OUT [--target T]\n"
    "       linvale-cli codes upload LIST.clt [--port PORT] [--baud B] [--target T]\n"
    "\n"
    "Code list files. show prints the file as stored: a line with the version,\n"
    "the sorted flag and the target, then one line per node in file order.\n"
    "records prints the codes as a host reads them (Tsm_GetFirstCode and\n"
    "Tsm_GetNextCode), one line each. A damaged file is refused whole.\n"
    "check prints each item that breaks the target's limits (path, flags,\n"
    "reasons). convert saves the list as OUT.clt. export writes what the\n"
    "target reads to OUT: vxdef the brace text with the root DEFAULT, vxh the\n"
    "brace text, raptor the selection-list file (with raptoradbg.txt and\n"
    "raptora.log beside LIST), orbis the tab-indented text. upload sends a\n"
    "VX-D/E/F list to the instrument (B: 1200, 2400, 4800, 9600, 19200, 38400;\n"
    "defaults: the stored port and rate, else COM1 and 4800); Ctrl+C cancels.\n"
    "T: vxdef, vxh, raptor, orbis or 0..3.\n";

constexpr const char* kCogoUsage =
    "usage: linvale-cli cogo JOB.lvj TOOL [tool options] [--display feet-inch|decimal]\n"
    "                        [--notation azimuth|bearing] [--duplicates POLICY]\n"
    "                        [--append [-o OUT.lvj]]\n"
    "\n"
    "The COGO tools of the desktop program on one calculated job; prints one JSON\n"
    "object. A point P is a NAME of the job or @K (record K, from 1); a name the job\n"
    "does not hold takes the coordinates typed with the point's -n, -e and -z options.\n"
    "TOOL and its options:\n"
    "  direction-distance --base P [--base-n V --base-e V --base-z V] --angle DIR\n"
    "                     --hd DIST [--vd DIST] [--z DIST] [--name NEW] [--code CODE]\n"
    "  inverse            --base P [--base-n/-e/-z V] --second P [--second-n/-e/-z V]\n"
    "  intersect          per object k = 1, 2: [--modek line|dist] --pk P [--pk-n/-e/-z V]\n"
    "                     --valuek V [--angoffk ANGLE] [--offsetk DIST] [--sidek R|L|+|-];\n"
    "                     then [--solution A|B] [--z DIST] [--name NEW] [--code CODE]\n"
    "Directions are typed as the program's fields read them: [-]D[.MMSSf] azimuths, or\n"
    "bearings with the quadrant digit first (245.3015 is S 45 30 15 E) with --notation\n"
    "bearing; distances as decimals or feet.inches.fraction (5.6.1.2). --display and\n"
    "--notation default to the stored display choices. --append stores the new point\n"
    "(its comments and a Calculated Coordinates record) at the end of the job, written\n"
    "back over JOB.lvj or to OUT.lvj.\n";

// Options that take a value, and the job settings options among them.
const std::set<std::string, std::less<>> kJobSettingOptions = {
    "--dist", "--angle", "--zero-va", "--order", "--ha", "--zero-az", "--cr", "--sea", "--scale"};

// Splits a command's arguments into positional words, valued options and flags. Each command
// passes the two sets it accepts, so any option outside them is refused as unknown before any work
// starts. For a valued option given twice the later value wins, because the map entry is
// overwritten.
class Arguments {
  public:
    Arguments(const std::vector<std::string>& args, std::size_t first,
              const std::set<std::string, std::less<>>& valued,
              const std::set<std::string, std::less<>>& flags) {
        // Starts at `first`, so the command word, and for raptordb and codes the subcommand, are
        // never treated as arguments.
        for (std::size_t i = first; i < args.size(); ++i) {
            std::string arg = args[i];
            // A lone "-" or any word not starting with '-' is positional, for example a file name.
            if (arg.size() < 2 || arg[0] != '-') {
                m_positional.push_back(arg);
                continue;
            }
            std::optional<std::string> inlineValue;
            // Only "--" options are split at their first '='. "--fields=PtName,N,E" gives
            // "--fields" with the value "PtName,N,E", while "-o=x" is looked up whole and refused
            // as unknown.
            if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
            if (valued.count(arg) != 0) {
                if (inlineValue) {
                    m_values[arg] = *inlineValue;
                } else if (i + 1 < args.size()) {
                    // The next word is taken whatever it looks like. "-o --table" makes "--table"
                    // the value of -o rather than a flag.
                    m_values[arg] = args[++i];
                } else {
                    throw UsageError("option " + arg + " needs a value");
                }
            } else if (flags.count(arg) != 0 && !inlineValue) {
                m_flags.insert(arg);
            } else {
                throw UsageError("unknown option " + arg);
            }
        }
    }

    // The std::less<> comparator lets a string_view be looked up without building a std::string.
    // The value is returned as a copy.
    std::optional<std::string> value(std::string_view name) const {
        const auto it = m_values.find(name);
        return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::string required(std::string_view name) const {
        auto v = value(name);
        if (!v) {
            throw UsageError("missing option " + std::string(name));
        }
        return *v;
    }
    bool flag(std::string_view name) const { return m_flags.count(name) != 0; }
    const std::vector<std::string>& positional() const { return m_positional; }
    // Exactly one positional argument. With none the error names what is missing; with two or more
    // it names the second one, the first surplus word.
    std::string single(const char* what) const {
        if (m_positional.size() != 1) {
            throw UsageError(m_positional.empty() ? std::string("missing ") + what
                                                  : "unexpected argument " + m_positional[1]);
        }
        return m_positional[0];
    }

  private:
    std::map<std::string, std::string, std::less<>> m_values;
    std::set<std::string, std::less<>> m_flags;
    std::vector<std::string> m_positional;
};

// Takes the set by value and returns the enlarged copy, so a braced list of a command's own
// options can be passed straight in.
std::set<std::string, std::less<>> withJobSettings(std::set<std::string, std::less<>> options) {
    options.insert(kJobSettingOptions.begin(), kJobSettingOptions.end());
    return options;
}

// A positive decimal number such as a C&R coefficient or a scale factor.
double positiveNumber(const std::string& option, const std::string& text) {
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto res = std::from_chars(text.data(), last, value);
    if (text.empty() || res.ec != std::errc() || res.ptr != last || !std::isfinite(value) ||
        value <= 0.0) {
        throw UsageError("bad value '" + text + "' for " + option);
    }
    return value;
}

// Exact, case-sensitive match of the text against the listed names, first match wins. "--dist m"
// is refused because only "M" is listed.
template <typename T>
T choose(const std::string& option, const std::string& text,
         std::initializer_list<std::pair<const char*, T>> choices) {
    for (const auto& [name, value] : choices) {
        if (text == name) {
            return value;
        }
    }
    throw UsageError("bad value '" + text + "' for " + option);
}

// --dist file and --angle file: the job keeps the units the input file
// states (import and dump only; applied once the file has been looked at).
bool unitsFromFile(const Arguments& args, std::string_view option) {
    return args.value(option) == "file";
}

// The stored default job settings, overridden by the command line.
JobSettings jobSettings(const Arguments& args, bool fileUnits = false) {
    JobSettings s = frontend::loadDefaultJobSettings(frontend::Profile::forProgram());
    if (auto v = args.value("--dist"); v && !(fileUnits && *v == "file")) {
        s.dist_unit = choose<char>("--dist", *v, {{"M", 'M'}, {"F", 'F'}, {"N", 'N'}});
    }
    if (auto v = args.value("--angle"); v && !(fileUnits && *v == "file")) {
        s.angle_unit =
            choose<char>("--angle", *v, {{"D", 'D'}, {"G", 'G'}, {"L", 'L'}, {"M", 'M'}});
    }
    if (auto v = args.value("--zero-va")) {
        s.zero_va = choose<int>("--zero-va", *v,
                                {{"zenith", 0}, {"nadir", 1}, {"horizon", 2}, {"compass", 3}});
    }
    if (auto v = args.value("--order")) {
        s.coord_order = choose<int>("--order", *v, {{"nez", 0}, {"enz", 1}});
    }
    if (auto v = args.value("--ha")) {
        s.ha_raw_data = choose<int>("--ha", *v, {{"azimuth", 0}, {"bs", 1}});
    }
    if (auto v = args.value("--zero-az")) {
        s.zero_azimuth = choose<int>("--zero-az", *v, {{"north", 0}, {"south", 1}});
    }
    // "off" clears the switch but keeps the stored coefficient. A number turns the switch on and
    // replaces the coefficient. --scale below works the same way.
    if (auto v = args.value("--cr")) {
        if (*v == "off") {
            s.cr_adjust = 0;
        } else {
            s.cr_adjust = 1;
            s.cr_coefficient = positiveNumber("--cr", *v);
        }
    }
    if (auto v = args.value("--sea")) {
        s.sea_level_adjust = choose<int>("--sea", *v, {{"on", 1}, {"off", 0}});
    }
    if (auto v = args.value("--scale")) {
        if (*v == "off") {
            s.scale_adjust = 0;
        } else {
            s.scale_adjust = 1;
            s.scale_factor = positiveNumber("--scale", *v);
        }
    }
    return s;
}

// Any other letter is shown as "unit X", so an unexpected stored value still prints readably.
std::string distanceUnitName(char unit) {
    switch (unit) {
        case 'M':
            return "metres";
        case 'F':
            return "US survey feet";
        case 'N':
            return "international feet";
    }
    return std::string("unit ") + unit;
}

std::string angleUnitName(char unit) {
    switch (unit) {
        case 'D':
            return "degrees";
        case 'G':
            return "gons";
        case 'L':
            return "mils (6000)";
        case 'M':
            return "mils (6400)";
        case 'I':
            return "decimal degrees";
    }
    return std::string("unit ") + unit;
}

// The job settings options as their values are now, and where they come
// from: shown by --help.
std::string jobSettingsDefaults() {
    const frontend::Profile profile = frontend::Profile::forProgram();
    const JobSettings s = frontend::loadDefaultJobSettings(profile);
    static const char* const kZeroVa[] = {"zenith", "nadir", "horizon", "compass"};
    auto factor = [](int on, double value) {
        return on != 0 ? platform::strprintf("%g", value) : std::string("off");
    };
    std::string text =
        std::string("  now: --dist ") + s.dist_unit + " (" + distanceUnitName(s.dist_unit) +
        ") --angle " + s.angle_unit + " (" + angleUnitName(s.angle_unit) + ") --zero-va " +
        kZeroVa[s.zero_va >= 0 && s.zero_va <= 3 ? s.zero_va : 0] + "\n" + "       --order " +
        (s.coord_order == 1 ? "enz" : "nez") + " --ha " + (s.ha_raw_data == 1 ? "bs" : "azimuth") +
        " --zero-az " + (s.zero_azimuth == 1 ? "south" : "north") + " --cr " +
        factor(s.cr_adjust, s.cr_coefficient) + " --sea " +
        (s.sea_level_adjust != 0 ? "on" : "off") + " --scale " +
        factor(s.scale_adjust, s.scale_factor) + "\n";
    // sectionFile() tells whether any program settings have been stored, which decides which of
    // the two origin lines follows.
    if (const auto file = profile.sectionFile("Settings")) {
        text += "  from the program's stored settings in " + file->string() + "\n";
    } else {
        text += "  the built-in defaults: no program settings are stored yet\n";
    }
    return text;
}

// One job slot of the library, created for a command and deleted after it.
class JobSlot {
  public:
    // Slot 0 holds a command's job; another slot serves trial reads.
    explicit JobSlot(int slot = 0) : m_slot(slot) {
        // When creation fails the constructor throws, so the object never exists and its
        // destructor does not delete a slot that was never made.
        int err = 0;
        CreateJob(m_slot, &err);
        if (err != 0) {
            throw OperationError("cannot create a job", err);
        }
    }
    // Runs on every exit from a command, including exceptions, so the library slot is released
    // even when a later step fails. A delete error is ignored.
    ~JobSlot() {
        int err = 0;
        DeleteTheJob(m_slot, &err);
    }
    // Not copyable, so each slot is deleted exactly once.
    JobSlot(const JobSlot&) = delete;
    JobSlot& operator=(const JobSlot&) = delete;

    int id() const { return m_slot; }

  private:
    int m_slot;
};

// 1-based positions such as "1,3,7-9" into a selection array of `count`.
std::vector<int> selection(const std::optional<std::string>& list, int count) {
    // One int per record, 1 meaning selected. Without --records every entry starts at 1 and the
    // list is returned as is.
    std::vector<int> selected(static_cast<std::size_t>(count), list ? 0 : 1);
    if (!list) {
        return selected;
    }
    auto bad = [&] { return UsageError("bad record list '" + *list + "'"); };
    std::stringstream items(*list);
    std::string item;
    // Each comma-separated item is "N" or "N-M". For "1,3,7-9" with 10 records, indices 0, 2, 6, 7
    // and 8 are set. Overlapping items just set the same entries again. "0", "3-2", "1-", "a" or
    // an empty item between two commas are refused.
    while (std::getline(items, item, ',')) {
        int from = 0;
        int to = 0;
        const char* p = item.data();
        const char* end = item.data() + item.size();
        auto r = std::from_chars(p, end, from);
        if (r.ec != std::errc() || from < 1) {
            throw bad();
        }
        to = from;
        if (r.ptr != end) {
            if (*r.ptr != '-') {
                throw bad();
            }
            auto r2 = std::from_chars(r.ptr + 1, end, to);
            if (r2.ec != std::errc() || r2.ptr != end || to < from) {
                throw bad();
            }
        }
        // Checked before marking, so the loop below never indexes past `selected`. "12" in a job
        // of 10 records names both numbers in the error.
        if (to > count) {
            throw UsageError("record " + std::to_string(to) + " is beyond the job's " +
                             std::to_string(count) + " records");
        }
        for (int i = from; i <= to; ++i) {
            selected[static_cast<std::size_t>(i - 1)] = 1;
        }
    }
    return selected;
}

// Any word after the command equal to "--help" or "-h" counts, wherever it stands, so help is
// shown before the options are checked at all.
bool wantsHelp(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            return true;
        }
    }
    return false;
}

// The streams of a command, and whether standard input is a terminal.
struct Context {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Decides whether the duplicate dialog may ask and whether transfers wait for Enter; run()
    // sets it from isatty on standard input.
    bool terminal;
};

using ui::InstalledHost;

// The coordinate table as the calculation hands it out, kept where it is
// instead of copied: a million points are 96 MB.
class CoordinateTable {
  public:
    // Takes over the array ReprocessEx returned. A null pointer or a count of zero or less gives
    // size 0, so begin() equals end() and loops do nothing. The unique_ptr makes the table
    // move-only, which is why CogoRun receives it by std::move.
    CoordinateTable(CoordTbl* entries, int count)
        : m_entries(entries), m_size(entries != nullptr && count > 0 ? count : 0) {}
    const CoordTbl* begin() const { return m_entries.get(); }
    const CoordTbl* end() const { return m_entries.get() + m_size; }
    const CoordTbl* data() const { return m_entries.get(); }
    std::size_t size() const { return m_size; }
    // Lets the table be handed to summarizeJob as a span with no copy.
    operator std::span<const CoordTbl>() const { return {begin(), m_size}; }

  private:
    struct Free {
        // Frees through the library's FreeCoordTbl when the unique_ptr is destroyed, including on
        // a null pointer.
        void operator()(CoordTbl* table) const { FreeCoordTbl(table); }
    };
    std::unique_ptr<CoordTbl, Free> m_entries;
    std::size_t m_size;
};

// The coordinate calculation as the desktop program runs it after loading:
// ReprocessEx, with the duplicate dialog answered by --duplicates (asking on
// a terminal, otherwise the dialog's preselected choice) and the log placed
// by --log.
class Calculation {
  public:
    // Built before any job is loaded, so a bad --duplicates fails before work is done. An explicit
    // policy is used as given, but "ask" is refused without a terminal. Without the option a
    // terminal gets Ask, and otherwise the default-constructed DuplicatePolicy is kept.
    Calculation(const Arguments& args, const Context& context) : m_context(context) {
        if (const auto text = args.value("--duplicates")) {
            const auto policy = parseDuplicatePolicy(*text);
            if (!policy) {
                throw UsageError("bad value '" + *text + "' for --duplicates");
            }
            if (policy->kind == DuplicatePolicy::Kind::Ask && !context.terminal) {
                throw UsageError("--duplicates ask needs a terminal on standard input");
            }
            m_policy = *policy;
        } else if (context.terminal) {
            m_policy.kind = DuplicatePolicy::Kind::Ask;
        }
        m_log = args.value("--log").value_or("");
    }

    // The host that answers dialogs is installed only for this call. The InstalledHost and LogPath
    // guards undo their settings when the function returns or throws, so no later library call
    // sees this command's host or log path.
    CoordinateTable run(int slot, const JobSettings& settings) const {
        CliHost host(m_policy, m_context.in, m_context.err);
        const InstalledHost installed(host);
        // The log path is the library's only while this runs.
        struct LogPath {
            explicit LogPath(const std::string& log) { LinvaleDll_SetCalcLogPath(log.c_str()); }
            ~LogPath() { LinvaleDll_SetCalcLogPath(nullptr); }
            LogPath(const LogPath&) = delete;
            LogPath& operator=(const LogPath&) = delete;
        } chosenLog(m_log);
        int count = 0;
        int err = 0;
        CoordTbl* calculated = ReprocessEx(slot, &settings, nullptr, &count, &err);
        // Wrapped before any check, so the table is freed if one of the throws below fires.
        CoordinateTable entries(calculated, count);
        // Checked in this order: a refusal recorded by the host during the calculation, then the
        // log write error, then any other error code.
        if (host.refusal()) {
            throw OperationError(*host.refusal(), std::nullopt);
        }
        if (err == LV_ERR_LOG) {
            throw OperationError("cannot write the calculation log '" + logPath().string() + "'",
                                 err);
        }
        if (err != 0) {
            throw OperationError("Error calculating data.", err);
        }
        return entries;
    }

    // Where the calculation log goes: --log, else "reproc.txt" in the
    // program's folder (the temporary folder when none is set).
    std::filesystem::path logPath() const {
        if (!m_log.empty()) {
            return m_log;
        }
        const std::string folder = frontend::Profile::forProgram().getString("Dir", "App", "");
        return (folder.empty() ? platform::tempDirectory() : std::filesystem::path(folder)) /
               "reproc.txt";
    }

  private:
    const Context& m_context;
    DuplicatePolicy m_policy;
    std::string m_log;
};

// Added to the option set of every command that runs a Calculation.
const std::set<std::string, std::less<>> kCalculationOptions = {"--log", "--duplicates"};

// The union of two option sets, the first taken by value and returned.
std::set<std::string, std::less<>> with(std::set<std::string, std::less<>> options,
                                        const std::set<std::string, std::less<>>& more) {
    options.insert(more.begin(), more.end());
    return options;
}

// Output is gathered and written in pieces, never all at once.
class LineWriter {
  public:
    // Holds the output stream by reference; the stream has to outlive the writer.
    explicit LineWriter(std::ostream& out) : m_out(out) {}
    // Whatever is still buffered is written when the writer goes out of scope, so a printing
    // function's last lines appear when it returns.
    ~LineWriter() { m_out << m_text; }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    void line(const std::string& text) {
        m_text += text;
        m_text += '\n';
        // Flushed once the buffer passes 65,536 characters, so a million-line table never sits in
        // memory whole.
        if (m_text.size() > (1 << 16)) {
            m_out << m_text;
            m_text.clear();
        }
    }

  private:
    std::ostream& m_out;
    std::string m_text;
};

void printTable(std::ostream& out, const CoordinateTable& table) {
    LineWriter writer(out);
    for (const CoordTbl& entry : table) {
        writer.line(tableEntryJson(entry));
    }
}

// Records 0 to count - 1 are read one at a time into the same record and turned into one JSON line
// each.
void printRecords(std::ostream& out, const JobSlot& job, int count) {
    LineWriter writer(out);
    SurveyRecord record;
    for (int i = 0; i < count; ++i) {
        GetDataFromCont(job.id(), i, &record);
        writer.line(recordJson(record));
    }
}

// The readers of --format: the program's Import Job formats, and two that
// only linvale-cli offers (the coordinate list, and the job file for dump).
struct InputFormat {
    std::string name;                                // the --format name
    const frontend::ImportFormat* format = nullptr;  // null: read with `fileType`
    // -1 means unset. findInputFormat treats a negative value together with a null format as no
    // reader.
    int fileType = -1;
    std::optional<frontend::FieldDefinition> fields;  // --fields of the ASCII import
};

// Maps --format names to the names of the program's import formats. It is sorted by key, and the
// other names are added to it in inputFormatList.
const std::map<std::string, std::string_view, std::less<>>& importFormatNames() {
    static const std::map<std::string, std::string_view, std::less<>> kNames = {
        {"raw", "Quarn Raw"},
        {"rc1", "RC-1 All"},
        {"vxa", "VX-A Format"},
        {"vxb", "VX-B Format"},
        {"vxc", "VX-C Format"},
        {"vxg-internal", "VX-G Internal Data"},
        {"vxh-internal", "VX-H Internal Data"},
        {"ascii", "ASCII Coordinate"},
        {"preinst", "VX-H Pre-Installed Software"},
    };
    return kNames;
}

// The reader of a --format name; nullopt for a name that is none.
std::optional<InputFormat> findInputFormat(const std::string& name, bool allowJob) {
    InputFormat input;
    input.name = name;
    // "coord" and "job" use a plain file type, and "job" only when the command allows it. The two
    // database names use the database reader. Everything else goes through the table. "job"
    // without allowJob is not in the table, so it gives nullopt.
    if (name == "coord") {
        input.fileType = LV_FILE_COORDINATES;
    } else if (name == "job" && allowJob) {
        input.fileType = LV_FILE_JOB;
    } else if (name == "raptora" || name == "raptorb") {
        input.format = &frontend::databaseImportFormat(name == "raptora");
    } else if (const auto it = importFormatNames().find(name); it != importFormatNames().end()) {
        input.format = frontend::findImportFormat(it->second);
    }
    // Also covers a table name whose import format findImportFormat does not return.
    if (input.format == nullptr && input.fileType < 0) {
        return std::nullopt;
    }
    return input;
}

// The separator goes only between names: {"a", "b", "c"} gives "a, b, c".
std::string joined(const std::vector<std::string>& names, std::string_view separator = ", ") {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : std::string(separator)) + name;
    }
    return text;
}

// The --format names listed in errors: "job" when allowed, the table's names and the three extra
// readers, sorted alphabetically.
std::string inputFormatList(bool allowJob) {
    std::vector<std::string> names;
    if (allowJob) {
        names.emplace_back("job");
    }
    for (const auto& [name, ignored] : importFormatNames()) {
        names.push_back(name);
    }
    for (const char* name : {"coord", "raptora", "raptorb"}) {
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return joined(names);
}

// The number of records a load stored, or its failure.
int storedRecords(const frontend::ImportOutcome& outcome) {
    // Failed shows the library code only when it is nonzero. NoData counts as success, so a load
    // that stored nothing returns 0 instead of failing.
    switch (outcome.result) {
        case frontend::ImportResult::Failed:
            throw OperationError(
                outcome.cause, outcome.code != 0 ? std::optional<int>(outcome.code) : std::nullopt);
        case frontend::ImportResult::NotAvailable:
            throw OperationError(outcome.message, std::nullopt);
        case frontend::ImportResult::Done:
        case frontend::ImportResult::NoData:
            break;
    }
    return outcome.records;
}

// Loads `input` into job `slot` with the reader of `format`; the job file is
// written to `jobPath` unless it is empty.
frontend::ImportOutcome readInto(const std::string& input, const std::string& jobPath,
                                 const InputFormat& format, int slot, JobSettings& settings) {
    // A null format reads by file type; otherwise the import format runs, with the --fields
    // definition only when one was parsed.
    if (format.format == nullptr) {
        return frontend::loadDataFile(input, jobPath, format.fileType, slot, settings);
    }
    return frontend::runImport(*format.format, input, jobPath, slot, settings,
                               format.fields ? &*format.fields : nullptr);
}

// A trial read of a file's first lines for the format detection, in a job
// slot of its own.
std::optional<TrialRead> trialRead(const std::string& name, const std::filesystem::path& sample,
                                   const JobSettings& settings) {
    const std::optional<InputFormat> format = findInputFormat(name, false);
    if (!format) {
        return std::nullopt;
    }
    // Slot 1 keeps trial reads apart from the command's own job in slot 0, and the JobSlot deletes
    // it again when this function returns.
    constexpr int kTrialSlot = 1;
    JobSlot trial(kTrialSlot);
    // The reader may change the settings it is given; the copy keeps those changes out of the
    // caller's settings.
    JobSettings scratch = settings;
    const frontend::ImportOutcome outcome =
        readInto(sample.string(), "", *format, trial.id(), scratch);
    // Any result other than Done rules the format out as a candidate.
    if (outcome.result != frontend::ImportResult::Done) {
        return std::nullopt;
    }
    const frontend::JobSummary summary =
        frontend::summarizeJob(trial.id(), outcome.records, false, {});
    // The records read and the unreadable ones, counting both the records the summary marks
    // invalid and the lines the reader set aside.
    return TrialRead{outcome.records, summary.invalid + outcome.invalidLines};
}

Detection detectInput(const std::string& input, const JobSettings& settings,
                      const std::string& exclude = "") {
    // detectFormat calls back into trialRead for each format it tries. `exclude` leaves one format
    // out, which warnWrongFormat uses to look only for other readers.
    return detectFormat(
        input,
        [&](const std::string& name, const std::filesystem::path& sample) {
            return trialRead(name, sample, settings);
        },
        exclude);
}

// The reader of INPUT: --format, or the one the file itself shows (said on
// standard error). For dump a file of raw text is read as a job file, whose
// settings lines set the job's settings.
InputFormat inputFormat(const Arguments& args, const std::string& input, bool allowJob,
                        const JobSettings& settings, const Context& context) {
    // The order is: an explicit --format; for dump, a file ending in .lvj; otherwise detection
    // from the file itself. Each branch either sets `format` or throws.
    std::optional<InputFormat> format;
    if (const auto name = args.value("--format")) {
        format = findInputFormat(*name, allowJob);
        if (!format) {
            throw UsageError("unknown format '" + *name +
                             "' (formats: " + inputFormatList(allowJob) + ")");
        }
    } else if (allowJob && std::filesystem::path(input).extension() == ".lvj") {
        format = findInputFormat("job", true);  // dump's default
    } else {
        // Checked first so that a missing file gets the library's open-input error text instead of
        // a "cannot tell the format" message.
        if (!std::filesystem::exists(input)) {
            throw OperationError(frontend::fileErrorText(LV_ERR_OPEN_INPUT, input),
                                 LV_ERR_OPEN_INPUT);
        }
        const Detection detection = detectInput(input, settings);
        if (detection.format.empty()) {
            // No format with no candidates means nothing read the file; no format with candidates
            // means several did and the user must choose.
            throw UsageError(detection.candidates.empty()
                                 ? "cannot tell the format of '" + input +
                                       "'; give --format (formats: " + inputFormatList(allowJob) +
                                       ")"
                                 : "'" + input + "' may be any of " + joined(detection.candidates) +
                                       "; give --format");
        }
        std::string chosen = detection.format;
        // dump reads what detection calls raw text as a job file, so its settings lines set the
        // job's settings. import keeps "raw".
        if (allowJob && chosen == "raw") {
            chosen = "job";
        }
        format = findInputFormat(chosen, allowJob);
        context.err << "linvale-cli: reading " << input << " as --format " << chosen << " ("
                    << detection.why << ")\n";
    }
    if (const auto text = args.value("--fields")) {
        // --fields applies only to a reader on the ASCII route, whether it was chosen or detected.
        if (format->format == nullptr || format->format->route != frontend::ImportRoute::Ascii) {
            throw UsageError("option --fields applies to --format ascii only");
        }
        std::string error;
        format->fields =
            frontend::FieldDefinition::parse(*text, frontend::FieldMode::Import, 4, &error);
        if (!format->fields) {
            throw UsageError("bad value '" + *text + "' for --fields: " + error);
        }
    }
    return *format;
}

// The units the input file states: taken for the job with --dist file and
// --angle file; otherwise the file's values are converted into the job's
// units, and the returned lines tell the surveyor so.
std::vector<std::string> fileUnits(const Arguments& args, const std::string& input,
                                   const InputFormat& format, JobSettings& settings) {
    // The file type comes from the import format when there is one, otherwise from the plain file
    // type.
    const int fileType = format.format != nullptr ? format.format->fileType : format.fileType;
    JobSettings declared{};
    std::vector<std::string> notes;
    // Job files are skipped because their header already sets the settings. So is a file for which
    // LinvaleDll_FileSettings returns 0, and then no note is printed.
    if (fileType == LV_FILE_JOB ||
        LinvaleDll_FileSettings(input.c_str(), fileType, &settings, &declared) == 0) {
        return notes;
    }
    // With "file" the job takes the stated unit, so the comparison below finds no difference and
    // prints no note for it.
    if (unitsFromFile(args, "--dist")) {
        settings.dist_unit = declared.dist_unit;
    }
    if (unitsFromFile(args, "--angle")) {
        settings.angle_unit = declared.angle_unit;
    }
    // For example, a job in metres reading a file that states US survey feet gets "distances
    // converted from US survey feet to metres".
    if (declared.dist_unit != settings.dist_unit) {
        notes.push_back("distances converted from " + distanceUnitName(declared.dist_unit) +
                        " to " + distanceUnitName(settings.dist_unit) +
                        "; --dist sets the job's units (--dist file keeps the file's)");
    }
    if (declared.angle_unit != settings.angle_unit) {
        notes.push_back("angles converted from " + angleUnitName(declared.angle_unit) + " to " +
                        angleUnitName(settings.angle_unit) +
                        "; --angle sets the job's units (--angle file keeps the file's)");
    }
    return notes;
}

// Every line of the file unreadable: the reader was probably the wrong one.
// The job stays as it was read; the warning names the readers that read it.
void warnWrongFormat(const std::string& input, const InputFormat& format,
                     const frontend::JobSummary& summary, const JobSettings& settings,
                     const Context& context) {
    // Returns unless there are records and every one of them is invalid; an empty job or a single
    // readable record gives no warning.
    if (summary.records == 0 || summary.invalid < summary.records) {
        return;
    }
    // Detection runs again without the format just used, so the warning names only other readers
    // that would read the file.
    const Detection detection = detectInput(input, settings, format.name);
    context.err << "linvale-cli: warning: no line of " << input << " could be read as --format "
                << format.name;
    if (detection.candidates.empty()) {
        context.err << "; no other format reads it either\n";
    } else {
        context.err << "; it reads as --format " << joined(detection.candidates, " or --format ")
                    << '\n';
    }
}

// What a load stored.
struct Loaded {
    int records = 0;
    int invalidLines = 0;  // ASCII lines kept as deleted comments
};

// Loads INPUT into the job as import and dump do: the job file is written
// to `jobPath` unless it is empty. The notes on the file come after a
// successful load only: a failure is one line.
Loaded loadInput(const Arguments& args, const std::string& input, const std::string& jobPath,
                 const InputFormat& format, const JobSlot& job, JobSettings& settings,
                 const Context& context) {
    // Worked out before reading because the reader uses the settings' units. The notes are held
    // back so that a failed load prints only its error line.
    const std::vector<std::string> notes = fileUnits(args, input, format, settings);
    // The settings as they were before the load, which may replace them. The wrong-format
    // detection below uses these.
    const JobSettings before = settings;
    const frontend::ImportOutcome outcome = readInto(input, jobPath, format, job.id(), settings);
    // Throws on a failed load, before any note is printed.
    const int count = storedRecords(outcome);
    for (const std::string& note : notes) {
        context.err << "linvale-cli: " << note << '\n';
    }
    if (outcome.invalidLines > 0) {
        context.err << "linvale-cli: " << outcome.message << '\n';
    }
    // Only a job whose first record is unreadable can be all unreadable: the
    // whole job is walked only then.
    int firstType = 0;
    // Reads the kind of record 0 only. The whole-job summary in warnWrongFormat runs only when
    // that first record is invalid.
    if (count > 0 && LinvaleDll_RecordKinds(job.id(), 0, 1, &firstType, nullptr, nullptr) == 1 &&
        firstType == LV_SC_INVALID) {
        warnWrongFormat(input, format, frontend::summarizeJob(job.id(), count, false, {}), before,
                        context);
    }
    return {count, outcome.invalidLines};
}

// Opens a job file: its settings replace `settings`.
int loadJobFile(const std::string& input, const JobSlot& job, JobSettings& settings) {
    // The job file's header replaces `settings` whatever they held before.
    return storedRecords(frontend::loadDataFile(input, "", LV_FILE_JOB, job.id(), settings));
}

// The one line a command prints on standard error after its work.
void sayJobSummary(const Context& context, const JobSlot& job, int count,
                   const CoordinateTable* table, const Calculation* calculation,
                   const std::string& tail = "", int invalidLines = 0) {
    // Without a table the summary is built with no calculation result and an empty span.
    frontend::JobSummary summary = frontend::summarizeJob(
        job.id(), count, table != nullptr,
        table != nullptr ? std::span<const CoordTbl>(*table) : std::span<const CoordTbl>());
    // Adds lines the reader set aside, which are not records, so the summary counts them as
    // invalid too.
    summary.invalid += invalidLines;
    std::string text = frontend::jobSummaryText(summary);
    // The log is mentioned only when some points were left out and a calculation ran.
    if (summary.uncalculated > 0 && calculation != nullptr) {
        text += "; see the calculation log " + calculation->logPath().string();
    }
    context.err << "linvale-cli: " << text << tail << '\n';
}

// An output that is the input would be lost under the result: refused,
// also when the two names reach one file through other paths or links.
void refuseOverwritingInput(const std::string& input, const std::string& output) {
    namespace fs = std::filesystem;
    // When the output exists, equivalent() catches the same file reached through links or other
    // paths. Otherwise the weakly canonical forms are compared, so "job.lvj" and "./job.lvj"
    // match. If either check reports an error, the output is not refused.
    std::error_code ec;
    const bool same = fs::exists(output, ec)
                          ? fs::equivalent(input, output, ec)
                          : fs::weakly_canonical(input, ec) == fs::weakly_canonical(output, ec);
    if (same && !ec) {
        throw UsageError("the output '" + output + "' is the input file; choose another name");
    }
}

// Everything that can be refused is checked before the job slot is created: arguments, the
// input-output clash, settings, the reader (which may read the file to detect its format) and
// --duplicates.
int importCommand(const std::vector<std::string>& argv, Context& context) {
    const Arguments args(argv, 1,
                         with(withJobSettings({"--format", "-o", "--fields"}), kCalculationOptions),
                         {"--no-calc", "--table"});
    const std::string input = args.single("input file");
    const std::string jobPath = args.required("-o");
    refuseOverwritingInput(input, jobPath);
    JobSettings settings = jobSettings(args, true);
    const InputFormat format = inputFormat(args, input, false, settings, context);
    const Calculation calculation(args, context);
    // Set before the slot is created, as in every command here that loads and then calculates.
    SetDeferReprocess(1);
    JobSlot job;
    const Loaded loaded = loadInput(args, input, jobPath, format, job, settings, context);
    // Loaded and saved to JOB.lvj but not calculated; the summary is built without a table.
    if (args.flag("--no-calc")) {
        sayJobSummary(context, job, loaded.records, nullptr, nullptr, "", loaded.invalidLines);
        return kExitOk;
    }
    const CoordinateTable table = calculation.run(job.id(), settings);
    sayJobSummary(context, job, loaded.records, &table, &calculation, "", loaded.invalidLines);
    if (args.flag("--table")) {
        printTable(context.out, table);
    }
    return kExitOk;
}

// dump writes no file, because jobPath is empty, and accepts --duplicates but not --log.
int dumpCommand(const std::vector<std::string>& argv, Context& context) {
    const Arguments args(argv, 1, with(withJobSettings({"--format", "--fields"}), {"--duplicates"}),
                         {"--settings", "--calc"});
    const std::string input = args.single("file");
    JobSettings settings = jobSettings(args, true);
    const InputFormat format = inputFormat(args, input, true, settings, context);
    const Calculation calculation(args, context);
    SetDeferReprocess(1);
    JobSlot job;
    const int count = loadInput(args, input, "", format, job, settings, context).records;
    if (args.flag("--calc")) {
        // The table returned by the calculation is freed at once; only the calculated records
        // printed below are wanted.
        calculation.run(job.id(), settings);
    }
    // The settings line comes first and shows the settings as the load left them, for instance
    // from a job file's header.
    if (args.flag("--settings")) {
        context.out << settingsJson(settings) << '\n';
    }
    printRecords(context.out, job, count);
    return kExitOk;
}

// calc --list: the coordinate table for people, in aligned columns with the
// job file's four decimals; an unknown elevation stays blank.
void printList(std::ostream& out, const CoordinateTable& table) {
    // The first pass finds the widest name (at least the 4 of "Name") and the widest number, so
    // that every row lines up. With names "P1" and "STATION9", names are 8 wide.
    std::size_t nameWidth = 4;
    std::size_t numberWidth = 1;
    // Four decimals; an elevation equal to LV_NO_VALUE gives an empty string, which the row pads
    // to a blank column.
    auto number = [](double value) {
        return value == LV_NO_VALUE ? std::string() : platform::fixed(value, 4);
    };
    for (const CoordTbl& entry : table) {
        nameWidth = std::max(nameWidth, platform::fieldText(entry.name).size());
        for (const double value : {entry.N, entry.E, entry.Z}) {
            numberWidth = std::max(numberWidth, number(value).size());
        }
    }
    LineWriter writer(out);
    auto row = [&](std::string_view name, const std::string& n, const std::string& e,
                   const std::string& z, std::string_view code) {
        std::string line(name);
        // Names are padded on the right. No name is longer than nameWidth, since the first pass
        // took the widest.
        line.resize(nameWidth, ' ');
        for (const std::string* value : {&n, &e, &z}) {
            line += "  ";
            // Numbers are right-aligned; the min keeps the unsigned subtraction from wrapping.
            line.append(numberWidth - std::min(numberWidth, value->size()), ' ');
            line += *value;
        }
        line += "  ";
        line += code;
        // Trailing blanks are cut, so a row with no code or no Z ends at its last value.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        writer.line(line);
    };
    row("Name", "N", "E", "Z", "Code");
    for (const CoordTbl& entry : table) {
        row(platform::fieldText(entry.name), number(entry.N), number(entry.E), number(entry.Z),
            platform::fieldText(entry.code));
    }
}

// The three output flags are checked before any work: --list prints text for people and cannot be
// mixed with the JSON Lines outputs.
int calcCommand(const std::vector<std::string>& argv, Context& context) {
    const Arguments args(argv, 1, with({"-o"}, kCalculationOptions),
                         {"--table", "--dump", "--list"});
    const std::string input = args.single("job file");
    if (args.flag("--list") && (args.flag("--table") || args.flag("--dump"))) {
        throw UsageError("--list excludes --table and --dump");
    }
    // calc accepts no job settings options, so these are the stored defaults, and loadJobFile then
    // replaces them with the file's header.
    JobSettings settings = jobSettings(args);
    const Calculation calculation(args, context);
    SetDeferReprocess(1);
    JobSlot job;
    const int count = loadJobFile(input, job, settings);
    const CoordinateTable table = calculation.run(job.id(), settings);
    // -o saves every record, each marked selected, in the job format. A write error throws before
    // the summary, so a failed save prints nothing.
    if (const auto output = args.value("-o")) {
        const std::vector<int> all(static_cast<std::size_t>(count), 1);
        int err = 0;
        ExportQuarnRaw(output->c_str(), &settings, count, job.id(), all.data(), &err);
        if (err != 0) {
            throw OperationError(frontend::fileErrorText(err, *output), err);
        }
    }
    sayJobSummary(context, job, count, &table, &calculation);
    if (args.flag("--table")) {
        printTable(context.out, table);
    }
    if (args.flag("--dump")) {
        printRecords(context.out, job, count);
    }
    if (args.flag("--list")) {
        printList(context.out, table);
    }
    return kExitOk;
}

// The point-name check of an upload or export: the criteria go to the
// library; names the target cannot take as they are go to the compatibility
// log in the program's folder, with a note on standard error.
void checkPointNames(int job, std::string_view target, int numericOnly, int maxLength,
                     std::span<const int> selected, const Context& context) {
    // The compatibility log goes to the program's folder, or to "linvale" in the home directory
    // when none is stored.
    const frontend::Profile profile = frontend::Profile::forProgram();
    const std::filesystem::path folder =
        profile.getString("Dir", "App", (platform::homeDirectory() / "linvale").string());
    const frontend::NameCheckReport report =
        frontend::checkPointNames(job, target, numericOnly, maxLength, selected, folder);
    if (report.empty()) {
        return;
    }
    // When the log could not be written, the program's error text is printed instead of the count
    // and path.
    if (report.logWritten) {
        context.err << "linvale-cli: " << report.records.size() << " point name(s) the " << target
                    << " cannot take as they are; see " << report.logPath.string() << '\n';
    } else {
        context.err << "linvale-cli: " << frontend::kCompatibilityLogError << '\n';
    }
}

// An export format of linvale-cli: the program's format it runs and the
// export options that apply to it.
struct ExportFormat {
    // The program's export format this name runs, and the export options it accepts. exportCommand
    // refuses any other export option for this format.
    const frontend::ExportFormat* format;
    std::set<std::string, std::less<>> options;
};

const std::map<std::string, ExportFormat, std::less<>>& exportFormats() {
    // Built once, on the first call. A program format missing from the library throws logic_error,
    // which run() reports as a failure. Because the static's initialisation then did not finish,
    // the next call would try again.
    static const std::map<std::string, ExportFormat, std::less<>> formats = [] {
        auto named = [](std::string_view name) {
            const frontend::ExportFormat* format = frontend::findExportFormat(name);
            if (format == nullptr) {
                throw std::logic_error("no export format " + std::string(name));
            }
            return format;
        };
        return std::map<std::string, ExportFormat, std::less<>>{
            {"raw", {named("Quarn Raw"), {}}},
            {"ascii", {named("ASCII Coordinate"), {"--fields", "--decimals"}}},
            {"coord-ascii",
             {&frontend::coordinateListFormat(), {"--delimiter", "--decimals", "--2d"}}},
            {"civilsoft", {named("Civilsoft Format"), {"--decimals", "--2d"}}},
            {"dxf",
             {named("DXF Format"),
              {"--codes", "--no-codes", "--text-height", "--stakeout", "--no-stakeout"}}},
            {"landsoft", {named("Land Soft - Topocomp"), {}}},
            {"sdr", {named("SDR2x Format"), {}}},
            {"trps", {named("TRPS"), {}}},
            {"tds", {named("TDS Format"), {}}},
            {"fbk", {named("SoftDesk Field Book"), {"--2d"}}},
            {"moss", {named("MOSS Format"), {}}},
            {"raptora", {&frontend::databaseExportFormat(true), {}}},
            {"raptorb", {&frontend::databaseExportFormat(false), {}}},
            {"preinst", {named("VX-H Pre-Installed DB"), {}}},
        };
    }();
    return formats;
}

// Every export-specific option, split by whether it takes a value. exportCommand checks each one
// against the chosen format's list.
const std::set<std::string, std::less<>> kExportValueOptions = {"--fields", "--decimals",
                                                                "--delimiter", "--text-height"};
const std::set<std::string, std::less<>> kExportFlagOptions = {"--2d", "--codes", "--no-codes",
                                                               "--stakeout", "--no-stakeout"};

// A message box text of several lines as one line of standard error.
std::string oneLine(const std::string& text) {
    // Each newline becomes one space unless the text so far is empty or already ends in a space.
    // "Cannot export.\nCheck units." gives "Cannot export. Check units.", and "A \nB" gives "A B".
    std::string out;
    for (const char c : text) {
        if (c != '\n') {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    return out;
}

// --decimals: 1 to 9, as the program's export option dialogs allow.
int decimalsOption(const Arguments& args, int fallback) {
    const auto text = args.value("--decimals");
    if (!text) {
        return fallback;
    }
    // Exactly one digit from 1 to 9, so "10", "04" and "0" are refused.
    if (text->size() != 1 || (*text)[0] < '1' || (*text)[0] > '9') {
        throw UsageError("bad value '" + *text + "' for --decimals (1 to 9)");
    }
    return (*text)[0] - '0';
}

// Whether a pair of switches is on: the option, its "--no-" form, or the default.
bool switchOption(const Arguments& args, const char* on, const char* off, bool fallback) {
    // Giving both forms is an error. Otherwise whichever form was given decides, and with neither
    // the fallback does.
    if (args.flag(on) && args.flag(off)) {
        throw UsageError(std::string(on) + " and " + off + " exclude each other");
    }
    return args.flag(on) ? true : args.flag(off) ? false : fallback;
}

// What the export options choose, read before any work is done.
struct ExportChoices {
    std::optional<frontend::FieldDefinition> fields;  // ascii
    CoordExportOptions coordinates{};                 // coord-ascii, civilsoft, fbk
    int delimiter = LV_ASCII_COMMA;                   // coord-ascii
    DxfExportOptions dxf{};                           // dxf
};

ExportChoices exportChoices(const Arguments& args, const std::string& formatName) {
    const frontend::Profile profile = frontend::Profile::forProgram();
    ExportChoices choices;
    const int precision = profile.getInt("Export Settings", "Precision", 4);
    // Civilsoft defaults to 4 decimals. Other formats use the stored Precision when it lies in
    // 1..9 and 4 otherwise. --decimals overrides both.
    const int decimals = decimalsOption(args, formatName == "civilsoft"          ? 4
                                              : precision >= 1 && precision <= 9 ? precision
                                                                                 : 4);
    // The second value is 0 with --2d and 1 otherwise.
    choices.coordinates = {static_cast<int16_t>(decimals), args.flag("--2d") ? 0 : 1};
    // Parsed for every format and defaulting to "comma", so a bad value is refused even where it
    // would not be used. A --delimiter given to other formats has already been refused in
    // exportCommand.
    choices.delimiter = choose<int>("--delimiter", args.value("--delimiter").value_or("comma"),
                                    {{"comma", LV_ASCII_COMMA}, {"space", LV_ASCII_SPACE}});
    if (formatName == "ascii") {
        // --fields, or the stored export definition. Either is parsed with the decimals chosen
        // above, and a definition that does not parse is a usage error.
        const std::string text = args.value("--fields")
                                     .value_or(frontend::FieldDefinition::forMode(
                                                   frontend::FieldMode::Export, profile, 0)
                                                   .text());
        std::string error;
        choices.fields =
            frontend::FieldDefinition::parse(text, frontend::FieldMode::Export, decimals, &error);
        if (!choices.fields) {
            throw UsageError("bad value '" + text + "' for --fields: " + error);
        }
    }
    if (formatName == "dxf") {
        DxfExportOptions& dxf = choices.dxf;
        // The stored defaults put codes on unless "Code" is stored as 0, and stakeout off unless
        // "Stakeout" is stored as exactly 1.
        dxf.withCodes = switchOption(args, "--codes", "--no-codes",
                                     profile.getInt("Export Settings", "Code", 1) != 0);
        dxf.withStakeout = switchOption(args, "--stakeout", "--no-stakeout",
                                        profile.getInt("Export Settings", "Stakeout", 0) == 1);
        if (const auto height = args.value("--text-height")) {
            dxf.textHeight = positiveNumber("--text-height", *height);
        } else {
            // An unreadable stored height shows as 1.0000 in the program.
            const std::string stored = profile.getString("Export Settings", "TextHeight", "1.0000");
            double value = 0.0;
            const auto res = std::from_chars(stored.data(), stored.data() + stored.size(), value);
            // The stored text falls back to 1.0 when it is not a positive finite number or does
            // not start with one.
            dxf.textHeight =
                res.ec == std::errc() && std::isfinite(value) && value > 0.0 ? value : 1.0;
        }
    }
    return choices;
}

int exportCommand(const std::vector<std::string>& argv, Context& context) {
    // export accepts no job settings options, so the stored defaults are used, and loadJobFile
    // replaces them from the job file.
    const Arguments args(argv, 1, with({"--format", "-o", "--records"}, kExportValueOptions),
                         kExportFlagOptions);
    const std::string input = args.single("job file");
    const std::string formatName = args.required("--format");
    const std::string output = args.required("-o");
    const auto found = exportFormats().find(formatName);
    if (found == exportFormats().end()) {
        std::vector<std::string> names;
        for (const auto& [name, ignored] : exportFormats()) {
            names.push_back(name);
        }
        throw UsageError("unknown format '" + formatName + "' (formats: " + joined(names) + ")");
    }
    refuseOverwritingInput(input, output);
    const frontend::ExportFormat& format = *found->second.format;
    // For example, "--format dxf --2d" gives "option --2d does not apply to format dxf".
    for (const auto* options : {&kExportValueOptions, &kExportFlagOptions}) {
        for (const std::string& option : *options) {
            if ((args.value(option) || args.flag(option)) &&
                found->second.options.count(option) == 0) {
                throw UsageError("option " + option + " does not apply to format " + formatName);
            }
        }
    }
    if (format.route == frontend::ExportRoute::NotAvailable) {
        throw OperationError(frontend::exportNotAvailableMessage(format), std::nullopt);
    }
    // A path the format cannot hold is refused before any work, never cut.
    if (const std::string refusal = frontend::exportPathRefusal(format, output); !refusal.empty()) {
        throw UsageError(refusal);
    }
    // Read before the job is loaded, so a bad option value fails before any work.
    const ExportChoices choices = exportChoices(args, formatName);

    JobSettings settings = jobSettings(args);
    const Calculation calculation(args, context);
    SetDeferReprocess(1);
    JobSlot job;
    const int count = loadJobFile(input, job, settings);
    // Exports work on the calculated job, as after opening it in the program.
    const CoordinateTable table = calculation.run(job.id(), settings);
    // Checked after loading because the refusal depends on the job's settings from its header.
    if (const std::string refusal = frontend::exportRefusal(format.name, settings);
        !refusal.empty()) {
        throw OperationError(oneLine(refusal), std::nullopt);
    }
    // Parsed once the record count is known, so positions beyond the job are refused by number.
    const std::vector<int> selected = selection(args.value("--records"), count);
    checkPointNames(job.id(), format.name, format.numericOnly, format.maxLength, selected, context);

    frontend::ExportRequest request;
    request.path = output;
    request.job = job.id();
    request.recordCount = count;
    request.selection = selected;
    request.settings = settings;
    request.asciiFields = choices.fields ? &*choices.fields : nullptr;
    request.coordinates = choices.coordinates;
    request.delimiter = choices.delimiter;
    request.dxf = choices.dxf;
    request.table = table;
    request.jobPath = input;
    // Dialogs raised during the export are answered through this host with the default duplicate
    // policy.
    CliHost host(DuplicatePolicy{}, context.in, context.err, false);
    const InstalledHost installed(host);
    const frontend::ExportOutcome outcome = frontend::runExport(format, request);
    switch (outcome.result) {
        // Only the Done case prints the summary; all the others either throw or return with
        // nothing on standard output.
        case frontend::ExportResult::Done:
            sayJobSummary(context, job, count, &table, &calculation, "; written to " + output);
            return kExitOk;
        case frontend::ExportResult::Abandoned:
            // The library has said why (on standard error, through the host).
            if (outcome.code == LV_ERR_NOTHING) {
                throw OperationError("no record qualified for the export", outcome.code);
            }
            return kExitOk;
        case frontend::ExportResult::Failed:
            // A pre-installed set refused with the program's text, or with
            // the converter's code alone.
            if (format.route == frontend::ExportRoute::PreInstalled) {
                throw OperationError(outcome.message.empty() ? "Pre-installed export failed."
                                                             : oneLine(outcome.message),
                                     outcome.code);
            }
            // The MOSS plug-in's status has the program's own message.
            if (format.route == frontend::ExportRoute::Moss) {
                throw OperationError(outcome.message, outcome.code != 0
                                                          ? std::optional<int>(outcome.code)
                                                          : std::nullopt);
            }
            // After the pre-installed and MOSS routes, a database code gets the database error
            // text and any other code the file error text naming OUT. With no code the library's
            // message is used.
            if (outcome.code != 0 && (format.route == frontend::ExportRoute::RaptorA ||
                                      format.route == frontend::ExportRoute::RaptorB)) {
                throw OperationError(frontend::databaseErrorText(outcome.code), outcome.code);
            }
            if (outcome.code != 0) {
                throw OperationError(frontend::fileErrorText(outcome.code, output), outcome.code);
            }
            throw OperationError(oneLine(outcome.message), std::nullopt);
        case frontend::ExportResult::NotAvailable:
            break;
    }
    // Reached through the NotAvailable case, and for any result the switch does not list.
    throw OperationError(outcome.message, std::nullopt);
}

// The serial settings of a transfer: --port (a name, or a device path handed
// through the port override of the environment, since it does not fit the
// port field) and --baud (default the stored "Comms"/"Baud").
PortSettings portSettings(const Arguments& args, const std::string& portName) {
    const frontend::Profile profile = frontend::Profile::forProgram();
    // The rate has to be 1 to 6 digits, so "96k" and "" are refused; whether the instrument
    // supports that rate is not checked here.
    const std::string baud =
        args.value("--baud").value_or(profile.getString("Comms", "Baud", "4800"));
    if (baud.empty() || baud.size() > 6 ||
        baud.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError("bad value '" + baud + "' for --baud");
    }
    PortSettings port;
    // Zeroed first, so every unused byte of the fixed fields is zero.
    std::memset(&port, 0, sizeof port);
    // A device path such as /dev/ttyUSB0 goes through LINVALE_PORT_DEVICE with the port field set
    // to "DEVICE". The variable stays set for the rest of the process.
    if (!portName.empty() && portName.front() == '/') {
        ::setenv("LINVALE_PORT_DEVICE", portName.c_str(), 1);
        platform::copyField(port.port, "DEVICE");
    } else if (portName.empty() || !platform::copyWhole(port.port, portName)) {
        throw UsageError("bad port name '" + portName + "'");
    }
    platform::copyField(port.baud, baud);  // checked above: at most 6 digits
    platform::copyField(port.parity, "n");
    platform::copyField(port.dataBits, "8");
    platform::copyField(port.stopBits, "1");
    return port;
}

// Before a transfer: on a terminal the surveyor readies the instrument and
// presses Enter (end of input cancels); otherwise one line says what the
// command waits for.
bool readyForTransfer(const Context& context, const std::string& prompt,
                      const std::string& waiting) {
    // Without a terminal nothing waits: the line is printed and the transfer starts at once.
    if (!context.terminal) {
        context.err << "linvale-cli: " << waiting << '\n';
        return true;
    }
    context.err << prompt << "\nPress Enter to begin (Ctrl+D cancels): " << std::flush;
    std::string line;
    // End of input cancels and returns false, and the caller reports LV_ERR_CANCELLED. Any line
    // typed, empty or not, starts the transfer.
    if (!std::getline(context.in, line)) {
        context.err << '\n';
        return false;
    }
    context.err << "linvale-cli: " << waiting << '\n';
    return true;
}

std::string secondsText(double seconds) {
    // %g keeps short numbers short: 50 gives "50 s" and 0.5 gives "0.5 s".
    return platform::strprintf("%g s", seconds);
}

// The job slot a download fills: emptied before and after.
class DownloadSlot {
  public:
    // Deletes whatever slot 0 holds before the download and again on leaving. It creates nothing
    // itself.
    DownloadSlot() {
        int err = 0;
        DeleteTheJob(kSlot, &err);
    }
    ~DownloadSlot() {
        int err = 0;
        DeleteTheJob(kSlot, &err);
    }
    DownloadSlot(const DownloadSlot&) = delete;
    DownloadSlot& operator=(const DownloadSlot&) = delete;
    static constexpr int kSlot = 0;
};

// The order is: arguments, instrument and data format, capture name, timeout, file name limits,
// port, settings and duplicates. All of these can be refused before slot 0 is touched or the
// surveyor is asked to start.
int downloadCommand(const std::vector<std::string>& argv, Context& context) {
    const Arguments args(argv, 1,
                         with(withJobSettings({"--port", "--baud", "--instrument", "--data-format",
                                               "-o", "--capture", "--timeout"}),
                              kCalculationOptions),
                         {});
    if (!args.positional().empty()) {
        throw UsageError("unexpected argument " + args.positional()[0]);
    }
    const std::string portName = args.required("--port");
    const std::string jobPath = args.required("-o");
    const std::string instrument = args.required("--instrument");
    const frontend::Recorder* recorder = frontend::findDownloadRecorder(instrument);
    if (recorder == nullptr) {
        std::vector<std::string> names;
        for (const frontend::Recorder& r : frontend::downloadRecorders()) {
            names.push_back(r.name);
        }
        throw UsageError("unknown instrument '" + instrument + "' (instruments: " + joined(names) +
                         ")");
    }
    // The first data format the recorder lists is the default. With --data-format the loop keeps
    // the last format whose name matches exactly.
    const frontend::DownloadFormat* format = &recorder->formats.front();
    if (const auto name = args.value("--data-format")) {
        format = nullptr;
        for (const auto& f : recorder->formats) {
            if (f.name == *name) {
                format = &f;
            }
        }
        if (format == nullptr) {
            std::vector<std::string> names;
            for (const auto& f : recorder->formats) {
                names.push_back('"' + f.name + '"');
            }
            throw UsageError("the " + instrument + " has no data format '" + *name + "' (it has " +
                             joined(names) + ")");
        }
    }
    std::string capture = args.value("--capture").value_or("");
    if (capture.empty()) {
        // The capture file defaults to JOB.lvj with its extension replaced by ".raw":
        // "out/job.lvj" gives "out/job.raw". A dot before the last slash is not taken as an
        // extension, so "out.d/job" gives "out.d/job.raw".
        const auto dot = jobPath.rfind('.');
        const auto slash = jobPath.rfind('/');
        capture = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                       ? jobPath.substr(0, dot)
                       : jobPath) +
                  ".raw";
    }
    // 50 seconds without data, unless --timeout gives another positive number.
    double timeout = 50.0;
    if (const auto text = args.value("--timeout")) {
        timeout = positiveNumber("--timeout", *text);
    }
    std::optional<DownloadParams> prepared =
        frontend::downloadParams(capture, jobPath, timeout, DownloadSlot::kSlot);
    if (!prepared) {
        throw UsageError("file names of a download hold at most 128 characters");
    }
    DownloadParams& params = *prepared;
    const PortSettings port = portSettings(args, portName);
    JobSettings settings = jobSettings(args);
    const Calculation calculation(args, context);

    SetDeferReprocess(1);
    DownloadSlot slot;
    // The RC-1 data format has its own prompt, because that recorder is started with its ENTER
    // key.
    const std::string prompt =
        format->fileType == LV_FILE_RC1
            ? "Prepare the RC-1 for the download: this computer must be waiting before the "
              "RC-1 sends. Press Enter here, then ENTER on the RC-1."
            : "Prepare the " + instrument +
                  " for the transfer: this computer must be waiting before the instrument "
                  "starts sending. Press Enter here, then start the transfer on the instrument.";
    if (!readyForTransfer(context, prompt,
                          "waiting for the " + instrument + " on " + portName + " at " + port.baud +
                              " baud (at most " + secondsText(timeout) +
                              " without data; Ctrl+C cancels)")) {
        throw OperationError(frontend::downloadOutcome(LV_ERR_CANCELLED, 0).message,
                             LV_ERR_CANCELLED);
    }
    CliHost host(DuplicatePolicy{}, context.in, context.err, context.terminal);
    // Kept in an optional so the host can be uninstalled right after the download, while the host
    // object stays alive for the save question asked further down.
    std::optional<InstalledHost> installed(std::in_place, host);
    const int result = LinvaleDll_StartFamilyDownload(
        "Transfer Data Recorder to PC", &port, format->fileType, &settings, &params, nullptr);
    // Uninstalled before the calculation, which installs a host of its own.
    installed.reset();

    const int records = params.recordCount;
    const frontend::DownloadOutcome outcome = frontend::downloadOutcome(result, records);
    // A download that gives no job leaves none behind; what arrived stays
    // in the capture file.
    auto discard = [&] {
        // Reports through the keptCaptureMessage text only when discardReceivedData says data was
        // dropped; the capture file stays either way.
        if (frontend::discardReceivedData(capture, jobPath, DownloadSlot::kSlot)) {
            context.err << "linvale-cli: " << frontend::keptCaptureMessage(capture) << '\n';
        }
    };
    // A completed download exits 0 and prints the record count even when nothing could be opened
    // as a job; in that case the message is printed and the received job is discarded.
    if (outcome.completed) {
        if (outcome.received == frontend::ReceivedData::Open) {
            const CoordinateTable table = calculation.run(DownloadSlot::kSlot, settings);
            const frontend::JobSummary summary =
                frontend::summarizeJob(DownloadSlot::kSlot, records, true, table);
            context.err << "linvale-cli: " << frontend::jobSummaryText(summary) << "; saved in "
                        << jobPath << ", the lines received in " << capture << '\n';
        } else {
            context.err << "linvale-cli: " << outcome.message << '\n';
            discard();
        }
        context.out << records << '\n';
        return kExitOk;
    }
    std::string text = outcome.message;
    // Result -4 with no records adds a hint about the timeout and the baud rate. Result -4 or a
    // cancel with some records adds how many arrived.
    if (result == -4 && records == 0) {
        text += " No data from the instrument for " + secondsText(timeout) +
                ": did it start sending, at " + port.baud + " baud?";
    } else if (result == LV_ERR_CANCELLED || result == -4) {
        text += " " + std::to_string(records) + " record(s) received";
    }
    bool keep = false;
    // The question is asked through the same host, with Yes as its default answer; any answer
    // other than No keeps the records.
    if (outcome.received == frontend::ReceivedData::AskToSave) {
        ui::MessageBox save;
        save.text = frontend::kSaveReceivedQuestion;
        save.buttons = ui::Buttons::YesNo;
        save.defaultAnswer = ui::Answer::Yes;
        keep = host.message(nullptr, save) != ui::Answer::No;
    }
    if (keep) {
        context.err << "linvale-cli: the records received are kept in " << jobPath
                    << ", the lines received in " << capture << '\n';
    } else {
        discard();
    }
    // A download that did not complete always fails here, with the library's result as the code,
    // whether or not its records were kept.
    throw OperationError(text, result);
}

// Like download, but the job is loaded from a file and calculated first, and the instrument
// replies within the timeout, which defaults to 100 seconds.
int uploadCommand(const std::vector<std::string>& argv, Context& context) {
    const Arguments args(
        argv, 1, with({"--port", "--baud", "--instrument", "--timeout"}, kCalculationOptions), {});
    const std::string input = args.single("job file");
    const std::string portName = args.required("--port");
    const std::string name = args.required("--instrument");
    const frontend::UploadTarget* target = frontend::findUploadTarget(name);
    if (target == nullptr) {
        std::vector<std::string> names;
        for (const frontend::UploadTarget& t : frontend::uploadTargets()) {
            names.push_back(t.name);
        }
        throw UsageError("unknown instrument '" + name + "' (instruments: " + joined(names, "; ") +
                         ")");
    }
    double timeout = 100.0;
    if (const auto text = args.value("--timeout")) {
        timeout = positiveNumber("--timeout", *text);
    }
    const PortSettings port = portSettings(args, portName);
    JobSettings settings = jobSettings(args);
    const Calculation calculation(args, context);
    SetDeferReprocess(1);
    JobSlot job;
    const int count = loadJobFile(input, job, settings);
    // The coordinates are calculated before they are sent.
    const CoordinateTable table = calculation.run(job.id(), settings);

    const frontend::Profile profile = frontend::Profile::forProgram();
    // For targets that take plain lines, the line layout and the calculated table are handed to
    // the library. The layout is built from the stored field definition for the target's mode and
    // the job's coordinate order.
    if (target->plainLines) {
        const auto mode = target->raptorLayout ? frontend::FieldMode::RaptorBUpload
                                               : frontend::FieldMode::PlainUpload;
        const std::string layout =
            frontend::FieldDefinition::forMode(mode, profile, settings.coord_order).text();
        SetMultiUploadFormat(layout.c_str(), table.data(), static_cast<int>(table.size()),
                             target->endMode);
    }
    // Names the instrument cannot take are reported in the compatibility
    // log; the upload goes on without them.
    checkPointNames(job.id(), target->name, target->numericOnly, target->maxLength, {}, context);

    // A transfer type of 0 gets the RC-1 prompt; every other target gets the generic one.
    const bool rc1 = target->transferType == 0;
    const std::string prompt =
        rc1 ? "Prepare the RC-1 for the upload: this computer must be waiting before the RC-1 "
              "asks. Press Enter here, then ENTER on the RC-1."
            : "Make sure the " + name +
                  " is waiting to receive data, then press Enter to start the transfer.";
    if (!readyForTransfer(context, prompt,
                          "sending " + std::to_string(table.size()) + " point(s) to the " + name +
                              " on " + portName + " at " + port.baud + " baud (at most " +
                              secondsText(timeout) + " for its replies; Ctrl+C cancels)")) {
        // The upload format is reset on cancel as it is after the upload, before the table it
        // points at is freed at the end of the function.
        SetMultiUploadFormat("", nullptr, 0, 0);
        throw OperationError(frontend::uploadResultMessage(LV_ERR_CANCELLED), LV_ERR_CANCELLED);
    }
    CliHost host(DuplicatePolicy{}, context.in, context.err, context.terminal);
    std::optional<InstalledHost> installed(std::in_place, host);
    // The timeout is narrowed to float for StartUpload. All `count` records of the job are passed;
    // the name check above does not drop any of them.
    const int result =
        StartUpload("Transfer Status", &port, &settings, target->transferType, job.id(),
                    static_cast<float>(timeout), count, target->lineMode, nullptr);
    installed.reset();
    SetMultiUploadFormat("", nullptr, 0, 0);
    // Result -4 adds a hint about whether the instrument is waiting and at which rate.
    if (result == -4) {
        throw OperationError(frontend::uploadResultMessage(result) +
                                 " No reply from the instrument after " + secondsText(timeout) +
                                 ": is it waiting to receive, at " + port.baud + " baud?",
                             result);
    }
    if (result != 0) {
        throw OperationError(frontend::uploadResultMessage(result), result);
    }
    sayJobSummary(context, job, count, &table, &calculation, "; sent to the " + name);
    return kExitOk;
}

// Takes no arguments; prints one "name device" line per port found, and prints nothing when there
// is none.
int portsCommand(const std::vector<std::string>& argv, Context& context) {
    const Arguments args(argv, 1, {}, {});
    if (!args.positional().empty()) {
        throw UsageError("unexpected argument " + args.positional()[0]);
    }
    for (const platform::PortInfo& port : platform::listPorts()) {
        context.out << port.name << ' ' << port.device << '\n';
    }
    return kExitOk;
}

// ---- cogo -----------------------------------------------------------------------

namespace cogo = frontend::cogo;
using frontend::ValueKind;

// A typed direction: digits, one point and a leading minus.
bool directionText(std::string_view text) {
    // At most one point after an optional minus: "-45.3015" passes, while "1.2.3", "" and "-" are
    // refused before the value reader sees them.
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos &&
           std::count(text.begin(), text.end(), '.') <= 1;
}

// A typed distance or coordinate: digits, points and a leading minus.
bool distanceText(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

// One run of a COGO tool: the job, its point index and the field formats.
class CogoRun {
  public:
    // The table is moved in and the point index is built over the stored copy, so the index refers
    // to memory that lives as long as the run. The Arguments are held by reference and have to
    // outlive it.
    CogoRun(const Arguments& args, int slot, CoordinateTable table)
        : m_args(args), m_slot(slot), m_table(std::move(table)) {
        m_index.build(m_table.data(), static_cast<int>(m_table.size()));
        const frontend::Profile profile = frontend::Profile::forProgram();
        // The stored display choices count as 1 only when exactly 1. --display and --notation
        // override them, and "decimal" gives distance mode 1.
        m_format.distanceMode = profile.getInt("Input/Display", "Dist", 0) == 1 ? 1 : 0;
        m_format.angleNotation = profile.getInt("Input/Display", "Angle", 0) == 1 ? 1 : 0;
        if (const auto display = args.value("--display")) {
            if (*display != "feet-inch" && *display != "decimal") {
                throw UsageError("bad value '" + *display + "' for --display");
            }
            m_format.distanceMode = *display == "decimal" ? 1 : 0;
        }
        if (const auto notation = args.value("--notation")) {
            if (*notation != "azimuth" && *notation != "bearing") {
                throw UsageError("bad value '" + *notation + "' for --notation");
            }
            m_format.angleNotation = *notation == "bearing" ? 1 : 0;
        }
    }

    const frontend::ValueFormat& format() const { return m_format; }

    // A missing option gives kEmpty, which the tools treat as an empty field. plainAngle is set
    // for angle offsets, which are read as plain angles.
    double direction(std::string_view option, bool plainAngle = false) const {
        const auto text = m_args.value(option);
        if (!text) {
            return frontend::values::kEmpty;
        }
        if (!directionText(*text)) {
            throw UsageError("bad direction '" + *text + "' for " + std::string(option));
        }
        return frontend::values::readEditText(*text, ValueKind::Direction, m_format, plainAngle);
    }
    // Reads distances, or coordinates when `kind` says so, with the same empty-on-missing rule as
    // direction().
    double distance(std::string_view option, ValueKind kind = ValueKind::Distance) const {
        const auto text = m_args.value(option);
        if (!text) {
            return frontend::values::kEmpty;
        }
        if (!distanceText(*text)) {
            throw UsageError("bad distance '" + *text + "' for " + std::string(option));
        }
        return frontend::values::readEditText(*text, kind, m_format);
    }

    // The point of --PREFIX: a name of the job, a picked record @K, or the
    // coordinates typed for a name the job does not hold.
    cogo::Point point(const std::string& prefix, bool required = true) const {
        // Missing and required is a usage error; missing and optional gives a default Point.
        const auto spec = m_args.value("--" + prefix);
        if (!spec) {
            if (required) {
                throw UsageError("missing option --" + prefix);
            }
            return {};
        }
        // "@3" picks record index 2. "@0", "@x" and "@3a" are refused, and a record that holds no
        // point is an operation error rather than a usage error.
        if (!spec->empty() && spec->front() == '@') {
            int record = 0;
            const auto [end, ec] =
                std::from_chars(spec->data() + 1, spec->data() + spec->size(), record);
            if (ec != std::errc() || end != spec->data() + spec->size() || record < 1) {
                throw UsageError("bad record '" + *spec + "' for --" + prefix);
            }
            std::optional<cogo::Point> picked = cogo::pickedPoint(m_slot, record - 1);
            if (!picked) {
                throw OperationError("record " + std::to_string(record) + " holds no point",
                                     std::nullopt);
            }
            return *picked;
        }
        // The name is upper-cased before the lookup, so "p1" finds "P1".
        const std::string name = cogo::upperName(*spec);
        if (std::optional<cogo::Point> found = m_index.find(m_slot, name)) {
            return *found;
        }
        // A name the job does not hold keeps that name, with --PREFIX-n, -e and -z as its
        // coordinates; each is kEmpty when not given.
        cogo::Point typed;
        typed.name = name;
        typed.N = distance("--" + prefix + "-n", ValueKind::Coordinate);
        typed.E = distance("--" + prefix + "-e", ValueKind::Coordinate);
        typed.Z = distance("--" + prefix + "-z", ValueKind::Coordinate);
        return typed;
    }

    // Upper-cased and cut to one less than the record's name field, leaving room for the
    // terminating zero. --name absent gives an empty name.
    std::string newName() const {
        const std::string name = cogo::upperName(m_args.value("--name").value_or(""));
        return name.substr(0, sizeof(SurveyRecord::PtNum) - 1);
    }
    std::string newCode() const {
        return m_args.value("--code").value_or("").substr(0, sizeof(SurveyRecord::Code) - 1);
    }
    bool nameExists(const std::string& name) const {
        // An empty name never counts as existing.
        return !name.empty() && m_index.find(m_slot, name).has_value();
    }

    // JSON pieces.
    void number(std::string& out, std::string_view key, double value) const {
        appendJsonKey(out, key);
        // kEmpty goes out as JSON null, so an empty field is told apart from 0.
        if (frontend::values::isEmpty(value)) {
            out += "null";
        } else {
            appendJsonNumber(out, value);
        }
    }
    void text(std::string& out, std::string_view key, std::string_view value) const {
        appendJsonKey(out, key);
        appendJsonString(out, value);
    }
    // A field's text; the output's texts are bytes shown as code points, so
    // the degree sign goes out as the one byte 0xB0 (\u00b0).
    void shown(std::string& out, std::string_view key, double value, ValueKind kind,
               bool plainAngle = false) const {
        std::string shownText = frontend::values::displayText(value, kind, m_format, plainAngle);
        // Erasing the first byte of each two-byte sequence leaves the byte 0xB0 in its place; the
        // search resumes past it.
        for (std::size_t at = shownText.find("\xC2\xB0"); at != std::string::npos;
             at = shownText.find("\xC2\xB0", at + 1)) {
            shownText.erase(at, 1);
        }
        text(out, key, shownText);
    }
    std::string pointJson(const cogo::Point& p) const {
        std::string out = "{\"name\": ";
        appendJsonString(out, p.name);
        out += p.found ? ", \"found\": true" : ", \"found\": false";
        out += ", \"record\": ";
        // Record positions are shown 1-based, matching @K; a point with no record gets null.
        out += p.record >= 0 ? std::to_string(p.record + 1) : std::string("null");
        number(out, "N", p.N);
        number(out, "E", p.E);
        number(out, "Z", p.Z);
        text(out, "code", p.code);
        return out + "}";
    }
    std::string resultJson(double N, double E, double Z) const {
        std::string fields;
        number(fields, "N", N);
        number(fields, "E", E);
        number(fields, "Z", Z);
        shown(fields, "N_text", N, ValueKind::Coordinate);
        shown(fields, "E_text", E, ValueKind::Coordinate);
        shown(fields, "Z_text", Z, ValueKind::Coordinate);
        // Each piece starts with a separator before its key, as pointJson relies on after its
        // first field; substr(2) drops the first one so the object opens with "N".
        return "{" + fields.substr(2) + "}";
    }
    // Static so CogoCreate can call it without a run.
    static std::string recordsJson(const std::vector<SurveyRecord>& records) {
        std::string out = "[";
        for (std::size_t i = 0; i < records.size(); ++i) {
            out += (i == 0 ? "" : ", ") + recordJson(records[i]);
        }
        return out + "]";
    }

  private:
    const Arguments& m_args;
    int m_slot;
    CoordinateTable m_table;
    cogo::PointIndex m_index;
    frontend::ValueFormat m_format;
};

// What Create stores, and the JSON the tools end with.
struct CogoCreate {
    // Left empty when there is nothing to store. The tools fill it only with a result, a nonempty
    // new name and a name the job does not already hold.
    std::string name;
    bool exists = false;
    std::vector<SurveyRecord> records;

    // Appends the closing fields every storing tool's object ends with; `create` is true exactly
    // when records were built.
    void append(std::string& out) const {
        out += ", \"name\": ";
        appendJsonString(out, name);
        out += exists ? ", \"name_exists\": true" : ", \"name_exists\": false";
        out += records.empty() ? ", \"create\": false" : ", \"create\": true";
        out += ", \"records\": " + CogoRun::recordsJson(records);
    }
};

std::string directionDistanceTool(const CogoRun& run, const Arguments& args, CogoCreate& create) {
    using frontend::values::isEmpty;
    // --base is required. --angle and --hd may be absent, and then stay kEmpty for the
    // calculation.
    const cogo::Point base = run.point("base");
    const double angle = run.direction("--angle");
    const double hd = run.distance("--hd");
    // With no base height the VD field is disabled: a typed VD is not read.
    const double vd = isEmpty(base.Z) ? frontend::values::kEmpty : run.distance("--vd");
    cogo::NewPoint result = cogo::pointFromDirection(base, angle, hd, vd);
    // --z sets the new point's Z only when no VD was read, including when VD was ignored because
    // the base has no Z.
    if (args.value("--z")) {
        if (!isEmpty(vd)) {
            throw UsageError("--z replaces the new Z only while VD is empty");
        }
        result.Z = run.distance("--z", ValueKind::Coordinate);
    }
    create.name = run.newName();
    create.exists = run.nameExists(create.name);
    // Records are built only for an existing result, a nonempty name that is not yet in the job,
    // and they carry the comments describing the calculation.
    if (result.exists && !create.name.empty() && !create.exists) {
        create.records =
            cogo::createdRecords(cogo::directionDistanceComments(base, angle, hd, vd, run.format()),
                                 create.name, result.N, result.E, result.Z, run.newCode());
    }
    std::string out = "{\"tool\": \"direction-distance\", \"base\": " + run.pointJson(base);
    run.number(out, "angle", angle);
    run.shown(out, "angle_text", angle, ValueKind::Direction);
    run.number(out, "hd", hd);
    run.shown(out, "hd_text", hd, ValueKind::Distance);
    run.number(out, "vd", vd);
    run.shown(out, "vd_text", vd, ValueKind::Distance);
    out += ", \"result\": ";
    out += result.exists ? run.resultJson(result.N, result.E, result.Z) : std::string("null");
    create.append(out);
    return out + "}";
}

std::string inverseTool(const CogoRun& run) {
    const cogo::Point base = run.point("base");
    const cogo::Point second = run.point("second");
    const cogo::Inverse inverse = cogo::inverseOf(base, second);
    std::string out = "{\"tool\": \"inverse\", \"base\": " + run.pointJson(base) +
                      ", \"second\": " + run.pointJson(second) + ", \"caption\": ";
    // The caption is null when the horizontal distance could not be worked out.
    if (frontend::values::isEmpty(inverse.hd)) {
        out += "null";
    } else {
        appendJsonString(out, cogo::inverseCaption(base, second));
    }
    run.number(out, "angle", inverse.direction);
    run.shown(out, "angle_text", inverse.direction, ValueKind::Direction);
    run.number(out, "hd", inverse.hd);
    run.shown(out, "hd_text", inverse.hd, ValueKind::Distance);
    run.number(out, "vd", inverse.vd);
    run.shown(out, "vd_text", inverse.vd, ValueKind::Distance);
    return out + "}";
}

cogo::IntersectionObject intersectionObject(const CogoRun& run, const Arguments& args, int k) {
    const std::string n = std::to_string(k);
    cogo::IntersectionObject object;
    // Mode defaults to "line". A line's value is a direction and a "dist" object's value is a
    // distance, which the object reads as its radius.
    const std::string mode = args.value("--mode" + n).value_or("line");
    if (mode != "line" && mode != "dist") {
        throw UsageError("bad value '" + mode + "' for --mode" + n);
    }
    object.circle = mode == "dist";
    object.point = run.point("p" + n);
    object.value = object.circle ? run.distance("--value" + n) : run.direction("--value" + n);
    if (!object.circle) {
        // A missing angle offset counts as 0. Giving --angoffK for a "dist" object is an error
        // instead of being ignored.
        const double offsetAngle = run.direction("--angoff" + n, true);
        object.angleOffset = frontend::values::isEmpty(offsetAngle) ? 0.0 : offsetAngle;
    } else if (args.value("--angoff" + n)) {
        throw UsageError("--angoff" + n + " is for a line");
    }
    const std::string side = args.value("--side" + n).value_or("R");
    if (side != "R" && side != "L" && side != "+" && side != "-") {
        throw UsageError("bad value '" + side + "' for --side" + n);
    }
    // R and + are the first side, L and - the second; R is the default.
    object.secondSide = side == "L" || side == "-";
    object.offset = run.distance("--offset" + n);
    // A negative offset is taken as its size on the other side.
    if (!frontend::values::isEmpty(object.offset) && object.offset < 0) {
        object.offset = -object.offset;
        object.secondSide = true;
    }
    return object;
}

std::string intersectTool(const CogoRun& run, const Arguments& args, CogoCreate& create) {
    const cogo::IntersectionObject first = intersectionObject(run, args, 1);
    const cogo::IntersectionObject second = intersectionObject(run, args, 2);
    const cogo::Solutions solutions = cogo::intersect(first, second);
    // A is the default and B needs two solutions. With no solution at all, "exists" is false and
    // the result is null rather than an error.
    const std::string choice = args.value("--solution").value_or("A");
    if (choice != "A" && choice != "B") {
        throw UsageError("bad value '" + choice + "' for --solution");
    }
    if (choice == "B" && solutions.count < 2) {
        throw OperationError("there is no solution B", std::nullopt);
    }
    const bool exists = solutions.count > 0;
    const cogo::Vector2 chosen = choice == "B" ? solutions.b : solutions.a;
    // The first object's point gives the default Z; --z replaces it. Solution vectors hold E in x
    // and N in y.
    double Z = first.point.Z;
    if (args.value("--z")) {
        Z = run.distance("--z", ValueKind::Coordinate);
    }
    create.name = run.newName();
    create.exists = run.nameExists(create.name);
    if (exists && !create.name.empty() && !create.exists) {
        create.records =
            cogo::createdRecords(cogo::intersectionComments(first, second, run.format()),
                                 create.name, chosen.y, chosen.x, Z, run.newCode());
    }
    std::string out = "{\"tool\": \"intersect\", \"objects\": [";
    for (const cogo::IntersectionObject* o : {&first, &second}) {
        out += o == &first ? "{" : ", {";
        std::string fields;
        run.text(fields, "mode", o->circle ? "dist" : "line");
        fields += ", \"point\": " + run.pointJson(o->point);
        run.number(fields, "value", o->value);
        run.shown(fields, "value_text", o->value,
                  o->circle ? ValueKind::Distance : ValueKind::Direction);
        if (o->circle) {
            run.number(fields, "radius", o->radius());
            run.shown(fields, "radius_text", o->radius(), ValueKind::Distance);
        } else {
            run.number(fields, "angle_offset", o->angleOffset);
            const double direction = frontend::values::isEmpty(o->value) ? frontend::values::kEmpty
                                                                         : o->effectiveDirection();
            run.number(fields, "direction", direction);
            run.shown(fields, "direction_text", direction, ValueKind::Direction);
        }
        run.number(fields, "offset", o->signedOffset());
        run.shown(fields, "offset_text", o->signedOffset(), ValueKind::Distance);
        out += fields.substr(2) + "}";
    }
    out += "], \"solutions\": [";
    // Lists every solution found, whichever one was chosen.
    for (int i = 0; i < solutions.count; ++i) {
        const cogo::Vector2 s = i == 0 ? solutions.a : solutions.b;
        std::string fields;
        run.number(fields, "N", s.y);
        run.number(fields, "E", s.x);
        out += (i == 0 ? "{" : ", {") + fields.substr(2) + "}";
    }
    out += "], \"solution\": ";
    out += exists ? "\"" + choice + "\"" : std::string("null");
    out += ", \"result\": ";
    out += exists ? run.resultJson(chosen.y, chosen.x, Z) : std::string("null");
    create.append(out);
    return out + "}";
}

int cogoCommand(const std::vector<std::string>& argv, Context& context) {
    std::set<std::string, std::less<>> valued = {"--display", "--notation", "-o",     "--base",
                                                 "--second",  "--angle",    "--hd",   "--vd",
                                                 "--z",       "--name",     "--code", "--solution"};
    // Adds the typed-coordinate options of every point: --base-n, --p1-z and so on.
    for (const char* prefix : {"base", "second", "p1", "p2"}) {
        for (const char* axis : {"-n", "-e", "-z"}) {
            valued.insert(std::string("--") + prefix + axis);
        }
    }
    for (const char* k : {"1", "2"}) {
        // Adds the per-object options; "--p" with k gives --p1 and --p2, the point options
        // themselves.
        for (const char* option : {"--mode", "--p", "--value", "--angoff", "--offset", "--side"}) {
            valued.insert(std::string(option) + k);
        }
    }
    const Arguments args(argv, 1, with(valued, kCalculationOptions), {"--append"});
    // Exactly the job file and the tool; the error names the first missing one or the first extra
    // word.
    if (args.positional().size() != 2) {
        throw UsageError(args.positional().empty() ? "missing job file"
                         : args.positional().size() == 1
                             ? "missing tool (direction-distance, inverse or intersect)"
                             : "unexpected argument " + args.positional()[2]);
    }
    const std::string input = args.positional()[0];
    const std::string tool = args.positional()[1];
    if (tool != "direction-distance" && tool != "inverse" && tool != "intersect") {
        throw UsageError("unknown tool '" + tool + "' (direction-distance, inverse or intersect)");
    }
    const bool append = args.flag("--append");
    if (tool == "inverse" && append) {
        throw UsageError("inverse stores nothing: --append is for the other tools");
    }
    if (args.value("-o") && !append) {
        throw UsageError("-o names the job --append writes");
    }
    // Zeroed, then replaced whole by the job file's header in loadJobFile; cogo takes no job
    // settings options.
    JobSettings settings{};
    const Calculation calculation(args, context);
    SetDeferReprocess(1);
    JobSlot job;
    const int count = loadJobFile(input, job, settings);
    // The calculated table moves into the run and lives as long as it does.
    const CogoRun run(args, job.id(), calculation.run(job.id(), settings));
    CogoCreate create;
    // The JSON is built before anything is stored, so a failing --append prints nothing on
    // standard output.
    const std::string json = tool == "inverse"     ? inverseTool(run)
                             : tool == "intersect" ? intersectTool(run, args, create)
                                                   : directionDistanceTool(run, args, create);
    if (append) {
        // --append with no records to store is a failure; when the cause is a name already in the
        // job, the program's message says so first.
        if (create.records.empty()) {
            if (create.exists) {
                context.err << "linvale-cli: Point \"" << create.name
                            << "\" already exists. Please specify different point name.\n";
            }
            throw OperationError("nothing appended", std::nullopt);
        }
        int total = count;
        for (const SurveyRecord& record : create.records) {
            int err = 0;
            // Records are added after the last one at positions count, count + 1 and so on, and
            // `total` ends as the new record count for the save.
            InsertRecIntoCont(&record, job.id(), total, &err);
            if (err != 0) {
                throw OperationError("Error inserting record.", err);
            }
            ++total;
        }
        // The job is saved over JOB.lvj unless -o names another file.
        const std::string output = args.value("-o").value_or(input);
        const std::vector<int> all(static_cast<std::size_t>(total), 1);
        int err = 0;
        ExportQuarnRaw(output.c_str(), &settings, total, job.id(), all.data(), &err);
        if (err != 0) {
            throw OperationError(frontend::fileErrorText(err, output), err);
        }
    }
    context.out << json << '\n';
    return kExitOk;
}

}  // namespace

// A database named by its base path or its .DBM file (any case).
std::string databaseBase(const std::string& name) {
    // "DATA/site.dbm" or "DATA/site.DBM" gives "DATA/site"; any other name is returned unchanged.
    const std::filesystem::path path(name);
    if (platform::equalsNoCase(path.extension().string(), ".DBM")) {
        return (path.parent_path() / path.stem()).string();
    }
    return name;
}

void checkDatabaseResult(int code) {
    // Any nonzero database code throws, with the database error text and the code.
    if (code != 0) {
        throw OperationError(frontend::databaseErrorText(code), code);
    }
}

// The field-database library's exports without a job: raw, add, describe,
// count.
int raptordbCommand(const std::vector<std::string>& argv, Context& context) {
    // The subcommand must be the second word and must not look like an option; each branch parses
    // its own options from the third word on.
    if (argv.size() < 2 || argv[1].empty() || argv[1][0] == '-') {
        throw UsageError("missing subcommand (raw, add, describe or count)");
    }
    const std::string& sub = argv[1];
    if (sub == "raw") {
        const Arguments args(argv, 2, withJobSettings({"-o"}), {});
        const std::string base = databaseBase(args.single("database"));
        const std::string output = args.required("-o");
        const JobSettings settings = jobSettings(args);
        checkDatabaseResult(RaptorA7ToIntByFile(&settings, base.c_str(), output.c_str()));
        return kExitOk;
    }
    if (sub == "add") {
        // add accepts --dist and --order for jobSettings and defaults the model to raptorb;
        // --with-id switches to the Ex call, which reads an ID on each line.
        const Arguments args(argv, 2, {"-o", "--model", "--dist", "--order"}, {"--with-id"});
        const std::string input = args.single("coordinate file");
        const std::string base = databaseBase(args.required("-o"));
        const std::string model = args.value("--model").value_or("raptorb");
        if (model != "raptora" && model != "raptorb") {
            throw UsageError("bad value '" + model + "' for --model");
        }
        const JobSettings settings = jobSettings(args);
        const int code =
            args.flag("--with-id")
                ? IntToRaptorA7ByFileEx(&settings, input.c_str(), base.c_str(),
                                        model == "raptora" ? RDB_MODEL_RAPTORA : RDB_MODEL_RAPTORB)
                : IntToRaptorA7ByFile(&settings, input.c_str(), base.c_str(),
                                      model == "raptora" ? RDB_MODEL_RAPTORA : RDB_MODEL_RAPTORB);
        checkDatabaseResult(code);
        return kExitOk;
    }
    if (sub == "describe") {
        const Arguments args(argv, 2, {"--description", "--client", "--comments"}, {});
        const std::string base = databaseBase(args.single("database"));
        // The texts left out stay: read from the header lines of the raw text.
        const JobSettings settings{};
        int size = 0;
        int count = 0;
        // Asks for the size of the raw text first and then for the text, to read back the texts a
        // left-out option keeps.
        checkDatabaseResult(RaptorA7ToQR2Count(&settings, base.c_str(), &size, &count));
        // One byte more than the size, all zero, so the text stays terminated however much of
        // `size` the library fills.
        std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
        checkDatabaseResult(RaptorA7ToQR2Text(&settings, base.c_str(), size, text.data()));
        std::vector<std::string> lines;
        std::istringstream in(text.data());
        for (std::string line; std::getline(in, line) && lines.size() < 5;) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        // A line such as "CO,Description: Bridge" at index 2 gives "Bridge"; a missing line or
        // another prefix gives an empty text.
        const auto stored = [&lines](std::size_t index, std::string_view key) {
            const std::string prefix = "CO," + std::string(key) + ": ";
            return index < lines.size() && lines[index].rfind(prefix, 0) == 0
                       ? lines[index].substr(prefix.size())
                       : std::string();
        };
        const std::string description =
            args.value("--description").value_or(stored(2, "Description"));
        const std::string client = args.value("--client").value_or(stored(3, "Client"));
        const std::string comments = args.value("--comments").value_or(stored(4, "Comments"));
        checkDatabaseResult(RaptorA7SetDescription(base.c_str(), description.c_str(),
                                                   client.c_str(), comments.c_str()));
        return kExitOk;
    }
    if (sub == "count") {
        const Arguments args(argv, 2, {}, {});
        const std::string base = databaseBase(args.single("database"));
        int count = 0;
        // Prints `count` as the call leaves it; its return is not checked.
        GetRecordCount(base.c_str(), &count);
        context.out << count << '\n';
        return kExitOk;
    }
    throw UsageError("unknown subcommand '" + sub + "' (raw, add, describe or count)");
}

// Code list files: show, records.
// --target: a name or an index of the target table.
std::int32_t targetOption(const std::string& text) {
    // Names and digits both map onto the target index: "raptor" and "2" choose the same target,
    // and anything else is a usage error.
    return choose<std::int32_t>("--target", text,
                                {{"vxdef", 0},
                                 {"vxh", 1},
                                 {"raptor", 2},
                                 {"orbis", 3},
                                 {"0", 0},
                                 {"1", 1},
                                 {"2", 2},
                                 {"3", 3}});
}

// Opens a list as the window does: the whole file or nothing, named after
// the file, its folder the code list directory, the opening rules applied;
// then --target as choosing the target in the window.
tagsmith::CodeList openCodeList(const std::string& file, const Arguments& args) {
    // openList applies the opening rules that loadCodeList alone does not; show and records use
    // loadCodeList instead.
    tagsmith::CodeList list;
    const tagsmith::LoadResult read = tagsmith::openList(list, file);
    if (read.status != tagsmith::LoadStatus::Ok) {
        throw OperationError(tagsmith::loadMessage(read, file), std::nullopt);
    }
    // A list with no directory gets ".", so exports and saves resolve against the current folder.
    if (list.directory.empty()) {
        list.directory = ".";
    }
    // The target is chosen after the list is open, so chooseTarget acts on the loaded list.
    if (const auto target = args.value("--target")) {
        tagsmith::chooseTarget(list, targetOption(*target));
    }
    return list;
}

// The flagged items of a checked tree in check order, each with its path.
void flaggedLines(const tagsmith::CodeList& list, const tagsmith::CodeListNode& node,
                  std::vector<std::string>& path, std::vector<std::string>& lines) {
    // Depth-first in file order, with the root first. `path` mirrors the current branch: pushed on
    // entry, popped on leaving, so every line carries the labels from the root down.
    path.push_back(node.label);
    if (node.item.compatibility != 0) {
        std::string line = "{\"path\": [";
        for (std::size_t i = 0; i < path.size(); ++i) {
            line += i == 0 ? "" : ", ";
            appendJsonString(line, path[i]);
        }
        line += "], \"flags\": " + std::to_string(node.item.compatibility) + ", \"reasons\": [";
        const std::string reasons = tagsmith::compatibilityReasons(list, node);
        std::size_t start = 0;
        bool first = true;
        // Reasons are split at CRLF into one JSON string each: "A\r\nB" gives ["A", "B"]. A
        // trailing CRLF adds no empty entry, because the loop stops at the end of the text.
        while (start < reasons.size()) {
            const std::size_t end = reasons.find("\r\n", start);
            line += first ? "" : ", ";
            first = false;
            appendJsonString(line, reasons.substr(start, end - start));
            start = end == std::string::npos ? reasons.size() : end + 2;
        }
        lines.push_back(line + "]}");
    }
    for (const tagsmith::CodeListNode& child : node.children) {
        flaggedLines(list, child, path, lines);
    }
    path.pop_back();
}

std::string joinMessages(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) {
        // Joins the export or gate messages with newlines into one error text; a single message
        // stays as it is.
        text += (text.empty() ? "" : "\n") + message;
    }
    return text;
}

int codesCheck(const Arguments& args, Context& context) {
    tagsmith::CodeList list = openCodeList(args.single("code list file"), args);
    // Runs first: flaggedLines then reads the compatibility flags this check leaves on the list's
    // items. The returned count goes to the summary line on standard error.
    const std::size_t count = tagsmith::checkCompatibility(list).size();
    std::vector<std::string> path;
    std::vector<std::string> lines;
    flaggedLines(list, list.root, path, lines);
    for (const std::string& line : lines) {
        context.out << line << '\n';
    }
    context.err << "linvale-cli: " << tagsmith::recheckMessage(count) << '\n';
    return kExitOk;
}

int codesConvert(const Arguments& args, Context& context) {
    const std::string file = args.single("code list file");
    const std::filesystem::path out = args.required("-o");
    // The output must be a .clt file with a name before the extension; the list is named after
    // that stem and saved in its folder.
    if (out.extension() != ".clt" || out.stem().empty()) {
        throw UsageError("the output of convert is a .clt file");
    }
    std::optional<bool> sorted;
    if (const auto text = args.value("--sorted")) {
        sorted = choose<bool>("--sorted", *text, {{"on", true}, {"off", false}});
    }
    // --sorted off is refused for target 0 twice: once from --target before the file is read, and
    // once from the list's own target after opening.
    if (sorted == false) {
        const auto target = args.value("--target");
        if (target ? targetOption(*target) == 0 : false) {
            throw UsageError("a VX-D/E/F list is always sorted");
        }
    }
    tagsmith::CodeList list = openCodeList(file, args);
    if (sorted == false && list.target == 0) {
        throw UsageError("a VX-D/E/F list is always sorted");
    }
    // With --sorted left out the stored flag and order stay; "on" also sorts the tree before
    // saving.
    if (sorted) {
        list.sorted = *sorted ? 1 : 0;
        if (*sorted) {
            tagsmith::sortTree(list.root);
        }
    }
    list.name = out.stem().string();
    list.directory = out.parent_path().empty() ? "." : out.parent_path().string();
    // Marked modified so saveList writes it; `changed` is filled by the call and not used here.
    list.modified = true;
    bool changed = false;
    switch (tagsmith::saveList(list, false, changed)) {
        case tagsmith::SaveStatus::Saved:
            (void)context;
            return kExitOk;
        case tagsmith::SaveStatus::Empty:
            throw OperationError(std::string(tagsmith::kListEmpty), std::nullopt);
        case tagsmith::SaveStatus::Failed:
            break;
    }
    throw OperationError(std::string(tagsmith::kSaveFailed), std::nullopt);
}

int codesExport(const Arguments& args, Context& context) {
    const std::string file = args.single("code list file");
    const std::string out = args.required("-o");
    tagsmith::CodeList list = openCodeList(file, args);
    const tagsmith::ExportResult result = tagsmith::exportCodeList(list, out);
    if (result.status != tagsmith::ExportStatus::Done) {
        throw OperationError(joinMessages(result.messages), std::nullopt);
    }
    (void)context;
    return kExitOk;
}

// A volatile sig_atomic_t is what a signal handler may set; the handler only sets it and the
// upload loop polls it.
volatile std::sig_atomic_t g_uploadInterrupted = 0;
extern "C" void onUploadInterrupt(int) {
    g_uploadInterrupted = 1;
}

// Ctrl+C is the Cancel button while it lives.
class UploadInterrupt {
  public:
    // The flag is cleared first, so an earlier interrupt does not cancel this upload. The previous
    // handler is saved for the destructor to restore.
    UploadInterrupt() {
        g_uploadInterrupted = 0;
        struct sigaction action {};
        action.sa_handler = onUploadInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_previous);
    }
    ~UploadInterrupt() { ::sigaction(SIGINT, &m_previous, nullptr); }
    UploadInterrupt(const UploadInterrupt&) = delete;
    UploadInterrupt& operator=(const UploadInterrupt&) = delete;
    bool interrupted() const { return g_uploadInterrupted != 0; }

  private:
    struct sigaction m_previous {};
};

// Port and rate come from the options, else from the stored communication settings. A rate must be
// one of kUploadBauds, and a stored rate that is not falls back to 4800.
int codesUpload(const Arguments& args, Context& context) {
    const std::string file = args.single("code list file");
    tagsmith::ToolSettings settings = tagsmith::defaultsStore();
    const std::string_view base = frontend::kSettingsRoot;
    const tagsmith::CommsSettings stored = tagsmith::readComms(settings, base);
    const std::string portName = args.value("--port").value_or(stored.port);
    if (portName.empty()) {
        throw UsageError("bad port name ''");
    }
    const auto baudOf = [](const std::string& text) {
        for (const int rate : tagsmith::kUploadBauds) {
            if (text == std::to_string(rate)) {
                return rate;
            }
        }
        return 0;
    };
    int baud = 4800;
    if (const auto text = args.value("--baud")) {
        baud = baudOf(*text);
        if (baud == 0) {
            throw UsageError("bad value '" + *text + "' for --baud");
        }
    } else if (const int storedBaud = baudOf(stored.baud); storedBaud != 0) {
        baud = storedBaud;
    }

    tagsmith::CodeList list = openCodeList(file, args);
    // The export gate and the target check come before any temporary file or port is opened.
    const tagsmith::ExportResult gate = tagsmith::exportGate(list);
    if (gate.status != tagsmith::ExportStatus::Done) {
        throw OperationError(joinMessages(gate.messages), std::nullopt);
    }
    if (list.target != 0) {
        throw OperationError("Only VX-D/E/F code lists can be uploaded.", std::nullopt);
    }
    tagsmith::UploadFile temp;
    if (temp.prepare(list) != tagsmith::UploadFile::Status::Ok) {
        throw OperationError(temp.message(), std::nullopt);
    }
    // Installed before the port opens, so Ctrl+C during the transfer cancels it rather than ending
    // the process.
    const UploadInterrupt interrupt;
    tagsmith::SerialUpload upload(temp.contents());
    if (!upload.openPort(portName, baud)) {
        throw OperationError(std::string(tagsmith::kPortInitFailed), std::nullopt);
    }
    // The port and rate are stored only once the port has opened.
    tagsmith::storeComms(settings, base, portName, std::to_string(baud));
    upload.start();
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    bool cancelled = false;
    // Polls every 100 ms. A first Ctrl+C cancels once and the loop keeps polling until the upload
    // finishes. The progress line is redrawn in place with a carriage return and an
    // erase-to-end-of-line sequence, only when standard error is a terminal.
    while (!upload.finished()) {
        if (interrupt.interrupted() && !cancelled) {
            upload.cancel();
            cancelled = true;
        }
        if (progress) {
            context.err << "\rUpload Code List: " << upload.progress() << "%\x1b[K" << std::flush;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (progress) {
        context.err << "\rUpload Code List: " << upload.progress() << "%\x1b[K\n";
    }
    // wait() gives the final status; the temporary file is removed before that status is checked.
    const tagsmith::UploadStatus status = upload.wait();
    temp.remove();
    if (status != tagsmith::UploadStatus::Done) {
        throw OperationError(std::string(tagsmith::uploadMessage(status)), std::nullopt);
    }
    context.err << "linvale-cli: " << tagsmith::kUploadComplete << '\n';
    return kExitOk;
}

int codesCommand(const std::vector<std::string>& argv, Context& context) {
    constexpr const char* kSubcommands = "show, records, check, convert, export or upload";
    // check, convert, export and upload each get their own option set. show and records take none
    // and read the file with loadCodeList, skipping openCodeList's rules and --target.
    if (argv.size() < 2 || argv[1].empty() || argv[1][0] == '-') {
        throw UsageError(std::string("missing subcommand (") + kSubcommands + ")");
    }
    const std::string& sub = argv[1];
    if (sub == "check") {
        return codesCheck(Arguments(argv, 2, {"--target"}, {}), context);
    }
    if (sub == "convert") {
        return codesConvert(Arguments(argv, 2, {"--target", "-o", "--sorted"}, {}), context);
    }
    if (sub == "export") {
        return codesExport(Arguments(argv, 2, {"--target", "-o"}, {}), context);
    }
    if (sub == "upload") {
        return codesUpload(Arguments(argv, 2, {"--target", "--port", "--baud"}, {}), context);
    }
    if (sub != "show" && sub != "records") {
        throw UsageError("unknown subcommand '" + sub + "' (" + kSubcommands + ")");
    }
    const Arguments args(argv, 2, {}, {});
    const std::string file = args.single("code list file");
    const tagsmith::LoadResult read = tagsmith::loadCodeList(file);
    if (read.status != tagsmith::LoadStatus::Ok) {
        throw OperationError(tagsmith::loadMessage(read, file), std::nullopt);
    }
    const std::vector<std::string> lines =
        sub == "show" ? codeListJson(read) : codeRecordsJson(read.list);
    for (const std::string& line : lines) {
        context.out << line << '\n';
    }
    return kExitOk;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The standard-stream form: whether standard input is a terminal comes from isatty.
    return run(args, std::cin, out, err, ::isatty(STDIN_FILENO) != 0);
}

// Turns the arguments into an exit status. An empty list and an unknown command are usage errors;
// help and --version print and exit 0. Everything else runs one command inside the try, which maps
// UsageError to kExitUsage and any other exception to kExitFailed.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool terminal) {
    // A usage error is one line on standard error, as every other failure.
    if (args.empty()) {
        err << "linvale-cli: error: missing command (try 'linvale-cli --help')\n";
        return kExitUsage;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage << (kJobSettingsUsage + 1) << jobSettingsDefaults();
        return kExitOk;
    }
    if (command == "--version") {
        out << "linvale-cli " << LINVALE_VERSION << '\n';
        return kExitOk;
    }
    struct Command {
        const char* usage;
        int (*body)(const std::vector<std::string>&, Context&);
        bool jobSettings = false;  // takes the job settings options
    };
    // Built once. The third value marks the commands whose help adds the job settings text and its
    // current values.
    static const std::map<std::string, Command, std::less<>> kCommands = {
        {"import", {kImportUsage, importCommand, true}},
        {"dump", {kDumpUsage, dumpCommand, true}},
        {"calc", {kCalcUsage, calcCommand}},
        {"export", {kExportUsage, exportCommand}},
        {"download", {kDownloadUsage, downloadCommand, true}},
        {"ports", {kPortsUsage, portsCommand}},
        {"upload", {kUploadUsage, uploadCommand}},
        {"raptordb", {kRaptorDbUsage, raptordbCommand}},
        {"codes", {kCodesUsage, codesCommand}},
        {"cogo", {kCogoUsage, cogoCommand}},
    };
    const auto it = kCommands.find(command);
    if (it == kCommands.end()) {
        err << "linvale-cli: error: unknown command '" << command << "'\n";
        return kExitUsage;
    }
    // Help is checked before the command parses anything, so "import --help" works without INPUT
    // or -o.
    if (wantsHelp(args)) {
        out << it->second.usage;
        if (it->second.jobSettings) {
            out << kJobSettingsUsage << jobSettingsDefaults();
        }
        return kExitOk;
    }
    // Each command prints only after its last point of failure, so that
    // nothing reaches standard output when it fails.
    try {
        // Made inside the try so that each failure inside a command reaches the handlers below.
        Context context{in, out, err, terminal};
        return it->second.body(args, context);
    } catch (const UsageError& e) {
        err << "linvale-cli: error: " << e.what() << '\n';
        return kExitUsage;
    } catch (const OperationError& e) {
        err << "linvale-cli: error: " << e.what();
        if (e.code) {
            err << " (code " << *e.code << ')';
        }
        err << '\n';
        return kExitFailed;
    } catch (const std::exception& e) {
        err << "linvale-cli: error: " << e.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace linvale::cli
