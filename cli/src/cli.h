// linvale-cli: the command logic, kept out of main() so that tests can run
// every command in-process.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace linvale::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs one command line (without the program name). Output goes to `out`,
// messages and errors to `err`. Returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the input the duplicate-point questions are read from, and
// whether it is a terminal (only then does linvale-cli ask).
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool terminal);

}  // namespace linvale::cli
