/*
 * Hands the arguments after the program name to runSetupTool and returns its status as the exit
 * code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "setup_tool.h"

int main(int argc, char** argv) {
    return regprime::runSetupTool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr);
}
