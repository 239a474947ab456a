// A fuzz target for ASCII coordinate lines: the input's first line is a
// field definition (the default one when it does not parse), every further
// line is read with it, and every record read is written back with it.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "linvale/frontend/ascii_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace linvale::frontend;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t end = text.find('\n');
    const FieldMode mode = size > 0 && (data[0] & 1) != 0 ? FieldMode::Import : FieldMode::Export;
    std::optional<FieldDefinition> definition =
        FieldDefinition::parse(text.substr(0, end), mode, 1 + static_cast<int>(size % 9));
    if (!definition) {
        definition = FieldDefinition::parse("PtName,N,E,Z,Code", mode, 4);
    }
    if (definition->text().empty()) {
        std::abort();
    }
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!text.empty()) {
        const std::size_t next = text.find('\n');
        const std::string_view line = text.substr(0, next);
        text = next == std::string_view::npos ? std::string_view() : text.substr(next + 1);
        SurveyRecord record;
        std::memset(&record, 0, sizeof record);
        definition->readLine(line, record);
        const std::string written = definition->writeRecord(record);
        if (written.find('\n') != std::string::npos && line.find('\n') == std::string_view::npos) {
            std::abort();
        }
    }
    return 0;
}
