// Firmware upgrades against the simulated instrument: files refused before a byte goes out,
// verification by CRC and by read-back, the failures that could cost an instrument (a refused
// boot loader entry, a read-back that differs, a cancel in the middle), the recovery by a
// second run, and the data logger board's image.

#include "link/firmware_upgrade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "data/byte_order.h"
#include "data/crc16.h"
#include "link/link_errors.h"
#include "link/link_test_support.h"

namespace hydrel::link::test {
namespace {

// The expected texts append this to a command failure that points at the connection.
constexpr std::string_view kCheckConnection =
    "\r\rPlease check the serial port connection.\rReducing the configuration baud rate "
    "and/or\rreducing the serial cable length may solve this problem.\rAlso, avoid reading from "
    "a slow storage medium,\rsuch as a floppy drive.";
// The expected texts append this when an upgrade stopped partway; a failure before any transfer,
// such as the refused BL, goes without it.
constexpr std::string_view kNotCompleted =
    "\r\rThe firmware upgrade was not completed.\rPlease try upgrading again.";

// A firmware file in a folder of its own, removed with the object.
class FirmwareFile {
public:
    // Each object gets its own folder, named from the process id and a counter shared by all
    // instances, so two files of the same name do not overwrite each other. The firmware name is
    // kept as given because the upgrade reads prefix and version from it.
    FirmwareFile(const std::string& name, Bytes bytes) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("hydrel_upgrade_" + std::to_string(::getpid()) + "_" + std::to_string(count_++));
        std::filesystem::create_directories(folder_);
        path_ = folder_ / name;
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Removes the folder with the file in it.
    ~FirmwareFile() { std::filesystem::remove_all(folder_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    static inline int count_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

// XOR with i >> 8 changes the pattern from one 256-byte stretch to the next, so whole blocks do
// not repeat the same bytes.
Bytes Image(std::size_t size, std::uint8_t seed) {
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 8));
    return image;
}

// Appends the CRC-16/XMODEM of the bytes from `from` on, low byte first, the order ReadU16 reads
// below.
void AppendCrc(Bytes& bytes, std::size_t from) {
    const std::uint16_t crc = Crc16Xmodem(bytes.data() + from, bytes.size() - from);
    bytes.push_back(static_cast<std::uint8_t>(crc));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// A main image of `imageBytes` and its CRC word.
Bytes MainFile(std::size_t imageBytes, std::uint8_t seed = 7) {
    Bytes bytes = Image(imageBytes, seed);
    AppendCrc(bytes, 0);
    return bytes;
}

// A full main part followed by a logger image of `blocks` blocks and its CRC word.
Bytes FileWithLogger(std::size_t blocks) {
    Bytes bytes = MainFile(kFirmwareImageMax);
    const Bytes logger = Image(blocks * kFirmwareBlockBytes, 99);
    bytes.insert(bytes.end(), logger.begin(), logger.end());
    AppendCrc(bytes, kFirmwareLoggerOffset);
    return bytes;
}

bool Contains(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Connects in command mode on construction and notes how many commands the instrument has logged
// by then. Since and SentSince see only what came after that mark.
struct UpgradeBench : SimBench {
    explicit UpgradeBench(sim::InstrumentOptions options = QuietInstrument(),
                          sim::FaultPlan faults = {})
        : SimBench(std::move(options), std::move(faults)), upgrade(link) {
        ConnectInCommandMode();
        before = Commands().size();
    }
    // Commands the instrument received since the bench connected.
    std::vector<std::string> Since() {
        const auto all = Commands();
        // min keeps the start inside the log even if it is shorter than the mark.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    // The match is by prefix, so a short name such as "BL" also matches any command that begins
    // with those letters.
    bool SentSince(std::string_view command) {
        const auto since = Since();
        return std::any_of(since.begin(), since.end(),
                           [command](const std::string& c) { return c.rfind(command, 0) == 0; });
    }
    // The CRC of the image the simulated instrument holds, compared with the file's stored word or
    // a CRC of the image.
    std::uint16_t InstrumentCrc() {
        return instrument.With([](sim::Instrument& i) { return i.Firmware().Crc(); });
    }
    std::size_t InstrumentImageSize() {
        return instrument.With([](sim::Instrument& i) { return i.Firmware().Size(); });
    }
    protocol::Mode InstrumentMode() {
        return instrument.With([](sim::Instrument& i) { return i.CurrentMode(); });
    }

    CFirmwareUpgrade upgrade;
    std::size_t before = 0;
};

// The instrument's CRC must equal the word stored at kFirmwareImageMax, right after the image. The
// run has to end in command mode, wait for OK and show no message box.
TEST(FirmwareUpgrade, FullImageVerifiedByTheBootLoadersCrc) {
    UpgradeBench bench;
    const Bytes bytes = MainFile(kFirmwareImageMax);
    FirmwareFile file("HYDREL_337.bin", bytes);
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    EXPECT_FALSE(bench.upgrade.VerifiedByReadBack());
    EXPECT_EQ(bench.InstrumentImageSize(), bytes.size());
    EXPECT_EQ(bench.InstrumentCrc(), ReadU16(&bytes[kFirmwareImageMax]));
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand);
    const std::vector<std::string> texts = bench.ui.ProgressTexts();
    for (std::string_view text :
         {"Checking communication..", "Firmware file CRC check...", "Transmitting file...",
          "Instrument firmware CRC check...", "Booting new firmware...", "Formatting recorder...",
          "Successful firmware upgrade!"})
        EXPECT_TRUE(Contains(texts, text)) << text;
    EXPECT_TRUE(bench.ui.WaitedForOk());
    EXPECT_TRUE(bench.ui.MessageTexts().empty());
    // Boot loader in, image, check, boot loader out, erase, production record.
    EXPECT_TRUE(bench.SentSince("BL"));
    EXPECT_TRUE(bench.SentSince("UG"));
    EXPECT_TRUE(bench.SentSince("BU"));
    EXPECT_TRUE(bench.SentSince("FO"));
    EXPECT_TRUE(bench.SentSince("GP"));
}

// With CR refused there is no instrument CRC, so the image is read back with FW and compared. The
// 3 * 4096 + 1000 bytes also cover a last part shorter than a block.
TEST(FirmwareUpgrade, WithoutAnInstrumentCrcTheImageIsReadBackAndCompared) {
    sim::FaultPlan faults;
    faults.refuse = {"CR"};
    UpgradeBench bench(QuietInstrument(), faults);
    const Bytes bytes = MainFile(3 * 4096 + 1000);
    FirmwareFile file("HYDREL_337.bin", bytes);
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    EXPECT_TRUE(bench.upgrade.VerifiedByReadBack());
    EXPECT_TRUE(Contains(bench.ui.ProgressTexts(), "Reading file..."));
    EXPECT_TRUE(Contains(bench.ui.ProgressTexts(), "Comparing files..."));
    EXPECT_TRUE(bench.SentSince("FW"));
    EXPECT_EQ(bench.InstrumentImageSize(), bytes.size());
}

TEST(FirmwareUpgrade, AReadBackThatDiffersFailsBeforeTheNewFirmwareIsBooted) {
    sim::FaultPlan faults;
    faults.refuse = {"CR"};
    faults.corruptFirmwareReadBack = true;
    UpgradeBench bench(QuietInstrument(), faults);
    FirmwareFile file("HYDREL_337.bin", MainFile(2 * 4096 + 500));
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    // The error appears once as a message box with exactly the ErrorText. BU is never sent, so the
    // instrument stays in upgrade mode and the new image is not booted.
    EXPECT_EQ(bench.link.ErrorCode(), 2202u);
    const std::string text = "Command failed! (UpgradeFirmware)\rFile read back differs." +
                             std::string(kCheckConnection) + std::string(kNotCompleted);
    EXPECT_EQ(bench.link.ErrorText(), text);
    EXPECT_EQ(bench.ui.MessageTexts(), std::vector<std::string>{text});
    EXPECT_FALSE(bench.SentSince("BU"));
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kFirmwareUpgrade);
}

TEST(FirmwareUpgrade, AShortReadBackBlockIsReportedAndTheComparisonFails) {
    sim::FaultPlan faults;
    faults.refuse = {"CR"};
    faults.shortFirmwareReadBack = 100;
    UpgradeBench bench(QuietInstrument(), faults);
    // The instrument pauses before its closing acknowledge: the last block's read ends first.
    bench.link.SetCommTimeout(3000);
    bench.link.Port()->SetReadTimeouts(0, 0, 300);
    FirmwareFile file("HYDREL_337.bin", MainFile(3 * 4096));
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    const auto messages = bench.ui.MessageTexts();
    // Two message boxes appear, the read-back timeout first.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "ReadFirmware command timed out.");
    EXPECT_EQ(bench.link.ErrorCode(), 2202u);
    EXPECT_FALSE(bench.SentSince("BU"));
}

// Refusing BL stops the run before any image data goes out. The error names BootLower and carries
// the connection hint without the not-completed line.
TEST(FirmwareUpgrade, ARefusedBootLoaderEntryFailsWithTheInstrumentStillInCommandMode) {
    sim::FaultPlan faults;
    faults.refuse = {"BL"};
    UpgradeBench bench(QuietInstrument(), faults);
    FirmwareFile file("HYDREL_337.bin", MainFile(5000));
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    EXPECT_EQ(bench.link.ErrorCode(), kErrCommandFailed);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (BootLower)" + std::string(kCheckConnection));
    EXPECT_FALSE(bench.SentSince("UG"));
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand);
}

// Files that fail a check: a message, and not a byte to the instrument.
TEST(FirmwareUpgrade, FilesThatFailACheckAreRefusedBeforeAnythingIsSent) {
    Bytes damaged = MainFile(20000);
    damaged[12345] ^= 0x40;
    const struct {
        std::string name;
        Bytes bytes;
        std::string message;  // after the path
        std::uint32_t code;
    } cases[] = {
        {"SWIVO_337.bin", MainFile(5000), "\ris not compatible with the hardware.", 0},
        {"HYDREL_137.bin", MainFile(5000),
         "\ris not compatible with the midlife hardware.\r\rPlease upgrade with a version "
         "that\rstarts with 3.xx or above.",
         0},
        // With the soft break, a prefix that is no known product fails the minimum version.
        {"HYDRELDW_337.bin", MainFile(5000), "\ris not compatible with the hardware.", 0},
        {"HYDREL_338.bin", Bytes{0x01}, "\rInvalid or corrupted file.", kErrCorruptedFile},
        {"HYDREL_339.bin", Cat(MainFile(kFirmwareImageMax), Bytes(100, 0)),
         "\rInvalid or corrupted file.", kErrCorruptedFile},
    };
    // Each case gets a fresh bench; a code of 0 means the error code is not checked.
    for (const auto& c : cases) {
        UpgradeBench bench;
        FirmwareFile file(c.name, c.bytes);
        // Read first so the instrument's CRC can be shown unchanged afterwards.
        const std::uint16_t crc = bench.InstrumentCrc();
        EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << c.name;
        EXPECT_EQ(bench.ui.MessageTexts(),
                  std::vector<std::string>{file.Path().string() + c.message})
            << c.name;
        if (c.code) {
            EXPECT_EQ(bench.link.ErrorCode(), c.code) << c.name;
        }
        // The pause gives anything the link might have sent time to reach the instrument's log
        // before Since is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(bench.Since().empty()) << c.name;
        EXPECT_FALSE(bench.upgrade.SentToInstrument());
        EXPECT_EQ(bench.InstrumentCrc(), crc);
    }
}

// A damaged byte fails the file's own CRC before the progress window opens. The single message box
// repeats ErrorText exactly.
TEST(FirmwareUpgrade, ABadFileCrcIsReportedAsACorruptedFileWithNothingSent) {
    UpgradeBench bench;
    Bytes bytes = MainFile(20000);
    bytes[12345] ^= 0x40;
    FirmwareFile file("HYDREL_337.bin", bytes);
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    EXPECT_EQ(bench.link.ErrorCode(), kErrCorruptedFile);
    EXPECT_EQ(bench.link.ErrorText(), "CRC checksum differs!\rInvalid or corrupted file.");
    EXPECT_EQ(bench.ui.MessageTexts(), std::vector<std::string>{bench.link.ErrorText()});
    EXPECT_FALSE(bench.ui.ProgressShown());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(bench.Since().empty());  // not even a break
}

// A flipped byte in the logger image alone is enough to refuse the file.
TEST(FirmwareUpgrade, ABadLoggerImageCrcIsRefusedToo) {
    UpgradeBench bench;
    Bytes bytes = FileWithLogger(2);
    bytes[kFirmwareLoggerOffset + 10] ^= 0x01;
    FirmwareFile file("HYDREL_337.bin", bytes);
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    EXPECT_EQ(bench.link.ErrorCode(), kErrCorruptedFile);
    EXPECT_TRUE(bench.Since().empty());
}

// Presses Cancel once the transfer has sent `blocks` blocks (with kAtOnce, at the first look).
class CancellingUi final : public UserInterface {
public:
    CancellingUi(ScriptedUserInterface& inner, int blocks) : inner_(inner), blocks_(blocks) {}
    MessageAnswer MessageBox(std::string_view text, MessageButtons buttons) override {
        return inner_.MessageBox(text, buttons);
    }
    void ShowProgress(std::string_view text) override { inner_.ShowProgress(text); }
    bool ProgressShown() const override { return inner_.ProgressShown(); }
    void SetProgressText(std::string_view text) override {
        transmitting_ = text == "Transmitting file...";
        inner_.SetProgressText(text);
    }
    void SetProgressRange(int lower, int upper) override { inner_.SetProgressRange(lower, upper); }
    void SetProgressStep(int step) override { inner_.SetProgressStep(step); }
    void SetProgressPosition(int position) override { inner_.SetProgressPosition(position); }
    int ProgressPosition() const override { return inner_.ProgressPosition(); }
    void StepProgress() override {
        if (transmitting_) ++steps_;
        inner_.StepProgress();
    }
    void FillProgress() override { inner_.FillProgress(); }
    static constexpr int kAtOnce = -1;
    bool CancelPressed() override {
        // True only while the count equals blocks_; after the next step it turns false again.
        return blocks_ == kAtOnce || (transmitting_ && steps_ == blocks_);
    }
    void WaitForOk() override { inner_.WaitForOk(); }
    void CloseProgress() override { inner_.CloseProgress(); }
    void SetWaitCursor(bool on) override { inner_.SetWaitCursor(on); }
    void SetStatusPane(int pane, std::string_view text) override {
        inner_.SetStatusPane(pane, text);
    }

private:
    ScriptedUserInterface& inner_;
    int blocks_;
    bool transmitting_ = false;
    int steps_ = 0;
};

// Cancel comes after 10 transmitted blocks and is confirmed. The run fails with code 2186, the
// Cancelled flag is set, and the instrument is left outside command mode.
TEST(FirmwareUpgrade, ACancelMidTransferLeavesAnInstrumentTheNextRunRecovers) {
    UpgradeBench bench;
    const Bytes bytes = MainFile(kFirmwareImageMax);
    FirmwareFile file("HYDREL_337.bin", bytes);
    CancellingUi cancelling(bench.ui, 10);
    bench.link.SetUserInterface(&cancelling);
    bench.ui.Answer(MessageAnswer::kYes);  // the person means it
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    EXPECT_EQ(bench.link.ErrorCode(), 2186u);
    EXPECT_TRUE(bench.link.Cancelled());
    const std::string text = "Firmware upgrade cancelled by user." + std::string(kNotCompleted);
    EXPECT_EQ(bench.ui.MessageTexts(),
              (std::vector<std::string>{std::string(kTextConfirmUpgradeCancel), text}));
    EXPECT_NE(bench.InstrumentMode(), protocol::Mode::kCommand);

    // A new connection finds the boot loader, and the upgrade run again completes.
    bench.link.SetUserInterface(&bench.ui);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the boot loader gives up
    bench.link.Disconnect();
    // After a disconnect, Connect(false) finds the instrument in upgrade mode. A second run then
    // completes, and the instrument is back in command mode with the new CRC.
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    ASSERT_EQ(bench.link.Mode(), kModeFirmwareUpgrade);
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    EXPECT_EQ(bench.InstrumentCrc(), ReadU16(&bytes[kFirmwareImageMax]));
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand);
}

// The checks that need no instrument, made before anyone is asked to give up the recorder.
TEST(FirmwareFileProblem, NamesTheFileAndWhatIsWrongWithIt) {
    // The expected text is the path, a carriage return and the reason; an empty string means the
    // file passed. A one-byte file is invalid, and a CRC mismatch gives both reason lines.
    EXPECT_EQ(FirmwareFileProblem("/nonexistent/HYDREL_337.bin"),
              "/nonexistent/HYDREL_337.bin\rFile not found.");
    const FirmwareFile tooShort("HYDREL_337.bin", Bytes{0x12});
    EXPECT_EQ(FirmwareFileProblem(tooShort.Path()),
              tooShort.Path().string() + "\rInvalid or corrupted file.");
    Bytes damaged = MainFile(3 * 4096 + 1000);
    damaged[10] ^= 0x01;
    const FirmwareFile bad("HYDREL_337.bin", damaged);
    EXPECT_EQ(FirmwareFileProblem(bad.Path()),
              bad.Path().string() + "\rCRC checksum differs!\rInvalid or corrupted file.");
    const FirmwareFile good("HYDREL_337.bin", MainFile(3 * 4096 + 1000));
    EXPECT_EQ(FirmwareFileProblem(good.Path()), "");
}

// With kAtOnce the cancel is seen at the first poll, during the file checks. No confirmation is
// asked, as the single message shows, and nothing reaches the instrument.
TEST(FirmwareUpgrade, ACancelDuringTheChecksEndsItBeforeAnythingIsSent) {
    UpgradeBench bench;
    FirmwareFile file("HYDREL_337.bin", MainFile(kFirmwareImageMax));
    CancellingUi cancelling(bench.ui, CancellingUi::kAtOnce);
    bench.link.SetUserInterface(&cancelling);
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    EXPECT_EQ(bench.link.ErrorCode(), 2186u);
    EXPECT_EQ(bench.ui.MessageTexts(),
              std::vector<std::string>{"Firmware upgrade cancelled by user."});
    EXPECT_TRUE(bench.Since().empty());
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand);
}

// Answering no to the confirmation lets the transfer run on to a booted image with the new CRC.
TEST(FirmwareUpgrade, ACancelThePersonTakesBackLetsTheTransferFinish) {
    UpgradeBench bench;
    const Bytes bytes = MainFile(kFirmwareImageMax);
    FirmwareFile file("HYDREL_337.bin", bytes);
    CancellingUi cancelling(bench.ui, 10);
    bench.link.SetUserInterface(&cancelling);
    bench.ui.Answer(MessageAnswer::kNo);
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    EXPECT_EQ(bench.ui.MessageTexts().front(), kTextConfirmUpgradeCancel);
    EXPECT_EQ(bench.InstrumentCrc(), ReadU16(&bytes[kFirmwareImageMax]));
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand);
}

