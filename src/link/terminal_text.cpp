#include "link/terminal_text.h"

#include <vector>

#include "data/instrument_protocol.h"

namespace hydrel::link {
namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kAcknowledge = protocol::kAckByte;
constexpr std::uint8_t kRefusal = protocol::kNakByte;
// The instrument's acknowledge and refusal bytes are shown as these Latin-1 characters.
constexpr std::uint8_t kAcknowledgeShown = 0xB6;  // pilcrow
constexpr std::uint8_t kRefusalShown = 0xA7;      // section sign
// The dump places one extra blank after this many bytes of a line.
constexpr std::size_t kDumpGroup = 8;
constexpr char kLineBreak = '\n';

// Control characters: C0, DEL and C1 (the Latin-1 range 0x80-0x9F).
bool IsControl(std::uint8_t byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

// White space that stays as it is: tab, vertical tab, form feed (line ends are handled apart).
bool IsKeptSpace(std::uint8_t byte) { return byte == '\t' || byte == 0x0B || byte == 0x0C; }

void AppendHexByte(std::string& out, std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += ' ';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

void AppendLatin1(std::string& out, std::uint8_t byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
        return;
    }
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string TerminalCharacter(std::uint8_t byte) {
    std::string out;
    if (byte == kAcknowledge) {
        AppendLatin1(out, kAcknowledgeShown);
    } else if (byte == kRefusal) {
        AppendLatin1(out, kRefusalShown);
    } else if (IsControl(byte) && !IsKeptSpace(byte)) {
        out += '.';
    } else {
        AppendLatin1(out, byte);
    }
    return out;
}

std::string DumpLine(std::string_view bytes, bool complete) {
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        AppendHexByte(line, static_cast<std::uint8_t>(bytes[i]));
        if (i + 1 == kDumpGroup) line += ' ';
    }
    if (line.size() < CTerminalText::kDumpHexWidth)
        line.append(CTerminalText::kDumpHexWidth - line.size(), ' ');
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (IsControl(byte)) {
            line += '.';
        } else {
            AppendLatin1(line, byte);
        }
    }
    if (complete) line += kLineBreak;
    return line;
}

void CTerminalText::SetBinaryMode(bool on) {
    binary_ = on;
    Clear();
}

void CTerminalText::Clear() { openLine_.clear(); }

TerminalUpdate CTerminalText::Append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    return binary_ ? AppendDump(bytes) : AppendText(bytes);
}

TerminalUpdate CTerminalText::AppendText(std::span<const std::uint8_t> bytes) const {
    TerminalUpdate update;
    // Backspaces first, on the bytes as they came: each takes the byte before it with it, or
    // a character already shown when the new bytes have none left.
    std::vector<std::uint8_t> kept;
    kept.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        if (byte != kBackspace) {
            kept.push_back(byte);
        } else if (!kept.empty()) {
            kept.pop_back();
        } else {
            ++update.erase;
        }
    }
    for (const std::uint8_t byte : kept) {
        if (byte == kLineFeed) continue;
        if (byte == kCarriageReturn) {
            update.text += kLineBreak;
            continue;
        }
        update.text += TerminalCharacter(byte);
    }
    return update;
}

TerminalUpdate CTerminalText::AppendDump(std::span<const std::uint8_t> bytes) {
    TerminalUpdate update;
    // The open line is taken back and shown again with the new bytes.
    if (!openLine_.empty()) update.erase = CharacterCount(DumpLine(openLine_, false));
    for (const std::uint8_t byte : bytes) {
        openLine_ += static_cast<char>(byte);
        if (openLine_.size() == kDumpBytesPerLine) {
            update.text += DumpLine(openLine_, true);
            openLine_.clear();
        }
    }
    if (!openLine_.empty()) update.text += DumpLine(openLine_, false);
    return update;
}

}  // namespace hydrel::link
