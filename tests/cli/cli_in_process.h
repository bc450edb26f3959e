#pragma once
// Runs hydrel-cli's commands in this process and keeps what they printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace hydrel::cli {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

inline Outcome RunCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    Streams io{out, err};
    const int code = Run(args, io);
    return {code, out.str(), err.str()};
}

}  // namespace hydrel::cli
