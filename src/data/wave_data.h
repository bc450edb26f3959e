#pragma once
// Decoder of wave bursts: a wave header (0x31) announces a number of wave data records (0x30,
// or 0x36 with heading and tilt), which are collected sample by sample until the burst is
// complete.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_record.h"

namespace hydrel {

class CWaveData : public CDataRecord {
public:
    // Samples one burst can hold.
    static constexpr int kMaxSamples = 2048;

    struct Sample {
        double pressure = 0.0;      // dbar, window offset added
        double astDistance1 = 0.0;  // m, window offset added
        double astDistance2 = 0.0;  // m, window offset added
        std::int16_t analogInput = 0;
        std::array<double, 3> velocity{};         // m/s, beams 1-3
        std::array<std::uint8_t, 3> amplitude{};  // counts, beams 1-3
        std::uint8_t astQuality = 0;
        double heading = 0.0;  // degrees (0x36 only)
        double pitch = 0.0;
        double roll = 0.0;
        bool checksumGood = false;
    };

    CWaveData();

    // Decodes a wave header, wave data or wave band record of `length` bytes. `checksumGood`
    // is the framer's verdict: a wave data record with a bad checksum stores no values and
    // counts as a bad sample of the burst. True when values were taken.
    bool Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length,
                bool checksumGood);

    // Completes the burst being collected; the owner calls it when a record of another kind
    // arrives during the burst. True when this call completed the burst.
    bool CloseBurst();

    // Samples expected for a header's count of wave data records: the instrument's burst sizes
    // 512 and 1024 absorb counts just below the next size, and no burst exceeds kMaxSamples.
    static int ExpectedSamples(std::uint16_t count);

    // Configuration: distance subtracted from a counted cell position (m).
    double ReferenceDistance = 0.0;

    // The last wave header.
    CSystemTime Time;
    CSystemTime BurstClock;
    std::uint16_t WaveRecords = 0;                  // the header's count of wave data records
    double CellPosition = 0.0;                      // m
    double Battery = 0.0;                           // V
    double SoundSpeed = 0.0;                        // m/s
    double Heading = 0.0, Pitch = 0.0, Roll = 0.0;  // degrees
    double MinPressure = 0.0, MaxPressure = 0.0;    // dbar
    double Temperature = 0.0;                       // degrees Celsius
    std::uint16_t CellSizeCounts = 0;               // raw cell size word
    double CellSize = 0.0;                          // m, with direct scaling only
    std::array<std::uint8_t, 4> Noise{};
    std::array<std::int16_t, 4> BeamValues{};
    double AstWindowStart = 0.0;   // m
    double AstWindowSize = 0.0;    // m
    double AstWindowOffset = 0.0;  // m, added to pressure and AST distances
    std::uint8_t Flags = 0;
    double TiltScale = 0.1;  // degrees per count of the 0x36 pitch and roll

    // The burst.
    bool Collecting = false;  // a header started a burst that is not complete yet
    bool Complete = false;
    int Expected = 0;    // samples expected
    int Stored = 0;      // samples stored, good and bad
    int BadSamples = 0;  // bad checksums and, at completion, missing samples
    std::uint32_t CompletedBursts = 0;
    std::uint32_t BandRecords = 0;  // wave band records (0x39) seen
    std::vector<Sample> Samples;    // the Stored samples of the burst, from its header on

private:
    bool DecodeHeader(const std::uint8_t* record);  // a checked 60-byte header
    bool DecodeSample(const std::uint8_t* record, std::size_t length, bool checksumGood);
    void CompleteBurst();
};

}  // namespace hydrel
