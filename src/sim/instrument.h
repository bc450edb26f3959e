#pragma once
// The simulated Hydrel deep-water current meter: the instrument's side of the serial protocol
// as a deterministic state machine. It is driven by the bytes the program sends, by line
// breaks and by its clock; what it sends back is collected in an output queue that a
// transport (in-process pair, pseudo-terminal, TCP port) drains onto the line.
//
// It keeps the instrument's mode (boot loader, measurement, command, data retrieval,
// confirmation), its configuration records, real-time clock, battery, pressure offset,
// recorder with its FAT, firmware and data logger board; it answers every command of the
// protocol with its reply bytes and the acknowledge pair, or with the refusal pair; it wakes
// on breaks with its banner, sleeps when idle and streams records while it measures.
//
// Not thread-safe: one thread drives it (see SimRunner).

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ts_conf.h"
#include "data/instrument_protocol.h"
#include "sim/command_log.h"
#include "sim/fault_plan.h"
#include "sim/firmware_store.h"
#include "sim/instrument_options.h"
#include "sim/measurement.h"
#include "sim/recorder.h"
#include "sim/sim_clock.h"

namespace hydrel::sim {

using protocol::Mode;

class Instrument {
public:
    Instrument(const SimClock& clock, InstrumentOptions options = {}, FaultPlan faults = {});

    // --- Line events --------------------------------------------------------------------------
    void Receive(const std::uint8_t* data, std::size_t size);
    void Receive(std::string_view bytes);
    // A hardware break on the line.
    void LineBreak();
    // Runs the timers up to the clock's now: measurements, the end of an image transfer,
    // time-outs, falling asleep. Call it whenever time has passed.
    void Poll();

    // --- Output -------------------------------------------------------------------------------
    // The bytes due now, at most `maximum`. Stops after an answer that changes the line speed,
    // so that the transport switches before it sends anything more.
    std::vector<std::uint8_t> TakeOutput(std::size_t maximum = kNoLimit);
    // True when bytes are waiting, due or not.
    bool HasOutput() const { return !out_.empty(); }
    // Line speed of the instrument now.
    std::uint32_t BaudRate() const { return baud_; }
    // The rate the instrument starts at after a reset.
    std::uint32_t StoredBaudRate() const { return storedBaud_; }
    std::uint64_t BytesSent() const { return bytesSent_; }

    // --- State, for tests and the command line ------------------------------------------------
    Mode CurrentMode() const { return mode_; }
    bool Asleep() const { return asleep_; }
    // Falls asleep now, as after a long idle time.
    void Sleep();
    // On deck: the person turns the instrument over, Z axis down or up, before the next
    // rotation (the next measurement started follows it). No effect off the bench.
    void TurnOver(bool zDown);
    const CTsConf& Config() const { return conf_; }
    Recorder& RecorderMemory() { return recorder_; }
    const Recorder& RecorderMemory() const { return recorder_; }
    const FirmwareStore& Firmware() const { return firmware_; }
    const LoggerBoard& Logger() const { return logger_; }
    CSystemTime ClockNow() const { return ClockAt(clock_.NowMs()); }
    std::int16_t PressureOffset() const { return pressureOffset_; }
    std::int16_t ConfigurationError() const { return confError_; }
    // Logs every command from now on; the log must outlive the instrument.
    void SetCommandLog(CommandLog* log) { log_ = log; }

    // --- Preloading the recorder -------------------------------------------------------------
    // Stores a data file (784-byte configuration head, then data records) as a recorder file
    // named after its deployment. False with a reason when the file has no valid head or the
    // FAT is full.
    bool AddRecorderFile(std::span<const std::uint8_t> file, std::string* error);
    // Records a generated deployment of `records` velocity records with the configuration in
    // force, as if the instrument had measured that long.
    bool FillRecorder(std::size_t records, std::string* error);
    // Stores the instrument's system log, a text file "SYSLOG" (shown as SYSLOG.TXT) with a
    // line per event since power-up, as the firmware keeps it beside the deployments.
    bool AddSystemLog(std::string* error);
    // The text AddSystemLog stores.
    std::string SystemLogText() const;

    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

private:
    struct Command {
        std::string code;
        std::vector<std::uint8_t> args;
        Mode mode = Mode::kUnknown;
    };
    using Handler = void (Instrument::*)(const Command&);
    struct CommandSpec {
        std::string_view code;
        std::uint16_t args;  // argument bytes after the two letters
        std::uint8_t modes;  // bit per mode in which the command is accepted
        Handler handler;
    };
    // A recorder transfer produced piece by piece as the line takes it.
    struct RecorderStream {
        std::uint64_t next = 0;
        std::uint64_t end = 0;
        bool withCrc = false;
        bool corruptCrc = false;
        std::uint16_t crc = 0;
    };
    struct Chunk {
        std::int64_t dueMs = 0;
        std::vector<std::uint8_t> bytes;
        std::size_t taken = 0;
        std::optional<RecorderStream> stream;
        std::optional<std::uint32_t> baudAfter;
        bool isRecord = false;
    };

    static const std::vector<CommandSpec>& CommandTable();
    static const std::vector<CommandSpec>& LoggerTable();
    static const CommandSpec* Find(const std::vector<CommandSpec>& table, std::string_view code);

    // --- Input --------------------------------------------------------------------------------
    void ReceiveByte(std::uint8_t byte, std::int64_t now);
    void ParseCommandByte(std::uint8_t byte, std::int64_t now);
    std::size_t ExpectedLength(const CommandSpec& spec) const;
    void Execute(const CommandSpec& spec);
    void WakeFromSleep(std::int64_t now);
    void Break(std::string_view kind);
    void SendBanner();
    void FinishImage();
    void FinishLoggerBlock();

