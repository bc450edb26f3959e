// Fuzz target of the record framing and every record decoder. The first bytes choose the
// configured geometry, the analog and sound-speed modes and the instrument type; the rest is
// cut by the online framer and handed to every decoder, and is also decoded directly as one
// record (with its checksum made good on request, so that the decoders' layouts are reached).
// Every record is copied into a buffer of exactly its length, so that any read past it is seen
// by the address sanitizer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/byte_order.h"
#include "data/current_data.h"
#include "data/ins_data.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "data/record_raw.h"
#include "data/sensor_data.h"
#include "data/wave_data.h"

namespace {

using namespace hydrel;

constexpr std::size_t kSetupBytes = 6;

struct Decoders {
    CCurrentData current;
    CSensorData sensor;
    CWaveData wave;
    CINSData ins;
};

void DecodeEverywhere(Decoders& d, const std::uint8_t* data, std::size_t length,
                      bool checksumGood) {
    // Exactly sized copies: the decoders must stay within `length`.
    const std::vector<std::uint8_t> record(data, data + length);
    const CSystemTime time(2024, 1, 1);
    d.current.Decode(nullptr, record.data(), record.size());
    d.current.Decode(&time, record.data(), record.size());
    d.sensor.Decode(nullptr, record.data(), record.size());
    d.wave.Decode(nullptr, record.data(), record.size(), checksumGood);
    d.ins.Decode(nullptr, record.data(), record.size());
    (void)IsValidRecord(record.data(), record.size());
    (void)FileRecordLength(record.data(), record.size());
    ProbeCheckLayout layout;
    if (ReadProbeCheckLayout(record.data(), record.size(), d.current.Beams,
                             d.current.InstrumentType, layout)) {
        unsigned sum = 0;
        for (int b = 0; b < layout.beams; ++b) {
            for (int k = 0; k < layout.samples; ++k) {
                sum +=
                    record[layout.amplitudeOffset + static_cast<std::size_t>(b) * layout.samples +
                           static_cast<std::size_t>(k)];
            }
        }
        (void)sum;
    }
    BlockSample sample;
    for (int i : {0, 1, 1023, 1024}) (void)ReadBlockSample(record.data(), record.size(), i, sample);
}

// Makes the inner checksum of an inertial record good, so that its values are decoded.
void FixInnerChecksum(std::vector<std::uint8_t>& record) {
    constexpr std::size_t kInnerType = 5;
    if (record.size() < 50 || record[1] != 0x71) return;
    std::size_t summed = 0;
    std::size_t at = 0;
    switch (record[kInnerType]) {
        case 0xCC:
            summed = 76, at = 82;
            break;
        case 0xD2:
        case 0xD3:
            summed = 40, at = 46;
            break;
        default:
            return;
    }
    if (at + 2 > record.size()) return;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < summed; ++i) {
        sum = static_cast<std::uint16_t>(sum + record[kInnerType + i]);
    }
    WriteU16(record.data() + at, sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSetupBytes) return 0;
    // One set of decoders for the whole run: allocating their tables for every input would
    // slow the fuzzer tenfold, and state carried between inputs is state the link carries too.
    static Decoders d;
    // Geometry deliberately ranges beyond the bounds: 0..5 beams, 0..2050 cells.
    const int beams = data[0] % 6;
    const int cells = ReadU16(data + 1) % (kMaxCells + 3);
    const std::uint8_t modes = data[3];
    const std::uint8_t options = data[4];
    d.current.Beams = beams;
    d.current.Cells = cells;
    d.current.InstrumentType = data[5] % 7;
    d.current.AnalogIn1Mode = modes & 0x03;
    d.current.AnalogIn2Mode = (modes >> 2) & 0x03;
    d.sensor.AnalogIn1Mode = d.current.AnalogIn1Mode;
    d.sensor.AnalogIn2Mode = d.current.AnalogIn2Mode;
    d.sensor.SoundSpeedMode = (modes >> 4) & 0x01;
    d.current.VelocityScale = (modes & 0x20) != 0 ? 0.0001 : 0.001;

    const std::uint8_t* body = data + kSetupBytes;
    const std::size_t bodySize = size - kSetupBytes;

    // Sizes and geometry functions with values taken from the input.
    if (bodySize >= 4) {
        const std::uint8_t id = body[1];
        const std::size_t claimed = ReadU16(body + 2);
        (void)ExpectedRecordSize(id, beams, cells);
        (void)BeamsFromSize(id, claimed);
        (void)CellsFromSize(id, claimed, beams);
        (void)MinimumRecordSize(id);
    }

    // The online path.
    StreamGeometry geometry;
    geometry.beams = beams;
    geometry.cells = cells;
    if ((options & 0x01) != 0) geometry.maxRecordBytes = 64 + options;
    std::size_t at = 0;
    for (int guard = 0; at < bodySize && guard < 100000; ++guard) {
        const StreamFrame f = FrameStreamRecord(body + at, bodySize - at, geometry);
        if (f.kind == FrameKind::kNeedMore) break;
        if (f.kind == FrameKind::kRecord) {
            if (f.start + f.length > bodySize - at) __builtin_trap();
            DecodeEverywhere(d, body + at + f.start, f.length, f.checksumGood);
        }
        if (f.consumed == 0) __builtin_trap();  // no progress
        at += f.consumed;
    }
    if ((options & 0x02) != 0) d.wave.CloseBurst();

    // The whole body as one record, cut short and whole, with its checksum made good when asked.
    std::vector<std::uint8_t> record(body, body + bodySize);
    if ((options & 0x04) != 0 && record.size() >= kRecordHeaderBytes) {
        std::size_t length = RecordLength(record.data(), beams, cells);
        if ((options & 0x08) != 0) length = FileRecordLength(record.data(), record.size());
        if (length >= kMinRecordBytes && length <= record.size()) {
            record.resize(length);
            FixInnerChecksum(record);
            StoreChecksum(record.data(), length);
        }
    }
    DecodeEverywhere(d, record.data(), record.size(), (options & 0x10) != 0);
    if (record.size() > 1) DecodeEverywhere(d, record.data(), record.size() - 1, true);
    return 0;
}