// Two whole blocks with no CRC word bring up an OK/Cancel question. With no answer queued the run
// stops and sends nothing; with OK it goes ahead.
TEST(FirmwareUpgrade, AFileWithoutCrcIsSentOnlyWhenThePersonAgrees) {
    {
        UpgradeBench bench;
        FirmwareFile file("HYDREL_337.bin", Image(2 * 4096, 3));
        EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
        ASSERT_EQ(bench.ui.Messages().size(), 1u);
        EXPECT_EQ(bench.ui.Messages()[0].buttons, MessageButtons::kOkCancel);
        EXPECT_TRUE(bench.Since().empty());
    }
    UpgradeBench bench;
    const Bytes bytes = Image(2 * 4096, 3);
    FirmwareFile file("HYDREL_337.bin", bytes);
    bench.ui.Answer(MessageAnswer::kOk);
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    // The instrument's CRC covers the whole image, as the file's reference does.
    EXPECT_EQ(bench.InstrumentCrc(), Crc16Xmodem(bytes.data(), bytes.size()));
}

// With checks off, the Swivo file on the Hydrel bench is not refused outright. Instead a Yes/No
// box names both products, and with no yes queued nothing is sent.
TEST(FirmwareUpgrade, WithTheChecksOffThePersonConfirmsTheFile) {
    UpgradeBench bench;
    bench.upgrade.SetVersionChecksOff(true);
    FirmwareFile file("SWIVO_337.bin", MainFile(5000));
    EXPECT_FALSE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    ASSERT_EQ(bench.ui.Messages().size(), 1u);
    EXPECT_EQ(bench.ui.Messages()[0].buttons, MessageButtons::kYesNo);
    EXPECT_NE(bench.ui.Messages()[0].text.find("SWIVO"), std::string::npos);
    EXPECT_NE(bench.ui.Messages()[0].text.find("Hydrel"), std::string::npos);
    EXPECT_TRUE(bench.Since().empty());
}

