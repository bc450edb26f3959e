#pragma once
// A simulated serial conductivity-temperature sensor of the SBE 37 family, in its two models:
// the SI (interface model, samples when asked) and the SM (with memory, woken by a line break
// or a carriage return). It takes text commands ended by CR and answers with its "S>" prompt,
// and once set up for triggered sampling it sends one sample line for every space it receives.
//
// Older firmware takes the commands FORMAT=, NAVG=, NCYCLES=, REFPRESS= ...; newer firmware
// refuses those with an error message and takes OUTPUTFORMAT=, REFERENCEPRESSURE=, START ...
// instead, and marks every command it carried out with "<Executed/>".
//
// Not thread-safe: one thread drives it (see CtSensorRunner).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hydrel::sim {

enum class CtModel { kSi, kSm };

struct CtSensorOptions {
    CtModel model = CtModel::kSi;
    bool newerFirmware = false;
    // Newer SI firmware that knows output format 1 only.
    bool refusesOutputFormat4 = false;
    // The water it measures.
    double temperature = 12.3456;   // degrees Celsius
    double conductivity = 3.45678;  // S/m
};

class CtSensor {
public:
    explicit CtSensor(CtSensorOptions options = {});

    void Receive(const std::uint8_t* data, std::size_t size);
    void Receive(std::string_view bytes);
    // A line break on the line (wakes the SM).
    void LineBreak();
    // Everything the sensor has sent since the last call.
    std::vector<std::uint8_t> TakeOutput();

    // --- State, for tests -----------------------------------------------------------------------
    // Every command line received, in order, without its CR.
    const std::vector<std::string>& Commands() const { return commands_; }
    // The value last set for a setting ("NAVG", "OUTPUTFORMAT", ...), "" when never set.
    std::string Setting(std::string_view name) const;
    // Set up and started: each space brings a sample line.
    bool Sampling() const { return sampling_; }
    std::size_t SamplesSent() const { return samples_; }
    void SetWater(double temperature, double conductivity);

private:
    void Command(const std::string& line);
    bool Knows(const std::string& name, const std::string& value) const;
    void Prompt(bool executed);
    void Refuse(const std::string& line);
    void SendSample();
    void Send(std::string_view text);

    CtSensorOptions options_;
    std::string line_;
    std::vector<std::string> commands_;
    std::map<std::string, std::string, std::less<>> settings_;
    std::vector<std::uint8_t> out_;
    bool sampling_ = false;
    std::size_t samples_ = 0;
};

}  // namespace hydrel::sim
