// linvale-cli run inside the test's process, as main() runs it: the exit
// status and what it wrote on standard output and standard error.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace linvale::cli {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// `input` is what standard input holds; `terminal` whether it is a terminal
// (questions are asked only there).
inline Result runCli(const std::vector<std::string>& args, const std::string& input = "",
                     bool terminal = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Result r;
    r.status = run(args, in, out, err, terminal);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace linvale::cli
