/*
 * Reads and writes survey records as delimited ASCII lines according to a field definition.
 * FieldDefinition::parse turns a definition text such as "PtName,N,E,Z,Code" into an ordered field
 * list and a delimiter kind. forMode picks that text for each mode from the profile or from a
 * built-in default. readLine splits one line with Tokenizer and fills a SurveyRecord field by
 * field, and appendRecord does the reverse. importAsciiFile feeds every nonblank line of a file
 * through readLine into a job, and exportAsciiFile formats the job's active records in blocks and
 * writes them through an atomic file.
 */
#include "linvale/frontend/ascii_fields.h"

#include <sys/types.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "linvale/linvale.h"
#include "linvale/platform/atomic_file.h"
#include "linvale/platform/second_thread.h"
#include "linvale/platform/text.h"

namespace linvale::frontend {

namespace {

// Delimiter kinds of a definition. The same value governs the definition's own text, the splitting
// of read lines and the delimiter of written lines. kNone results from a definition text with no
// comma, space or '|', which can name only one field, so the whole line is its one token.
constexpr int kComma = 0;
constexpr int kSpace = 1;
constexpr int kTab = 2;
constexpr int kNone = -1;

struct FieldName {
    AsciiField field;
    std::string_view name;
};

// Both nameOf and fieldNamed search this table, so an entry here makes a field both readable and
// writable. Lookup by name ignores case ("ptname" finds PtName), while text() always writes the
// spelling given here.
constexpr FieldName kFieldNames[] = {
    {AsciiField::Blank, "Blank"},
    {AsciiField::PtName, "PtName"},
    {AsciiField::PtNameID, "PtNameID"},
    {AsciiField::N, "N"},
    {AsciiField::E, "E"},
    {AsciiField::Z, "Z"},
    {AsciiField::Code, "Code"},
};

std::string_view nameOf(AsciiField field) {
    for (const FieldName& entry : kFieldNames) {
        if (entry.field == field) {
            return entry.name;
        }
    }
    // A field missing from the table has an empty name.
    return {};
}

std::optional<AsciiField> fieldNamed(std::string_view name) {
    for (const FieldName& entry : kFieldNames) {
        if (platform::equalsNoCase(entry.name, name)) {
            return entry.field;
        }
    }
    return std::nullopt;
}

// The delimiter character of a definition text ("|" stands for the tab).
char definitionDelimiter(int kind) {
    switch (kind) {
        case kComma:
            return ',';
        case kSpace:
            return ' ';
        case kTab:
            // The definition text shows a tab as '|'. appendRecord swaps it for a real tab when
            // writing lines, and kNone joins fields with nothing.
            return '|';
        default:
            return '\0';
    }
}

// A space-delimited line cannot show an empty column, so outside the import
// the program neither keeps a Blank nor writes a delimiter for one.
bool blankHasNoColumn(int kind, FieldMode mode) {
    // parse drops a Blank under this condition, and appendRecord writes no delimiter after one.
    return kind == kSpace && mode != FieldMode::Import;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The tokens of one line by delimiter kind, one at a time (no allocation:
// the import reads every line through this).
class Tokenizer {
  public:
    // The tokenizer only views the line, so the line's characters must outlive it.
    Tokenizer(std::string_view line, int kind) : m_line(line), m_kind(kind) {}

    bool next(std::string_view& token) {
        if (m_done) {
            return false;
        }
        // Space kind: a run of spaces and tabs is one delimiter, and leading or trailing blanks
        // yield no token, so "  P1   100  200 " gives exactly three tokens and no empty ones.
        if (m_kind == kSpace) {
            while (m_pos < m_line.size() && isBlank(m_line[m_pos])) {
                ++m_pos;
            }
            if (m_pos == m_line.size()) {
                m_done = true;
                return false;
            }
            std::size_t end = m_pos;
            while (end < m_line.size() && !isBlank(m_line[end])) {
                ++end;
            }
            token = m_line.substr(m_pos, end - m_pos);
            m_pos = end;
            return true;
        }
        // Comma and tab kinds: every delimiter separates, so empty tokens occur. "P1,,5" gives
        // "P1", "" and "5", and a trailing comma gives a final empty token. kNone takes the whole
        // line as one token.
        const std::size_t end = m_kind == kNone ? std::string_view::npos
                                                : m_line.find(m_kind == kComma ? ',' : '\t', m_pos);
        // The rest of the line is the last token. m_done makes the next call return false even
        // when that token was empty.
        if (end == std::string_view::npos) {
            token = m_line.substr(m_pos);
            m_done = true;
        } else {
            token = m_line.substr(m_pos, end - m_pos);
            m_pos = end + 1;
        }
        return true;
    }

  private:
    std::string_view m_line;
    int m_kind;
    std::size_t m_pos = 0;
    bool m_done = false;
};

// A complete finite decimal number with optional blanks around it and an
// optional sign; anything else is no value.
double coordinateOf(std::string_view token) {
    while (!token.empty() && isBlank(token.front())) {
        token.remove_prefix(1);
    }
    while (!token.empty() && isBlank(token.back())) {
        token.remove_suffix(1);
    }
    // from_chars accepts no leading '+', so one is removed here. "+-1", "++1" and a lone "+" keep
    // theirs and fail. Example: " +12.5 " is trimmed to "+12.5", then "12.5", and gives 12.5.
    if (token.size() > 1 && token.front() == '+' && token[1] != '-' && token[1] != '+') {
        token.remove_prefix(1);
    }
    double value = 0.0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value, std::chars_format::general);
    // Rejects an empty token, trailing text ("12.5m" stops at 'm'), numbers out of range, and
    // "inf" or "nan", which from_chars parses but isfinite refuses.
    if (token.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return LV_NO_VALUE;
    }
    return value;
}

// The line buffer of getline(), which grows it to the longest line.
struct LineBuffer {
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    // getline allocates and grows data with malloc-family calls, so it is released with free.
    // Copying is deleted so that only one object frees the pointer.
    ~LineBuffer() { std::free(data); }

    char* data = nullptr;
    std::size_t capacity = 0;
};

// forMode dereferences parse of these texts without a check, so each must remain a valid
// definition.
constexpr std::string_view kDefaultDefinition = "PtName,N,E,Z,Code";
constexpr std::string_view kDefaultRaptorB = "PtName,PtNameID,N,E,Z,Code";
constexpr std::string_view kPlainEnz = "PtName,E,N,Z,Code";
constexpr int kUploadDecimals = 4;
constexpr int kDefaultPrecision = 4;

}  // namespace

std::optional<FieldDefinition> FieldDefinition::parse(std::string_view text, FieldMode mode,
                                                      int decimals, std::string* error) {
    // The message reaches the caller only when error is non-null. The result is always empty.
    auto fail = [error](std::string message) -> std::optional<FieldDefinition> {
        if (error != nullptr) {
            *error = std::move(message);
        }
        return std::nullopt;
    };
    if (decimals < 1 || decimals > 9) {
        return fail(platform::strprintf("decimal places must be 1 to 9, not %d", decimals));
    }
    // The kind is the first delimiter found in the order comma, space, '|', yet names are split on
    // all three below. "PtName N,E" is therefore comma-delimited with three fields.
    int kind = kNone;
    if (text.find(',') != std::string_view::npos) {
        kind = kComma;
    } else if (text.find(' ') != std::string_view::npos) {
        kind = kSpace;
    } else if (text.find('|') != std::string_view::npos) {
        kind = kTab;
    }
    std::vector<AsciiField> fields;
    std::size_t pos = 0;
    // The `<=` lets the name after the last delimiter be read. For "N,E": "N", then pos 2, end 3,
    // "E", then pos 4 ends the loop. Empty names from doubled or trailing delimiters are skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(",| ", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view name = text.substr(pos, end - pos);
        pos = end + 1;
        if (name.empty()) {
            continue;
        }
        const std::optional<AsciiField> field = fieldNamed(name);
        if (!field) {
            return fail("unknown field name \"" + std::string(name) + "\"");
        }
        // In an import a Blank stays even when space-delimited, and there it consumes one token
        // without storing it.
        if (*field == AsciiField::Blank && blankHasNoColumn(kind, mode)) {
            continue;
        }
        fields.push_back(*field);
    }
    if (fields.empty()) {
        return fail("no field in the definition \"" + std::string(text) + "\"");
    }
    return FieldDefinition(std::move(fields), kind, decimals, mode);
}

FieldDefinition FieldDefinition::forMode(FieldMode mode, const Profile& profile, int coordOrder) {
    // PlainUpload ignores the profile. coordOrder 1 selects the easting-before-northing order, and
    // any other value selects the default order, both with 4 decimals.
    if (mode == FieldMode::PlainUpload) {
        return *parse(coordOrder == 1 ? kPlainEnz : kDefaultDefinition, mode, kUploadDecimals);
    }
    std::string_view valueName = "Import";
    std::string_view fallback = kDefaultDefinition;
    int decimals = kUploadDecimals;
    if (mode == FieldMode::RaptorBUpload) {
        valueName = "RaptorB8Upload";
        fallback = kDefaultRaptorB;
    } else {
        // Import and Export take their decimals from the profile's precision. RaptorBUpload keeps
        // 4.
        if (mode == FieldMode::Export) {
            valueName = "Export";
        }
        // The program's dialogs only ever store 1 to 9.
        decimals = profile.getInt("Export Settings", "Precision", kDefaultPrecision);
        if (decimals < 1 || decimals > 9) {
            decimals = kDefaultPrecision;
        }
    }
    const std::string stored = profile.getString("ASCII", valueName, fallback);
    // Stored text that fails to parse falls back to the mode's built-in definition, so forMode
    // always yields a definition.
    if (std::optional<FieldDefinition> definition = parse(stored, mode, decimals)) {
        return *std::move(definition);
    }
    return *parse(fallback, mode, decimals);
}

// Rebuilds the text from the parsed fields with canonical names and the kind's delimiter.
// "ptname,,n" comes back as "PtName,N".
std::string FieldDefinition::text() const {
    std::string out;
    const char delimiter = definitionDelimiter(m_kind);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0 && delimiter != '\0') {
            out += delimiter;
        }
        out += nameOf(m_fields[i]);
    }
    return out;
}

