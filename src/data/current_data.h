#pragma once
// Decoder of the velocity data of every current meter, profiler and velocimeter of the family:
// velocity, amplitude, signal-to-noise ratio and correlation per beam and cell.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_record.h"

namespace hydrel {

class CCurrentData : public CDataRecord {
public:
    // Decodes a velocity, profile, velocimeter or noise record of `length` bytes. `time` is
    // the caller's clock for the record; without it the record's own clock is the record time.
    // False when the record is invalid, does not fit the configured geometry (which then stays
    // in force), or is not one this object decodes; the values are then unchanged.
    bool Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length);

    // Configuration, set by the owner from the instrument's configuration.
    int InstrumentType = 0;
    int Beams = 3;
    int Cells = 1;
    double VelocityScale = 0.001;  // m/s per count
    int AnalogIn1Mode = 0;
    int AnalogIn2Mode = 0;

    // Values of the last decoded record.
    CSystemTime Time;
    CSystemTime RecordClock;
    std::uint8_t RecordId = 0;  // identifier of the last decoded record
    int RecordBeams = 0;        // geometry of the last decoded velocity record
    int RecordCells = 0;
    std::uint32_t EnsembleCounter = 0;
    std::uint32_t BurstCounter = 0;
    BeamCellTable<double> Velocity;           // m/s
    BeamCellTable<std::uint8_t> Amplitude;    // counts
    BeamCellTable<double> SNR;                // dB
    BeamCellTable<std::uint8_t> Correlation;  // %
    // Per cell, over the beams; they hold at least the cells of the last decoded record.
    std::vector<int> MeanAmplitude;
    std::vector<double> MeanSNR;
    std::array<std::uint8_t, kMaxBeams> Noise{};  // noise amplitude per beam, counts
    double Pressure = 0.0;                        // dbar
    std::uint16_t AnalogIn1 = 0;                  // velocimeter data
    std::uint16_t AnalogIn2 = 0;
    // Auxiliary distances (m) and their quality bytes: 0x28 (distance 1 and its byte), 0x29
    // (distances 1 and 2).
    std::array<double, 2> AuxDistance{};
    std::array<std::uint8_t, 2> AuxQuality{};
    // Per-beam values of the amplitude profile 0x29 (x 0.1) and the two values at 48 and 50 of
    // the high-resolution profiles (x 0.001).
    std::array<double, kMaxBeams> BeamAuxiliary{};
    std::array<double, 2> HighResAuxiliary{};
    // Raw per-beam words between offsets 30 and 53 of the long-header profiles.
    std::array<std::int16_t, 12> LongHeaderAuxiliary{};
    bool FineVelocityScale = false;  // high-resolution record scaled 0.0001 m/s
    std::uint32_t SubRecord = 0;     // sub-record number of 0x2B
    // Probe check (0x07): samples per beam, start count and the amplitudes, beam by beam.
    int ProbeSamples = 0;
    std::uint16_t ProbeStart = 0;
    BeamCellTable<std::uint8_t> ProbeAmplitude;
    // Stage data (0x42): its cells and their bytes.
    int StageCells = 0;
    std::vector<std::uint8_t> StageValues;  // at least StageCells bytes

private:
    bool DecodeSinglePoint(const std::uint8_t* record, std::size_t size);
    bool DecodeProfile(const std::uint8_t* record, std::size_t size);
    bool DecodeVelocimeter(const std::uint8_t* record, std::size_t length);
    bool DecodeLabVelocimeter(const std::uint8_t* record, std::size_t size);
    bool DecodeNoiseHeader(const std::uint8_t* record, std::size_t size);
    bool DecodeStageAmplitude(const std::uint8_t* record, std::size_t size);
    bool DecodeStageData(const std::uint8_t* record, std::size_t size);
    bool DecodeQualityProfile(const std::uint8_t* record, std::size_t size);
    bool DecodeProbeCheck(const std::uint8_t* record, std::size_t size);
    void StoreBeamCell(int beam, int cell, std::int16_t velocity, double scale,
                       std::uint8_t amplitude);
    // Room in the beam and cell tables for a record of `cells` cells.
    void ReserveCells(int cells);
    void ComputeCellMeans(int beams, int cells);
    void WidenCounter(std::uint8_t counter);
    void ResetCounters();

    // Ensemble counter widening of the velocimeters: the high part and the last counter byte.
    std::uint16_t m_counterHigh = 0;
    std::uint8_t m_previousCounter = 0;
};

}  // namespace hydrel
