#pragma once
// What kind of instrument the simulator plays and the state it powers up in. The defaults are
// a Hydrel deep-water current meter with compass, pressure and tilt sensors, an internal
// recorder and no fitted options, talking at 9600 Bd in command mode.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/system_time.h"
#include "sim/calibration_bench.h"

namespace hydrel::sim {

struct InstrumentOptions {
    // --- Identity and fitted options ------------------------------------------------------
    std::string serial = "HYQ 2417";      // hardware serial, also the identification
    std::string headSerial = "DWL 1043";  // third character 'L': a deep-water head
    std::string firmware = "3.37";        // four characters as the hardware record holds them
    bool deepWaterFirmware = true;        // the wake-up banner carries the deep-water mark
    std::uint16_t frequencyKhz = 2000;
    std::uint16_t beams = 3;
    bool compass = true;
    bool sdLogger = false;        // SD-card data logger board instead of the internal recorder
    bool inductiveModem = false;  // inductive modem module fitted
    // Internal recorder size in units of 64 KiB (the hardware record's recorder-size word).
    std::uint16_t recorderUnits = 64;
    // SD card size in units of 64 KiB when the data logger is fitted (2 GiB).
    std::uint32_t sdCardUnits = 32768;

    // --- Line ---------------------------------------------------------------------------------
    std::uint32_t baud = 9600;

    // --- State at power-up --------------------------------------------------------------------
    // Real-time clock at power-up; the computer's local time when not given.
    std::optional<CSystemTime> clockStart;
    std::uint16_t batteryMillivolts = 13400;
    std::int16_t pressureOffset = -10000;
    bool asleep = false;     // sleeping: the first byte received only wakes it
    bool measuring = false;  // in a recorder deployment, recording to a new file
    // In the boot loader, as an upgrade that did not finish leaves it: only an image sent whole
    // and "BU" bring it back to command mode.
    bool inBootLoader = false;

    // --- Timers -------------------------------------------------------------------------------
    // Idle time in command or data retrieval mode after which the instrument sleeps; 0 never.
    std::int64_t sleepAfterMs = 300000;
    // Time the instrument waits in confirmation mode before it resumes measuring.
    std::int64_t confirmTimeoutMs = 60000;

    // Coupler impedances returned by successive "CT" requests (open, then closed coupler).
    std::vector<std::int16_t> couplerImpedances{120, 1500};

    // On deck for the field calibrations: a rotated magnetometer, pressure and temperature
    // that follow the head's calibration words.
    std::optional<CalibrationBench> bench;

    // Seed of the simulated measurements.
    std::uint64_t seed = 1;
};

}  // namespace hydrel::sim
