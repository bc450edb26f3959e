#pragma once
// The online data stream of the instrument link: the start commands that put the instrument
// into its measuring kinds, the stop, and what the acquisition thread does with each received
// block: hand it to the disk recording, cut it into records, take each record into the link's
// record objects under the record lock, and tell the main window (posted messages 1055, 1054,
// 1034).
//
// One object per link, owned by the link (CTsComm) and working on it: the link's
// acquisition loop hands every block to ProcessBlock.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/current_data.h"
#include "data/ins_data.h"
#include "data/sensor_data.h"
#include "data/wave_data.h"
#include "link/acquisition_parser.h"
#include "link/acquisition_posting.h"
#include "link/compass_feed.h"
#include "link/recording.h"

namespace hydrel::link {

class CTsComm;

// Start kinds of StartMeasurement.
inline constexpr int kStartSensorsOnly = 0;      // "SS": compass calibration, sensor display
inline constexpr int kStartOnline = 1;           // "ST": online data collection
inline constexpr int kStartOnlineRecording = 2;  // "SR": online, recording in the instrument
inline constexpr int kStartDeployment = 3;       // "SD": recorder deployment
inline constexpr int kStartAppend = 4;           // "SA"
inline constexpr int kStartTest = 5;             // "DD"
inline constexpr int kStartProbeCheck = 6;       // "AA"
inline constexpr int kStartRangeCheck = 7;       // "AA"
inline constexpr int kStartStageCheck = 8;       // "CS"
inline constexpr int kStartSdi12 = 9;            // "DI" + value + flag
inline constexpr int kStartWaveBurst = 10;       // "AD"
inline constexpr int kStartListen = 20;          // nothing: the instrument measures already

// Error codes of the start.
inline constexpr std::uint32_t kErrNoDistanceMode = 2324;

// Identifiers whose records are kept raw, undecoded (the views of other instruments use them).
inline constexpr std::array<std::uint8_t, 4> kRawSlotIds{0x03, 0x07, 0x41, 0x42};

class COnlineStream : private AcquisitionParser::Sink {
public:
    using Clock = std::chrono::steady_clock;

    explicit COnlineStream(CTsComm& link);
    COnlineStream(const COnlineStream&) = delete;
    COnlineStream& operator=(const COnlineStream&) = delete;

    // --- Settings ------------------------------------------------------------------------------
    // Extra sleep after each posted record of the high-rate instruments (ms).
    void SetPostPause(std::int32_t ms) { postPauseMs_ = ms; }
    std::int32_t PostPause() const { return postPauseMs_; }
    // Arguments of the SDI-12 start (kind 9), from the document's SDI-12 settings.
    void SetSdi12(std::uint16_t value, bool flag);
    // The compass calibration asks for a settling wait before the sensors-only start.
    void SetCompassCalibrationWait(bool on) { compassWait_ = on; }
    // The inductive-modem check of a deployment start: given the modem's configuration report,
    // true when it is acceptable; it may clean the report in place (what it leaves is what
    // ImmReport keeps). Without one every report passes.
    void SetImmCheck(std::function<bool(std::string& report)> check);
    // Where the throttle's time comes from (tests fix it).
    void SetClock(std::function<Clock::time_point()> clock);

    // --- Start and stop ------------------------------------------------------------------------
    bool StartMeasurement(int kind);
    bool StopMeasurement();
    // Set by StopMeasurement: the document learns that the stop was asked for.
    bool StopRequested() const { return stopRequested_; }
    // The modem's configuration report of the last deployment start with the inductive modem,
    // as the check left it (cleaned), for the deployment summary.
    const std::string& ImmReport() const { return immReport_; }

    // --- Records -------------------------------------------------------------------------------
    // Takes the record at `record` (`available` bytes there) into the record objects: framed
    // and checked as in the stream. False when it is no record, or its checksum failed (a wave
    // record is taken even then, but the result is false).
    bool TakeRecord(const std::uint8_t* record, std::size_t available,
                    std::chrono::system_clock::time_point received);

