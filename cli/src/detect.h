// Which reader a file needs, when the command line does not say: the name
// of the file, its first bytes and a trial read of its first lines with each
// reader of text files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace linvale::cli {

// What a reader made of the sample: records stored, and how many of them
// are unreadable lines.
struct TrialRead {
    int records = 0;
    int invalid = 0;
};

// Reads `sample` (the first lines of the file, in a file of its own) with
// the reader of `format`; nullopt when the reader refuses the file.
using TrialReader = std::function<std::optional<TrialRead>(const std::string& format,
                                                           const std::filesystem::path& sample)>;

struct Detection {
    std::string format;  // the reader chosen; empty when the file is not clear
    // The readers that read the file, best first (the chosen one first).
    std::vector<std::string> candidates;
    std::string why;  // "by its name", "by its lines"
};

// The readers of text files tried, in the order of preference for a tie.
const std::vector<std::string>& textFormats();

// Looks at `file`. `exclude` is a reader that is not to be offered (the one
// that has already failed).
Detection detectFormat(const std::filesystem::path& file, const TrialReader& read,
                       const std::string& exclude = "");

}  // namespace linvale::cli
