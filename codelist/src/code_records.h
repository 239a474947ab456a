// How codes and the default symbol and line are handed to a host in a
// TsmCodeRecord, and the library-wide state behind the C API.
#pragma once

#include <string>
#include <vector>

#include "code_list.h"
#include "defaults.h"
#include "tagsmith/tagsmith.h"

namespace tagsmith {

inline constexpr std::string_view kToolCaption = "Code List Tool";

// A code of a list: kind 'P' for a Chartix symbol, else 'S'; the stored code
// (the display code when it is empty); MapRef, Ignore Code and Layer; the
// size type letter and size when SizeType is 0, 1 or 2; for kind 'S' also
// the line style, the dimension (always '2' for a custom line) and Smooth.
// Other fields stay as they were.
void fillCodeRecord(const CodeListItem& item, TsmCodeRecord& record);

// The default symbol ('P', empty code) and line ('S', empty code); an unset
// line or polyline type counts as custom and 3D, as any non-zero value.
void fillDefaultSymbol(const DefaultChartix& symbol, TsmCodeRecord& record);
void fillDefaultLine(const DefaultChartix& line, TsmCodeRecord& record);

// What the library keeps between calls: the codes of the list last read by
// Tsm_GetFirstCode and the next one to hand out, and the registry base of
// the last call that gave one.
struct LibraryState {
    std::vector<CodeListItem> codes;
    std::size_t next = 0;
    std::string registryBase;
};

LibraryState& libraryState();

}  // namespace tagsmith
