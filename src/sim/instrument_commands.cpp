// The command table of the simulated instrument and what each command does.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "sim/data_file_writer.h"
#include "sim/instrument.h"

namespace hydrel::sim {
namespace {

using namespace config;

// These masks use the same bits as ModeBit. Mode values 1 and 3 are in no mask of either table, so
// every command is refused in those modes.
constexpr std::uint8_t kM0 = 1u << 0;  // boot loader
constexpr std::uint8_t kM2 = 1u << 2;  // command mode
constexpr std::uint8_t kM4 = 1u << 4;  // data retrieval
constexpr std::uint8_t kM5 = 1u << 5;  // confirmation

// Firmware from this version on reads recorder blocks with a CRC ("DC"); older firmware only
// sends plain data ("RD").
constexpr double kFirstCrcReadFirmware = 3.0;
// Largest recorder block "DC" sends in one answer (the program's largest receive buffer).
constexpr std::uint64_t kMaxCrcBlock = 4 * 1024 * 1024;
// Configuration error codes the instrument keeps for "GE".
constexpr std::int16_t kErrorInvalidMeasurementInterval = 19;
constexpr std::int16_t kErrorInvalidAverageInterval = 18;
constexpr std::int16_t kErrorEnuWithoutCompass = 20;
constexpr std::int16_t kErrorTooManyCells = 17;
constexpr std::int16_t kErrorInvalidUserConfiguration = 101;
constexpr std::int16_t kErrorImmNotPresent = 103;
constexpr std::int16_t kErrorHeadChecksum = 204;
// A firmware read-back that lost bytes ends after this pause.
constexpr std::int64_t kShortReadBackPauseMs = 1500;
// "TS" with this word puts the instrument into transparent mode to the data logger board.
constexpr std::uint16_t kTransparentToLogger = 3;
// Arguments of the logger's upgrade entry and status request, and of the logger file list.
constexpr std::string_view kLoggerUpgradeArgs = "FWUG";
constexpr std::uint16_t kLoggerStatusArg = 0;
constexpr std::string_view kLoggerFileListArgs = "PL";
// The current meter measures in one cell.
constexpr std::uint16_t kCells = 1;
// Largest beam count a user record may ask for.
constexpr std::uint16_t kMaxBeams = 3;

// A 16-bit value as the two bytes WriteU16 produces.
std::vector<std::uint8_t> Word(std::uint16_t value) {
    std::vector<std::uint8_t> out(2);
    WriteU16(out.data(), value);
    return out;
}

// The whole fixed-size record as a reply payload.
template <std::size_t N>
std::vector<std::uint8_t> Copy(const std::array<std::uint8_t, N>& record) {
    return {record.begin(), record.end()};
}

}  // namespace

// Each entry gives the code, the number of argument bytes after it, the modes it is accepted in,
// and its handler. ParseCommandByte waits for exactly that many bytes, plus the head extension for
// HC. Each code appears once.
const std::vector<Instrument::CommandSpec>& Instrument::CommandTable() {
    static const std::vector<CommandSpec> table = {
        {"II", 0, kM0 | kM2 | kM4 | kM5, &Instrument::OnGetState},
        {"MC", 0, kM2 | kM5, &Instrument::OnConfirmCommand},
        {"RM", 0, kM5, &Instrument::OnConfirmRetrieval},
        {"CO", 0, kM4 | kM5, &Instrument::OnContinue},
        {"ID", 0, kM0 | kM2 | kM4, &Instrument::OnGetId},
        {"RP", 0, kM2, &Instrument::OnGetHeadId},
        {"BR", 2, kM0 | kM2 | kM4, &Instrument::OnSetBaud},
        {"SB", protocol::kGuardLength, kM2, &Instrument::OnStoreBaud},
        {"BV", 0, kM2 | kM4, &Instrument::OnBattery},
        {"GC", 0, kM2, &Instrument::OnReadUser},
        {"CC", kUserBytes, kM2, &Instrument::OnWriteUser},
        {"GA", 0, kM2 | kM4, &Instrument::OnReadAll},
        {"GP", 0, kM0 | kM2, &Instrument::OnReadProduction},
        {"GH", 0, kM2, &Instrument::OnReadHead},
        {"GT", 0, kM2, &Instrument::OnReadHeadExt},
        {"HC", kHeadBytes, kM2, &Instrument::OnWriteHead},
        {"HP", kHeadBytes, kM2, &Instrument::OnWriteHeadProbe},
        {"WG", 0, kM2, &Instrument::OnGainTable},
        {"GE", 0, kM2 | kM4, &Instrument::OnConfigError},
        {"OG", 0, kM2, &Instrument::OnGetPressureOffset},
        {"OS", 2, kM2, &Instrument::OnSetPressureOffset},
        {"CR", 0, kM0, &Instrument::OnFirmwareCrc},
        {"RC", 0, kM2 | kM4, &Instrument::OnGetClock},
        {"SC", 6, kM2 | kM4, &Instrument::OnSetClock},
        {"SS", 0, kM2, &Instrument::OnStart},
        {"ST", 0, kM2, &Instrument::OnStart},
        {"SR", 0, kM2, &Instrument::OnStart},
        {"SD", 0, kM2, &Instrument::OnStart},
        {"SA", 0, kM2, &Instrument::OnStart},
        {"DD", 0, kM2, &Instrument::OnStart},
        {"AA", 0, kM2, &Instrument::OnStart},
        {"DI", 4, kM2, &Instrument::OnStart},
        {"CS", 0, kM2, &Instrument::OnUnsupportedStart},
        {"AD", 0, kM2, &Instrument::OnUnsupportedStart},
        {"NI", 2, kM2 | kM4, &Instrument::OnLoggerFileList},
        {"RF", 0, kM2 | kM4, &Instrument::OnReadFat},
        {"FC", 2, kM2 | kM4, &Instrument::OnFileConfig},
        {"DC", 8, kM2 | kM4, &Instrument::OnDataCrc},
        {"RD", 8, kM2 | kM4, &Instrument::OnDataPlain},
        {"FO", protocol::kGuardLength, kM2 | kM4, &Instrument::OnFormat},
        {"BL", protocol::kGuardLength, kM2, &Instrument::OnBootLower},
        {"BU", protocol::kGuardLength, kM0, &Instrument::OnBootUpper},
        {"UG", 0, kM0, &Instrument::OnUpgrade},
        {"FW", 0, kM0, &Instrument::OnReadFirmware},
        {"TS", 2, kM2, &Instrument::OnTransparent},
        {"CT", 0, kM2 | kM4, &Instrument::OnImpedance},
    };
    return table;
}

// In transparent mode the bytes go to the data logger board, which knows only these.
const std::vector<Instrument::CommandSpec>& Instrument::LoggerTable() {
    // UG and BU here take different arguments from their namesakes in the main table, and are
    // reached only in transparent mode.
    static const std::vector<CommandSpec> table = {
        {"RR", 2, kM2, &Instrument::OnLoggerStatus},
        {"IN", 4, kM2, &Instrument::OnLoggerInit},
        {"UG", 2, kM2, &Instrument::OnLoggerBlock},
        {"BU", 6, kM2, &Instrument::OnLoggerBoot},
    };
    return table;
}

// Linear search; it returns null when the code is absent, and ParseCommandByte refuses such a
// code.
const Instrument::CommandSpec* Instrument::Find(const std::vector<CommandSpec>& table,
                                                std::string_view code) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [code](const CommandSpec& s) { return s.code == code; });
    return it == table.end() ? nullptr : &*it;
}

