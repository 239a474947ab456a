// The SoftDesk field book: space-separated commands (STN, BS, PRISM, FC1 VA,
// NEZ) and the line work that the shots' feature codes name (figures begun,
// continued, closed and ended).
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/calculation.h"
#include "calc/name_check.h"
#include "export/export_file.h"
#include "export/exports.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"
#include "model/job_table.h"
#include "model/library_state.h"

namespace linvale {

namespace {

// The figures of one export: the current figure and the names of the open
// figures (upper case).
struct Figures {
    std::string current;
    std::set<std::string, std::less<>> open;
};

using platform::fieldText;
using platform::fixed;

// The figure commands. BEG, CONT, CLOSE, START and END form the figure
// group, C3, PC, PRC, PT and RT the point group.
enum class Command { None, Beg, Cont, Close, C3, Pc, Pt, Prc, End, Start, Rt };

// Words are matched exactly as given. FigureTranslation upper-cases them first; commentLine does
// not.
Command commandOf(std::string_view word) {
    static const std::unordered_map<std::string_view, Command> kWords = {
        {"BEG", Command::Beg},     {"BEGIN", Command::Beg}, {"BE", Command::Beg},
        {"B", Command::Beg},       {"CONT", Command::Cont}, {"C", Command::Cont},
        {"CLOSE", Command::Close}, {"CLO", Command::Close}, {"C3", Command::C3},
        {"PC", Command::Pc},       {"PT", Command::Pt},     {"PRC", Command::Prc},
        {"END", Command::End},     {"E", Command::End},     {"START", Command::Start},
        {"ST", Command::Start},    {"RT", Command::Rt},
    };
    const auto it = kWords.find(word);
    return it != kWords.end() ? it->second : Command::None;
}

// Gives the spelling written to the file, so abbreviations such as B or E come out as BEG and END;
// None gives an empty string.
const char* nameOf(Command command) {
    switch (command) {
        case Command::Beg:
            return "BEG";
        case Command::Cont:
            return "CONT";
        case Command::Close:
            return "CLOSE";
        case Command::C3:
            return "C3";
        case Command::Pc:
            return "PC";
        case Command::Pt:
            return "PT";
        case Command::Prc:
            return "PRC";
        case Command::End:
            return "END";
        case Command::Start:
            return "START";
        case Command::Rt:
            return "RT";
        case Command::None:
            break;
    }
    return "";
}

bool figureGroup(Command command) {
    return command == Command::Beg || command == Command::Cont || command == Command::Close ||
           command == Command::Start || command == Command::End;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Splits on spaces only and skips runs of them, so other whitespace stays inside words. The views
// point into `text`, which must outlive them. Example: '  BEG  curb' gives BEG and curb.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find(' ', start), text.size());
        out.push_back(text.substr(start, end - start));
        pos = end;
    }
    return out;
}

constexpr const char* kLineEnd = "\r\n";

// The lines of one shot: its observation line and the figure commands its
// code names, each on a line of its own, the observation written once.
class FigureTranslation {
  public:
    // Keeps references to the shared figures, the line and the code, so it must run while all
    // three exist; run() updates the figures as a side effect.
    FigureTranslation(Figures& figures, const std::string& line, std::string_view code)
        : m_figures(figures), m_line(line), m_code(code) {}

