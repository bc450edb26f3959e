/*
 * Decodes the family's data records into per-beam, per-cell tables of velocity, amplitude, SNR and
 * correlation. Decode checks the sync byte and, except for velocimeter velocity records, a checked
 * size, then dispatches on the identifier byte to one private decoder. Each decoder compares the
 * record's size with the configured Beams and Cells before it writes anything, so a refused record
 * leaves the values as they were. The velocity decoders share StoreBeamCell for scaling and SNR
 * and ComputeCellMeans for the per-cell means and record geometry. Noise levels from header
 * records feed the SNR of later records, and the ensemble and burst counters carry across records.
 */
#include "data/current_data.h"

#include <cmath>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_fields.h"
#include "data/record_ids.h"
#include "data/record_raw.h"

namespace hydrel {
namespace {

namespace id = record_id;
using namespace record_fields;

// The 24-bit pressure is split into a high byte at 24 and a low word at 26, with the status byte
// at 25 between them.
constexpr std::size_t kPressureMsbOffset = 24;
constexpr std::size_t kPressureLswOffset = 26;
constexpr std::size_t kStatusOffset = 25;

// Offsets of the velocities behind the headers.
constexpr std::size_t kVelocityOffset = 30;             // 0x01, 0x70, 0x80, 0x21, 0x28
constexpr std::size_t kVelocityOffsetLongSensor = 40;   // 0x81
// The amplitude profile has no velocities, so its amplitudes start at this offset instead.
constexpr std::size_t kVelocityOffsetLongHeader = 118;  // 0x20, 0x24, 0x27; amplitudes of 0x29
constexpr std::size_t kVelocityOffsetHighRes = 54;      // 0x2A, 0x2B
constexpr std::size_t kVelocityOffsetStage = 28;        // 0x40

// Auxiliary values: raw words of the long-header profiles, the per-beam words and the two
// distances of the amplitude profile, two values of the high-resolution profiles.
constexpr std::size_t kLongHeaderAuxiliaryOffset = 30;
constexpr std::size_t kBeamAuxiliaryOffset = 30;
// Applied to the per-beam words of the amplitude profile, so a word of 253 gives 25.3.
constexpr double kBeamAuxiliaryScale = 0.1;
constexpr std::size_t kAmplitudeProfileDistance1 = 38;
constexpr std::size_t kAmplitudeProfileDistance2 = 40;
constexpr std::size_t kHighResAuxiliaryOffset = 48;
// High-resolution profiles: the sub-second count of the clock (milliseconds) and, in 0x2B, the
// 32-bit sub-record number.
constexpr std::size_t kSubSecondOffset = 10;
constexpr std::size_t kSubRecordOffset = 30;

// Noise amplitudes of beams 1-4 in the velocimeter headers.
constexpr std::size_t kNoiseOffset = 12;
// The noise headers have exactly this size; DecodeNoiseHeader refuses any other.
constexpr std::size_t kNoiseHeaderBytes = 42;

// High-resolution status bit 1: velocities scaled 0.0001 m/s.
constexpr std::uint8_t kStatusFineVelocity = 0x02;

// Stage data: one byte per cell behind a 32-byte header.
constexpr std::size_t kStageValuesOffset = 32;

// The laboratory velocimeter's SNR is a power ratio against a noise floor of at least 1.
double DecibelRatio(std::uint8_t amplitude, std::uint8_t noise) {
    // The floor keeps the logarithm finite: noise 0 is treated as 1, and amplitude 100 over noise
    // 10 gives 20 * log10(10) = 20 dB. Dividing by the double floor keeps the ratio from being
    // truncated.
    const double floor = noise < 1 ? 1.0 : noise;
    return 20.0 * std::log10(amplitude / floor);
}

// kMaxBeams bounds the Noise array and the per-beam arrays, so counts outside 1..kMaxBeams are
// refused before any indexing.
bool IsBeamCountUsable(int beams) { return beams >= 1 && beams <= kMaxBeams; }

// The per-cell vectors grow with the largest record decoded and never shrink, like the
// beam and cell tables.
template <typename T>
void GrowToCells(std::vector<T>& values, int cells) {
    // Only grows, so the vectors may hold more entries than the last record's cells.
    if (values.size() < static_cast<std::size_t>(cells))
        values.resize(static_cast<std::size_t>(cells));
}

}  // namespace

bool CCurrentData::Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length) {
    // Rejected before taking the lock and before reading the identifier at byte 1.
    if (record == nullptr || length < kRecordHeaderBytes || record[0] != kRecordSync) {
        return false;
    }
    // The lock is held for the whole decode, so a reader holding the same lock never sees a
    // half-written record.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::uint8_t identifier = record[1];
    bool decoded = false;
    if (identifier == id::kVelocimeterVelocity) {
        // Its length follows from the configured beams, not from a size word.
        decoded = DecodeVelocimeter(record, length);
    } else {
        // Zero stands for a record whose size check failed.
        const std::size_t size = CheckedRecordSize(record, length);
        if (size == 0) return false;
        switch (identifier) {
            case id::kVelocity:
            case id::kVelocityExtended:
            case id::kDiagnostics:
            case id::kVelocityLongHeader:
                decoded = DecodeSinglePoint(record, size);
                break;
            case id::kLongProfile:
            case id::kProfile:
            case id::kLongProfile3Beams:
            case id::kLongProfileExtraSensor:
            case id::kProfileVariant:
            case id::kAmplitudeProfile:
            case id::kHighResProfile:
            case id::kHighResSubRecord:
            case id::kStageProfile:
                decoded = DecodeProfile(record, size);
                break;
            case id::kVelocimeterHeader:
            case id::kLabVelocimeterHeader:
                decoded = DecodeNoiseHeader(record, size);
                break;
            case id::kLabVelocimeterData:
                decoded = DecodeLabVelocimeter(record, size);
                break;
            case id::kStageAmplitude:
                decoded = DecodeStageAmplitude(record, size);
                break;
            case id::kStageData:
                decoded = DecodeStageData(record, size);
                break;
            case id::kQualityProfile:
                decoded = DecodeQualityProfile(record, size);
                break;
            case id::kProbeCheck:
                decoded = DecodeProbeCheck(record, size);
                break;
            // Unknown identifiers return here without touching the time or RecordId.
            default:
                return false;
        }
    }
    if (!decoded) return false;
    // Time and RecordId change only after a decoder succeeded.
    AssignRecordTime(time, RecordClock, Time);
    RecordId = identifier;
    return true;
}