// True when the arguments begin with the guard; longer arguments still match.
bool Instrument::GuardIs(const Command& c, std::string_view guard) const {
    return c.args.size() >= guard.size() && std::equal(guard.begin(), guard.end(), c.args.begin());
}

// CRC reads are allowed with an SD logger board whatever the firmware version.
bool Instrument::SupportsCrcRead() const {
    return options_.sdLogger || conf_.FirmwareVersion() >= kFirstCrcReadFirmware;
}

// --- Modes ------------------------------------------------------------------------------------

void Instrument::OnGetState(const Command& c) { Reply(c, Word(static_cast<std::uint16_t>(mode_))); }

// MC from confirmation discards the interrupted run; in command mode it only acknowledges.
void Instrument::OnConfirmCommand(const Command& c) {
    if (mode_ == Mode::kConfirmation) EndMeasurement();
    mode_ = Mode::kCommand;
    Reply(c, {});
}

// The interrupted run and the suspended flag are kept, so a break returns to confirmation and
// Poll's idle time-out resumes measuring.
void Instrument::OnConfirmRetrieval(const Command& c) {
    mode_ = Mode::kDataRetrieval;
    Reply(c, {});
}

void Instrument::OnContinue(const Command& c) {
    // CO needs a run interrupted by a break; a fresh command-mode instrument has none.
    if (!suspended_ || !measurement_) {
        Refuse(c, "no measurement to continue");
        return;
    }
    // The acknowledge is queued before measuring resumes.
    Reply(c, {});
    ResumeMeasurement(clock_.NowMs());
}