    std::string run() {
        std::vector<Command> commands;
        std::string argument;  // of RT
        std::string figure;
        std::vector<std::string_view> others;
        // Each word is a command, the name of an open figure (the first one found wins), or other
        // text kept in its original case.
        const std::vector<std::string_view> list = words(m_code);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string word = upper(list[i]);
            const Command command = commandOf(word);
            if (command != Command::None) {
                commands.push_back(command);
                if (command == Command::Rt) {
                    // RT needs an argument; as the last word it makes the whole code plain.
                    if (i + 1 == list.size()) {
                        return endAndPlain();
                    }
                    // The word after RT is its argument. It keeps its original case and is not
                    // classified itself.
                    argument = list[++i];
                }
            } else if (m_figures.open.count(word) != 0) {
                if (figure.empty()) {
                    figure = word;
                }
            } else {
                others.push_back(list[i]);
            }
        }
        // At most one command of each group; the figure command goes first.
        if (commands.size() > 2) {
            // More than two commands, or two from the same group, end the current figure and write
            // the code unchanged.
            return endAndPlain();
        }
        if (commands.size() == 2) {
            if (figureGroup(commands[0]) == figureGroup(commands[1])) {
                return endAndPlain();
            }
            // Example: PC END becomes END, PC here; the swap further down puts the point command
            // back in front of END.
            if (!figureGroup(commands[0])) {
                std::swap(commands[0], commands[1]);
            }
        }
        // BEG that names no open figure opens a new one, called by the first other word
        // upper-cased. BEG with nothing else falls back to plain output.
        if (!commands.empty() && commands[0] == Command::Beg && figure.empty()) {
            if (others.empty()) {
                return endAndPlain();
            }
            figure = upper(others[0]);
            m_figures.open.insert(figure);
        }
        std::vector<std::string> lines;
        // Moving to a different figure makes it current. A lone figure name writes CONT and the
        // observation. Any command other than BEG or CONT gets a CONT line ahead of it, since
        // those two write their own.
        if (!figure.empty() && !platform::equalsNoCase(figure, m_figures.current)) {
            m_figures.current = figure;
            if (commands.empty()) {
                return "CONT " + figure + kLineEnd + observation(figure);
            }
            if (commands[0] != Command::Cont && commands[0] != Command::Beg) {
                lines.push_back("CONT " + figure);
            }
        }
        // No figure is involved here. Example: code TREE while CURB is current writes END, then
        // the observation quoting TREE.
        if (figure.empty()) {
            return endAndPlain();
        }
        // The shot continues the figure already current, so the observation quotes the code as
        // typed.
        if (commands.empty()) {
            return plain();
        }
        m_figures.current = figure;
        // A figure ends after the point command of the same shot.
        if (commands.size() == 2 &&
            (commands[0] == Command::End || commands[0] == Command::Close)) {
            std::swap(commands[0], commands[1]);
        }
        // The observation goes in once: before the first RT, CLOSE or END, otherwise at the end.
        // Those three lines therefore follow the observation, and the other commands come before
        // it.
        bool observed = false;
        auto observe = [&] {
            if (!observed) {
                lines.push_back(observation(figure));
                observed = true;
            }
        };
        for (const Command command : commands) {
            switch (command) {
                case Command::Beg:
                case Command::Cont:
                case Command::Start:
                    lines.push_back(std::string(nameOf(command)) + ' ' + figure);
                    break;
                case Command::Rt:
                    observe();
                    lines.push_back("RT " + argument);
                    break;
                case Command::Close:
                case Command::End:
                    observe();
                    lines.push_back(nameOf(command));
                    // Ending or closing clears the current figure. Only CLOSE also removes it from
                    // the open names, so an ended figure can still be continued by name.
                    m_figures.current.clear();
                    if (command == Command::Close) {
                        m_figures.open.erase(figure);
                    }
                    break;
                default:  // C3, PC, PRC, PT
                    lines.push_back(nameOf(command));
                    break;
            }
        }
        // Lines are joined with CRLF and have no trailing line end; the caller adds it.
        observe();
        std::string out;
        for (const std::string& line : lines) {
            if (!out.empty()) {
                out += kLineEnd;
            }
            out += line;
        }
        return out;
    }

  private:
    std::string observation(std::string_view quoted) const {
        return m_line + '"' + std::string(quoted) + '"';
    }
    std::string plain() const { return observation(m_code); }
    // The current figure ends; the code is written as it stands.
    std::string endAndPlain() {
        // With no current figure there is nothing to end, so no END line is written.
        if (m_figures.current.empty()) {
            return plain();
        }
        m_figures.current.clear();
        return "END" + std::string(kLineEnd) + plain();
    }

    Figures& m_figures;
    const std::string& m_line;
    std::string_view m_code;
};

// The line of a comment: a figure command, a recall, or a note.
std::string commentLine(std::string_view notes, Figures& figures) {
    // A blank comment writes nothing. Otherwise the first word is matched as typed, and `rest`
    // keeps its leading space.
    const std::size_t start = notes.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {};  // nothing to write
    }
    const std::size_t end = std::min(notes.find(' ', start), notes.size());
    const std::string_view first = notes.substr(start, end - start);
    const std::string_view rest = notes.substr(end);
    const Command command = commandOf(first);
    // RT comments are written unchanged, leading spaces included.
    if (command == Command::Rt) {
        return std::string(notes);
    }
    if (command != Command::None) {
        // BEG followed by a word makes that word, upper-cased, both the current figure and an open
        // one; other commands leave the figures alone.
        if (command == Command::Beg) {
            const std::vector<std::string_view> next = words(rest);
            if (!next.empty()) {
                figures.current = upper(next[0]);
                figures.open.insert(figures.current);
            }
        }
        // Example: notes 'B curb' give 'BEG curb'.
        return nameOf(command) + std::string(rest);
    }
    // RECALL and R are matched regardless of case; anything else becomes a note line.
    if (platform::equalsNoCase(first, "RECALL") || platform::equalsNoCase(first, "R")) {
        return "RECALL" + std::string(rest);
    }
    return "!NOTE " + std::string(notes);
}

