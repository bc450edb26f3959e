// The terminal on a line: what goes out for typed keys, command lines and command files, what
// the display shows of the answers, the raw log and the break.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "link/link_test_support.h"
#include "link/terminal.h"

namespace hydrel::link::test {
namespace {

// Collects each update the terminal shows together with its colour. It is guarded by a mutex
// because tests read it while updates may still arrive.
class RecordingDisplay final : public TerminalDisplay {
public:
    void Show(const TerminalUpdate& update, TerminalColour colour) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({update, colour});
    }
    // Clearing the display also empties the collected record.
    void Clear() override {
        std::lock_guard lock(mutex_);
        shown_.clear();
    }
    // The text shown in `colour`, all updates joined.
    std::string Text(TerminalColour colour) {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const auto& [update, c] : shown_)
            if (c == colour) text += update.text;
        return text;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<TerminalUpdate, TerminalColour>> shown_;
};

// Polls up to 200 times at 10 ms, about two seconds in all. It returns a final check, so success
// on the last wait still counts.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

struct TerminalBench : PeerBench {
    // The terminal is bound to the bench's link and the recording display.
    TerminalBench() : terminal(link, display) {}
    RecordingDisplay display;
    CTerminal terminal;
};

TEST(TerminalSession, CommandLinesGoOutAsTextOrHexAndAnswersAreShown) {
    TerminalBench bench;
    bench.peer.On(B("II"), Ack());
    bench.peer.Start();
    ASSERT_TRUE(bench.terminal.Start());
    // Start reports the connection in status pane 2, and Stop later reports the disconnect there.
    EXPECT_EQ(bench.ui.StatusPane(2), "Connected");
    // The lower-case command goes out upper case, and the peer's two-byte answer appears in the
    // received colour.
    bench.terminal.SendTerminalCommand("ii");
    ASSERT_TRUE(WaitFor([&] { return bench.display.Text(kReceivedColour) == "\xC2\xB6\xC2\xB6"; }));
    bench.terminal.SetHexCommands(true);
    // In hex mode, a line with any character that is not a hex digit or blank is rejected before
    // sending. The peer therefore still holds only the first command.
    EXPECT_FALSE(bench.terminal.SendTerminalCommand("zz 1g"));  // refused whole
    ASSERT_FALSE(bench.ui.MessageTexts().empty());
    EXPECT_EQ(bench.ui.MessageTexts().back(),
              "\"zz 1g\"\ris not a line of hexadecimal bytes: nothing was sent.");
    EXPECT_TRUE(bench.terminal.SendTerminalCommand("a5 0F 3"));
    ASSERT_TRUE(WaitFor([&] { return bench.peer.Received().size() == 5; }));
    // The peer has the earlier text command followed by the three hex bytes, with the odd last
    // digit sent as a byte of its own.
    EXPECT_EQ(bench.peer.Received(), (Bytes{'I', 'I', 0xA5, 0x0F, 0x03}));
    EXPECT_EQ(bench.display.Text(kSentColour), "");  // echo is off
    EXPECT_TRUE(bench.terminal.Stop());
    EXPECT_EQ(bench.ui.StatusPane(2), "Disconnected");
}

TEST(TerminalSession, EchoShowsTypedKeysInTheSentColour) {
    TerminalBench bench;
    bench.peer.Start();
    bench.terminal.SetEcho(true);
    // Echo shows the carriage return as a line end, while the peer gets the typed bytes unchanged
    // and not upper-cased.
    bench.terminal.TypedText("mc\r");
    EXPECT_EQ(bench.display.Text(kSentColour), "mc\n");
    ASSERT_TRUE(WaitFor([&] { return bench.peer.Received().size() == 3; }));
    EXPECT_EQ(bench.peer.Received(), B("mc\r"));  // typed keys go out as typed
}

TEST(TerminalSession, TheLogHoldsTheReceivedBytesRaw) {
    TerminalBench bench;
    const Bytes answer{'O', 'K', 0x06, 0x15, '\r', '\n'};
    bench.peer.On(B("X"), answer);
    bench.peer.Start();
    // A per-process name keeps concurrent test runs from sharing the file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("hydrel_terminal_" + std::to_string(::getpid()) + ".log");
    ASSERT_TRUE(bench.terminal.StartLog(path));
    ASSERT_TRUE(bench.terminal.Start());
    // Waiting until something is shown makes sure the answer has arrived before the log is closed.
    bench.terminal.TypedCharacter('X');
    ASSERT_TRUE(WaitFor([&] { return !bench.display.Text(kReceivedColour).empty(); }));
    EXPECT_TRUE(bench.terminal.Stop());
    bench.terminal.StopLog();
    std::ifstream log(path, std::ios::binary);
    const Bytes logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The log holds the answer byte for byte, including the control bytes that the display
    // translates.
    EXPECT_EQ(logged, answer);
    std::filesystem::remove(path);
}

TEST(TerminalSession, TextCommandFilesGoOutLineByLineWithLineEnds) {
    TerminalBench bench;
    bench.peer.Start();
    const auto path = std::filesystem::temp_directory_path() /
                      ("hydrel_terminal_" + std::to_string(::getpid()) + ".txt");
    // The file mixes line ends, yet each line goes out upper-cased and ended with CR LF: 4 bytes
    // each, 8 in all.
    std::ofstream(path) << "ii\nmc\r\n";
    ASSERT_TRUE(bench.terminal.SendCommandFile(path));
    ASSERT_TRUE(WaitFor([&] { return bench.peer.Received().size() == 8; }));
    EXPECT_EQ(bench.peer.Received(), B("II\r\nMC\r\n"));
    std::filesystem::remove(path);
    // With the file removed, sending fails. The message box shows the path, a carriage return, and
    // then the reason.
    EXPECT_FALSE(bench.terminal.SendCommandFile(path));
    // The name on its own line, the text, and why.
    EXPECT_EQ(
        bench.ui.MessageTexts(),
        std::vector<std::string>{path.string() + "\rFile not found. (No such file or directory)"});
    const auto folder = path.parent_path();
    // A folder is refused the same way, with its own reason.
    EXPECT_FALSE(bench.terminal.SendCommandFile(folder));
    EXPECT_EQ(bench.ui.MessageTexts().back(),
              folder.string() + "\rFile not found. (it is a folder)");
}

TEST(TerminalSession, BinaryCommandFilesGoOutWholeOrSaySo) {
    TerminalBench bench;
    bench.peer.Start();
    // Binary mode sends the file's bytes unchanged, without line handling.
    bench.terminal.SetBinaryMode(true);
    const auto path = std::filesystem::temp_directory_path() /
                      ("hydrel_terminal_" + std::to_string(::getpid()) + ".bin");
    Bytes image(10000);
    // Since 7 shares no factor with 256, i * 7 covers every byte value within the 10000 bytes.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    ASSERT_TRUE(bench.terminal.SendCommandFile(path));
    ASSERT_TRUE(WaitFor([&] { return bench.peer.Received().size() == image.size(); }));
    EXPECT_EQ(bench.peer.Received(), image);
    // A line that is gone takes nothing: the file is reported as not sent.
    bench.link.Port()->Close();
    EXPECT_FALSE(bench.terminal.SendCommandFile(path));
    EXPECT_EQ(bench.ui.MessageTexts(),
              std::vector<std::string>{path.string() + "\rThe file was not sent whole."});
    std::filesystem::remove(path);
}

TEST(TerminalSession, TheBreakFollowsTheLinksWakeupMethod) {
    TerminalBench bench;
    bench.peer.Start();
    bench.link.SetWakeupMethod(kWakeupSoftBreak);
    // With the soft-break method, the break goes out as text that the peer sees exactly once for
    // each of the two strings checked.
    ASSERT_TRUE(bench.terminal.SendBreak());
    ASSERT_TRUE(WaitFor([&] { return bench.peer.Count("K7!ZQB") == 1; }));
    EXPECT_EQ(bench.peer.Count("@@@@@@"), 1);
}

}  // namespace
}  // namespace hydrel::link::test
