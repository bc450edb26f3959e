/*
 * Declares the entry point of the hydrel-cli plot command.
 */
#pragma once

#include <span>
#include <string>

#include "cli/command.h"

namespace hydrel::cli {

int PlotCommand(std::span<const std::string> args, Streams& io);

}  // namespace hydrel::cli
