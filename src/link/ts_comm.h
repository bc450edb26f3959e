#pragma once
// The instrument link: the current meter at the far end of the line. It sends the two-letter
// commands and waits for their acknowledge, wakes the instrument and brings it into a known
// mode, finds and changes its line speed, identifies it on connecting, moves its configuration
// records, reads and sets its clock and reads its status words. Every operation is
// synchronous and reports failure by its result plus an error code and text (link_errors.h).
//
// Calling order of a command sequence: Connect, SetCommandMode or SetDataRetMode, the
// commands, Disconnect.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/ts_conf.h"
#include "data/instrument_protocol.h"
#include "data/system_time.h"
#include "link/link_timing.h"
#include "link/modem.h"
#include "link/online_stream.h"
#include "link/recorder.h"

namespace hydrel::link {

// How Wakeup breaks into the instrument.
inline constexpr int kWakeupHardBreak = 0;
inline constexpr int kWakeupSoftBreak = 1;
inline constexpr int kWakeupSoftThenHardBreak = 2;

// The instrument's mode as the link last saw it (protocol::Mode values; -1 unknown).
inline constexpr std::int16_t kModeUnknown = static_cast<std::int16_t>(protocol::Mode::kUnknown);
inline constexpr std::int16_t kModeFirmwareUpgrade =
    static_cast<std::int16_t>(protocol::Mode::kFirmwareUpgrade);
inline constexpr std::int16_t kModeMeasurement =
    static_cast<std::int16_t>(protocol::Mode::kMeasurement);
inline constexpr std::int16_t kModeCommand = static_cast<std::int16_t>(protocol::Mode::kCommand);
inline constexpr std::int16_t kModeDataRetrieval =
    static_cast<std::int16_t>(protocol::Mode::kDataRetrieval);
inline constexpr std::int16_t kModeConfirmation =
    static_cast<std::int16_t>(protocol::Mode::kConfirmation);

// Identification of an instrument that has none.
inline constexpr std::string_view kNoIdentification = "XXX XXXX";
inline constexpr std::size_t kIdentificationLength = 8;

// Record selection of WriteConfigFile.
inline constexpr unsigned kConfigFileHardware = 1;
inline constexpr unsigned kConfigFileHead = 2;
inline constexpr unsigned kConfigFileUser = 4;

class CTsComm : public CModem {
public:
    using ComputerClock = std::function<std::chrono::system_clock::time_point()>;

    explicit CTsComm(std::unique_ptr<platform::ByteStream> port = nullptr);
    ~CTsComm() override;

    // --- Settings -------------------------------------------------------------------------------
    std::uint32_t CommTimeout() const { return commTimeoutMs_; }
    void SetCommTimeout(std::uint32_t ms) { commTimeoutMs_ = ms; }
    std::uint32_t BreakDuration() const { return breakDurationMs_; }
    void SetBreakDuration(std::uint32_t ms) { breakDurationMs_ = ms; }
    int WakeupMethod() const { return wakeupMethod_; }
    void SetWakeupMethod(int method) { wakeupMethod_ = method; }
    bool BaudSearch() const { return baudSearch_; }
    void SetBaudSearch(bool on) { baudSearch_ = on; }
    bool LongBreak() const { return longBreak_; }
    void SetLongBreak(bool on) { longBreak_ = on; }
    // Whether the USB serial driver that offers the highest rates is installed (decides where
    // the baud search starts). Found from the system unless set.
    void SetHighRatesAvailable(bool available) { highRates_ = available; }
    // Where the computer's time comes from (tests fix it).
    void SetComputerClock(ComputerClock clock);
    // The program's "x" switch: version differences only warn (the firmware upgrade skips its
    // product-word check). Handed over by the program at every connect.
    bool VersionChecksOff() const { return versionChecksOff_; }
    void SetVersionChecksOff(bool off) { versionChecksOff_ = off; }
    // The program's "nip" switch: the SD memory card logger of the instrument is supported.
    bool DataLoggerSupport() const { return dataLoggerSupport_; }
    void SetDataLoggerSupport(bool on) { dataLoggerSupport_ = on; }

