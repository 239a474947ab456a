// The cause of a failed load or write in words, for the code the core
// library gave and the file it concerns: what linvale-cli prints and what
// the program can add to its own message.
#pragma once

#include <string>
#include <string_view>

namespace linvale::frontend {

// "cannot open input file '<path>'" (-18), "cannot read '<path>' (read
// error, or a job file in decimal degrees)" (-8), "out of memory reading
// '<path>'" (-9), "no reader for the format of '<path>'" (-19), "cannot
// create '<path>'" (-2), "error writing '<path>'" (-3), else "operation
// failed on '<path>'".
std::string fileErrorText(int code, std::string_view path);

// Whether a load failure with `code` concerns the input file rather than
// the job file written from it.
bool isInputFault(int code);

}  // namespace linvale::frontend
