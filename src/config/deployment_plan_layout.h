#pragma once
// Where each field of the deployment plan lives in its 3474-byte image. The image is also the
// deployment file (".dep"), so these offsets are a file format: never move a field. Bytes that
// no field below names belong to the planning branches of the maker's other instruments; they
// are carried unchanged.

#include <cstddef>
#include <cstdint>

namespace hydrel::plan {

// Typed field descriptors: the type says how the bytes at `offset` are read and written.
struct U16Field {
    std::size_t offset;
};
struct I32Field {
    std::size_t offset;
};
struct F64Field {
    std::size_t offset;
};
// NUL-terminated text of at most `capacity` - 1 characters.
struct TextField {
    std::size_t offset;
    std::size_t capacity;
};

inline constexpr std::size_t kImageBytes = 3474;
// The checksum covers the first 1727 words; the words between them and the checksum word
// itself (bytes 3454-3471) are outside it.
inline constexpr std::size_t kChecksumWords = 1727;
inline constexpr U16Field kChecksum{3472};
inline constexpr std::size_t kReservedBytes = 4;  // bytes 0-3, free when written, ignored

inline constexpr std::uint16_t kFormatMarkValue = 122;

// Identity of the plan and the instrument it was made for.
inline constexpr U16Field kFormatMark{4};
inline constexpr I32Field kType{6};
inline constexpr F64Field kFrequency{10};  // Hz
inline constexpr U16Field kProgramVersion{18};
inline constexpr I32Field kVariantA{20};
inline constexpr I32Field kHighResolutionVariant{24};
inline constexpr I32Field kOtherTypeFlag28{28};
inline constexpr I32Field kOtherTypeFlag32{32};
inline constexpr I32Field kVariantB{36};
inline constexpr I32Field kOtherTypeFlag40{40};
inline constexpr I32Field kOtherTypeFlag44{44};

// Inductive modem and external sensors.
inline constexpr I32Field kImmEnabled{56};
inline constexpr U16Field kImmDeviceId{60};
inline constexpr I32Field kImmLowPower{64};
inline constexpr I32Field kImmAscii{68};
inline constexpr I32Field kSondeOnInput3{72};
inline constexpr I32Field kShortAverageMode{76};
inline constexpr I32Field kDeepWaterModel{80};
inline constexpr I32Field kVx9srSerial{84};

inline constexpr I32Field kImported{536};
inline constexpr I32Field kHardwareMode{540};
inline constexpr U16Field kMeasurementInterval{544};  // s
inline constexpr I32Field kEnvironment{546};
inline constexpr I32Field kMounting{550};
inline constexpr I32Field kGeography{554};
inline constexpr F64Field kCellSize{588};  // m
inline constexpr U16Field kCells{596};
inline constexpr I32Field kInput1{638};
inline constexpr I32Field kInput2{642};
inline constexpr I32Field kOutputPower{646};
inline constexpr I32Field kOtherTypeFlag676{676};

// User-level measurement settings.
inline constexpr U16Field kAverageInterval{1060};  // s
inline constexpr F64Field kBlanking{1062};         // cm
inline constexpr U16Field kMeasurementLoad{1070};  // %
inline constexpr I32Field kAutomaticLoad{1072};
inline constexpr I32Field kCoordinateSystem{1076};
inline constexpr U16Field kCompassUpdateRate{1080};  // s
inline constexpr I32Field kPowerLevel{1082};
inline constexpr I32Field kFixedSoundSpeed{1086};
inline constexpr F64Field kSoundSpeed{1090};  // m/s
inline constexpr F64Field kSalinity{1098};    // ppt
inline constexpr U16Field kDiagnostics{1106};
inline constexpr U16Field kLegacyDiagnosticsInterval{1108};  // min
inline constexpr U16Field kDiagnosticsSamples{1110};
inline constexpr U16Field kWrapMode{1112};
inline constexpr I32Field kFourHzMode{1154};
inline constexpr I32Field kSerialCt{1198};
inline constexpr I32Field kOtherTypeFlag1230{1230};
inline constexpr I32Field kOtherTypeFlag1246{1246};
inline constexpr I32Field kDiagnosticsInterval{1250};  // s
inline constexpr I32Field kRawMagnetometer{1270};

// Wave processing of other instrument types: reset to neutral values by Init.
inline constexpr std::size_t kWaveBlockBegin = 1434;
inline constexpr std::size_t kWaveBlockEnd = 1486;  // the last field starts at 1482
inline constexpr F64Field kWaveBlockHalf{1438};
inline constexpr F64Field kWaveBlockFifth{1446};
inline constexpr I32Field kWaveBlockOne{1458};

// Instrument timing.
inline constexpr U16Field kT1{1622};
inline constexpr U16Field kT1SecondLag{1624};
inline constexpr U16Field kT2{1626};
inline constexpr U16Field kT3{1628};
inline constexpr U16Field kT4{1630};
inline constexpr U16Field kT5{1632};
inline constexpr F64Field kTransmitLength{1634};      // cm
inline constexpr F64Field kReceiveLength{1650};       // cm
inline constexpr F64Field kPingIntervalLength{1658};  // cm
inline constexpr F64Field kBurstValue{1666};
inline constexpr U16Field kPings{1674};
inline constexpr U16Field kBeams{1676};
inline constexpr I32Field kProfileContinuous{1678};
inline constexpr I32Field kTimingModeFlag{1682};
inline constexpr U16Field kSpareTiming0{1686};
inline constexpr U16Field kSpareTiming1{1688};
inline constexpr U16Field kSpareTiming2{1690};
inline constexpr std::size_t kSpareTimingEnd = 1696;  // 1692 and 1694 are cleared with them
inline constexpr U16Field kUserWord458{1696};
inline constexpr U16Field kDiagnosticsCell{1698};
inline constexpr U16Field kDiagnosticsPings{1700};
inline constexpr U16Field kHeadBeams{1780};
inline constexpr I32Field kModelFlag{2048};
inline constexpr U16Field kWaveWord{2132};

// The deployment itself.
inline constexpr F64Field kDeploymentStart{2216};  // OLE automation date
inline constexpr TextField kDeploymentName{2224, 7};
inline constexpr TextField kComments{2231, 81};
inline constexpr F64Field kAssumedDuration{2412};  // days
inline constexpr I32Field kBatteryPack{2420};
inline constexpr F64Field kBatteryCapacity{2424};  // Wh

// Results of the budget, recomputed on every Recompute.
inline constexpr F64Field kBatteryUtilization{2916};   // % of capacity
inline constexpr F64Field kHorizontalPrecision{2924};  // cm/s
inline constexpr F64Field kVerticalPrecision{2932};    // cm/s
inline constexpr F64Field kMemoryRequired{2956};       // MB
inline constexpr F64Field kPingPower{2968};            // W
inline constexpr F64Field kEnergy{2976};               // Wh
inline constexpr U16Field kLoadCopy{2984};             // %

}  // namespace hydrel::plan