// --- Identification and line speed -------------------------------------------------------------

void Instrument::OnGetId(const Command& c) {
    const auto& hw = conf_.Hardware();
    // The reply is the serial field of the hardware record, kSerialWidth bytes wide.
    Reply(c, {hw.begin() + hw::kSerial, hw.begin() + hw::kSerial + hw::kSerialWidth});
}

void Instrument::OnGetHeadId(const Command& c) {
    const auto& head = conf_.Head();
    // The head serial is the eight bytes starting at head::kSerial.
    Reply(c, {head.begin() + head::kSerial, head.begin() + head::kSerial + 8});
}

void Instrument::OnSetBaud(const Command& c) {
    const auto rate =
        protocol::RateForBaudCode(static_cast<char>(c.args[0]), static_cast<char>(c.args[1]));
    if (!rate) {
        Refuse(c, "unknown baud code");
        return;
    }
    // The acknowledge still goes out at the old rate.
    Reply(c, {}, *rate);
}

void Instrument::OnStoreBaud(const Command& c) {
    if (!GuardIs(c, protocol::kGuardStoreBaud)) {
        Refuse(c, "wrong guard");
        return;
    }
    // Stores the rate in force now, so BR followed by SB makes the new rate survive; OnBootUpper
    // restarts at it.
    storedBaud_ = baud_;
    Reply(c, {});
}

// --- Status -----------------------------------------------------------------------------------

void Instrument::OnBattery(const Command& c) { Reply(c, Word(options_.batteryMillivolts)); }

void Instrument::OnConfigError(const Command& c) {
    Reply(c, Word(static_cast<std::uint16_t>(confError_)));
}

void Instrument::OnGetPressureOffset(const Command& c) {
    Reply(c, Word(static_cast<std::uint16_t>(pressureOffset_)));
}

void Instrument::OnSetPressureOffset(const Command& c) {
    // The two argument bytes are read as a signed 16-bit value; OG returns the same bits.
    pressureOffset_ = ReadI16(c.args.data());
    Reply(c, {});
}

void Instrument::OnImpedance(const Command& c) {
    if (!options_.inductiveModem || options_.couplerImpedances.empty()) {
        confError_ = kErrorImmNotPresent;
        Refuse(c, "no inductive modem");
        return;
    }
    // Impedances cycle through the configured list; e.g. with three values, the fourth CT returns
    // the first again.
    const std::int16_t z =
        options_.couplerImpedances[couplerIndex_++ % options_.couplerImpedances.size()];
    Reply(c, Word(static_cast<std::uint16_t>(z)));
}

// --- Clock ------------------------------------------------------------------------------------