std::string header(const JobSettings& s) {
    // M gives METER and F or N give FEET; angle codes D, G and M give DMS, GRAD and MILS. Any
    // other code writes nothing after the keyword.
    std::string out = "UNIT ";
    out += s.dist_unit == 'M'                           ? "METER "
           : (s.dist_unit == 'F' || s.dist_unit == 'N') ? "FEET "
                                                        : "";
    out += s.angle_unit == 'D'   ? "DMS"
           : s.angle_unit == 'G' ? "GRAD"
           : s.angle_unit == 'M' ? "MILS"
                                 : "";
    out += kLineEnd;
    // ha_raw_data 0 means azimuths and anything else angles right. zero_va 0, 1 and 2 pick ZENITH,
    // NADIR and HORIZ.
    out += s.ha_raw_data == 0 ? "HORIZ AZIMUTH" : "HORIZ ANGLE RIGHT";
    out += kLineEnd;
    out += "SCALE FACTOR " + fixed(s.scale_factor, 3) + kLineEnd;
    out += s.cr_adjust != 0 ? "CR ON" : "CR OFF";
    out += kLineEnd;
    out += "VERT ANGLE ";
    out += s.zero_va == 0 ? "ZENITH" : s.zero_va == 1 ? "NADIR" : s.zero_va == 2 ? "HORIZ" : "";
    out += kLineEnd;
    return out;
}

// The lines of the field book, record by record.
class FbkWriter {
  public:
    // Appends to `out` by reference, so the caller's buffer must stay the same string object for
    // the writer's whole life.
    FbkWriter(const Job& records, const CoordTbl* table, int count, bool withElevation,
              Figures& figures, std::string& out)
        : m_figures(figures), m_out(out), m_withElevation(withElevation) {
        // The elevations that remote-benchmark comments give their station
        // setups (the nearest one before each comment), and which backsight
        // points the coordinate table holds.
        std::size_t station = records.size();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const SurveyRecord& r = records[i];
            if (r.SC == LV_SC_ST) {
                station = i;
                // Keys are views into the records' BSN fields. Each setup's backsight starts as
                // unknown until the table lists it.
                m_backsightKnown.emplace(fieldText(r.BSN), false);
            } else if (const auto elevation = remoteBenchmarkElevation(r);
                       elevation && station < records.size()) {
                m_benchmarks[station] = *elevation;
            }
        }
        // A null table leaves every backsight unknown, so every station gets an AZ line.
        for (int i = 0; table != nullptr && i < count; ++i) {
            if (const auto it = m_backsightKnown.find(fieldText(table[i].name));
                it != m_backsightKnown.end()) {
                it->second = true;
            }
        }
    }

    void comment(const SurveyRecord& r) {
        if (const std::string line = commentLine(fieldText(r.Notes), m_figures); !line.empty()) {
            m_out += line;
            m_out += kLineEnd;
        }
    }

    // Station setup `index`, whose point's coordinate record is `point` (or
    // null).
    void station(std::size_t index, const SurveyRecord& r, const std::string& name,
                 const std::string& backsight, const SurveyRecord* point) {
        // A remote-benchmark elevation recorded for this setup is written first, as MOD EL.
        if (const auto it = m_benchmarks.find(index); it != m_benchmarks.end()) {
            m_out += "MOD EL " + name + ' ' + fixed(it->second, 4) + kLineEnd;
        }
        // The lookup always finds an entry, because the constructor entered every setup's
        // backsight. When the table lacks that point, an AZ line with station, backsight and true
        // azimuth is written.
        if (!m_backsightKnown[fieldText(r.BSN)]) {
            m_out += "AZ " + name + ' ' + backsight + ' ' + fixed(r.TrueAz, 4) + kLineEnd;
        }
        m_out += "STN " + name + ' ' + fixed(r.HI, 4) + ' ';
        // The code of the latest coordinate record for the station's point, when present, is
        // quoted on the STN line.
        if (point != nullptr && point->Code[0] != '\0') {
            quoted(fieldText(point->Code));
        }
        m_out += kLineEnd;
        m_out += "BS " + backsight + ' ' + fixed(r.Razim, 4) + kLineEnd;
    }

    void shot(const SurveyRecord& r, const std::string& name) {
        // PRISM is written before the first shot and whenever the target height changes. Example:
        // heights 1.5, 1.5, 1.7 give PRISM 1.5 before the first shot and PRISM 1.7 before the
        // third. The flag forces the first line even at height 0.
        if (m_firstShot || r.HT != m_targetHeight) {
            m_out += "PRISM " + fixed(r.HT, 4) + kLineEnd;
            m_targetHeight = r.HT;
            m_firstShot = false;
        }
        const std::string line = "FC1 VA " + name + ' ' + fixed(r.HA, 4) + ' ' + fixed(r.SD, 4) +
                                 ' ' + fixed(r.VA, 4) + ' ';
        m_out +=
            r.Code[0] != '\0' ? FigureTranslation(m_figures, line, fieldText(r.Code)).run() : line;
        m_out += kLineEnd;
    }

    void coordinates(const SurveyRecord& r, const std::string& name) {
        // Without elevation the command is NE and the elevation is left out. Coordinates are
        // written northing then easting, whatever the job's coordinate order.
        m_out += m_withElevation ? "NEZ " : "NE ";
        m_out += name + ' ' + fixed(r.Northing, 4) + ' ' + fixed(r.Easting, 4) + ' ';
        if (m_withElevation) {
            m_out += fixed(r.Elev, 4) + ' ';
        }
        if (r.Code[0] != '\0') {
            quoted(fieldText(r.Code));
        }
        m_out += kLineEnd;
    }

  private:
    void quoted(std::string_view text) {
        m_out += '"';
        m_out += text;
        m_out += '"';
    }

    Figures& m_figures;
    std::string& m_out;
    bool m_withElevation;
    std::unordered_map<std::size_t, double> m_benchmarks;
    std::unordered_map<std::string_view, bool> m_backsightKnown;
    bool m_firstShot = true;
    double m_targetHeight = 0.0;
};

}  // namespace

}  // namespace linvale

