#include "link/terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

// The receive thread reads up to this many bytes, waiting this long for them.
constexpr std::size_t kReceiveBytes = 1024;
constexpr std::uint32_t kReceiveWaitMs = 1000;
// After a failed read the receive thread pauses this long (short against the stop wait).
constexpr auto kFailedReadPause = std::chrono::milliseconds(100);
// Stopping waits this long for the receive thread.
constexpr auto kStopWait = std::chrono::milliseconds(2000);
// Before a break the line is let go quiet, for at most this long.
constexpr std::uint32_t kBreakDrainMs = 3000;
// Hardware break of the terminal.
constexpr std::uint32_t kTerminalBreakMs = 500;
// Pause after each line of a ".txt" command file, for the instrument to answer.
constexpr std::uint32_t kCommandFileLinePauseMs = 250;
constexpr std::uint32_t kCommandFilePauseSliceMs = 25;
constexpr std::string_view kLineFileExtension = ".txt";
constexpr std::string_view kLineEnd = "\r\n";
// Binary command files go out in pieces of this size (a file may be of any size).
constexpr std::size_t kFileChunkBytes = 4096;

std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

}  // namespace

CTerminal::CTerminal(CTsComm& link, TerminalDisplay& display) : link_(link), display_(display) {}

CTerminal::~CTerminal() {
    while (!Stop()) {
    }
    StopLog();
}

bool CTerminal::BinaryMode() const {
    std::lock_guard lock(displayMutex_);
    return text_.BinaryMode();
}

void CTerminal::SetBinaryMode(bool on) {
    std::lock_guard lock(displayMutex_);
    text_.SetBinaryMode(on);
    display_.Clear();
}

void CTerminal::ClearAll() {
    std::lock_guard lock(displayMutex_);
    text_.Clear();
    display_.Clear();
}

void CTerminal::AppendTerminalText(std::span<const std::uint8_t> bytes, TerminalColour colour) {
    std::lock_guard lock(displayMutex_);
    const TerminalUpdate update = text_.Append(bytes);
    if (update.erase > 0 || !update.text.empty()) display_.Show(update, colour);
}

// --- Receive thread -------------------------------------------------------------------------

bool CTerminal::Start() {
    if (running_.load()) return true;
    platform::ByteStream* port = link_.Port();
    if (!port || !port->IsOpen()) return false;
    if (thread_.joinable()) thread_.join();  // a thread that has ended is still to be joined
    if (!port->EnableCommEvent(platform::kEventAnyCharacter, platform::kStampNever, nullptr, 0))
        return false;
    // Enabling the events discarded pending input, before the thread runs: a purge inside the
    // thread could discard the answer to a command sent right after Start.
    link_.Ui().SetStatusPane(kTerminalStatusPane, kTextTerminalConnected);
    running_ = true;
    threadEnded_.Reset();
    thread_ = std::thread([this] {
        ReceiveLoop();
        threadEnded_.Set();
    });
    return true;
}

bool CTerminal::Stop() {
    if (!thread_.joinable()) return true;
    if (running_.exchange(false)) {
        WaitCursor cursor(link_.Ui());
        link_.Ui().SetStatusPane(kTerminalStatusPane, kTextTerminalDisconnected);
    }
    platform::ByteStream* port = link_.Port();
    if (port) port->InterruptReader();
    const bool ended = threadEnded_.WaitFor(kStopWait);
    if (port) port->DisableCommEvent();
    if (!ended) return false;
    thread_.join();
    return true;
}

void CTerminal::ReceiveLoop() {
    platform::ByteStream& port = *link_.Port();
    std::array<std::uint8_t, kReceiveBytes> buffer{};
    while (running_.load()) {
        std::size_t got = 0;
        if (!port.ReadWait(buffer.data(), buffer.size(), kReceiveWaitMs, &got)) {
            // A line that hung up (adapter pulled, peer gone) fails every read at once: pause
            // before trying again rather than spin.
            std::this_thread::sleep_for(kFailedReadPause);
            continue;
        }
        if (got == 0) continue;
        const std::span<const std::uint8_t> bytes(buffer.data(), got);
        AppendTerminalText(bytes, kReceivedColour);
        LogReceived(bytes);
    }
    port.DisableCommEvent();
}

// --- Sending ----------------------------------------------------------------------------------