bool FieldDefinition::readLine(std::string_view line, SurveyRecord& record,
                               bool* unreadableNumber) const {
    // Reset on every call. Only the coordinate lambda sets it.
    if (unreadableNumber != nullptr) {
        *unreadableNumber = false;
    }
    // A coordinate token that holds something other than a number.
    auto coordinate = [&](std::string_view token) {
        const double value = coordinateOf(token);
        // An empty or blank coordinate token simply gives no value. Only a token with other text
        // flags the line as holding an unreadable number.
        if (value == LV_NO_VALUE && unreadableNumber != nullptr &&
            token.find_first_not_of(" \t") != std::string_view::npos) {
            *unreadableNumber = true;
        }
        return value;
    };
    // One trailing carriage return is dropped, so CRLF lines read like LF lines.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    Tokenizer tokens(line, m_kind);
    std::string_view token;
    std::size_t read = 0;
    // Fields take tokens by position. Tokens beyond the definition are ignored, and fields not
    // reached leave the record as it was. The result is true only when every field, a Blank
    // included, got a token.
    while (read < m_fields.size() && tokens.next(token)) {
        switch (m_fields[read]) {
            case AsciiField::Blank:
                break;
            case AsciiField::PtName:
                platform::copyField(record.PtNum, token);
                break;
            case AsciiField::PtNameID:
                platform::copyField(record.PtNumId, token);
                break;
            case AsciiField::N:
                record.Northing = coordinate(token);
                break;
            case AsciiField::E:
                record.Easting = coordinate(token);
                break;
            case AsciiField::Z:
                record.Elev = coordinate(token);
                break;
            case AsciiField::Code:
                platform::copyField(record.Code, token);
                break;
        }
        ++read;
    }
    return read == m_fields.size();
}

