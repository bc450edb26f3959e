#pragma once
// The texts of a recorder deployment start that depend on numbers: the recorder space question,
// the failure message and the start-in sentence of a successful start.

#include <cstdint>
#include <string>
#include <string_view>

namespace hydrel::app {

// A deployment name becomes part of file names: it must not hold a path or wildcard character
// or a space.
bool ValidDeploymentName(std::string_view name);

// The question asked when the plan needs more than the recorder has free, or "" when it fits.
std::string RecorderSpaceQuestion(std::uint64_t freeBytes, std::uint64_t requiredBytes,
                                  double plannedDays, bool wrapMode);

// "Deployment failed!" with the likely reason: a full recorder, a full file table, or none.
std::string DeploymentFailedText(std::uint64_t freeBytes, int recorderFiles);

// When recording starts, from the planned start and the instrument clock (OLE dates).
std::string StartInText(double plannedStart, double instrumentTime);

}  // namespace hydrel::app
