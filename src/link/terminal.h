#pragma once
// The service terminal on the instrument's port: what the person types goes to the line
// character by character, command lines and command files go out as typed or as hexadecimal
// bytes, and what arrives is shown through the terminal text transformation and, on request,
// logged raw to a file. It uses the link's port directly, past the command protocol, except
// for the break, which wakes the instrument the way the link does.
//
// A receive thread reads the line while the terminal runs; the display is told of every change
// from that thread and from the caller's, one change at a time.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "link/manual_reset_event.h"
#include "link/terminal_command.h"
#include "link/terminal_text.h"
#include "platform/output_file.h"

namespace hydrel::link {

class CTsComm;

// Where the terminal shows its traffic (a text widget, a console).
class TerminalDisplay {
public:
    virtual ~TerminalDisplay() = default;
    // Applies one change at the end of the display in `colour`.
    virtual void Show(const TerminalUpdate& update, TerminalColour colour) = 0;
    // Empties the display.
    virtual void Clear() = 0;
    // Called, on the sending thread, in the pauses between the lines of a command file: a
    // window lets its events run here.
    virtual void Idle() {}
};

inline constexpr std::string_view kTextTerminalBreakFailed =
    "Serial port communication error!\rCheck port number and baud rate.";
inline constexpr std::string_view kTextTerminalFileNotFound = "File not found.";
inline constexpr std::string_view kTextTerminalFileNotSent = "\rThe file was not sent whole.";
inline constexpr std::string_view kTextTerminalLogFailed = "Failed to open file!";
// After the refused line, in quotes.
inline constexpr std::string_view kTextTerminalNotHex =
    "\ris not a line of hexadecimal bytes: nothing was sent.";
inline constexpr std::string_view kTextTerminalConnected = "Connected";
inline constexpr std::string_view kTextTerminalDisconnected = "Disconnected";
// The status pane the terminal writes its state to.
inline constexpr int kTerminalStatusPane = 2;

class CTerminal {
public:
    CTerminal(CTsComm& link, TerminalDisplay& display);
    ~CTerminal();
    CTerminal(const CTerminal&) = delete;
    CTerminal& operator=(const CTerminal&) = delete;

    // --- Settings (take effect at once) -------------------------------------------------------
    bool Echo() const { return echo_.load(); }
    void SetEcho(bool on) { echo_ = on; }
    bool HexCommands() const { return hexCommands_.load(); }
    void SetHexCommands(bool on) { hexCommands_ = on; }
    bool BinaryMode() const;
    // Switching the mode clears the display.
    void SetBinaryMode(bool on);

    // --- Life -----------------------------------------------------------------------------------
    // Starts the receive thread on the link's open port.
    bool Start();
    // Stops it, waiting up to 2 s; false when the thread has not ended yet (ask again).
    bool Stop();
    bool Running() const { return running_.load(); }

    // --- Sending ----------------------------------------------------------------------------
    // A typed character: out to the port when open; shown in the sent colour when echo is on
    // or the port is closed.
    void TypedCharacter(std::uint8_t character);
    // Typed text (UTF-8), character by character as single-byte characters.
    void TypedText(std::string_view utf8);
    // A command line, by the hex-commands setting; no line end is added. A hex line that is not
    // hexadecimal is refused with a message and nothing of it is sent; false then.
    bool SendTerminalCommand(std::string_view text);
    // Lets the line go quiet, then breaks into the instrument (hardware break or soft break by
    // the link's wake-up method). False after the failure message.
    bool SendBreak();
    // A command file: ".txt" files line by line, each with CR LF and a pause; other files in
    // binary mode whole, in text mode their first line. False after "File not found." or when
    // the port took a binary file only in part.
    bool SendCommandFile(const std::filesystem::path& path);
    // Ends a command file being sent after its current line; any thread may ask.
    void StopCommandFile() { stopCommandFile_ = true; }

    // --- Display and log ----------------------------------------------------------------------
    // Shows `bytes` at the end of the display in `colour` (received or sent).
    void AppendTerminalText(std::span<const std::uint8_t> bytes, TerminalColour colour);
    void ClearAll();
    // Logs what arrives, raw, to `path`: continued with `append`, else emptied first. False
    // after "Failed to open file!" with the file and the system's reason.
    bool StartLog(const std::filesystem::path& path, bool append = false);
    void StopLog();
    bool Logging() const;

private:
    void ReceiveLoop();
    void PauseAfterLine();
    void WriteToPort(const TerminalBytes& bytes);
    void LogReceived(std::span<const std::uint8_t> bytes);

    CTsComm& link_;
    TerminalDisplay& display_;
    std::atomic<bool> echo_{false};
    std::atomic<bool> hexCommands_{false};
    std::atomic<bool> stopCommandFile_{false};

    mutable std::mutex displayMutex_;  // the text transformation and the display
    CTerminalText text_;

    mutable std::mutex logMutex_;
    platform::OutputFile log_;

    std::atomic<bool> running_{false};
    std::thread thread_;
    ManualResetEvent threadEnded_;
};

}  // namespace hydrel::link