void Instrument::OnGetClock(const Command& c) {
    // Encodes the current simulated clock time in the instrument's clock byte format.
    const ClockBytes clock = EncodeClock(ClockNow());
    Reply(c, {clock.begin(), clock.end()});
}

void Instrument::OnSetClock(const Command& c) {
    // A clock that decodes to date 0.0 is refused, and the clock is left unchanged.
    if (DecodeClockToDate(c.args.data()) == 0.0) {
        Refuse(c, "invalid clock");
        return;
    }
    CSystemTime time;
    DecodeClock(c.args.data(), 0, time);
    SetClock(time);
    Reply(c, {});
}

// --- Configuration records ----------------------------------------------------------------------

void Instrument::OnReadUser(const Command& c) { Reply(c, Copy(conf_.User())); }

void Instrument::OnReadAll(const Command& c) { Reply(c, Copy(conf_.ConfigSet())); }

void Instrument::OnReadProduction(const Command& c) { Reply(c, Copy(conf_.Hardware())); }

void Instrument::OnReadHead(const Command& c) { Reply(c, Copy(conf_.Head())); }

void Instrument::OnReadHeadExt(const Command& c) {
    // Refused when the head has no extended record.
    if (!conf_.HasHeadExtension()) {
        Refuse(c, "head has no extended record");
        return;
    }
    Reply(c, Copy(conf_.HeadExt()));
}

bool Instrument::ValidateUserRecord(std::span<const std::uint8_t> record) {
    // Checks run in order, and the first failure stores its code in confError_ for GE; a record
    // that passes sets it to 0.
    if (!HasRecordHeader(record, kUserId, kUserBytes) ||
        !HasValidChecksum(record.data(), kUserBytes)) {
        confError_ = kErrorInvalidUserConfiguration;
        return false;
    }
    const std::uint16_t beams = ReadU16(record.data() + user::kBeams);
    const std::uint16_t average = ReadU16(record.data() + user::kAverageInterval);
    const std::uint16_t interval = ReadU16(record.data() + user::kMeasurementInterval);
    const std::uint16_t coordinates = ReadU16(record.data() + user::kCoordinateSystem);
    // E.g. four beams give error 101; one cell with interval 60 and average 90 gives 18.
    if (beams < 1 || beams > kMaxBeams) {
        confError_ = kErrorInvalidUserConfiguration;
    } else if (ReadU16(record.data() + user::kCells) != kCells) {
        confError_ = kErrorTooManyCells;
    } else if (interval == 0) {
        confError_ = kErrorInvalidMeasurementInterval;
    } else if (average == 0 || average > interval) {
        confError_ = kErrorInvalidAverageInterval;
    } else if (coordinates == 0 && !conf_.HasCompass()) {
        confError_ = kErrorEnuWithoutCompass;
    } else {
        confError_ = 0;
    }
    return confError_ == 0;
}

void Instrument::OnWriteUser(const Command& c) {
    // Validation runs before LoadUser, so a refused record leaves the configuration in force.
    if (!ValidateUserRecord(c.args) || !conf_.LoadUser(c.args)) {
        Refuse(c, "configuration refused, error " + std::to_string(confError_));
        return;
    }
    // A new configuration ends an interrupted deployment.
    EndMeasurement();
    Reply(c, {});
}

void Instrument::OnWriteHead(const Command& c) {
    // Loads into a copy, so a head or extension that fails leaves conf_ as it was.
    CTsConf candidate = conf_;
    const std::span<const std::uint8_t> args(c.args);
    bool ok = candidate.LoadHead(args.first(kHeadBytes));
    // Bytes beyond the plain head are the extended record, which ExpectedLength added when the
    // config word announced it.
    if (ok && args.size() > kHeadBytes) ok = candidate.LoadHeadExt(args.subspan(kHeadBytes));
    if (!ok) {
        confError_ = kErrorHeadChecksum;
        Refuse(c, "head record refused");
        return;
    }
    conf_ = candidate;
    confError_ = 0;
    Reply(c, {});
}