    // --- Output -------------------------------------------------------------------------------
    void Queue(std::vector<std::uint8_t> bytes, std::int64_t delayMs,
               std::optional<std::uint32_t> baudAfter = std::nullopt);
    void Reply(const Command& c, std::vector<std::uint8_t> payload,
               std::optional<std::uint32_t> baudAfter = std::nullopt);
    void Refuse(const Command& c, std::string_view why);
    void Log(const Command& c, const std::string& answer);
    void LogEvent(std::string_view what, const std::string& answer);
    void QueueStream(const Command& c, RecorderStream stream);
    void QueueRecord(const std::vector<std::uint8_t>& record);
    bool PullStream(Chunk& chunk, std::size_t maximum, std::vector<std::uint8_t>& out);

    // --- Measurement --------------------------------------------------------------------------
    void StartMeasurement(const Command& c, StartKind kind);
    void EndMeasurement();
    void ResumeMeasurement(std::int64_t now);
    void RunMeasurement(std::int64_t now);
    std::optional<std::int64_t> DeploymentStartDelayMs() const;

    // --- Clock --------------------------------------------------------------------------------
    CSystemTime ClockAt(std::int64_t ms) const;
    void SetClock(const CSystemTime& time);

    // --- Command handlers (instrument_commands.cpp) -------------------------------------------
    void OnGetState(const Command& c);
    void OnConfirmCommand(const Command& c);
    void OnConfirmRetrieval(const Command& c);
    void OnContinue(const Command& c);
    void OnGetId(const Command& c);
    void OnGetHeadId(const Command& c);
    void OnSetBaud(const Command& c);
    void OnStoreBaud(const Command& c);
    void OnBattery(const Command& c);
    void OnReadUser(const Command& c);
    void OnWriteUser(const Command& c);
    void OnReadAll(const Command& c);
    void OnReadProduction(const Command& c);
    void OnReadHead(const Command& c);
    void OnReadHeadExt(const Command& c);
    void OnWriteHead(const Command& c);
    void OnWriteHeadProbe(const Command& c);
    void OnGainTable(const Command& c);
    void OnConfigError(const Command& c);
    void OnGetPressureOffset(const Command& c);
    void OnSetPressureOffset(const Command& c);
    void OnFirmwareCrc(const Command& c);
    void OnGetClock(const Command& c);
    void OnSetClock(const Command& c);
    void OnStart(const Command& c);
    void OnUnsupportedStart(const Command& c);
    void OnLoggerFileList(const Command& c);
    void OnReadFat(const Command& c);
    void OnFileConfig(const Command& c);
    void OnDataCrc(const Command& c);
    void OnDataPlain(const Command& c);
    void OnFormat(const Command& c);
    void OnBootLower(const Command& c);
    void OnBootUpper(const Command& c);
    void OnUpgrade(const Command& c);
    void OnReadFirmware(const Command& c);
    void OnTransparent(const Command& c);
    void OnImpedance(const Command& c);
    void OnLoggerStatus(const Command& c);
    void OnLoggerInit(const Command& c);
    void OnLoggerBlock(const Command& c);
    void OnLoggerBoot(const Command& c);

    bool GuardIs(const Command& c, std::string_view guard) const;
    void AddBadFatEntry(std::array<std::uint8_t, protocol::kFatBytes>& fat) const;
    bool SupportsCrcRead() const;
    bool ValidateUserRecord(std::span<const std::uint8_t> record);
    std::string BannerText() const;
    std::string ImmReport() const;

    const SimClock& clock_;
    InstrumentOptions options_;
    FaultPlan faults_;
    CTsConf conf_;
    Recorder recorder_;
    FirmwareStore firmware_;
    LoggerBoard logger_;
    CommandLog* log_ = nullptr;

    Mode mode_ = Mode::kCommand;
    std::uint32_t baud_;
    std::uint32_t storedBaud_;

    // Sleep and wake-up.
    bool asleep_ = false;
    bool waking_ = false;
    std::int64_t wakeStartMs_ = 0;
    std::int64_t lastInputMs_ = 0;
    std::int64_t lastActivityMs_ = 0;
    std::int64_t confirmDeadlineMs_ = 0;

    // Command assembly.
    std::vector<std::uint8_t> rx_;
    const CommandSpec* rxSpec_ = nullptr;
    std::int64_t rxLastMs_ = 0;
    std::string tokenWindow_;
    bool transparent_ = false;

    // Bulk transfers that follow a command: the firmware image, a logger block, a gain table.
    bool imageReceiving_ = false;
    std::vector<std::uint8_t> image_;
    std::optional<Command> loggerBlock_;
    std::vector<std::uint8_t> loggerBlockData_;
    std::optional<Command> gainTable_;
    std::size_t gainTableBytes_ = 0;
    std::int64_t bulkLastMs_ = 0;

    // Measuring.
    std::optional<Measurement> measurement_;
    bool suspended_ = false;  // a measurement interrupted by a break, awaiting MC/RM/CO
    std::uint64_t measurementRuns_ = 0;

    // Instrument values.
    CSystemTime rtcBase_;
    std::int64_t rtcBaseMs_ = 0;
    std::int16_t pressureOffset_;
    std::int16_t confError_ = 0;
    std::size_t couplerIndex_ = 0;

    // Output and faults.
    std::deque<Chunk> out_;
    std::size_t queuedRecordBytes_ = 0;
    std::uint64_t bytesSent_ = 0;
    bool silent_ = false;
    std::uint64_t dataBlocks_ = 0;
};

}  // namespace hydrel::sim