    // The record objects. Hold the link's record lock while reading them.
    CCurrentData& Current() { return current_; }
    CSensorData& Sensor() { return sensor_; }
    CWaveData& Wave() { return wave_; }
    CINSData& Ins() { return ins_; }
    // The last record of a raw identifier (kRawSlotIds); empty when none came.
    const std::vector<std::uint8_t>& RawRecord(std::uint8_t identifier) const;
    // A copy of the last accepted record.
    const std::vector<std::uint8_t>& LastRecord() const { return lastRecord_; }
    // The last laboratory velocimeter header (0x50) and sensor record (0x02) of a probe, which
    // head its disk recordings; empty when none came.
    const std::vector<std::uint8_t>& ProbeRecord(std::uint8_t identifier) const;
    // Called under the record lock with each sensor record taken, after its magnetometer
    // triple was corrected.
    void SetSensorListener(std::function<void(const CSensorData&)> listener);

    // --- Compass calibration feed ------------------------------------------------------------
    // The raw magnetometer triple of every sensor record (0x02) is corrected for an
    // upside-down instrument (Y and Z negated when the Z axis points down). While a compass
    // calibration collects, each corrected triple also goes to `sink`; with `tiltCompensate`
    // it is instead rotated level with the head matrix the link holds now, pitch and roll.
    // The probes (Microla) send no triple to correct. `sink` must outlive the collection.
    void StartCompassCollection(CompassSampleSink& sink, bool tiltCompensate);
    void StopCompassCollection();
    bool CompassCollecting() const;

    // The disk recording fed by this stream.
    CRecording& Recording() { return recording_; }
    const CRecording& Recording() const { return recording_; }

    // Prepares the record objects for the configuration the link holds (beams, cells, cell
    // geometry, velocity scale, sound speed).
    void PrepareRecordObjects();

    // --- From the acquisition loop ---------------------------------------------------------------
    // One block as received, with the time the port took it.
    void ProcessBlock(const std::uint8_t* data, std::size_t size,
                      std::chrono::system_clock::time_point received);

private:
    // AcquisitionParser::Sink
    bool TakeFramed(const std::uint8_t* record, std::size_t length, bool checksumGood) override;
    void Accepted(const std::uint8_t* record, std::size_t length, std::size_t blockEnd) override;
    void ChecksumError() override;
    void Overflow() override;

    bool TakeChecked(const std::uint8_t* record, std::size_t length, bool checksumGood,
                     std::chrono::system_clock::time_point received);
    void Dispatch(const std::uint8_t* record, std::size_t length, bool checksumGood,
                  const CSystemTime& time);
    void Notify(std::uint8_t identifier);
    void PostLinkError(std::int64_t kind);
    bool HighRate() const;
    void TakeSensor(const std::uint8_t* record, std::size_t length, const CSystemTime& time);

    bool CheckClockBeforeRecording();
    bool SendStart(int kind);
    std::uint32_t StartTimeout(int kind) const;

    CTsComm& link_;
    CCurrentData current_;
    CSensorData sensor_;
    CWaveData wave_;
    CINSData ins_;
    std::array<std::vector<std::uint8_t>, kRawSlotIds.size()> raw_;
    std::vector<std::uint8_t> lastRecord_;
    std::vector<std::uint8_t> probeHeader_;
    std::vector<std::uint8_t> probeSensor_;
    std::function<void(const CSensorData&)> sensorListener_;
    // The compass calibration's feed; set and read under the record lock.
    CompassSampleSink* compassSink_ = nullptr;
    bool compassTilt_ = false;
    HeadMatrixWords compassHead_{};
    CCoordTrans compassTrans_;
    CRecording recording_;

    AcquisitionParser parser_;
    PostThrottle throttle_;
    std::chrono::system_clock::time_point blockTime_{};
    std::function<Clock::time_point()> clock_;

    std::int32_t postPauseMs_ = 0;
    std::uint16_t sdi12Value_ = 0;
    bool sdi12Flag_ = false;
    bool compassWait_ = false;
    std::function<bool(std::string&)> immCheck_;
    std::string immReport_;
    bool stopRequested_ = false;
};

}  // namespace hydrel::link