void CCurrentData::StoreBeamCell(int beam, int cell, std::int16_t velocity, double scale,
                                 std::uint8_t amplitude) {
    // SNR is the amplitude above the beam's noise in counts times kSnrDbPerCount; the bytes are
    // promoted to int, so an amplitude below the noise gives a negative SNR.
    Velocity(beam, cell) = velocity * scale;
    Amplitude(beam, cell) = amplitude;
    SNR(beam, cell) = (amplitude - Noise[static_cast<std::size_t>(beam)]) * kSnrDbPerCount;
}

void CCurrentData::ReserveCells(int cells) {
    Velocity.Reserve(cells);
    Amplitude.Reserve(cells);
    SNR.Reserve(cells);
    Correlation.Reserve(cells);
}

void CCurrentData::ComputeCellMeans(int beams, int cells) {
    GrowToCells(MeanAmplitude, cells);
    GrowToCells(MeanSNR, cells);
    for (int c = 0; c < cells; ++c) {
        // The amplitude mean is an integer division and truncates: 100, 101 and 101 over 3 beams
        // give 302 / 3 = 100. Every caller has checked beams >= 1, so there is no division by
        // zero.
        int amplitudeSum = 0;
        double snrSum = 0.0;
        for (int b = 0; b < beams; ++b) {
            amplitudeSum += Amplitude(b, c);
            snrSum += SNR(b, c);
        }
        MeanAmplitude[static_cast<std::size_t>(c)] = amplitudeSum / beams;
        MeanSNR[static_cast<std::size_t>(c)] = snrSum / beams;
    }
    // The record geometry is stored only here, after every cell was written.
    RecordBeams = beams;
    RecordCells = cells;
}

bool CCurrentData::DecodeSinglePoint(const std::uint8_t* record, std::size_t size) {
    const std::uint8_t identifier = record[1];
    const int beams = Beams;
    // Single-point records have one cell, and the size must match exactly.
    if (!IsBeamCountUsable(beams) || ExpectedRecordSize(identifier, beams, 1) != size) {
        return false;
    }
    const bool longSensor = identifier == id::kVelocityLongHeader;
    const std::size_t velocities = longSensor ? kVelocityOffsetLongSensor : kVelocityOffset;
    // The amplitudes follow the velocities, two bytes per beam: 3 beams at offset 30 put the
    // amplitudes at 36.
    const std::size_t amplitudes = velocities + 2 * static_cast<std::size_t>(beams);
    DecodeRecordClock(record, 0, RecordClock);
    Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
    for (int b = 0; b < beams; ++b) {
        StoreBeamCell(b, 0, ReadI16(record + velocities + 2 * b), VelocityScale,
                      record[amplitudes + b]);
    }
    ComputeCellMeans(beams, 1);
    if (longSensor) {
        constexpr std::size_t kEnsembleOffset = 32;
        EnsembleCounter = ReadU16(record + kEnsembleOffset);
        if (EnsembleCounter == 0) ++BurstCounter;  // the counter restarts with every burst
    }
    return true;
}