namespace linvale::exports {

// Writes the header, then lines for each active, selected record in job order. Comments skip the
// name check; every other record needs a usable name.
Status softFbk(const Job& records, const JobSettings& settings, const std::string& path,
               const CoordExportOptions* options, const int* selection, const CoordTbl* table,
               int count) {
    // The figures of this export: the current one and the names of the open
    // ones.
    Figures figures;
    ExportFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    file.text() += header(settings);
    FbkWriter writer(records, table, count, options == nullptr || options->withElevation != 0,
                     figures, file.text());
    PointHistory points(records);
    std::string name;
    std::string backsight;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        name.assign(fieldText(r.PtNum));
        if (r.Status == LV_STATUS_ACTIVE && selected(selection, i) &&
            (r.SC == LV_SC_CO || exportNameUsable(name))) {
            if (r.SC == LV_SC_CO) {
                writer.comment(r);
            } else if (r.SC == LV_SC_ST) {
                backsight.assign(fieldText(r.BSN));
                // A setup whose backsight name fails the check writes no lines.
                if (exportNameUsable(backsight)) {
                    writer.station(i, r, name, backsight, points.latest(fieldText(r.PtNum)));
                }
            } else if (isMeasurement(r.SC)) {
                writer.shot(r, name);
            } else if (isCoordinateRecord(r.SC)) {
                writer.coordinates(r, name);
            }  // face observations and invalid records give nothing
        }
        // Each record passes through note after it is handled, selected or not, so a setup's
        // latest() sees only records before it.
        points.note(r);
        file.flushIfFull();
    }
    return file.commit();
}

