#pragma once
// hydrel-cli plan: create, change and show deployment plans (".dep" files).

#include <span>
#include <string>

#include "cli/command.h"

namespace hydrel::cli {

int PlanCommand(std::span<const std::string> args, Streams& io);

}  // namespace hydrel::cli