bool CCurrentData::DecodeProfile(const std::uint8_t* record, std::size_t size) {
    const std::uint8_t identifier = record[1];
    const int beams = Beams;
    if (!IsBeamCountUsable(beams)) return false;
    // The cells follow from the size; a record of another cell count than the configured one
    // is refused, and the configured geometry stays. (Comparing sizes rather than counts also
    // settles the one-byte cells, where an odd count and the next even one share a size.)
    const int cells = Cells;
    if (cells < 1 || cells > kMaxCells || ExpectedRecordSize(identifier, beams, cells) != size) {
        return false;
    }
    // Each block (velocities, amplitudes, correlations) holds one value per beam and cell.
    const std::size_t beamCells = static_cast<std::size_t>(beams) * cells;
    std::size_t velocities = kVelocityOffset;
    double scale = VelocityScale;
    bool hasVelocity = true;
    bool hasCorrelation = false;
    std::uint16_t milliseconds = 0;
    switch (identifier) {
        case id::kLongProfile:
        case id::kLongProfile3Beams:
        case id::kLongProfileExtraSensor:
            velocities = kVelocityOffsetLongHeader;
            break;
        case id::kAmplitudeProfile:
            velocities = kVelocityOffsetLongHeader;
            hasVelocity = false;
            break;
        case id::kHighResProfile:
        case id::kHighResSubRecord: {
            if (identifier == id::kHighResSubRecord) {
                // The sub-record states its cells; they must agree with its size.
                constexpr std::size_t kCellsLowOffset = 35;
                constexpr std::size_t kCellsHighOffset = 52;
                // The cell count is split over two bytes: low 44 and high 1 declare 300 cells.
                const int declared = record[kCellsLowOffset] + 256 * record[kCellsHighOffset];
                if (declared != cells) return false;
            }
            velocities = kVelocityOffsetHighRes;
            // The status bit selects the scale record by record, overriding VelocityScale for
            // these identifiers.
            FineVelocityScale = (record[kStatusOffset] & kStatusFineVelocity) != 0;
            scale = FineVelocityScale ? kFineVelocityScale : kDefaultVelocityScale;
            hasCorrelation = true;
            // The sub-second count is passed to the clock decoder; other profiles pass 0.
            milliseconds = ReadU16(record + kSubSecondOffset);
            break;
        }
        case id::kStageProfile:
            velocities = kVelocityOffsetStage;
            scale = kDefaultVelocityScale;
            break;
        default:
            break;
    }
    // With velocities the amplitudes follow 2 * beamCells bytes later; correlations follow one
    // more beamCells. At 3 beams and 10 cells in a high-resolution record, velocities start at 54,
    // amplitudes at 114 and correlations at 144.
    const std::size_t amplitudes = hasVelocity ? velocities + 2 * beamCells : velocities;
    const std::size_t correlations = velocities + 3 * beamCells;

    DecodeRecordClock(record, milliseconds, RecordClock);
    ReserveCells(cells);
    for (int b = 0; b < beams; ++b) {
        for (int c = 0; c < cells; ++c) {
            // The layout is beam-major: all cells of beam 0, then all cells of beam 1.
            const std::size_t i = static_cast<std::size_t>(b) * cells + c;
            const std::int16_t velocity = hasVelocity ? ReadI16(record + velocities + 2 * i) : 0;
            if (hasVelocity) {
                StoreBeamCell(b, c, velocity, scale, record[amplitudes + i]);
            } else {
                // Same SNR rule as StoreBeamCell; the Velocity table is not written for this
                // record.
                Amplitude(b, c) = record[amplitudes + i];
                SNR(b, c) = (record[amplitudes + i] - Noise[b]) * kSnrDbPerCount;
            }
            if (hasCorrelation) Correlation(b, c) = record[correlations + i];
        }
    }
    // The means are computed once every beam and cell is stored.
    ComputeCellMeans(beams, cells);

    switch (identifier) {
        case id::kProfileVariant:
            // Where the others keep the pressure: a quality byte and a distance.
            AuxQuality[0] = record[kPressureMsbOffset];
            // The word is scaled by kMetresPerCount like the other distances.
            AuxDistance[0] = ReadU16(record + kPressureLswOffset) * kMetresPerCount;
            break;
        case id::kAmplitudeProfile:
            Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
            for (int b = 0; b < beams; ++b) {
                BeamAuxiliary[b] =
                    ReadU16(record + kBeamAuxiliaryOffset + 2 * b) * kBeamAuxiliaryScale;
            }
            AuxDistance[0] = ReadU16(record + kAmplitudeProfileDistance1) * kMetresPerCount;
            AuxDistance[1] = ReadU16(record + kAmplitudeProfileDistance2) * kMetresPerCount;
            break;
        case id::kHighResProfile:
        case id::kHighResSubRecord:
            Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
            HighResAuxiliary[0] = ReadI16(record + kHighResAuxiliaryOffset) * kMetresPerCount;
            HighResAuxiliary[1] = ReadI16(record + kHighResAuxiliaryOffset + 2) * kMetresPerCount;
            if (identifier == id::kHighResSubRecord) {
                SubRecord = ReadU32(record + kSubRecordOffset);
                // The sub-record number also serves as the ensemble counter of these records.
                EnsembleCounter = SubRecord;
                if (SubRecord == 1) ++BurstCounter;  // number 1 starts a new average
            }
            break;
        case id::kStageProfile:
            break;  // no pressure in the stage header
        default:
            Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
            if (identifier == id::kLongProfile || identifier == id::kLongProfileExtraSensor) {
                // Twelve words from offset 30 fill offsets 30 to 53.
                for (std::size_t w = 0; w < LongHeaderAuxiliary.size(); ++w) {
                    LongHeaderAuxiliary[w] = ReadI16(record + kLongHeaderAuxiliaryOffset + 2 * w);
                }
            }
            break;
    }
    return true;
}