void Instrument::OnWriteHeadProbe(const Command& c) {
    Refuse(c, "no probe head on this instrument");
}

void Instrument::OnGainTable(const Command& c) {
    // The table follows without a length; the answer comes when the line goes quiet.
    gainTable_ = c;
    // No reply yet; Poll refuses the table after the gap and reports the byte count.
    gainTableBytes_ = 0;
    bulkLastMs_ = clock_.NowMs();
}

// --- Measurement ------------------------------------------------------------------------------

void Instrument::OnStart(const Command& c) {
    // Maps each code to its start kind. Every code routed here by the table has an entry, so the
    // closing refusal is reached only by a code added to the table without one.
    static const std::pair<std::string_view, StartKind> kKinds[] = {
        {"SS", StartKind::SensorsOnly},     {"ST", StartKind::Online},
        {"SR", StartKind::OnlineRecording}, {"SD", StartKind::Deployment},
        {"SA", StartKind::Append},          {"DD", StartKind::Test},
        {"AA", StartKind::ProbeCheck},      {"DI", StartKind::Sdi12},
    };
    for (const auto& [code, kind] : kKinds) {
        if (c.code == code) {
            StartMeasurement(c, kind);
            return;
        }
    }
    Refuse(c, "unknown start");
}

void Instrument::OnUnsupportedStart(const Command& c) {
    Refuse(c, "not a measurement of this instrument");
}

// Builds the text the modem returns for its configuration dump. A device id from the fault plan
// takes precedence over the configured one; power and data format come from the test word.
std::string Instrument::ImmReport() const {
    const std::uint16_t test = conf_.ModeTestWord();
    const int fullPower = (test & user::kTestImmLowPower) ? 0 : 1;
    const char* format = (test & user::kTestImmAscii) ? "ASCII" : "BINARY";
    std::string r;
    r += "\r\nIM>GetCD\r\n";
    r += "<ConfigurationData>\r\n";
    r += "HostID='Hydrel " + conf_.FirmwareChars() + "'\r\n";
    r += "ModemPrompt='IM>'\r\n";
    const std::uint16_t device = faults_.immDeviceId.value_or(conf_.ImmDeviceId());
    r += "DeviceID='" + std::to_string(device) + "'\r\n";
    r += "EnableFullPwrTX='" + std::to_string(fullPower) + "'\r\n";
    r += "HostDataFormat='" + std::string(format) + "'\r\n";
    r += "</ConfigurationData>\r\n";
    r += "<Executed/>\r\n\r\n";
    r += "IM>";
    return r;
}

// --- Recorder ---------------------------------------------------------------------------------

void Instrument::OnLoggerFileList(const Command& c) {
    // The arguments must be exactly the two letters. With the SD logger board, the acknowledge
    // carries no list.
    const bool args = std::equal(kLoggerFileListArgs.begin(), kLoggerFileListArgs.end(),
                                 c.args.begin(), c.args.end());
    if (!options_.sdLogger || !args) {
        Refuse(c, "no data logger file list");
        return;
    }
    Reply(c, {});
}

void Instrument::OnReadFat(const Command& c) {
    // auto makes a copy of the FAT, so the bad entry added here never reaches the recorder.
    auto fat = recorder_.Fat();
    if (faults_.badFatEntry) AddBadFatEntry(fat);
    Reply(c, {fat.begin(), fat.end()});
}

void Instrument::OnFileConfig(const Command& c) {
    const auto config = recorder_.FileConfig(ReadU16(c.args.data()));
    if (!config) {
        Refuse(c, "no such file");
        return;
    }
    Reply(c, Copy(*config));
}

