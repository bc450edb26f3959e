// What each record identifier feeds: the outputs it opens, the decoders it runs and the lines
// it writes.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/byte_order.h"
#include "data/record_ids.h"
#include "files/adv_file.h"
#include "files/conversion_interpolation.h"
#include "files/conversion_run.h"
#include "files/line_formats_inertial.h"
#include "files/line_formats_probe.h"
#include "files/line_formats_sensor.h"
#include "files/line_formats_stage.h"
#include "files/line_formats_velocimeter.h"
#include "files/line_formats_wave.h"
#include "files/nmea_sentences.h"

namespace hydrel {
namespace {

namespace id = record_id;
namespace sel = output_selection;

// Byte 25 of a velocity record holds status bits; bit 0 set means the head points down.
constexpr std::size_t kStatusOffset = 25;
constexpr std::uint8_t kOrientationDownBit = 0x01;
// FileMark looks for this text in the annotation that starts at byte 10 and keeps the number after
// it.
constexpr std::string_view kFileMarkText = "File mark:";
constexpr std::size_t kAnnotationTextOffset = 10;
// Velocity scale of the high-resolution profiles with the fine-scaling status bit.
constexpr double kCentimetresPerMetre = 100.0;
// The first cell position of the non-high-resolution profiles, and the blanking distance of
// the high-resolution ones in their sentences, are rounded to 5 cm.
constexpr double kCellPositionStep = 0.05;

// Rounds to the nearest 5 cm. For example, 0.62 m gives 0.62 / 0.05 = 12.4, which rounds to 12, so
// 0.60 m; 0.63 m gives 12.6, which rounds to 13, so 0.65 m.
double RoundedToCellStep(double metres) {
    return std::round(metres / kCellPositionStep) * kCellPositionStep;
}

// Both identifier ranges are inclusive, and Dispatch tests them before its switch, so any
// identifier in them is treated as a profile.
bool IsProfile(std::uint8_t identifier) {
    return (identifier >= id::kLongProfile && identifier <= id::kLongProfile1Beam) ||
           (identifier >= id::kProfileVariant && identifier <= id::kHighResSubRecord);
}

}  // namespace

// Routes one record by its identifier byte. The result is false only when the run must stop: an
// output could not be opened or written, or a transformation failed. Records that yield no line
// still return true.
bool ConversionRun::Dispatch(Record record, bool checksumFailed) {
    const std::uint8_t identifier = record[1];
    if (IsProfile(identifier)) return ProfileRecord(record);
    switch (identifier) {
        case id::kVelocity:
        case id::kVelocityExtended:
        case id::kVelocityLongHeader:
        case id::kDiagnostics:
            return VelocityRecord(record);
        case id::kDiagnosticsHeader:
            return DiagnosticsHeader(record);
        case id::kSensor:
            return SensorRecord(record);
        case id::kFileMark:
            return FileMark(record);
        case id::kProbeCheck:
            return ProbeCheck(record);
        case id::kVelocimeterVelocity:
            return VelocimeterRecord(record, checksumFailed);
        case id::kFixed16:
        case id::kFixed20:
            // Opened with the velocimeter outputs; these records print nothing.
            return !Selected(sel::kVelocimeterBinary) || Out(OutputKind::VelocimeterBin);
        case id::kVelocimeterSystem:
            return VelocimeterSystem(record, checksumFailed);
        case id::kVelocimeterHeader:
            return VelocimeterHeader(record);
        case id::kWaveData:
        case id::kWaveHeader:
        case id::kWaveDataHeadingTilt:
        case id::kWaveBand:
            return WaveRecord(record, checksumFailed);
        case id::kOnboardWaveParameters:
        case id::kOnboardWaveBands:
        case id::kOnboardWaveSpectrum:
        case id::kOnboardWaveFourier:
            return OnboardWave(record);
        case id::kStageProfile:
        case id::kStageAmplitude:
        case id::kStageData:
            return StageRecord(record);
        case id::kInertial:
            return InertialRecord(record);
        case id::kLabVelocimeterHeader:
        case id::kLabVelocimeterData:
            return LabVelocimeter(record);
        default:
            return true;  // kept by the reader, no line of its own (0x35 and the like)
    }
}

// Turns the first three velocity components of current_ into coordinates_ using the attitude in
// sensor_, which must be decoded first. The transformation is set up again only when the head
// orientation differs from the one trans_ holds. On failure message_ takes the transformation's
// error and the run stops.
bool ConversionRun::Transform(int cells) {
    if (!transform_) return true;
    // Any nonzero orientation value counts as pointing down.
    const bool down = sensor_.Orientation;
    if (down != trans_.Down() &&
        !trans_.SetupFromHead(static_cast<CoordinateSystem>(file_.Conf().CoordinateSystem()),
                              coordinates_, file_.Conf().TransformationMatrix(), down)) {
        message_ = trans_.LastError();
        return false;
    }
    // The attitude is set anew for every record, so each record is turned by its own heading,
    // pitch and roll.
    if (!trans_.SetAttitude(sensor_.Heading, sensor_.Pitch, sensor_.Roll)) {
        message_ = trans_.LastError();
        return false;
    }
    // Cells beyond kMaxCells are left as recorded.
    for (int cell = 0; cell < cells && cell < kMaxCells; ++cell) {
        std::array<double, 3> v{current_.Velocity(0, cell), current_.Velocity(1, cell),
                                current_.Velocity(2, cell)};
        if (!trans_.Transform(v, v)) {
            message_ = trans_.LastError();
            return false;
        }
        // The result replaces the velocities in current_ in place, so every later line for this
        // record sees transformed values.
        for (int beam = 0; beam < 3; ++beam) current_.Velocity(beam, cell) = v[beam];
    }
    return true;
}

// Velocity and diagnostics records feed a text table, NetCDF, or both. A record that does not
// decode is dropped silently.
bool ConversionRun::VelocityRecord(Record record) {
    const std::uint8_t identifier = record[1];
    const bool diagnostics = identifier == id::kDiagnostics;
    const bool text = Selected(diagnostics ? sel::kDiagnostics : sel::kVelocity);
    const bool netcdf = Selected(sel::kNetCdf);
    if (!text && !netcdf) return true;
    if (!current_.Decode(nullptr, record.data(), record.size())) return true;
    if (transform_) {
        if (!sensor_.Decode(nullptr, record.data(), record.size()) || !Transform(1)) {
            return message_.empty();  // no attitude: no line; a matrix error stops the run
        }
    }
    const OutputKind kind = diagnostics ? OutputKind::Diagnostics : OutputKind::Table;
    // Diagnostics lines go to the file of the current burst, which DiagnosticsHeader advances;
    // velocity lines go to burst 0.
    OutputFile* out = text ? Out(kind, 0, diagnostics ? Burst() : 0) : nullptr;
    if (text && out == nullptr) return false;
    // The output is opened before this decode, so a file can exist even when the record yields no
    // line.
    if (!velocity_->Decode(record, current_, velocityLine_)) return true;
    if (text) {
        velocity_->Append(out->Text(), velocityLine_);
        if (!Flushed(*out)) return false;
    }
    // NetCDF receives the same decoded line whether or not the text table is selected.
    if (netcdf && !ToNetCdf(velocityLine_, diagnostics)) return false;
    // The counts are those of the text tables, which the header describes.
    if (!text) return true;
    if (diagnostics) {
        ++counters_.diagnosticsRecords;
    } else {
        ++counters_.velocityRecords;
        // Overwritten by each velocity record, so the last one decides the reported orientation.
        counters_.orientationDown = (record[kStatusOffset] & kOrientationDownBit) != 0;
    }
    const lines::VelocityTableSettings& s = velocity_->Settings();
    // The CT-sensor columns apply only to kVelocity records, and the ms5 columns only when neither
    // the head kind nor the CT columns apply.
    const bool ct = s.ctSensor && identifier == id::kVelocity;
    NoteOutput(kind, VelocityColumnTable(s.headKind, ct, s.ms5 && !s.headKind && !ct,
                                         identifier == id::kVelocityLongHeader));
    return true;
}

// Each diagnostics header adds one to burst_ and the burst count; the header itself writes
// nothing.
bool ConversionRun::DiagnosticsHeader(Record) {
    ++burst_;
    ++counters_.burstCount;
    return true;
}

bool ConversionRun::SensorRecord(Record record) {
    if (!Selected(sel::kSensors)) return true;
    line_.clear();
    if (!lines::AppendSensorRecordLine(line_, record)) return true;
    ++counters_.sensorRecords;
    NoteOutput(OutputKind::Sensor, SensorRecordColumnTable(record.size()));
    return Write(OutputKind::Sensor, line_);
}

// The number is kept in fileMark_ until the next file mark; LabVelocimeter prints it when
// includeFileMark is asked.
bool ConversionRun::FileMark(Record record) {
    if (record.size() <= kAnnotationTextOffset) return true;
    const std::string_view text(
        reinterpret_cast<const char*>(record.data()) + kAnnotationTextOffset,
        record.size() - kAnnotationTextOffset);
    const std::size_t at = text.find(kFileMarkText);
    if (at == std::string_view::npos) return true;
    // substr stops at the end of the text if fewer than 12 characters follow. atoi skips leading
    // spaces, reads digits up to the first other character, and gives 0 when no number follows.
    std::string number(text.substr(at + kFileMarkText.size(), 12));
    fileMark_ = std::atoi(number.c_str());
    return true;
}

bool ConversionRun::ProbeCheck(Record record) {
    if (!Selected(sel::kVelocity)) return true;
    if (!current_.Decode(nullptr, record.data(), record.size())) return true;
    line_.clear();
    // The probe check lines are limited to a range built from the plan and the configuration.
    const lines::ProbeCheckRange range(file_.Plan(), file_.Conf());
    if (!lines::AppendProbeCheckLines(line_, current_, file_.Beams(), range)) return true;
    NoteOutput(OutputKind::ProbeCheck, ProbeCheckColumnTable(file_.Beams()));
    return Write(OutputKind::ProbeCheck, line_);
}

// The binary output is opened here when selected. Failing to open it stops the run even if no
// velocity text is asked.
bool ConversionRun::VelocimeterRecord(Record record, bool checksumFailed) {
    if (Selected(sel::kVelocimeterBinary) && !Out(OutputKind::VelocimeterBin)) return false;
    if (!Selected(sel::kVelocity)) return true;
    if (!current_.Decode(nullptr, record.data(), record.size())) return true;
    // Asked for earth coordinates, the velocimeter keeps its own table as recorded and adds a
    // second one in ENU, turned by the attitude of the last system record; other systems are
    // printed in the table itself.
    const bool enuTable = transform_ && coordinates_ == CoordinateSystem::ENU;
    // For systems other than ENU, the single table is printed already turned. With ENU, the table
    // line below is formatted first from the recorded values, and only then is current_
    // transformed for the second table; reversing the order would print ENU twice.
    if (transform_ && !enuTable && !Transform(1)) return false;
    line_.clear();
    lines::AppendVelocimeterLine(line_, current_, analog_, sensor_.Temperature, checksumFailed);
    ++counters_.velocityRecords;
    // Counts velocimeter samples since the last header; VelocimeterHeader writes this count and
    // resets it.
    ++velocimeterSamples_;
    NoteOutput(OutputKind::Table, ColumnTable::Velocimeter);
    if (!Write(OutputKind::Table, line_, 0, Burst())) return false;
    if (!enuTable) return true;
    if (!Transform(1)) return false;
    line_.clear();
    lines::AppendVelocimeterLine(line_, current_, analog_, sensor_.Temperature, checksumFailed);
    enuTableWritten_ = true;
    NoteOutput(OutputKind::TableEnu, ColumnTable::Velocimeter);
    return Write(OutputKind::TableEnu, line_, 0, Burst());
}

// sensor_ is decoded even when no sensor file is selected, because its temperature feeds the
// velocimeter lines and its attitude feeds Transform.
bool ConversionRun::VelocimeterSystem(Record record, bool checksumFailed) {
    if (!sensor_.Decode(nullptr, record.data(), record.size())) return true;
    if (!Selected(sel::kSensors)) return true;
    line_.clear();
    // Microla instruments use the shorter sensor column table.
    const bool microla = file_.Type() == InstrumentType::Microla;
    if (!lines::AppendSystemDataLine(line_, record, sensor_, analog_, checksumFailed, microla)) {
        return true;
    }
    ++counters_.sensorRecords;
    NoteOutput(OutputKind::Sensor,
               microla ? ColumnTable::VelocimeterSensorShort : ColumnTable::VelocimeterSensor);
    return Write(OutputKind::Sensor, line_);
}

// The burst advances before anything else, so it is counted even when the header fails to decode.
bool ConversionRun::VelocimeterHeader(Record record) {
    ++burst_;
    ++counters_.burstCount;
    if (Selected(sel::kVelocimeterBinary) && !Out(OutputKind::VelocimeterBin)) return false;
    if (!current_.Decode(nullptr, record.data(), record.size())) return true;
    if (!Selected(sel::kVelocity)) return true;
    CalendarFields time{};
    // The header's clock starts at byte 4.
    DecodeClock(record.data() + 4, 0, time);
    line_.clear();
    // The sample count written here covers the samples printed since the previous header; it
    // resets right after.
    lines::AppendVelocityHeaderLine(line_, time, current_.BurstCounter, velocimeterSamples_,
                                    current_);
    velocityHeaders_.Add(current_);
    velocimeterSamples_ = 0;
    NoteOutput(OutputKind::VelocityHeader, ColumnTable::VelocimeterHeader);
    return Write(OutputKind::VelocityHeader, line_);
}

bool ConversionRun::MaybeInterpolate(Record record) {
    const double time = DecodeClockToDate(record.data() + 4);
    const bool have = !previousProfile_.empty() && previousProfile_.size() == record.size() &&
                      previousProfile_[1] == record[1] && time != 0.0 &&
                      previousProfileTime_ != 0.0;
    bool ok = true;
    if (have) {
        const long long gap = RoundedGapSeconds(previousProfileTime_, time);
        const int interval = file_.Plan().Get(plan::kMeasurementInterval);
        if (IsSingleProfileGap(static_cast<double>(gap), interval) &&
            InterpolateProfile(previousProfile_, record, current_.RecordBeams, current_.RecordCells,
                               interpolated_)) {
            // Decode the stand-in, write it, then return to the record itself.
            if (current_.Decode(nullptr, interpolated_.data(), interpolated_.size()) &&
                sensor_.Decode(nullptr, interpolated_.data(), interpolated_.size())) {
                ok = WriteProfile(interpolated_, true);
            }
            current_.Decode(nullptr, record.data(), record.size());
            sensor_.Decode(nullptr, record.data(), record.size());
        }
    }
    previousProfile_.assign(record.begin(), record.end());
    previousProfileTime_ = time;
    return ok;
}

// Both decodes come first because MaybeInterpolate reads this record's beam and cell counts from
// current_.
bool ConversionRun::ProfileRecord(Record record) {
    if (!current_.Decode(nullptr, record.data(), record.size()) ||
        !sensor_.Decode(nullptr, record.data(), record.size())) {
        return true;  // geometry does not fit the configuration: no line
    }
    if (request_.profileInterpolation && !MaybeInterpolate(record)) return false;
    return WriteProfile(record, false);
}

bool ConversionRun::WriteProfile(Record record, bool interpolated) {
    const std::uint8_t identifier = record[1];
    const int beams = current_.RecordBeams;
    const int cells = current_.RecordCells;
    if (!Transform(cells)) return false;
    const bool highRes = lines::IsHighResolutionProfile(identifier);
    const bool fine = current_.FineVelocityScale;
    profileCounters_ = {current_.BurstCounter, current_.EnsembleCounter};
    // With burst files, a high-resolution profile takes its burst number from its sub-record.
    if (identifier == id::kHighResProfile && request_.burstFiles) {
        burst_ = static_cast<int>(current_.SubRecord);
    }
    const int burst = highRes ? Burst() : 0;
    const std::optional<lines::ProfileCounters> counters =
        highRes ? std::optional(profileCounters_) : std::nullopt;
    struct BeamFile {
        std::uint32_t bit;
        OutputKind kind;
        lines::ProfileQuantity quantity;
        ProfileQuantityColumns columns;
    };
    const BeamFile beamFiles[] = {
        {sel::kVelocity, OutputKind::BeamVelocity, lines::ProfileQuantity::Velocity,
         ProfileQuantityColumns::Velocity},
        {sel::kAmplitude, OutputKind::BeamAmplitude, lines::ProfileQuantity::Amplitude,
         ProfileQuantityColumns::Amplitude},
        {sel::kCorrelation, OutputKind::BeamCorrelation, lines::ProfileQuantity::Correlation,
         ProfileQuantityColumns::Correlation},
    };
    for (const BeamFile& file : beamFiles) {
        if (!Selected(file.bit)) continue;
        // Correlation files are written only for high-resolution profiles.
        if (file.kind == OutputKind::BeamCorrelation && !highRes) continue;
        for (int beam = 0; beam < beams; ++beam) {
            line_.clear();
            // A beam whose line cannot be formed is skipped, and the other beams still go on. Beam
            // files are numbered from 1.
            if (!lines::AppendProfileBeamLine(line_, current_, file.quantity, beam, counters, fine))
                continue;
            NoteOutput(file.kind, ProfileBeamColumnTable(file.columns, highRes), beam + 1);
            if (!Write(file.kind, line_, beam + 1, burst)) return false;
        }
    }
    const CConfig& plan = file_.Plan();
    // The blanking is divided by 100, giving metres. For example, a blanking of 20 gives 0.20 m;
    // with a cell size of 0.42 the first cell lies at 0.62, rounded to 0.60 for profiles that are
    // not high-resolution.
    const double blanking = plan.Get(plan::kBlanking) / kCentimetresPerMetre;
    lines::ProfileGeometry geometry;
    geometry.cellSize = plan.Get(plan::kCellSize);
    geometry.firstCell = blanking + geometry.cellSize;
    if (!highRes) geometry.firstCell = RoundedToCellStep(geometry.firstCell);
    // Geometry and cell count of the last written profile are kept in the run.
    profileGeometry_ = geometry;
    profileCells_ = cells;
    if (Selected(sel::kProfile)) {
        line_.clear();
        if (lines::AppendProfileTable(line_, record, sensor_, current_, profileCounters_,
                                      profileColumns_, geometry, coordinates_, fine)) {
            NoteOutput(OutputKind::Table, ColumnTable::None);
            if (!Write(OutputKind::Table, line_)) return false;
        }
    }
    ++counters_.profileRecords;
    if (interpolated) return true;
    if (Selected(sel::kSensors)) {
        line_.clear();
        if (lines::AppendProfileSensorLine(line_, record, sensor_, current_, profileCounters_,
                                           profileColumns_)) {
            ++counters_.sensorRecords;
            NoteOutput(OutputKind::Sensor, profileColumns_.pressureDiagnostics
                                               ? ColumnTable::ProfileSensorProduction
                                               : ColumnTable::ProfileSensor);
            if (!Write(OutputKind::Sensor, line_)) return false;
        }
    }
    if (Selected(sel::kProfileCsv)) {
        line_.clear();
        // The CSV header is written once per run, with the cell count and geometry of the first
        // profile that reaches the CSV output.
        if (!csvHeaderWritten_) {
            lines::AppendProfileCsvHeader(line_, request_.delimiter, cells, geometry);
            csvHeaderWritten_ = true;
        }
        lines::AppendProfileCsvRow(line_, request_.delimiter, sensor_, current_, analog_,
                                   coordinates_);
        NoteOutput(OutputKind::ProfileCsv, ColumnTable::ProfileCsv);
        if (!Write(OutputKind::ProfileCsv, line_)) return false;
    }
    if (identifier == id::kHighResProfile && Selected(sel::kVelocity)) {
        line_.clear();
        if (lines::AppendHighResolutionLines(line_, sensor_, current_, fine)) {
            NoteOutput(OutputKind::HighResolution, ColumnTable::HighResolution);
            if (!Write(OutputKind::HighResolution, line_, 0, Burst())) return false;
        }
    }
    if (Selected(sel::kNmea)) {
        line_.clear();
        // Each NMEA block holds an info sentence, a sensor sentence and the current sentences of
        // this record, all added to one line_ before a single write.
        const std::string serial = file_.Conf().HeadSerialNumber();
        nmea::InfoFields info;
        info.instrumentType = plan.Get(plan::kType);
        info.headSerial = serial;
        info.beams = static_cast<unsigned>(beams);
        info.cells = static_cast<unsigned>(cells);
        // The sentence gives the blanking distance itself, in the high-resolution steps.
        info.firstCellDistance = highRes ? RoundedToCellStep(blanking) : blanking;
        info.cellSize = geometry.cellSize;
        info.coordinates = coordinates_;
        nmea::FormatInfoSentence(line_, info);
        nmea::FormatSensorSentence(line_, record, sensor_);
        std::string time;
        nmea::AppendDateTimeFields(time, sensor_.RecordClock);
        nmea::FormatCurrentSentences(line_, time, current_, beams, cells, coordinates_);
        NoteOutput(OutputKind::Nmea, ColumnTable::Nmea);
        if (!Write(OutputKind::Nmea, line_)) return false;
    }
    return true;
}

// A wave header closes the burst held in wave_ before the new header is decoded, and advances the
// burst. Every wave record is decoded and told whether its checksum held.
bool ConversionRun::WaveRecord(Record record, bool checksumFailed) {
    const std::uint8_t identifier = record[1];
    if (identifier == id::kWaveHeader) {
        wave_.CloseBurst();
        ++burst_;
        ++counters_.burstCount;
    }
    wave_.Decode(nullptr, record.data(), record.size(), !checksumFailed);
    if (identifier == id::kWaveHeader) {
        if (Selected(sel::kWave)) {
            line_.clear();
            lines::AppendWaveHeaderLine(line_, wave_, static_cast<std::uint32_t>(burst_));
            NoteOutput(OutputKind::WaveHeader, ColumnTable::WaveHeader);
            if (!Write(OutputKind::WaveHeader, line_)) return false;
        }
        if (Selected(sel::kWavePressure)) {
            line_.clear();
            // firstLevelBurst_ is true only for the first header written. waveValue_ restarts at
            // 0, so level values are numbered within their burst.
            lines::AppendLevelBurstLine(line_, static_cast<std::uint32_t>(burst_), wave_.BurstClock,
                                        wave_.WaveRecords, firstLevelBurst_);
            firstLevelBurst_ = false;
            waveValue_ = 0;
            if (!Write(OutputKind::WaveLevel, line_)) return false;
        }
        return true;
    }
    ++counters_.waveRecords;
    // Level values are written for every wave data record, including those whose checksum failed;
    // band records give none.
    if (Selected(sel::kWavePressure) && identifier != id::kWaveBand) {
        line_.clear();
        if (lines::AppendLevelValue(line_, record, static_cast<int>(waveValue_++)) &&
            !Write(OutputKind::WaveLevel, line_)) {
            return false;
        }
    }
    // No data line for band records, failed checksums, or while no sample is stored.
    if (!Selected(sel::kWave) || identifier == id::kWaveBand || wave_.Samples.empty() ||
        wave_.Stored <= 0 || checksumFailed) {
        return true;
    }
    // Takes the newest stored sample, index Stored - 1 modulo the buffer size. For example, Stored
    // 1030 with 1024 samples gives index 1029 % 1024 = 5.
    const CWaveData::Sample& sample =
        wave_.Samples[static_cast<std::size_t>(wave_.Stored - 1) % wave_.Samples.size()];
    line_.clear();
    const bool headingTilt = identifier == id::kWaveDataHeadingTilt;
    // With velocity time asked, the line starts with the burst clock; otherwise it starts with the
    // burst and sample numbers.
    if (request_.includeVelocityTime) {
        lines::WaveSampleTime time{wave_.BurstClock, 0};
        lines::AppendWaveDataLine(line_, sample, time, headingTilt);
    } else {
        lines::AppendWaveDataLine(line_, sample, static_cast<std::uint32_t>(burst_),
                                  static_cast<std::uint32_t>(wave_.Stored), headingTilt);
    }
    NoteOutput(
        OutputKind::WaveData,
        request_.includeVelocityTime
            ? (headingTilt ? ColumnTable::WaveDataTimeHeadingTilt : ColumnTable::WaveDataTime)
            : (headingTilt ? ColumnTable::WaveDataHeadingTilt : ColumnTable::WaveData));
    return Write(OutputKind::WaveData, line_, 0, Burst());
}

// Onboard wave records give text lines and NMEA sentences independently. Only the text lines pass
// through NoteOutput.
bool ConversionRun::OnboardWave(Record record) {
    const std::uint8_t identifier = record[1];
    line_.clear();
    if (Selected(sel::kWave)) {
        bool ok = false;
        OutputKind kind = OutputKind::WaveParameters;
        ColumnTable columns = request_.shortWaveLines ? ColumnTable::WaveParametersShort
                                                      : ColumnTable::WaveParameters;
        switch (identifier) {
            case id::kOnboardWaveParameters:
                ok = lines::AppendWaveParameterLine(line_, record, request_.shortWaveLines);
                // Remembers whether any parameter line has been formed in this run.
                waveParametersWritten_ |= ok;
                break;
            case id::kOnboardWaveBands:
                kind = OutputKind::WaveBands;
                columns = ColumnTable::WaveBands;
                ok = lines::AppendWaveBandLine(line_, record);
                break;
            case id::kOnboardWaveSpectrum:
                kind = OutputKind::WaveSpectrum;
                columns = ColumnTable::WaveSpectrum;
                // The frequency line is added once per run, in the same line_ and write as the
                // first spectrum line; a failed attempt is tried again on the next spectrum
                // record.
                if (!spectrumFrequenciesWritten_) {
                    spectrumFrequenciesWritten_ = lines::AppendSpectrumFrequencyLine(line_, record);
                }
                ok = lines::AppendSpectrumLine(line_, record);
                break;
            // kOnboardWaveFourier is the only other identifier Dispatch sends here.
            default:
                kind = OutputKind::WaveFourier;
                columns = ColumnTable::WaveFourier;
                ok = lines::AppendFourierLines(line_, record);
                break;
        }
        if (ok) {
            NoteOutput(kind, columns);
            if (!Write(kind, line_)) return false;
        }
    }
    if (Selected(sel::kNmea)) {
        line_.clear();
        const bool ok =
            identifier == id::kOnboardWaveParameters ? nmea::FormatWaveSentence(line_, record)
            : identifier == id::kOnboardWaveBands    ? nmea::FormatBandSentence(line_, record)
            : identifier == id::kOnboardWaveSpectrum ? nmea::FormatSpectrumSentence(line_, record)
                                                     : nmea::FormatFourierSentences(line_, record);
        if (ok && !Write(OutputKind::Nmea, line_)) return false;
    }
    return true;
}

// Stage profiles go to the table, stage data to the stage file, and the remaining stage records,
// the amplitude ones, to one range file per beam.
bool ConversionRun::StageRecord(Record record) {
    const std::uint8_t identifier = record[1];
    line_.clear();
    if (identifier == id::kStageProfile) {
        if (!Selected(sel::kVelocity)) return true;
        if (!current_.Decode(nullptr, record.data(), record.size()) ||
            !sensor_.Decode(nullptr, record.data(), record.size()) ||
            !lines::AppendStageProfileLine(line_, sensor_, current_)) {
            return true;
        }
        ++counters_.velocityRecords;
        NoteOutput(OutputKind::Table, ColumnTable::StageProfile);
        return Write(OutputKind::Table, line_);
    }
    if (identifier == id::kStageData) {
        if (!Selected(sel::kSensors) || !lines::AppendStageDataLine(line_, record)) return true;
        NoteOutput(OutputKind::Stage, ColumnTable::Stage);
        return Write(OutputKind::Stage, line_);
    }
    if (!Selected(sel::kRange)) return true;
    const int beams = file_.Beams();
    for (int beam = 0; beam < beams; ++beam) {
        line_.clear();
        // The loop stops at the first beam whose line cannot be formed; lines of the beams before
        // it stay written.
        if (!lines::AppendRangeLine(line_, record, beams, beam)) return true;
        NoteOutput(OutputKind::Range, ColumnTable::Range, beam + 1);
        if (!Write(OutputKind::Range, line_, beam + 1)) return false;
    }
    return true;
}

// Written only with the velocity output selected; the column table follows the decoded inner type.
bool ConversionRun::InertialRecord(Record record) {
    if (!Selected(sel::kVelocity)) return true;
    if (!ins_.Decode(nullptr, record.data(), record.size())) return true;
    line_.clear();
    lines::AppendInertialLine(line_, ins_);
    NoteOutput(OutputKind::Table, InertialColumnTable(ins_.InnerType));
    return Write(OutputKind::Table, line_);
}

// Feeds the velocimeter binary file and the text table. The header record only decodes into
// current_ and, once per run, writes the binary file header. Each data record is appended as one
// binary sample, flushed at once, then printed as a text line when velocity output is selected.
bool ConversionRun::LabVelocimeter(Record record) {
    const std::uint8_t identifier = record[1];
    OutputFile* adv = nullptr;
    if (Selected(sel::kVelocimeterBinary)) {
        adv = Out(OutputKind::VelocimeterBin);
        if (adv == nullptr) return false;
    }
    if (identifier == id::kLabVelocimeterHeader) {
        current_.Decode(nullptr, record.data(), record.size());
        if (adv != nullptr && !advHeaderWritten_) {
            CalendarFields first{};
            CSystemTime firstTime;
            // The first record's time is converted through CSystemTime into the calendar fields
            // the binary header takes.
            firstTime = file_.FirstRecordTime();
            first = firstTime;
            adv::FileHeader header{};
            if (adv::BuildHeader(adv::MakeHeaderSource(file_.Conf(), file_.Plan()), first, record,
                                 header)) {
                adv->Append({reinterpret_cast<const char*>(header.data()), header.size()});
                // Set only when the header was built, so a failed build is tried again at the next
                // header record.
                advHeaderWritten_ = true;
            }
        }
        return true;
    }
    if (adv != nullptr) {
        adv::Sample sample{};
        // Samples are scaled by the file's velocity scale; a record that cannot be built gives no
        // sample but may still print a text line.
        if (adv::BuildSample(record, file_.VelocityScale(), sample)) {
            adv->Append({reinterpret_cast<const char*>(sample.data()), sample.size()});
            if (!Flushed(*adv)) return false;
        }
    }
    if (!Selected(sel::kVelocity)) return true;
    if (!current_.Decode(nullptr, record.data(), record.size())) return true;
    lines::LabVelocimeterColumns columns;
    if (request_.includeFileMark) columns.fileMark = fileMark_;
    line_.clear();
    if (!lines::AppendLabVelocimeterLine(line_, record, current_, columns)) return true;
    ++counters_.velocityRecords;
    NoteOutput(OutputKind::Table, ColumnTable::None);
    return Write(OutputKind::Table, line_);
}

}  // namespace hydrel
