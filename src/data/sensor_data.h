#pragma once
// Decoder of the instrument's sensor values: clock, error and status, battery, sound speed,
// attitude, pressure, temperature, analog inputs and raw compass values.

#include <cstddef>
#include <cstdint>

#include "data/data_record.h"

namespace hydrel {

class CSensorData : public CDataRecord {
public:
    // Sums of the sub-records of one high-resolution average (record 0x2B). Angles are summed
    // as sines and cosines so that the mean of 359 and 1 degrees is 0.
    struct AverageSums {
        double battery = 0.0;
        double soundSpeed = 0.0;
        double temperature = 0.0;
        double pressure = 0.0;
        double sinHeading = 0.0, cosHeading = 0.0;
        double sinPitch = 0.0, cosPitch = 0.0;
        double sinRoll = 0.0, cosRoll = 0.0;
        std::uint32_t count = 0;
    };
    // The result of a closed average.
    struct AverageResult {
        double battery = 0.0;
        double soundSpeed = 0.0;
        double temperature = 0.0;
        double pressure = 0.0;
        double heading = 0.0;
        double pitch = 0.0;
        double roll = 0.0;
        std::uint32_t count = 0;
    };

    // Decodes a sensor, velocity or profile record of `length` bytes. `time` is the caller's
    // clock for the record; without it the record's own clock is the record time. False (and
    // nothing changed) when the record is invalid, too short for its layout or not one this
    // object decodes.
    bool Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length);

    // Configuration, set by the owner from the instrument's configuration.
    int InstrumentType = 0;
    int AnalogIn1Mode = 0;
    int AnalogIn2Mode = 0;
    int SoundSpeedMode = 0;  // 1: fixed sound speed
    double FixedSoundSpeed = 1500.0;
    double Salinity = 35.0;

    // Values of the last decoded record.
    CSystemTime Time;
    CSystemTime RecordClock;
    std::int16_t Error = 0;
    std::uint8_t Status = 0;
    std::uint16_t AnalogIn1 = 0;
    std::uint16_t AnalogIn2 = 0;
    double Battery = 0.0;      // V
    double SoundSpeed = 0.0;   // m/s
    double Heading = 0.0;      // degrees
    double Pitch = 0.0;        // degrees
    double Roll = 0.0;         // degrees
    double Temperature = 0.0;  // degrees Celsius
    double Pressure = 0.0;     // dbar
    std::int16_t RawX = 0, RawY = 0, RawZ = 0;
    // Pressure-sensor diagnostics of the long-header profile 0x20.
    std::uint16_t BridgeOutput = 0;
    std::uint16_t BridgeReference = 0;
    std::uint16_t RawPressure = 0;
    double PressureSensorTemperature = 0.0;  // degrees Celsius
    bool Orientation = false;                // status bit 0: the instrument looks down
    bool Valid = false;
    std::uint8_t RecordId = 0;  // identifier of the last decoded record
    // High-resolution records: the sub-second count of the clock and the sub-record number.
    std::uint16_t SubSecond = 0;
    std::uint32_t SubRecord = 0;
    // High-resolution averaging (0x2B): running sums, and the last closed average with a flag
    // telling whether the last decode closed it.
    AverageSums Sums;
    AverageResult Average;
    bool AverageClosed = false;

private:
    bool DecodeCommonHeader(const std::uint8_t* record, std::size_t size);
    bool DecodeLongSensorHeader(const std::uint8_t* record, std::size_t size);
    bool DecodeSensorRecord(const std::uint8_t* record, std::size_t size);
    bool DecodeVelocimeterSystem(const std::uint8_t* record, std::size_t size);
    bool DecodeHighResolution(const std::uint8_t* record, std::size_t size);
    bool DecodeStageProfile(const std::uint8_t* record, std::size_t size);
    bool DecodeStageData(const std::uint8_t* record, std::size_t size);
    void SoundSpeedFromWord(std::uint16_t word);
    void AddToAverage();
    void CloseAverage();
};

}  // namespace hydrel