void Instrument::OnDataCrc(const Command& c) {
    // Both addresses are 32-bit values; the end is exclusive, since to - from is the byte count
    // streamed.
    const std::uint64_t from = ReadU32(c.args.data());
    const std::uint64_t to = ReadU32(c.args.data() + 4);
    if (!SupportsCrcRead()) {
        Refuse(c, "firmware reads without CRC");
        return;
    }
    // The range must lie in recorder memory and be at most kMaxCrcBlock long; e.g. 0x1000 to
    // 0x501000 is 5 MiB and is refused.
    if (!recorder_.IsMemoryRange(from, to) || to - from > kMaxCrcBlock) {
        Refuse(c, "address out of range");
        return;
    }
    // Counts only blocks that pass the checks, so refused reads do not shift the corrupted block.
    ++dataBlocks_;
    RecorderStream stream{from, to, true, false, 0};
    // The CRC is corrupted from block corruptDataBlock onward, for corruptDataBlockTimes blocks;
    // e.g. values 3 and 2 corrupt the third and fourth blocks.
    if (faults_.corruptDataBlock && dataBlocks_ >= *faults_.corruptDataBlock &&
        dataBlocks_ - *faults_.corruptDataBlock < faults_.corruptDataBlockTimes) {
        stream.corruptCrc = true;
    }
    QueueStream(c, stream);
    // Logged here rather than by Reply, because the stream sends its own acknowledges.
    Log(c, std::to_string(to - from) + " bytes + crc" + (stream.corruptCrc ? " (corrupted)" : "") +
               " between acks");
}

void Instrument::OnDataPlain(const Command& c) {
    const std::uint64_t from = ReadU32(c.args.data());
    const std::uint64_t to = ReadU32(c.args.data() + 4);
    // No firmware or size limit applies here; PullStream hands the range out in pieces.
    if (!recorder_.IsMemoryRange(from, to)) {
        Refuse(c, "address out of range");
        return;
    }
    QueueStream(c, RecorderStream{from, to, false, false, 0});
    Log(c, std::to_string(to - from) + " bytes between acks");
}

void Instrument::OnFormat(const Command& c) {
    if (!GuardIs(c, protocol::kGuardFormat)) {
        Refuse(c, "wrong guard");
        return;
    }
    EndMeasurement();
    recorder_.Erase();
    // After erasing, data retrieval has nothing left to read and falls back to command mode.
    if (mode_ == Mode::kDataRetrieval) mode_ = Mode::kCommand;
    Reply(c, {});
}

void Instrument::AddBadFatEntry(std::array<std::uint8_t, protocol::kFatBytes>& fat) const {
    // In the first free slot: a file that starts inside the instrument's own tables and ends
    // far beyond the end of the recorder.
    std::size_t slot = 0;
    // A slot is free when the 32-bit word at offset 12 of its entry is zero.
    while (slot < protocol::kFatFileSlots &&
           ReadU32(fat.data() + slot * protocol::kFatEntryBytes + 12) != 0) {
        ++slot;
    }
    // With every slot taken, the FAT is left unchanged.
    if (slot == protocol::kFatFileSlots) return;
    std::uint8_t* e = fat.data() + slot * protocol::kFatEntryBytes;
    std::copy_n("BADFAT", 6, e);
    e[7] = Recorder::kTypeHydrel << 2;
    WriteU32(e + 8, protocol::kRecorderDataStart / 2);
    WriteU32(e + 12, 0xFFFFFFF0u);
    // The checksum is recomputed over every 16-bit word except the last and stored, masked, in the
    // last word, so it matches the altered table.
    std::uint16_t sum = 0;
    for (std::size_t w = 0; w + 2 < fat.size(); w += 2)
        sum = static_cast<std::uint16_t>(sum + ReadU16(fat.data() + w));
    WriteU16(fat.data() + fat.size() - 2,
             static_cast<std::uint16_t>(sum ^ protocol::kFatChecksumMask));
}