std::string FieldDefinition::writeRecord(const SurveyRecord& record) const {
    std::string out;
    appendRecord(out, record);
    return out;
}

// Appends instead of replacing, so the export can build a whole block of lines in one string.
void FieldDefinition::appendRecord(std::string& out, const SurveyRecord& record) const {
    const auto number = [&](double value) {
        char text[platform::kFixedTextSize];
        // writeFixed formats the value with m_decimals places into the stack buffer, and its
        // return is taken as the length to append.
        out.append(text, platform::writeFixed(text, value, m_decimals));
    };
    // The kind's definition character for a tab is '|', so a real tab is used for lines.
    const char delimiter = m_kind == kTab ? '\t' : definitionDelimiter(m_kind);
    const bool blankAlone = blankHasNoColumn(m_kind, m_mode);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const AsciiField field = m_fields[i];
        switch (field) {
            case AsciiField::Blank:
                break;
            case AsciiField::PtName:
                out += platform::fieldText(record.PtNum);
                break;
            case AsciiField::PtNameID:
                out += platform::fieldText(record.PtNumId);
                break;
            case AsciiField::N:
                number(record.Northing);
                break;
            case AsciiField::E:
                number(record.Easting);
                break;
            case AsciiField::Z:
                number(record.Elev);
                break;
            case AsciiField::Code:
                out += platform::fieldText(record.Code);
                break;
        }
        const bool last = i + 1 == m_fields.size();
        // A delimiter goes between fields, never after the last. A Blank writes an empty column:
        // "PtName,Blank,N" gives "P1,,100.0000". When blankAlone, no delimiter follows the Blank.
        if (!last && delimiter != '\0' && !(blankAlone && field == AsciiField::Blank)) {
            out += delimiter;
        }
    }
}

