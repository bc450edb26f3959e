// The generated data files: a valid configuration head, framed and checksummed records with an
// advancing clock, diagnostics bursts where asked, and exactly the damage asked for.

#include "sim/data_file_writer.h"

#include <gtest/gtest.h>

#include <map>

#include "config/config_records.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "data/sensor_data.h"
#include "sim/record_encoder.h"
#include "sim/sample_synth.h"
#include "sim_test_support.h"

namespace hydrel::sim::test {
namespace {

using config::kConfigSetBytes;

// Tally of one WalkRecords pass: the count of valid records per id byte, the checksum failures,
// and the resync and truncation evidence that the damage tests compare.
struct Walk {
    std::map<std::uint8_t, int> count;
    int badChecksums = 0;
    std::vector<double> times;  // clocks of the records that carry one, in file order
    std::size_t skipped = 0;    // bytes that are no record start
    bool endsInsideRecord = false;
};

// Reads the records after the head the way a careful reader would: by their size words,
// resynchronising on the next sync byte after anything that is not a record.
Walk WalkRecords(const Bytes& file) {
    Walk w;
    // The walk starts right after the configuration set that opens every file.
    std::size_t at = kConfigSetBytes;
    // At least the 4-byte sync, id and size header must remain.
    while (at + 4 <= file.size()) {
        const std::uint8_t id = file[at + 1];
        // The size word counts 16-bit words, so a word of 21 means a 42-byte record.
        const std::size_t size = 2u * ReadU16(&file[at + 2]);
        const bool known =
            file[at] == 0xA5 && (id == 0x01 || id == 0x06 || id == 0x80 || id == 0x81);
        // The 6 to 200 byte bounds reject sizes read from junk. Any byte that does not start a
        // plausible record is stepped over one at a time and counted as skipped.
        if (!known || size < 6 || size > 200) {
            ++at;
            ++w.skipped;
            continue;
        }
        // A record cut off by the end of the file stops the walk instead of being read past the
        // end.
        if (at + size > file.size()) {
            w.endsInsideRecord = true;
            break;
        }
        if (!HasValidChecksum(&file[at], size)) {
            ++w.badChecksums;
            // Only one byte is advanced, since the size word of a failing record cannot be
            // trusted. The following bytes then count as skipped unless one of them starts a known
            // record.
            ++at;
            continue;
        }
        ++w.count[id];
        // Every counted record has its clock at offset 4, right after the header.
        w.times.push_back(DecodeClockToDate(&file[at + 4]));
        at += size;
    }
    return w;
}

TEST(DataFileWriter, HeadIsTheInstrumentConfiguration) {
    DataFileOptions o;
    o.records = 10;
    o.coordinateSystem = 2;
    o.intervalSeconds = 60;
    const Bytes file = BuildDataFile(o);
    CTsConf conf;
    ASSERT_TRUE(conf.LoadConfigSet(std::span<const std::uint8_t>(file).first(kConfigSetBytes)));
    EXPECT_EQ(conf.Type(), InstrumentType::Hydrel);
    EXPECT_EQ(conf.CoordinateSystem(), 2);
    EXPECT_EQ(conf.MeasurementInterval(), 60);
    // With no diagnostics and the default header, the file is the configuration set followed by 10
    // records of 42 bytes each.
    EXPECT_EQ(file.size(), kConfigSetBytes + 10 * 42u);
}

TEST(DataFileWriter, RecordsAdvanceAtTheInterval) {
    DataFileOptions o;
    o.records = 100;
    o.intervalSeconds = 30;
    const Walk w = WalkRecords(BuildDataFile(o));
    EXPECT_EQ(w.count.at(0x01), 100);
    EXPECT_EQ(w.badChecksums, 0);
    EXPECT_EQ(w.skipped, 0u);
    ASSERT_EQ(w.times.size(), 100u);
    for (std::size_t i = 1; i < w.times.size(); ++i)
        EXPECT_NEAR((w.times[i] - w.times[i - 1]) * 86400.0, 30.0, 1e-3) << i;
}

TEST(DataFileWriter, DiagnosticsBurstsAndLongHeader) {
    DataFileOptions o;
    o.records = 50;
    o.diagnosticsEvery = 10;
    o.diagnosticsCount = 3;
    o.longHeader = true;
    o.intervalSeconds = 4;
    const Bytes file = BuildDataFile(o);
    const Walk w = WalkRecords(file);
    // With the long header, velocity records carry id 0x81 instead of 0x01.
    EXPECT_EQ(w.count.at(0x81), 50);
    EXPECT_EQ(w.count.at(0x06), 4);  // after 10, 20, 30 and 40 records
    // Four bursts of 3 diagnostics samples each make 12 records.
    EXPECT_EQ(w.count.at(0x80), 12);
    for (std::size_t i = 1; i < w.times.size(); ++i) EXPECT_GT(w.times[i], w.times[i - 1]) << i;
    // The first long-header record: 52 bytes, ensemble counter 0, the next one 1.
    const std::size_t first = kConfigSetBytes;
    EXPECT_EQ(ReadU16(&file[first + 2]), 26);
    EXPECT_EQ(ReadU16(&file[first + 32]), 0);
    EXPECT_EQ(ReadU16(&file[first + 52 + 32]), 1);
    CTsConf conf;
    ASSERT_TRUE(conf.LoadConfigSet(std::span<const std::uint8_t>(file).first(kConfigSetBytes)));
    // The diagnostics and long-header options show up as bits of the head configuration's mode
    // word.
    EXPECT_TRUE(conf.ModeWord() & config::user::kModeRawMagnetometer);
    EXPECT_TRUE(conf.ModeWord() & config::user::kModeDiagnostics);
    EXPECT_EQ(conf.DiagnosticsSamples(), 3);
}

TEST(DataFileWriter, DamageIsExactlyWhatWasAskedFor) {
    DataFileOptions o;
    o.records = 90;
    o.damage = {Damage::Checksum};
    Walk w = WalkRecords(BuildDataFile(o));
    // One checksum damage is expected to show as two checksum failures and 88 valid records out of
    // 90.
    EXPECT_EQ(w.badChecksums, 2);
    EXPECT_EQ(w.count.at(0x01), 88);

    o.damage = {Damage::Truncate};
    w = WalkRecords(BuildDataFile(o));
    EXPECT_TRUE(w.endsInsideRecord);
    // Truncation cuts only the final record, so 89 whole ones remain.
    EXPECT_EQ(w.count.at(0x01), 89);

    o.damage = {Damage::Junk};
    w = WalkRecords(BuildDataFile(o));
    EXPECT_GT(w.skipped, 0u);
    // Junk is inserted between records without costing any of them.
    EXPECT_EQ(w.count.at(0x01), 90);

    o.damage = {Damage::TimeJump};
    w = WalkRecords(BuildDataFile(o));
    int backwards = 0;
    for (std::size_t i = 1; i < w.times.size(); ++i) backwards += w.times[i] <= w.times[i - 1];
    // TimeJump makes exactly one step where the clock fails to advance.
    EXPECT_EQ(backwards, 1);
}

TEST(DataFileWriter, SameSeedSameFile) {
    DataFileOptions o;
    o.records = 40;
    o.damage = {Damage::Junk, Damage::Checksum};
    const Bytes a = BuildDataFile(o);
    // Identical options give identical bytes, damage included, and a different seed changes the
    // file.
    EXPECT_EQ(BuildDataFile(o), a);
    o.seed = 2;
    EXPECT_NE(BuildDataFile(o), a);
}

TEST(RecordEncoder, RecordsFitTheSharedFraming) {
    // The simulator writes its records independently of the decoders; their sizes and
    // checksums must still be what the framing rules of the program expect.
    const SampleSynth synth(5);
    const ClockBytes clock = EncodeClock(CSystemTime(2024, 3, 1, 12, 0, 0));
    const SensorValues sensors = synth.Sensors(0, 0.0);
    for (int beams = 1; beams <= 4; ++beams) {
        const BeamValues b = synth.Beams(0, 0.0, beams);
        const std::vector<Bytes> records = {
            EncodeVelocity(record_id::kVelocity, clock, sensors, b),
            EncodeVelocity(record_id::kDiagnostics, clock, sensors, b),
            EncodeVelocitySonde(clock, sensors, b),
            EncodeVelocityLongHeader(clock, sensors, 3, b),
            EncodeProbeCheck(beams, 17, synth.ProbeCheck(0, beams, 17)),
        };
        for (const Bytes& r : records) {
            // Probe-check records carry the 17 cells passed to EncodeProbeCheck; the others carry
            // one.
            const int cells = r[1] == record_id::kProbeCheck ? 17 : 1;
            EXPECT_EQ(r.size(), ExpectedRecordSize(r[1], beams, cells))
                << int(r[1]) << " " << beams;
            EXPECT_TRUE(IsValidRecord(r.data(), r.size())) << int(r[1]) << " " << beams;
        }
    }
    const Bytes header = EncodeDiagnosticsHeader(clock, 10, 1, 20);
    // The diagnostics header's expected size is looked up with 3 beams.
    EXPECT_EQ(header.size(), ExpectedRecordSize(record_id::kDiagnosticsHeader, 3, 1));
    EXPECT_TRUE(IsValidRecord(header.data(), header.size()));
}

TEST(RecordEncoder, SensorRecordDecodesToItsValues) {
    SensorValues s;
    s.battery = 131;
    s.heading = 2345;
    s.pitch = -56;
    s.roll = 78;
    s.pressure = 3000123;
    s.status = 0x31;
    s.temperature = 245;
    s.magnetometer = {100, -200, 300};
    const Bytes r = EncodeSensor(s);
    ASSERT_TRUE(IsValidRecord(r.data(), r.size()));
    CSensorData decoded;
    ASSERT_TRUE(decoded.Decode(nullptr, r.data(), r.size()));
    // Integer fields scale on decoding: battery and heading by 0.1 (131 gives 13.1, 2345 gives
    // 234.5), pitch by 0.1, pressure by 0.001 and temperature by 0.01 (245 gives 2.45).
    EXPECT_NEAR(decoded.Battery, 13.1, 1e-9);
    EXPECT_NEAR(decoded.Heading, 234.5, 1e-9);
    EXPECT_NEAR(decoded.Pitch, -5.6, 1e-9);
    EXPECT_NEAR(decoded.Pressure, 3000.123, 1e-9);
    EXPECT_NEAR(decoded.Temperature, 2.45, 1e-9);
    EXPECT_EQ(decoded.RawY, -200);
    // Status 0x31 has bit 0 set, which decodes as Orientation true.
    EXPECT_TRUE(decoded.Orientation);
}

}  // namespace
}  // namespace hydrel::sim::test
