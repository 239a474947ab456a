// What the fuzz targets of the core share: the job settings they read with
// (those of the tests) and the cutting of an input into line slots, as a
// file is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "format/line_reader.h"
#include "linvale/test/job_settings.h"
#include "model/library_state.h"

namespace fuzz {

using linvale::test::metreDegrees;

// The input's lines, in line slots; none for an empty input.
inline std::vector<linvale::LineSlot> lineSlots(const std::uint8_t* data, std::size_t size) {
    std::vector<linvale::LineSlot> lines;
    if (size == 0) {
        return lines;
    }
    std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return lines;
    }
    linvale::LineReader reader(file, 4096);
    linvale::LineSlot slot;
    bool ended = false;
    while (reader.next(slot, ended)) {
        lines.push_back(slot);
    }
    std::fclose(file);
    return lines;
}

}  // namespace fuzz