std::vector<ShotFigure> shotFigures(const Job& records, std::size_t count) {
    // Works on its own Figures and discards the translated text, keeping only what that text says
    // about each shot's figure.
    count = std::min(count, records.size());
    std::vector<ShotFigure> result(count);
    Figures figures;
    std::unordered_map<std::string, int> numbers;  // figure name -> number from 1
    std::set<std::string, std::less<>> beginning;  // figures whose next point begins a line
    std::string current;                           // the figure the field book continues
    // The last point of each figure's line, to end or close it.
    std::unordered_map<int, std::size_t> lastPoint;
    auto number = [&](const std::string& name) {
        // Numbers are handed out in order of first use. The size is read before the insert, so the
        // first name gets 1, the second 2.
        return numbers.try_emplace(name, static_cast<int>(numbers.size()) + 1).first->second;
    };
    // Flags the last recorded point of the current figure and forgets it, so the figure's next
    // point begins a new line; with no point recorded, nothing is flagged.
    auto endCurrent = [&](unsigned flag) {
        if (const auto it = numbers.find(current); it != numbers.end()) {
            if (const auto last = lastPoint.find(it->second); last != lastPoint.end()) {
                result[last->second].flags |= flag;
                lastPoint.erase(last);
            }
        }
        current.clear();
    };
    // The commands of the field book's lines, the observation of record
    // `index` marked by a byte that no command line holds.
    static constexpr char kMark = '\x01';
    auto read = [&](const std::string& text, std::size_t index) {
        std::size_t from = 0;
        // Lines are split on CRLF. Stepping two past each line end makes the loop stop after the
        // last line, which has no line end.
        while (from <= text.size()) {
            const std::size_t to = std::min(text.find(kLineEnd, from), text.size());
            const std::string_view line(text.data() + from, to - from);
            from = to + 2;
            // A marked line is this record's observation. Its quoted text, with the closing quote
            // dropped and upper-cased, gives the shot's figure when it matches the current figure.
            if (!line.empty() && line.front() == kMark) {
                const std::size_t open = line.find('"');
                if (open == std::string_view::npos || line.size() < open + 2) {
                    continue;
                }
                const std::string quoted = upper(line.substr(open + 1, line.size() - open - 2));
                if (!current.empty() && quoted == current) {
                    const int figure = number(current);
                    result[index].figure = figure;
                    // A point begins a line when BEG named its figure, or when the figure has no
                    // line recorded, such as its first point or the first after END or CLOSE.
                    if (beginning.erase(current) != 0 || lastPoint.count(figure) == 0) {
                        result[index].flags |= ShotFigure::kBegins;
                    }
                    lastPoint[figure] = index;
                }
                continue;
            }
            const std::vector<std::string_view> parts = words(line);
            if (parts.empty()) {
                continue;
            }
            const Command command = commandOf(parts[0]);
            // BEG, CONT and START switch the current figure, and BEG also restarts its line; point
            // commands such as PC change nothing here.
            if ((command == Command::Beg || command == Command::Cont ||
                 command == Command::Start) &&
                parts.size() > 1) {
                current = upper(parts[1]);
                if (command == Command::Beg) {
                    beginning.insert(current);
                    lastPoint.erase(number(current));
                }
            } else if (command == Command::End) {
                endCurrent(ShotFigure::kEnds);
            } else if (command == Command::Close) {
                endCurrent(ShotFigure::kCloses);
            }
        }
    };
    const std::string mark(1, kMark);
    // Example: codes 'BEG CURB', 'CURB' and 'CURB E' on three shots give figure 1 to all three,
    // with begins on the first and ends on the third.
    for (std::size_t i = 0; i < count; ++i) {
        const SurveyRecord& r = records[i];
        if (r.Status != LV_STATUS_ACTIVE) {
            continue;
        }
        if (r.SC == LV_SC_CO) {
            // Comment lines carry no mark, so they only change the figure state; inactive records
            // and uncoded shots are skipped.
            read(commentLine(fieldText(r.Notes), figures), i);
        } else if (isMeasurement(r.SC) && r.Code[0] != '\0') {
            read(FigureTranslation(figures, mark, fieldText(r.Code)).run(), i);
        }
    }
    return result;
}

}  // namespace linvale::exports

using namespace linvale;

extern "C" LINVALE_API int LinvaleDll_ShotFigures(int job, int count, int* figures, int* flags) {
    try {
        // Bad arguments give 0 without touching the arrays; any exception also gives 0.
        if (count <= 0 || figures == nullptr || flags == nullptr) {
            return 0;
        }
        const std::vector<exports::ShotFigure> found =
            exports::shotFigures(exportedJob(job), static_cast<std::size_t>(count));
        int most = 0;
        for (int i = 0; i < count; ++i) {
            // Entries past the job's records are set to 0. The return value is the highest figure
            // number any shot received.
            const bool known = static_cast<std::size_t>(i) < found.size();
            figures[i] = known ? found[static_cast<std::size_t>(i)].figure : 0;
            flags[i] = known ? static_cast<int>(found[static_cast<std::size_t>(i)].flags) : 0;
            most = std::max(most, figures[i]);
        }
        return most;
    } catch (...) {
        return 0;
    }
}

extern "C" LINVALE_API void ExportToSoftFBK(const JobSettings* settings, const char* path, int job,
                                            const CoordExportOptions* options, const int* selection,
                                            const CoordTbl* table, int count, int* status) {
    diagLog("ExportToSoftFBK: file=%s (%s %d)\n", path != nullptr ? path : "", "export", __LINE__);
    reportTo(status, [&]() -> Status {
        // Without settings there is no header to write, so the export fails with LV_ERR_CREATE.
        if (settings == nullptr) {
            return {LV_ERR_CREATE, "no job settings"};
        }
        return exports::softFbk(exportedJob(job), *settings, pathText(path), options, selection,
                                table, count);
    });
}
