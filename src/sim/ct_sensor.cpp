/*
 * Simulates the serial side of a CT sensor as a state machine driven one byte at a time. Receive
 * gathers bytes into a pending line and passes each CR-ended line to Command. Command logs the
 * line, upper-cases it, splits it into NAME=VALUE and checks the name against the tables for the
 * model and firmware. It then stores the setting and switches triggered sampling. A space sent
 * while sampling brings a sample line instead. All replies go into one buffer, so the answers
 * appear only when TakeOutput drains it.
 */
#include "sim/ct_sensor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace hydrel::sim {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTrigger = ' ';
constexpr std::string_view kPromptText = "S>";
constexpr std::string_view kExecutedText = "<Executed/>";
constexpr std::string_view kNewerError =
    "<Error type='INVALID COMMAND' msg='Command not recognized'/>";
constexpr std::string_view kOlderError = "?CMD";
// A line this long without a CR is noise: it is dropped.
constexpr std::size_t kMaxLine = 128;

// Commands each firmware knows (settings are NAME=VALUE, the rest stand alone).
constexpr std::array<std::string_view, 11> kOlderSm{
    "FORMAT",   "NAVG", "SAMPLENUM", "REFPRESS", "STORETIME", "SYNCWAIT",
    "SYNCMODE", "QS",   "STOP",      "DS",       "TS"};
constexpr std::array<std::string_view, 8> kNewerSm{
    "OUTPUTFORMAT", "REFERENCEPRESSURE", "OUTPUTSAL", "OUTPUTSV", "SYNCMODE", "QS", "STOP", "DS"};
constexpr std::array<std::string_view, 13> kOlderSi{
    "FORMAT",    "NCYCLES",  "SINGLESAMPLE", "AUTORUN", "REFPRESS", "OUTPUTTIME", "OUTPUTBINARY",
    "OUTPUTSAL", "OUTPUTSV", "QS",           "STOP",    "DS",       "TS"};
constexpr std::array<std::string_view, 12> kNewerSi{
    "OUTPUTEXECUTEDTAG", "SAMPLEMODE", "OUTPUTFORMAT", "OUTPUTTIME", "OUTPUTSAL", "OUTPUTSV",
    "STOREDATA",         "AUTORUN",    "START",        "STOP",       "DS",        "QS"};

template <std::size_t N>
bool In(const std::array<std::string_view, N>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Casting through unsigned char keeps bytes above 0x7F from reaching std::toupper as negative
// values. For those values its behaviour is undefined. With the cast, "navg=4" becomes "NAVG=4",
// so stored values are upper case too.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CtSensor::CtSensor(CtSensorOptions options) : options_(options) {}

void CtSensor::SetWater(double temperature, double conductivity) {
    options_.temperature = temperature;
    options_.conductivity = conductivity;
}

// Because settings_ uses std::less<>, the string_view is looked up without building a string. A
// name that was never set gives back an empty string.
std::string CtSensor::Setting(std::string_view name) const {
    const auto it = settings_.find(name);
    return it == settings_.end() ? std::string() : it->second;
}

std::vector<std::uint8_t> CtSensor::TakeOutput() {
    std::vector<std::uint8_t> out;
    out.swap(out_);
    return out;
}

void CtSensor::Send(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

void CtSensor::Receive(std::string_view bytes) {
    Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void CtSensor::Receive(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // A space counts as a trigger only while sampling and with no partial line, so a space
        // typed inside a command stays part of it. The trigger byte itself is never stored.
        if (c == kTrigger && sampling_ && line_.empty()) {
            SendSample();
            continue;
        }
        if (c == kLineFeed) continue;
        if (c != kCarriageReturn) {
            // Once 128 bytes have piled up without a CR, the line is thrown away and the next byte
            // starts a fresh one.
            if (line_.size() >= kMaxLine) line_.clear();
            line_ += c;
            continue;
        }
        std::string line;
        line.swap(line_);
        // Blanks around a command are no part of it.
        line.erase(0, line.find_first_not_of(' '));
        if (line.empty()) {
            // A bare CR wakes the sensor: it answers with its prompt.
            Prompt(false);
            continue;
        }
        Command(line);
    }
}

void CtSensor::LineBreak() {
    // A break wakes the SM out of any state; the SI ignores it.
    if (options_.model != CtModel::kSm) return;
    // Leaving sampling and dropping any half-typed line puts the SM back to waiting for commands.
    // The prompt it sends carries no executed tag.
    sampling_ = false;
    line_.clear();
    Prompt(false);
}

bool CtSensor::Knows(const std::string& name, const std::string& value) const {
    const bool sm = options_.model == CtModel::kSm;
    // Older firmware checks only the model's table and ignores the value. Newer SI firmware can
    // also refuse the single value OUTPUTFORMAT=4 when refusesOutputFormat4 is set.
    if (!options_.newerFirmware) return sm ? In(kOlderSm, name) : In(kOlderSi, name);
    if (sm) return In(kNewerSm, name);
    if (name == "OUTPUTFORMAT" && value == "4" && options_.refusesOutputFormat4) return false;
    return In(kNewerSi, name);
}

void CtSensor::Command(const std::string& line) {
    commands_.push_back(line);
    const std::string upper = Upper(line);
    // For example, "syncmode=y" gives the name SYNCMODE and the value Y. "qs" has no '=', so the
    // whole line is the name and the value is empty. Only leading blanks were removed, so a
    // trailing blank stays in the name and the lookup fails.
    const std::size_t equals = upper.find('=');
    const std::string name = upper.substr(0, equals);
    const std::string value =
        equals == std::string::npos ? std::string() : upper.substr(equals + 1);
    if (!Knows(name, value)) {
        Refuse(line);
        return;
    }
    if (equals != std::string::npos) settings_[name] = value;
    if (name == "STOP") sampling_ = false;
    // Sleeping in triggered mode (SM synchronised, SI auto-run single samples) or started
    // (newer SI): from now on each space brings a sample.
    if (name == "QS") sampling_ = Setting("SYNCMODE") == "Y" || Setting("AUTORUN") == "Y";
    if (name == "START") sampling_ = true;
    if (name == "QS") return;  // asleep: no prompt
    Prompt(true);
}

void CtSensor::Prompt(bool executed) {
    Send("\r\n");
    // Newer firmware tags unless OUTPUTEXECUTEDTAG has been set to N, and older firmware never
    // tags. A tagged reply runs CR LF, <Executed/>, CR LF, S>.
    const bool tags = options_.newerFirmware && Setting("OUTPUTEXECUTEDTAG") != "N";
    if (executed && tags) {
        Send(kExecutedText);
        Send("\r\n");
    }
    Send(kPromptText);
}

void CtSensor::Refuse(const std::string& line) {
    (void)line;
    Send("\r\n");
    Send(options_.newerFirmware ? kNewerError : kOlderError);
    Send("\r\n");
    Send(kPromptText);
}

void CtSensor::SendSample() {
    char text[64];
    // Each field is nine characters wide, so the default water gives "  12.3456,  3.45678"
    // followed by CR LF.
    std::snprintf(text, sizeof text, "%9.4f,%9.5f\r\n", options_.temperature,
                  options_.conductivity);
    Send(text);
    ++samples_;
}

}  // namespace hydrel::sim