// The simulated instrument also has the data logger board.
sim::InstrumentOptions WithLogger() {
    sim::InstrumentOptions options = QuietInstrument();
    options.sdLogger = true;
    return options;
}

TEST(FirmwareUpgrade, TheLoggerImageFollowsTheMainImage) {
    UpgradeBench bench(WithLogger());
    FirmwareFile file("HYDREL_337.bin", FileWithLogger(3));
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    // The logger boots once after its image, and every MarBix step shows in the progress texts.
    EXPECT_EQ(bench.instrument.With([](sim::Instrument& i) { return i.Logger().BootCount(); }), 1u);
    for (std::string_view text : {"Starting MarBix FW upgrade...", "Transmitting MarBix file...",
                                  "Booting new MarBix firmware...", "Successful firmware upgrade!"})
        EXPECT_TRUE(Contains(bench.ui.ProgressTexts(), text)) << text;
    EXPECT_TRUE(bench.ui.MessageTexts().empty());
}

TEST(FirmwareUpgrade, AReadBackOfAFileWithLoggerImageComparesTheMainPart) {
    sim::FaultPlan faults;
    faults.refuse = {"CR"};
    UpgradeBench bench(WithLogger(), faults);
    FirmwareFile file("HYDREL_337.bin", FileWithLogger(1));
    ASSERT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600)) << bench.link.ErrorText();
    // The extra logger bytes in the file do not upset the read-back comparison.
    EXPECT_TRUE(bench.upgrade.VerifiedByReadBack());
}

