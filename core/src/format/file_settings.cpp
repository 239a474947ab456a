// The settings a raw text file states, read before the file is loaded, so
// that a caller can tell the surveyor which units the file is in.
#include <cstdio>
#include <memory>

#include "format/file_types.h"
#include "format/line_reader.h"
#include "format/raw_settings.h"
#include "linvale/linvale.h"

using namespace linvale;

extern "C" LINVALE_API int LinvaleDll_FileSettings(const char* path, int fileType,
                                                   const JobSettings* settings,
                                                   JobSettings* declared) {
    if (settings == nullptr || declared == nullptr) {
        return 0;
    }
    *declared = *settings;
    const FileType* type = fileTypeOf(fileType);
    if (path == nullptr || type == nullptr || !type->rawText) {
        return 0;
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path, "rb"));
    if (!file) {
        return 0;
    }
    // The settings lines are among the first 20, each cut at its line end; a
    // piece of an over-long line counts as empty, as when the file is loaded.
    constexpr int kSettingsLines = 20;
    auto lines = std::make_unique<LineSlot[]>(kSettingsLines);
    LineReader reader(file.get(), std::size_t{1} << 14);
    int n = 0;
    bool ended = false;
    while (n < kSettingsLines && reader.next(lines[n], ended)) {
        if (!ended) {
            lines[n].text[0] = '\0';
        }
        ++n;
    }
    if (reader.failed()) {
        return 0;
    }
    JobSettings job = *settings;
    raw::GetQuarnRawSettings(lines.get(), declared, &job, n, type->number);
    return 1;
}