    // --- State --------------------------------------------------------------------------------
    std::int16_t Mode() const { return mode_; }
    void SetMode(std::int16_t mode) { mode_ = mode; }
    bool Connected() const { return connected_; }
    void SetConnected(bool on) { connected_ = on; }
    bool ConfigLoaded() const { return configLoaded_; }
    void SetConfigLoaded(bool on) { configLoaded_ = on; }
    bool Cancelled() const { return cancelled_; }
    void SetCancelled(bool on) { cancelled_ = on; }
    const std::string& Identification() const { return identification_; }
    std::uint32_t ConnectBaud() const { return connectBaud_; }
    std::uint32_t SavedBaud() const { return savedBaud_; }
    InstrumentType Type() const { return type_; }
    const CTsConf& Conf() const { return conf_; }
    CTsConf& Conf() { return conf_; }
    int Beams() const { return beams_; }
    int Cells() const { return cells_; }

    // --- Command protocol ---------------------------------------------------------------------
    // Sends `command` (may be empty) and, when `waitAck`, waits up to `timeoutMs` (extended by
    // the reply's transfer time) for at least `replyLength` bytes and the acknowledge pair.
    // The first `replyLength` bytes of the reply go to `reply` (zeroed first; may be null).
    bool SendCommand(bool waitAck, std::uint32_t timeoutMs, const std::uint8_t* command,
                     std::size_t length, std::uint8_t* reply, std::size_t replyLength,
                     bool purgeAfter);
    // The same for a command given as text (two letters and their arguments).
    bool SendCommand(bool waitAck, std::uint32_t timeoutMs, std::string_view command,
                     std::uint8_t* reply = nullptr, std::size_t replyLength = 0,
                     bool purgeAfter = true);
    // Every byte received by the last exchange or wake-up (the stored part of it).
    std::span<const std::uint8_t> ReplyBytes() const;
    // Bytes received by the last exchange, also those beyond the buffer.
    std::size_t ReplyCount() const { return replyCount_; }
    // The stored reply bytes as text (the wake-up banner after Wakeup).
    std::string GetReplyText() const;

    bool SoftBreak();
    bool Wakeup();
    std::int16_t GetState();
    std::int16_t QueryMode();
    std::int16_t WakeAndQueryMode();
    bool SetCommandMode();
    bool SetDataRetMode();
    bool FindBaudRate(std::uint32_t& baud);
    bool DetectAndSetBaud(std::uint32_t requestedBaud);
    bool SetInstrumentBaudRate(std::uint32_t baud, bool store);
    bool Connect(bool retrieve);
    bool Disconnect();
    std::string GetID();
    std::string GetHeadID();
    bool SendContinue();

    // --- Configuration, clock and status ------------------------------------------------------
    std::uint16_t GetBattery();
    std::int16_t GetConfErr();
    // The text of the instrument's configuration error code ("" for none, or when it cannot be
    // read), leaving the link's error code and text as they were.
    std::string ConfErrorText();
    std::int16_t GetPressOffset();
    bool SetPressOffset(std::int16_t offset);
    std::int16_t PressureOffset() const { return pressureOffset_; }
    bool GetCRC(std::uint16_t* crc);
    bool ReadAllConfig();
    bool ReadConfig();
    bool WriteConfig();
    bool ReadProdConfig();
    bool ReadHeadConfig(bool verify);
    bool ReadExtHeadConfig();
    // Sends the head record of `file`, or the set's own head record when `file` is empty, and
    // reads it back.
    bool WriteHeadConfig(const std::filesystem::path& file, bool followUp);
    // What WriteHeadConfig runs after a verified write when asked to (none in this edition).
    void SetHeadFollowUp(std::function<void()> action) { headFollowUp_ = std::move(action); }
    bool WriteGainTable(const std::filesystem::path& file);
    // Instrument time as an OLE date; 0.0 on failure.
    double GetClock();
    bool SetClock(const CSystemTime& time);
    // Computer time minus instrument time at the last GetClock, in seconds.
    double ClockDifference() const { return clockDifference_; }
    // Millisecond part of the computer clock at the last GetClock, in seconds.
    double ClockReadFraction() const { return clockReadFraction_; }
    // The hint on a weak clock battery that failures of writes and clock commands carry ("" for
    // instruments without the rechargeable clock battery).
    std::string BatteryHint() const;
    // Writes the selected records (kConfigFile...) of the configuration set to `path`.
    bool WriteConfigFile(const std::filesystem::path& path, unsigned selection);
    // Takes a planned configuration set after checking it against the connected instrument.
    bool AdoptConfiguration(CTsConf& planned, int plannedFrequencyKhz);