TEST(FirmwareUpgrade, ALoggerThatNeverEntersItsUpgradeModeIsGivenUp) {
    sim::FaultPlan faults;
    faults.loggerStuck = true;
    UpgradeBench bench(WithLogger(), faults);
    FirmwareFile file("HYDREL_337.bin", FileWithLogger(1));
    // The main image is in; the logger's failure is reported but does not undo that.
    EXPECT_TRUE(bench.upgrade.UpgradeFirmware(file.Path(), 9600));
    EXPECT_EQ(bench.ui.MessageTexts(),
              std::vector<std::string>{
                  "Command failed! (Unable to enter MarBix firmware upgrade mode.)"});
    const auto since = bench.Since();
    // Two commands starting with IN go out before the logger is given up.
    EXPECT_EQ(std::count_if(since.begin(), since.end(),
                            [](const std::string& c) { return c.rfind("IN", 0) == 0; }),
              2);
}

TEST(FirmwareUpgrade, ALoggerStateOtherThanRunningOrUpgradeFailsAtOnce) {
    PeerBench bench;
    bench.link.SetConnected(true);
    // The peer answers only what is scripted: BR55 and TS with two bytes get an acknowledge, and
    // RR gets a two-byte state and then an acknowledge.
    bench.peer.On(B("BR55"), Ack());
    bench.peer.On(Cat(B("TS"), Bytes{3, 0}), Ack());
    bench.peer.On(Cat(B("RR"), Bytes{0, 0}), Cat(Bytes{0x33, 0x00}, Ack()));
    bench.peer.Start();
    FirmwareFile file("HYDREL_337.bin", FileWithLogger(1));
    CFirmwareFile firmware;
    ASSERT_TRUE(firmware.Open(file.Path()));
    CFirmwareUpgrade upgrade(bench.link);
    // Called directly on an opened file at kFirmwareLoggerOffset. With that state it stops before
    // IN or UG and shows its error once.
    EXPECT_FALSE(upgrade.UpgradeLoggerFirmware(firmware, kFirmwareLoggerOffset, 9600));
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (Unable to enter MarBix firmware upgrade mode.)");
    EXPECT_EQ(bench.ui.MessageTexts(), std::vector<std::string>{bench.link.ErrorText()});
    EXPECT_EQ(bench.peer.Count("IN"), 0);
    EXPECT_EQ(bench.peer.Count("UG"), 0);
    EXPECT_EQ(bench.peer.Count("K7!ZQB"), 1);  // the wake-up after the failure
}

}  // namespace
}  // namespace hydrel::link::test
