// RegSvr32 and ExecCommandLine behind the C API.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace regprime {

// Whether a library's file name ends in ".so" or ".so.N" (N digits and
// dots), without regard to case.
bool isLibraryName(std::string_view path);

// Loads `path` and calls DllRegisterServer (`reg`) or DllUnregisterServer:
// 0, -3 not loaded, -4 / -5 no entry point, -6 the entry point failed.
int registerServer(const std::string& path, bool reg);

// The words of a command line: blanks separate, double quotes group (and
// are removed); "" is an empty word.
std::vector<std::string> commandWords(std::string_view line);

// Starts the command line's program with its words as arguments, found on
// PATH, without a shell and without waiting: 0 or the negated error number.
int startProgram(std::string_view commandLine);

}  // namespace regprime
