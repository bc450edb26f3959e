#pragma once
// The link to a serial conductivity-temperature sensor of the SBE 37 family, connected to the
// computer for setting up before a deployment. It speaks the sensor's text protocol: wakes
// the sensor, sends the model's set-up commands (falling back to the newer firmware's commands
// when the sensor refuses the older ones), starts it, and then triggers one sample a second in
// its acquisition thread, taking temperature and conductivity from each line the sensor sends.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/ct_sensor_lines.h"
#include "link/ct_sensor_settings.h"
#include "link/dev_comm.h"

namespace hydrel::link {

// The last sample, guarded by the link's record lock.
struct CtRecord {
    std::chrono::system_clock::time_point time{};  // when the port received it
    double temperature = 0.0;                      // degrees Celsius
    double conductivity = 0.0;                     // S/m
    bool valid = false;
};

// The three value texts of the set-up form: conductivity "%.5f" S/m, temperature "%.4f" degrees
// Celsius, and the practical salinity "%.4f" at zero pressure.
struct CtDisplay {
    std::string conductivity;
    std::string temperature;
    std::string salinity;
};
CtDisplay FormatCtDisplay(const CtRecord& record);

// The set-up command sequences, by the sensor model and firmware they suit.
enum class CtSequence {
    kNone,
    kSmOlder,  // SM, older firmware
    kSmNewer,  // SM, when the older firmware's first command is refused
    kSiOlder,  // SI, older firmware
    kSiNewer,  // SI, when the older firmware's first command is refused
};

// What answered on the line when the sensor was first asked for its prompt.
enum class CtIdentity {
    kNotAsked,      // no set-up tried yet
    kSensor,        // the sensor's prompt
    kCurrentMeter,  // the current meter: its wake-up text or its acknowledge bytes
    kNoAnswer,      // nothing a CT sensor says
};

// lParam of the data notification: this value + 65536 x the link's device index.
inline constexpr std::int64_t kCtSensorNotification = 3;

class CMicroCatComm : public CDevComm {
public:
    explicit CMicroCatComm(std::unique_ptr<platform::ByteStream> port = nullptr);
    ~CMicroCatComm() override;

    CtSensorModel Model() const { return model_; }
    void SetModel(CtSensorModel model) { model_ = model; }
    int SamplesToAverage() const { return samplesToAverage_; }
    void SetSamplesToAverage(int samples) { samplesToAverage_ = samples; }
    int ReplyTimeoutS() const { return replyTimeoutS_; }
    void SetReplyTimeoutS(int seconds) { replyTimeoutS_ = seconds; }
    // The sensor's answer to the last command.
    const std::string& Reply() const { return reply_; }
    // The sequence that configured the sensor at the last ConfigureAndStart.
    CtSequence Sequence() const { return sequence_; }
    // What answered at the last wake-up.
    CtIdentity Identity() const { return identity_; }

    // Sends `text`; with `wait`, collects the answer until the sensor's prompt or "Executed"
    // comes or the reply time-out passes. True when it went out and (with wait) the answer is
    // not empty and holds no "Error".
    bool SendSensorCommand(std::string_view text, bool wait);
    // Wakes the sensor, after making sure that a CT sensor is on the line: false (with nothing
    // more sent) when what answers is not one, such as the current meter on the wrong port.
    bool WakeSensor();
    // Asks for the sensor's prompt with bare carriage returns, which the current meter takes
    // as filler between its commands (up to `attempts` times, a second each: a sleeping
    // sensor wakes on the first and answers the next), and tells from the answer what is on
    // the line.
    CtIdentity IdentifySensor(int attempts);
    // One space: the sensor takes a sample and sends its line.
    bool TriggerSample();
    // Wakes the sensor (false when no CT sensor answers), sets it up for the model and the
    // averaging count, starts it and the acquisition thread.
    bool ConfigureAndStart();

    // The last sample (a copy taken under the record lock).
    CtRecord Record();
    // Where each sample line is written while the file is open (for recording alongside).
    bool OpenOutputFile(const std::filesystem::path& path);
    void CloseOutputFile();

protected:
    void AcquisitionLoop() override;

private:
    struct Step {
        Step(std::string text, bool waitForAnswer = true, std::string instead = {})
            : command(std::move(text)), wait(waitForAnswer), fallback(std::move(instead)) {}
        std::string command;
        bool wait;
        std::string fallback;  // sent when the command is refused ("" for none)
    };
    std::vector<Step> StepsOf(CtSequence sequence) const;
    // Runs a sequence; `firstRefused` tells whether its first command was what failed.
    bool RunSequence(CtSequence sequence, bool* firstRefused);
    void TakeSamples(std::span<const std::uint8_t> bytes,
                     std::chrono::system_clock::time_point received);
    // Sleeps up to `ms` in short slices; false when the acquisition was stopped meanwhile.
    bool SleepWhileRunning(std::uint32_t ms);

    CtSensorModel model_ = CtSensorModel::kSi;
    int samplesToAverage_ = 1;
    int replyTimeoutS_;
    std::string reply_;
    CtSequence sequence_ = CtSequence::kNone;
    CtIdentity identity_ = CtIdentity::kNotAsked;
    CCtLineParser parser_;
    CtRecord record_;
    std::FILE* output_ = nullptr;
};

}  // namespace hydrel::link
