// What the fuzz targets that work on files share: a scratch folder of their
// own, an input cut into the files' contents, and the writing of a file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

namespace fuzz {

// A new folder under /tmp named after the target; a fuzz run without one
// cannot go on.
inline std::filesystem::path scratchFolder(const char* target) {
    std::string folder = std::string("/tmp/linvale-") + target + "-fuzz-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    return folder;
}

// The next part of the input: a 16-bit length and that many bytes, or
// everything that is left.
inline std::span<const std::uint8_t> part(std::span<const std::uint8_t>& input, bool counted) {
    std::size_t n = input.size();
    if (counted) {
        if (input.size() < 2) {
            n = 0;
        } else {
            n = std::min<std::size_t>(input[0] | (input[1] << 8), input.size() - 2);
            input = input.subspan(2);
        }
    }
    const std::span<const std::uint8_t> out = input.first(n);
    input = input.subspan(n);
    return out;
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

}  // namespace fuzz