bool Instrument::AddRecorderFile(std::span<const std::uint8_t> file, std::string* error) {
    CTsConf fileConf;
    // The first kConfigSetBytes of the file are the configuration set; the rest is appended as
    // data.
    if (file.size() < kConfigSetBytes || !fileConf.LoadConfigSet(file.first(kConfigSetBytes))) {
        if (error) *error = "the file does not begin with a valid configuration head";
        return false;
    }
    const bool wrap = fileConf.WrapMode() == 1 && !options_.sdLogger;
    if (!recorder_.StartFile(fileConf.DeploymentName(), Recorder::kTypeHydrel, fileConf.ConfigSet(),
                             wrap)) {
        if (error) *error = "the recorder's file table is full";
        return false;
    }
    const auto data = file.subspan(kConfigSetBytes);
    recorder_.Append(data.data(), data.size());
    recorder_.CloseFile();
    return true;
}

bool Instrument::FillRecorder(std::size_t records, std::string* error) {
    DataFileOptions o;
    o.records = records;
    o.seed = options_.seed;
    // The interval is at least one second, so the division and the start offset below never use
    // zero.
    o.intervalSeconds = std::max<std::uint16_t>(1, conf_.MeasurementInterval());
    o.longHeader = (conf_.ModeWord() & user::kModeRawMagnetometer) != 0;
    if (conf_.ModeWord() & user::kModeDiagnostics) {
        // E.g. diagnostics every 600 s at a 60 s interval give a diagnostics block every 10
        // records.
        o.diagnosticsEvery =
            std::max<std::size_t>(1, conf_.DiagnosticsInterval() / o.intervalSeconds);
        o.diagnosticsCount = conf_.DiagnosticsSamples();
    }
    // The deployment ends now.
    CSystemTime start = ClockNow();
    // E.g. 100 records at 60 s start 6000 s before the current clock time.
    start.AddSeconds(-static_cast<std::int64_t>(records) * o.intervalSeconds);
    o.start = start;
    const bool wrap = conf_.WrapMode() == 1 && !options_.sdLogger;
    if (!recorder_.StartFile(conf_.DeploymentName(), Recorder::kTypeHydrel, conf_.ConfigSet(),
                             wrap)) {
        if (error) *error = "the recorder's file table is full";
        return false;
    }
    GenerateRecords(conf_, o, [this](const std::uint8_t* data, std::size_t size) {
        recorder_.Append(data, size);
    });
    recorder_.CloseFile();
    return true;
}

std::string Instrument::SystemLogText() const {
    constexpr std::uint64_t kBytesPerMegabyte = 1048576;
    // Every line carries the clock base, which SetClock moves. The recorder size is in whole
    // megabytes, rounded down.
    const CSystemTime start = rtcBase_;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", start.wYear, start.wMonth,
                  start.wDay, start.wHour, start.wMinute, start.wSecond);
    const std::string at(stamp);
    return at + " Power up, firmware " + options_.firmware + "\r\n" + at + " Recorder " +
           std::to_string(recorder_.EndAddress() / kBytesPerMegabyte) + " MB\r\n" + at +
           " Battery " + std::to_string(options_.batteryMillivolts) + " mV\r\n";
}

bool Instrument::AddSystemLog(std::string* error) {
    const std::string text = SystemLogText();
    // A text file with no configuration set, never wrapped.
    if (!recorder_.StartFile("SYSLOG", Recorder::kTypeText, {}, false)) {
        if (error) *error = "the recorder's file table is full";
        return false;
    }
    recorder_.Append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    recorder_.CloseFile();
    return true;
}

// --- Boot loader and firmware -------------------------------------------------------------------

void Instrument::OnBootLower(const Command& c) {
    if (!GuardIs(c, protocol::kGuardBootLower)) {
        Refuse(c, "wrong guard");
        return;
    }
    // The running deployment ends before the boot loader takes over.
    EndMeasurement();
    mode_ = Mode::kFirmwareUpgrade;
    Reply(c, {});
}

