#pragma once
// Faults the simulated instrument can be told to commit, so that the program's error paths can
// be exercised on purpose: a corrupted block checksum, a line that goes dead, a refused command,
// slow answers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace hydrel::sim {

struct FaultPlan {
    // The CRC of this recorder data block ("DC" answer, counted from 1, the link's retries
    // included) is sent wrong, and so are the next corruptDataBlockTimes - 1 answers: with 3 a
    // block read three times in a row never arrives intact.
    std::optional<std::uint64_t> corruptDataBlock;
    std::uint64_t corruptDataBlockTimes = 1;
    // After this many bytes sent the instrument answers nothing more.
    std::optional<std::uint64_t> silentAfterBytes;
    // Commands (two letters) answered with the refusal, whatever they ask.
    std::set<std::string> refuse;
    // Delay of every answer, and of the answers to particular commands (these win).
    std::int64_t answerDelayMs = 0;
    std::map<std::string, std::int64_t> commandDelayMs;

    // The inductive modem module reports this device identifier, whatever the configuration
    // asks for (a module set up for another mooring).
    std::optional<std::uint16_t> immDeviceId;

    // The FAT lists one more file whose addresses lie outside the recorder's data area.
    bool badFatEntry = false;
    // The data logger board never enters its upgrade mode: it keeps reporting "running".
    bool loggerStuck = false;
    // The firmware read-back ("FW") differs from the installed image in one byte.
    bool corruptFirmwareReadBack = false;
    // The firmware read-back ends this many bytes early, and its closing acknowledge comes
    // after a pause, as from a boot loader that lost bytes.
    std::size_t shortFirmwareReadBack = 0;

    std::int64_t DelayFor(const std::string& command) const {
        const auto it = commandDelayMs.find(command);
        return it != commandDelayMs.end() ? it->second : answerDelayMs;
    }
};

}  // namespace hydrel::sim
