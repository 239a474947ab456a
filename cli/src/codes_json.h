// The JSON Lines of "linvale-cli codes": a code list file as stored, and the
// records a host reads from it.
#pragma once

#include <string>
#include <vector>

#include "clt_file.h"
#include "tagsmith/tagsmith.h"

namespace linvale::cli {

// The lines of "codes show": {"version", "sorted", "target"}, then one line
// per node in file order with every stored field.
std::vector<std::string> codeListJson(const tagsmith::LoadResult& read);

// The lines of "codes records": each code as Tsm_GetFirstCode and
// Tsm_GetNextCode hand it out, into a record zeroed before each one.
std::vector<std::string> codeRecordsJson(const tagsmith::CodeList& list);

}  // namespace linvale::cli
