/*
 * Keeps one process-wide sleeper, created on first use inside Current.
 */
#include "cli/link_pauses.h"

#include <utility>

namespace hydrel::cli {
namespace {

Sleeper& Current() {
    static Sleeper sleeper;
    return sleeper;
}

}  // namespace

void SetLinkSleeper(Sleeper sleeper) { Current() = std::move(sleeper); }

const Sleeper& LinkSleeper() { return Current(); }

}  // namespace hydrel::cli