void Instrument::OnBootUpper(const Command& c) {
    if (!GuardIs(c, protocol::kGuardBootUpper)) {
        Refuse(c, "wrong guard");
        return;
    }
    mode_ = Mode::kCommand;
    // The new firmware starts at the stored line speed.
    std::optional<std::uint32_t> rate;
    // A rate change is requested only when the stored and current rates differ; the acknowledge
    // still goes out at the current rate.
    if (storedBaud_ != baud_) rate = storedBaud_;
    Reply(c, {}, rate);
}

void Instrument::OnUpgrade(const Command& c) {
    // No acknowledge now; the image follows, and FinishImage acknowledges it.
    imageReceiving_ = true;
    image_.clear();
    bulkLastMs_ = clock_.NowMs();
    Log(c, "receiving image");
}

void Instrument::OnReadFirmware(const Command& c) {
    // The command is acknowledged first; the image follows and a second acknowledge ends it.
    std::vector<std::uint8_t> code = firmware_.Code();
    // Alters the middle byte of the copy only; the stored firmware is unchanged.
    if (faults_.corruptFirmwareReadBack && !code.empty()) code[code.size() / 2] ^= 0x5A;
    // Drops up to shortFirmwareReadBack bytes from the end, never more than the image holds.
    const std::size_t dropped = std::min(faults_.shortFirmwareReadBack, code.size());
    code.resize(code.size() - dropped);
    std::vector<std::uint8_t> bytes(protocol::kAck.begin(), protocol::kAck.end());
    bytes.insert(bytes.end(), code.begin(), code.end());
    const std::int64_t delay = faults_.DelayFor(c.code);
    // A short read-back sends its closing acknowledge as a separate chunk, due only after the
    // pause.
    if (dropped > 0) {
        Queue(std::move(bytes), delay);
        Queue({protocol::kAck.begin(), protocol::kAck.end()}, delay + kShortReadBackPauseMs);
    } else {
        bytes.insert(bytes.end(), protocol::kAck.begin(), protocol::kAck.end());
        Queue(std::move(bytes), delay);
    }
    Log(c, "ack + " + std::to_string(code.size()) + " bytes + ack");
}

void Instrument::OnFirmwareCrc(const Command& c) { Reply(c, Word(firmware_.Crc())); }

// --- Data logger board --------------------------------------------------------------------------

void Instrument::OnTransparent(const Command& c) {
    // Only the argument word for the logger board is accepted, and only with an SD logger board
    // fitted.
    if (!options_.sdLogger || ReadU16(c.args.data()) != kTransparentToLogger) {
        Refuse(c, "no data logger board");
        return;
    }
    // Transparent mode lasts until the next break.
    transparent_ = true;
    Reply(c, {});
}

void Instrument::OnLoggerStatus(const Command& c) {
    if (ReadU16(c.args.data()) != kLoggerStatusArg) {
        Refuse(c, "unknown status request");
        return;
    }
    Reply(c, Word(logger_.State()));
}

void Instrument::OnLoggerInit(const Command& c) {
    // The arguments must be exactly the four letters.
    if (!std::equal(kLoggerUpgradeArgs.begin(), kLoggerUpgradeArgs.end(), c.args.begin(),
                    c.args.end())) {
        Refuse(c, "unknown init");
        return;
    }
    // A stuck logger still acknowledges, but stays out of upgrade.
    if (!faults_.loggerStuck) logger_.EnterUpgrade();
    Reply(c, {});
}

void Instrument::OnLoggerBlock(const Command& c) {
    // The block follows the command in any case; it is judged once it is in.
    loggerBlock_ = c;
    loggerBlockData_.clear();
    bulkLastMs_ = clock_.NowMs();
}

void Instrument::OnLoggerBoot(const Command& c) {
    // The argument bytes are a 32-bit count followed by a 16-bit CRC.
    const std::uint32_t count = ReadU32(c.args.data());
    const std::uint16_t crc = ReadU16(c.args.data() + 4);
    if (!logger_.Boot(count, crc)) {
        Refuse(c, "logger image refused");
        return;
    }
    Reply(c, {});
}

}  // namespace hydrel::sim