void CTerminal::WriteToPort(const TerminalBytes& bytes) {
    platform::ByteStream* port = link_.Port();
    const bool open = port && port->IsOpen();
    if (open && !bytes.empty()) {
        // A failed write is not reported: the person sees that nothing came back.
        std::size_t written = 0;
        port->Write(bytes.data(), bytes.size(), &written);
    }
    if (echo_.load() || !open) AppendTerminalText(bytes, kSentColour);
}

void CTerminal::TypedCharacter(std::uint8_t character) { WriteToPort({character}); }

void CTerminal::TypedText(std::string_view utf8) {
    for (const std::uint8_t byte : Latin1FromUtf8(utf8)) TypedCharacter(byte);
}

bool CTerminal::SendTerminalCommand(std::string_view text) {
    const std::optional<TerminalBytes> bytes = CommandBytes(text, hexCommands_.load());
    if (!bytes) {
        link_.Ui().MessageBox(
            "\"" + WithoutLineEnd(std::string(text)) + "\"" + std::string(kTextTerminalNotHex),
            MessageButtons::kOk);
        return false;
    }
    WriteToPort(*bytes);
    return true;
}

bool CTerminal::SendBreak() {
    platform::ByteStream* port = link_.Port();
    bool ok = port && port->IsOpen();
    if (ok) {
        port->Drain(kBreakDrainMs);
        if (link_.WakeupMethod() == kWakeupHardBreak && port->SupportsBreak()) {
            ok = port->SendBreak(kTerminalBreakMs);
        } else {
            ok = link_.SoftBreak();
        }
    }
    if (!ok) link_.Ui().MessageBox(kTextTerminalBreakFailed, MessageButtons::kOk);
    return ok;
}

void CTerminal::PauseAfterLine() {
    // In slices, so that a window sending the file stays alive and can stop it.
    for (std::uint32_t paused = 0; paused < kCommandFileLinePauseMs && !stopCommandFile_.load();
         paused += kCommandFilePauseSliceMs) {
        display_.Idle();
        link_.SleepMs(kCommandFilePauseSliceMs);
    }
}

bool CTerminal::SendCommandFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    if (!file || std::filesystem::is_directory(path, error)) {
        // The name on a line of its own, the text, then why: missing, a folder, not allowed.
        const std::string why = std::filesystem::is_directory(path, error)
                                    ? "it is a folder"
                                    : std::generic_category().message(errno);
        link_.Ui().MessageBox(
            path.string() + "\r" + std::string(kTextTerminalFileNotFound) + " (" + why + ")",
            MessageButtons::kOk);
        return false;
    }
    const std::string name = path.filename().string();
    if (name.find(kLineFileExtension) != std::string::npos) {
        std::string line;
        stopCommandFile_ = false;
        while (!stopCommandFile_.load() && std::getline(file, line)) {
            SendTerminalCommand(WithoutLineEnd(line) + std::string(kLineEnd));
            PauseAfterLine();
        }
        return true;
    }
    if (BinaryMode()) {
        platform::ByteStream* port = link_.Port();
        std::vector<char> chunk(kFileChunkBytes);
        bool sent = port != nullptr && port->IsOpen();
        while (sent && file) {
            file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const auto got = static_cast<std::size_t>(file.gcount());
            std::size_t written = 0;
            sent = got == 0 || (port->Write(chunk.data(), got, &written) && written == got);
        }
        // A file only partly sent says so: the instrument got a cut command sequence.
        if (!sent)
            link_.Ui().MessageBox(path.string() + std::string(kTextTerminalFileNotSent),
                                  MessageButtons::kOk);
        return sent;
    }
    std::string line;
    std::getline(file, line);
    SendTerminalCommand(WithoutLineEnd(line));
    return true;
}

// --- Log --------------------------------------------------------------------------------------

bool CTerminal::StartLog(const std::filesystem::path& path, bool append) {
    std::lock_guard lock(logMutex_);
    // Written in place, byte by byte as it arrives: a log is read while it grows.
    if (!log_.OpenInPlace(path, append)) {
        link_.Ui().MessageBox(
            std::string(kTextTerminalLogFailed) + "\r" + path.string() + ": " + log_.Reason(),
            MessageButtons::kOk);
        return false;
    }
    return true;
}

void CTerminal::StopLog() {
    std::lock_guard lock(logMutex_);
    log_.Commit();
}

bool CTerminal::Logging() const {
    std::lock_guard lock(logMutex_);
    return log_.IsOpen();
}

void CTerminal::LogReceived(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(logMutex_);
    if (log_.IsOpen() && !log_.Write(bytes.data(), bytes.size())) log_.Commit();
}

}  // namespace hydrel::link
