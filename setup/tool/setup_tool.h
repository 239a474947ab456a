// linvale-setup: the package maintainer scripts' way to the setup helper.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace regprime {

// Runs linvale-setup with `args` (without the program name): 0 done, 1 the
// helper failed (its code on `err`), 2 a usage error.
int runSetupTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace regprime