    // --- Online stream, recorder access, recording --------------------------------------------
    // The online stream (record objects, start and stop, the recording writers) and the
    // recorder (file table, transfers, erase).
    COnlineStream& Online() { return online_; }
    const COnlineStream& Online() const { return online_; }
    CRecorder& Recorder() { return recorder_; }

protected:
    // The acquisition thread's blocks go to the online stream.
    void ProcessBlock(const std::uint8_t* data, std::size_t size,
                      std::chrono::system_clock::time_point received) override {
        online_.ProcessBlock(data, size, received);
    }
    // Called when a connect has read the instrument's configuration and when AdoptConfiguration
    // has taken a new user record: the record objects follow, so that online records are
    // decoded with the analog inputs, sound speed and velocity scale in force.
    virtual void PrepareRecordObjects() { online_.PrepareRecordObjects(); }

private:
    // Takes the head record (and its extension) of a head file into the set; false with the
    // error set for a missing, short or corrupt file.
    bool LoadHeadFile(const std::filesystem::path& file, bool probeHead);
    // One attempt of SendCommand's send step.
    bool TransmitCommand(const std::uint8_t* command, std::size_t length);
    bool ReceiveReply(std::uint32_t timeoutMs, std::size_t replyLength, bool* repeat);
    // Where a reply stands after one more byte.
    enum class ReplyStep { kMore, kAcknowledged, kRefused, kWokenUp };
    ReplyStep TakeReplyByte(std::uint8_t byte, std::uint16_t& word, std::size_t replyLength,
                            bool watchWakeup);
    // Bytes the next read of a reply of `replyLength` bytes may take at once.
    std::size_t ReplyReadLimit(std::size_t replyLength) const;
    void ResetReply();
    void AppendReply(std::uint8_t byte);
    bool ReplyEndsWith(std::string_view text) const;
    bool ReplyHasWakeup() const;
    bool CancelConfirmed();
    bool BreakByMethod();
    bool WaitForBanner(std::uint32_t timeoutMs, bool* repeat);
    bool EnterMode(std::int16_t target, std::string_view confirmation, std::string_view failureTag);
    bool ModeAllowed(std::initializer_list<std::int16_t> modes, std::uint32_t refusal,
                     std::string_view tag);
    // The transfer buffer as a reply area of `bytes` bytes.
    std::span<std::uint8_t> Transfer(std::size_t bytes);
    bool FailRead(std::uint32_t code, std::string_view tag, std::string_view reason,
                  bool withConfErr);
    bool ConnectInCommandMode();
    bool ConnectForRetrieval();
    // Beams and cells of the records `conf` describes, then the record objects.
    void TakeRecordGeometry(const CTsConf& conf);
    enum class FileConfiguration { kNoFiles, kUnreadable, kRead };
    // The configuration records of the newest recorder file.
    FileConfiguration ReadNewestFileConfiguration(config::ConfigSetBytes& records);
    bool CheckHead();
    bool CheckAdoption(CTsConf& planned, int plannedFrequencyKhz);
    std::chrono::system_clock::time_point ComputerNow() const;

    // Settings.
    std::uint32_t commTimeoutMs_ = kDefaultCommTimeoutMs;
    std::uint32_t breakDurationMs_ = kDefaultBreakDurationMs;
    int wakeupMethod_ = kWakeupSoftBreak;
    bool baudSearch_ = true;
    bool longBreak_ = false;
    std::optional<bool> highRates_;
    ComputerClock computerClock_;
    bool versionChecksOff_ = false;
    bool dataLoggerSupport_ = false;

    // Link state.
    std::int16_t mode_ = kModeUnknown;
    bool cancelled_ = false;
    bool connected_ = false;
    bool configLoaded_ = false;
    // The last ReadAllConfig received the records and failed on the user record alone.
    bool userRecordUnusable_ = false;
    std::array<std::uint8_t, kReplyBufferBytes> reply_{};
    std::size_t replyCount_ = 0;
    std::string commandTag_;
    std::string identification_;
    std::uint32_t connectBaud_ = 0;
    std::uint32_t savedBaud_ = 0;
    InstrumentType type_ = InstrumentType::Hydrel;

    // Configuration, clock and status.
    CTsConf conf_;
    double clockDifference_ = 0.0;
    double clockReadFraction_ = 0.0;
    std::int16_t pressureOffset_ = 0;
    bool quietReadBack_ = false;  // a write shows its read-back's failure itself
    int beams_ = 3;
    int cells_ = 1;
    std::function<void()> headFollowUp_;

    // The parts of the link built on the above (constructed last, destroyed first).
    COnlineStream online_{*this};
    CRecorder recorder_{*this};
};

}  // namespace hydrel::link