// Returns the number of records inserted, valid and invalid alike, with invalid set to the count
// of the invalid ones. Returns -1 when the file cannot be opened, reading fails, an insert fails
// or ExportQuarnRaw reports an error.
int importAsciiFile(const std::filesystem::path& source, const std::filesystem::path& jobPath,
                    int job, const JobSettings& settings, const FieldDefinition& definition,
                    int& invalid) {
    invalid = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        return -1;
    }
    LineBuffer buffer;
    int count = 0;
    for (;;) {
        // getline returns -1 both at end of file and on error, and the ferror check after the loop
        // tells the two apart.
        const ssize_t length = ::getline(&buffer.data, &buffer.capacity, file.get());
        if (length < 0) {
            break;
        }
        std::string_view line(buffer.data, static_cast<std::size_t>(length));
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Lines of only spaces and tabs are skipped and not counted.
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        SurveyRecord record;
        // Zero fill, then mark the numeric fields empty, so a field the definition lacks reads as
        // no value rather than as zero.
        std::memset(&record, 0, sizeof record);
        record.SC = LV_SC_UP;
        for (double* value :
             {&record.HA, &record.VA, &record.SD, &record.Northing, &record.Easting, &record.Elev,
              &record.HI, &record.HT, &record.Razim, &record.TrueAz}) {
            *value = LV_NO_VALUE;
        }
        bool unreadableNumber = false;
        definition.readLine(line, record, &unreadableNumber);
        // A missing elevation becomes 0 and leaves the line valid. Only non-numeric text in Z
        // makes it invalid.
        if (record.Elev == LV_NO_VALUE) {
            record.Elev = 0.0;
        }
        // The parsed fields stay; the comment shows the line as it was. It is
        // a deleted comment, which the job file keeps (as a "*CO" line), so
        // the line is never lost. An elevation that is there but no number
        // ("12.5m") makes the line as unreadable as a garbled northing.
        if (record.PtNum[0] == '\0' || record.Northing == LV_NO_VALUE ||
            record.Easting == LV_NO_VALUE || unreadableNumber) {
            record.SC = LV_SC_CO;
            record.Status = LV_STATUS_DELETED;
            platform::copyField(record.Notes, line);
            ++invalid;
        }
        int err = 0;
        // Records go in at consecutive positions from 0, in file order.
        InsertRecIntoCont(&record, job, count, &err);
        if (err != 0) {
            return -1;
        }
        ++count;
    }
    if (std::ferror(file.get()) != 0) {
        return -1;
    }
    // With no job path, only the records are inserted and counted, and nothing is written.
    if (jobPath.empty()) {
        return count;  // a look at the lines, without a job file
    }
    int err = 0;
    ExportQuarnRaw(jobPath.c_str(), &settings, count, job, nullptr, &err);
    return err != 0 ? -1 : count;
}

std::string invalidAsciiRecordsMessage(int count) {
    return platform::strprintf(
        "Found %d invalid record(s) in the ASCII file. They are imported as deleted comment "
        "records.",
        count);
}

// selection, when given, is indexed by record number, and 0 skips that record. The result is the
// count passed in, not the number of lines written, or -1 when the file cannot be opened or
// committed.
int exportAsciiFile(const std::filesystem::path& target, int job, int count, const int* selection,
                    const FieldDefinition& definition) {
    platform::AtomicFile file;
    if (file.open(target) != platform::AtomicFile::Status::Ok) {
        return -1;
    }
    // The type and status of a block of records tell which lines are
    // written; only those records are copied. A large job is formatted on
    // two threads, a block each, and the lines go out in order.
    constexpr int kBlock = 4096;
    // Formats records [begin, end) into text. formatInOrder calls it once per block.
    auto lines = [&](std::size_t begin, std::size_t end, std::string& text) {
        const int first = static_cast<int>(begin);
        const int n = static_cast<int>(end - begin);
        std::vector<int> types(static_cast<std::size_t>(n));
        std::vector<int> states(static_cast<std::size_t>(n));
        // Fewer than asked when the job ends early.
        const int got = LinvaleDll_RecordKinds(job, first, n, types.data(), states.data(), nullptr);
        for (int k = 0; k < got; ++k) {
            const int i = first + k;
            if (selection != nullptr && selection[i] == 0) {
                continue;
            }
            switch (types[k]) {
                case LV_SC_CO:
                case LV_SC_ST:
                case LV_SC_F1:
                case LV_SC_F2:
                case LV_SC_INVALID:
                    continue;
                default:
                    break;
            }
            // Only active records are written, so deleted ones are never exported.
            if (states[k] != LV_STATUS_ACTIVE) {
                continue;
            }
            SurveyRecord record;
            GetDataFromCont(job, i, &record);
            definition.appendRecord(text, record);
            // Every line ends in CRLF, whatever the platform.
            text += "\r\n";
        }
    };
    // A negative count is treated as zero records.
    platform::formatInOrder(static_cast<std::size_t>(std::max(count, 0)), kBlock, lines,
                            [&file](const std::string& text) { return file.write(text); });
    return file.commit() == platform::AtomicFile::Status::Ok ? count : -1;
}

}  // namespace linvale::frontend
