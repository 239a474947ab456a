// A fuzz target for the code list reader: the input is a ".clt" file. A file
// the reader takes must write back to bytes that read as the same list; a
// file it refuses must leave no part of a tree. Bad bytes must never crash,
// read out of bounds or exhaust the stack.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "clt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagsmith;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LoadResult read = parseCodeList(bytes);
    if (read.status != LoadStatus::Ok) {
        if (!read.list.root.children.empty()) {
            std::abort();
        }
        return 0;
    }
    const LoadResult again = parseCodeList(serializeCodeList(read.list));
    if (again.status != LoadStatus::Ok || again.list.sorted != read.list.sorted ||
        again.list.target != read.list.target || !sameTree(again.list.root, read.list.root)) {
        std::abort();
    }
    return 0;
}
