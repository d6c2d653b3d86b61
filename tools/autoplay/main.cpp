/*
 * Forwards the command line to the checker.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/autoplay/Autoplay.h"

int main(int argc, char** argv) {
    // Skips argv[0]; the updating progress line needs stderr on a terminal.
    return autoplay::Main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                          isatty(STDERR_FILENO) == 1);
}
