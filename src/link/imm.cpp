#include "link/imm.h"

#include <cstdio>

#include "data/byte_order.h"
#include "link/link_errors.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

constexpr std::string_view kPromptKey = "ModemPrompt=";
// "ModemPrompt=" and the opening apostrophe come before the prompt itself.
constexpr std::size_t kPromptValueOffset = kPromptKey.size() + 1;
constexpr std::string_view kEmptyPrompt = "ModemPrompt=''";
constexpr std::string_view kExecuted = "<Executed/>";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kDoubleLineEnd = "\r\n\r\n";

constexpr std::string_view kTagImpedance = " (GetIMMImpedance)";
// "CT" takes the coupler measurement's time on top of the base time-out.
constexpr std::uint32_t kImpedanceExtraMs = 3000;

// Replaces every occurrence of `from` in one pass from left to right (the replacement is not
// searched again). An empty `from` replaces nothing.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = text.find(from, at);
        if (found == std::string::npos) break;
        out.append(text, at, found - at);
        out.append(to);
        at = found + from.size();
    }
    out.append(text, at, std::string::npos);
    text = std::move(out);
}

struct Prompt {
    std::string line;   // "ModemPrompt='IM>'" up to its line end
    std::string value;  // "IM>"
};

Prompt FindPrompt(const std::string& report) {
    Prompt prompt;
    std::size_t start = report.find(kPromptKey);
    if (start == std::string::npos) start = 0;
    const std::size_t end = report.find(kLineEnd, start);
    prompt.line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A line too short to hold a prompt leaves the value empty: nothing is removed then.
    if (prompt.line.size() > kPromptValueOffset) {
        const std::size_t close = prompt.line.find('\'', kPromptValueOffset);
        prompt.value = prompt.line.substr(kPromptValueOffset, close == std::string::npos
                                                                  ? std::string::npos
                                                                  : close - kPromptValueOffset);
    }
    return prompt;
}

void CleanInPlace(std::string& report) {
    const Prompt prompt = FindPrompt(report);
    ReplaceAll(report, kExecuted, "");
    ReplaceAll(report, prompt.value, "");
    ReplaceAll(report, kDoubleLineEnd, kLineEnd);
    // The prompt line itself stays as it was.
    ReplaceAll(report, kEmptyPrompt, prompt.line);
}

std::string Setting(const char* format, int value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string CleanImmReport(std::string_view report) {
    std::string text(report);
    CleanInPlace(text);
    return text;
}

bool CheckImmConfig(std::string& report, std::uint16_t deviceId, bool lowPower) {
    if (report.empty()) return false;
    CleanInPlace(report);
    const std::string device = Setting("DeviceID='%d'", deviceId);
    const std::string power = Setting("EnableFullPwrTX='%d'", lowPower ? 0 : 1);
    return report.find(device) != std::string::npos && report.find(power) != std::string::npos;
}

bool CheckImmConfig(std::string& report, const CTsConf& conf) {
    return CheckImmConfig(report, conf.ImmDeviceId(), (conf.ModeTestWord() & kImmLowPowerBit) != 0);
}

std::function<bool(std::string&)> ImmConfigCheck(const CTsComm& link) {
    return [&link](std::string& report) { return CheckImmConfig(report, link.Conf()); };
}

std::int16_t GetIMMImpedance(CTsComm& link) {
    if (link.Mode() != kModeCommand && link.Mode() != kModeDataRetrieval) {
        link.SetError(kErrNotCommandMode,
                      CommandFailedText(kTagImpedance, ErrorReason(kErrNotCommandMode)));
        return -1;
    }
    std::uint8_t reply[2] = {};
    if (!link.SendCommand(true, link.CommTimeout() + kImpedanceExtraMs, "CT", reply, sizeof reply,
                          true)) {
        link.SetError(kErrAckNotReceived,
                      CommandFailedText(kTagImpedance, ErrorReason(kErrAckNotReceived)));
        return -1;
    }
    return ReadI16(reply);
}

}  // namespace hydrel::link