bool CCurrentData::DecodeVelocimeter(const std::uint8_t* record, std::size_t length) {
    const int beams = Beams;
    if (!IsBeamCountUsable(beams)) return false;
    // Without a size word the size comes from the configured beams; the record need only be at
    // least that long, and the checksum covers just those bytes.
    const std::size_t size = ExpectedRecordSize(id::kVelocimeterVelocity, beams, 1);
    if (size > length || !HasValidChecksum(record, size)) return false;
    constexpr int kStoredMode = 2;
    constexpr std::size_t kVelocities = 10;
    const std::size_t amplitudes = kVelocities + 2 * static_cast<std::size_t>(beams);
    const std::size_t correlations = amplitudes + static_cast<std::size_t>(beams);
    // Byte 3 holds the low byte of the ensemble counter.
    WidenCounter(record[3]);
    Pressure = Pressure24(record, 4, 6);
    // The analog inputs are read only in mode 2; in any other mode they keep their earlier values.
    if (AnalogIn1Mode == kStoredMode) AnalogIn1 = ReadU16(record + 8);
    if (AnalogIn2Mode == kStoredMode) {
        // Byte 2 is the low byte and byte 5 the high byte: 0x34 and 0x12 give 0x1234.
        AnalogIn2 = static_cast<std::uint16_t>(record[2] | (record[5] << 8));
    }
    for (int b = 0; b < beams; ++b) {
        StoreBeamCell(b, 0, ReadI16(record + kVelocities + 2 * b), VelocityScale,
                      record[amplitudes + b]);
        Correlation(b, 0) = record[correlations + b];
    }
    ComputeCellMeans(beams, 1);
    return true;
}

bool CCurrentData::DecodeLabVelocimeter(const std::uint8_t* record, std::size_t size) {
    // Byte 2 encodes the geometry, which must equal the configured Beams and Cells.
    const RecordGeometry g = LabVelocimeterGeometry(record[2]);
    // The record states its own geometry: up to 8 beams, more than any head has.
    if (!IsBeamCountUsable(g.beams) || g.beams != Beams || g.cells != Cells) return false;
    if (ExpectedRecordSize(id::kLabVelocimeterData, g.beams, g.cells) != size) return false;
    const std::size_t beamCells = static_cast<std::size_t>(g.beams) * g.cells;
    constexpr std::size_t kVelocities = 4;
    const std::size_t amplitudes = kVelocities + 2 * beamCells;
    const std::size_t correlations = amplitudes + beamCells;
    WidenCounter(record[3]);
    ReserveCells(g.cells);
    // Cell by cell, each with all its beams.
    for (int c = 0; c < g.cells; ++c) {
        for (int b = 0; b < g.beams; ++b) {
            // Unlike DecodeProfile the layout is cell-major, i = c * beams + b.
            const std::size_t i = static_cast<std::size_t>(c) * g.beams + b;
            const std::uint8_t amplitude = record[amplitudes + i];
            Velocity(b, c) = ReadI16(record + kVelocities + 2 * i) * VelocityScale;
            Amplitude(b, c) = amplitude;
            // This record's SNR is a decibel ratio, not counts above the noise.
            SNR(b, c) = DecibelRatio(amplitude, Noise[b]);
            Correlation(b, c) = record[correlations + i];
        }
    }
    ComputeCellMeans(g.beams, g.cells);
    return true;
}

bool CCurrentData::DecodeNoiseHeader(const std::uint8_t* record, std::size_t size) {
    if (size != kNoiseHeaderBytes) return false;
    const bool lab = record[1] == id::kLabVelocimeterHeader;
    for (std::size_t b = 0; b < Noise.size(); ++b) {
        const std::uint8_t noise = record[kNoiseOffset + b];
        // Lab noise levels are kept at least 1, the same floor DecibelRatio applies.
        Noise[b] = lab && noise < 1 ? 1 : noise;
    }
    // Only the non-lab header carries a record clock.
    if (!lab) DecodeRecordClock(record, 0, RecordClock);
    // A header starts a new burst: the widened counter restarts at 0 and the burst count goes up
    // by one.
    ResetCounters();
    ++BurstCounter;
    return true;
}

bool CCurrentData::DecodeStageAmplitude(const std::uint8_t* record, std::size_t size) {
    const int beams = Beams;
    if (!IsBeamCountUsable(beams)) return false;
    // The cell count is derived from the size and then checked back against it, so a size that no
    // cell count gives exactly is refused.
    const int cells = CellsFromSize(id::kStageAmplitude, size, beams);
    if (cells == 0 || ExpectedRecordSize(id::kStageAmplitude, beams, cells) != size) return false;
    // The record is kept raw by its owner; only its noise levels feed the SNR here.
    for (std::size_t b = 0; b < Noise.size(); ++b) Noise[b] = record[kNoiseOffset + b];
    return true;
}

bool CCurrentData::DecodeStageData(const std::uint8_t* record, std::size_t size) {
    // One byte per cell behind the header, decoded as a single beam.
    const int cells = CellsFromSize(id::kStageData, size, 1);
    if (cells == 0 || ExpectedRecordSize(id::kStageData, 1, cells) != size) return false;
    DecodeRecordClock(record, 0, RecordClock);
    StageCells = cells;
    GrowToCells(StageValues, cells);
    for (int c = 0; c < cells; ++c) {
        StageValues[static_cast<std::size_t>(c)] = record[kStageValuesOffset + c];
    }
    return true;
}

bool CCurrentData::DecodeQualityProfile(const std::uint8_t* record, std::size_t size) {
    const int beams = Beams;
    if (!IsBeamCountUsable(beams) || Cells < 1 || Cells > kMaxCells) return false;
    if (ExpectedRecordSize(id::kQualityProfile, beams, Cells) != size) return false;
    // Only the record clock, with its sub-second count, is decoded; the tables are left alone.
    DecodeRecordClock(record, ReadU16(record + kSubSecondOffset), RecordClock);
    return true;
}

bool CCurrentData::DecodeProbeCheck(const std::uint8_t* record, std::size_t size) {
    ProbeCheckLayout layout;
    if (!ReadProbeCheckLayout(record, size, Beams, InstrumentType, layout)) return false;
    // Bounded by kMaxCells like the velocity cells.
    if (layout.samples > kMaxCells) return false;
    ProbeSamples = layout.samples;
    ProbeStart = layout.start;
    ProbeAmplitude.Reserve(layout.samples);
    for (int b = 0; b < layout.beams; ++b) {
        const std::size_t beamStart =
            layout.amplitudeOffset + static_cast<std::size_t>(b) * layout.samples;
        // Each beam's samples form one contiguous block of layout.samples bytes.
        for (int k = 0; k < layout.samples; ++k) ProbeAmplitude(b, k) = record[beamStart + k];
    }
    return true;
}

// A byte lower than the previous one counts as a wrap: after 250, a byte of 3 raises the high part
// to 1 and gives ensemble 259. This holds only while fewer than 256 ensembles pass between
// records.
void CCurrentData::WidenCounter(std::uint8_t counter) {
    if (counter < m_previousCounter) ++m_counterHigh;  // wraps from 65535 to 0
    m_previousCounter = counter;
    EnsembleCounter = static_cast<std::uint32_t>(m_counterHigh) * 256 + counter;
}

// Called by DecodeNoiseHeader, so the next velocimeter record restarts the widening from zero.
void CCurrentData::ResetCounters() {
    m_counterHigh = 0;
    m_previousCounter = 0;
    EnsembleCounter = 0;
}

}  // namespace hydrel
