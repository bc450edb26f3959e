// Configuration > Firmware Upgrade... through the document against the simulated instrument:
// the file chosen, checked whole and warned about, the upgrade itself, and what the person is
// told when it is refused, declined or cancelled.

#include "link/firmware_upgrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "app/doc_bench.h"
#include "data/crc16.h"

namespace hydrel::app::test {
namespace {

using link::MessageAnswer;
using link::test::Bytes;

constexpr std::string_view kEraseWarning =
    "Please be aware that all data on the recorder\rwill be erased when upgrading "
    "firmware.\r\rPress Cancel to abort.";

// A main image of `imageBytes` followed by its CRC word (or a wrong one).
Bytes FirmwareImage(std::size_t imageBytes, bool goodCrc = true) {
    Bytes bytes(imageBytes);
    for (std::size_t i = 0; i < imageBytes; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) ^ (i >> 8));
    std::uint16_t crc = Crc16Xmodem(bytes.data(), bytes.size());
    if (!goodCrc) crc ^= 0x5A5A;
    bytes.push_back(static_cast<std::uint8_t>(crc));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

std::string WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

struct UpgradeBench : DocBench {
    explicit UpgradeBench(sim::FaultPlan faults = {})
        : DocBench(QuietInstrument(), {}, std::move(faults)) {
        // The transfer at the line's own rate: no rate switch, whose searches cost seconds.
        doc->Settings().highBaudRate = doc->Settings().baudRate;
    }
    std::size_t InstrumentImageSize() {
        return instrument.With([](sim::Instrument& i) { return i.Firmware().Size(); });
    }
    protocol::Mode InstrumentMode() {
        return instrument.With([](sim::Instrument& i) { return i.CurrentMode(); });
    }
};

TEST(FirmwareUpgradeCommand, TheChosenFileIsSentAfterTheEraseWarning) {
    UpgradeBench bench;
    const Bytes image = FirmwareImage(2 * 4096 + 300);
    bench.ui.ChooseNext(WriteFile(bench.folder.Path() / "HYDREL_337.bin", image));
    bench.ui.Answer(MessageAnswer::kOk);
    ASSERT_TRUE(bench.doc->OnFirmwareUpgrade()) << bench.doc->Link().ErrorText();
    ASSERT_EQ(bench.ui.FileRequests().size(), 1u);
    EXPECT_EQ(bench.ui.FileRequests()[0].title, "Firmware Upgrade");
    EXPECT_EQ(bench.ui.FileRequests()[0].filter,
              "Binary Files (*.bin) | *.bin; | All Files (*.*) | *.*; ||");
    EXPECT_EQ(bench.Messages(), std::vector<std::string>{std::string(kEraseWarning)});
    EXPECT_EQ(bench.InstrumentImageSize(), image.size());
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand);
    EXPECT_TRUE(bench.ui.WaitedForOk());
    // The port is let go at the document's rate.
    EXPECT_FALSE(bench.doc->Link().PortOpen());
    EXPECT_EQ(bench.doc->Link().BaudRate(),
              static_cast<std::uint32_t>(bench.doc->Settings().baudRate));
}

// The image goes over at the upgrade rate, faster than the port's: afterwards the instrument
// and the port are back at the stored rate, after a success as after a failure that leaves the
// instrument in command mode. The new firmware starts at the stored rate, so the link finds it
// there without a baud search.
TEST(FirmwareUpgradeCommand, BothEndsAreBackAtTheStoredRateAfterAnUpgradeAtAnotherRate) {
    const struct {
        const char* what;
        std::set<std::string> refused;
        bool upgraded;
    } cases[] = {
        {"upgraded", {}, true},
        {"boot loader refused", {"BL"}, false},
    };
    for (const auto& c : cases) {
        sim::FaultPlan faults;
        faults.refuse = c.refused;
        UpgradeBench bench(faults);
        const std::uint32_t stored = 9600;
        bench.doc->Settings().baudRate = static_cast<int>(stored);
        bench.doc->Settings().highBaudRate = 38400;
        ASSERT_EQ(bench.doc->FirmwareUpgradeRate(), 38400u) << c.what;
        bench.doc->Settings().baudSearch = 0;
        bench.doc->Link().SetBaudSearch(false);
        bench.ui.ChooseNext(WriteFile(bench.folder.Path() / "HYDREL_337.bin", FirmwareImage(5000)));
        bench.ui.Answer(MessageAnswer::kOk);
        EXPECT_EQ(bench.doc->OnFirmwareUpgrade(), c.upgraded) << c.what;
        // The rate was switched for the transfer ...
        EXPECT_TRUE(bench.Sent("BR")) << c.what;
        // ... and both ends are back where they were.
        EXPECT_EQ(bench.instrument.With([](sim::Instrument& i) { return i.BaudRate(); }), stored)
            << c.what;
        EXPECT_EQ(bench.instrument.With([](sim::Instrument& i) { return i.StoredBaudRate(); }),
                  stored)
            << c.what;
        EXPECT_EQ(bench.doc->Link().BaudRate(), stored) << c.what;
        EXPECT_FALSE(bench.doc->Link().PortOpen()) << c.what;
        EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kCommand) << c.what;
    }
}

// Files that cannot be sent whole: named with the reason, no question, nothing sent.
TEST(FirmwareUpgradeCommand, AFileThatFailsItsChecksIsRefusedBeforeTheWarning) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"wrong CRC word", FirmwareImage(5000, false)},
        {"shorter than a CRC word", Bytes{0x01}},
    };
    for (const Case& c : cases) {
        UpgradeBench bench;
        const std::string path = WriteFile(bench.folder.Path() / "HYDREL_337.bin", c.bytes);
        bench.ui.ChooseNext(path);
        bench.ui.Answer(MessageAnswer::kOk);
        EXPECT_FALSE(bench.doc->OnFirmwareUpgrade()) << c.what;
        const std::vector<std::string> messages = bench.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0], link::FirmwareFileProblem(path)) << c.what;
        EXPECT_EQ(messages[0].rfind(path, 0), 0u) << c.what;
        EXPECT_TRUE(bench.Commands().empty()) << c.what;
    }
}

TEST(FirmwareUpgradeCommand, CancellingTheWarningOrTheFileDialogSendsNothing) {
    UpgradeBench bench;
    bench.ui.ChooseNext(std::nullopt);
    EXPECT_FALSE(bench.doc->OnFirmwareUpgrade());
    EXPECT_TRUE(bench.Messages().empty());
    bench.ui.ChooseNext(WriteFile(bench.folder.Path() / "HYDREL_337.bin", FirmwareImage(5000)));
    bench.ui.Answer(MessageAnswer::kCancel);
    EXPECT_FALSE(bench.doc->OnFirmwareUpgrade());
    EXPECT_EQ(bench.Messages(), std::vector<std::string>{std::string(kEraseWarning)});
    EXPECT_TRUE(bench.Commands().empty());
}

// Presses Cancel whenever `when` holds; everything else goes to the scripted person.
class CancellingUi final : public link::UserInterface {
public:
    CancellingUi(link::UserInterface& inner, std::function<bool()> when)
        : inner_(inner), when_(std::move(when)) {}
    MessageAnswer MessageBox(std::string_view text, link::MessageButtons buttons) override {
        return inner_.MessageBox(text, buttons);
    }
    void ShowProgress(std::string_view text) override { inner_.ShowProgress(text); }
    bool ProgressShown() const override { return inner_.ProgressShown(); }
    void SetProgressText(std::string_view text) override { inner_.SetProgressText(text); }
    void SetProgressRange(int lower, int upper) override { inner_.SetProgressRange(lower, upper); }
    void SetProgressStep(int step) override { inner_.SetProgressStep(step); }
    void SetProgressPosition(int position) override { inner_.SetProgressPosition(position); }
    int ProgressPosition() const override { return inner_.ProgressPosition(); }
    void StepProgress() override { inner_.StepProgress(); }
    void FillProgress() override { inner_.FillProgress(); }
    bool CancelPressed() override { return when_(); }
    void WaitForOk() override { inner_.WaitForOk(); }
    void CloseProgress() override { inner_.CloseProgress(); }
    void SetWaitCursor(bool on) override { inner_.SetWaitCursor(on); }
    void SetStatusPane(int pane, std::string_view text) override {
        inner_.SetStatusPane(pane, text);
    }

private:
    link::UserInterface& inner_;
    std::function<bool()> when_;
};

// Cancel pressed at a moment of the upgrade and confirmed: the last message says what became
// of the instrument (it waits in its boot loader), and the port is let go at the document's
// rate.
enum class CancelMoment { kEnteringBootLoader, kDuringTransfer };

void ExpectCancelReport(CancelMoment moment, std::string_view expected) {
    sim::FaultPlan faults;
    // The boot loader's acknowledge comes late: Cancel is looked at while it is awaited.
    faults.commandDelayMs["BL"] = 300;
    UpgradeBench bench(faults);
    CancellingUi cancelling(bench.ui, [&bench, moment] {
        return bench.Sent(moment == CancelMoment::kDuringTransfer ? "UG" : "BL");
    });
    bench.doc->Link().SetUserInterface(&cancelling);
    bench.ui.ChooseNext(
        WriteFile(bench.folder.Path() / "HYDREL_337.bin", FirmwareImage(3 * 4096 + 100)));
    bench.ui.Answer(MessageAnswer::kOk);   // the erase warning
    bench.ui.Answer(MessageAnswer::kYes);  // "Are you sure you want to Cancel?"
    EXPECT_FALSE(bench.doc->OnFirmwareUpgrade());
    const std::vector<std::string> messages = bench.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(expected), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find(link::kTextUpgradeNotCompleted), std::string::npos)
        << messages.back();
    EXPECT_EQ(bench.InstrumentMode(), protocol::Mode::kFirmwareUpgrade);
    EXPECT_FALSE(bench.doc->Link().PortOpen());
    EXPECT_EQ(bench.doc->Link().BaudRate(),
              static_cast<std::uint32_t>(bench.doc->Settings().baudRate));
}

TEST(FirmwareUpgradeCommand, ACancelDuringTheTransferSaysTheUpgradeIsNotCompleted) {
    ExpectCancelReport(CancelMoment::kDuringTransfer, "Firmware upgrade cancelled by user.");
}

// The instrument may have taken "BL" before Cancel was seen: it is then in its boot loader.
TEST(FirmwareUpgradeCommand, ACancelWhileEnteringTheBootLoaderSaysTheUpgradeIsNotCompleted) {
    ExpectCancelReport(CancelMoment::kEnteringBootLoader, "Command failed! (BootLower)");
}

}  // namespace
}  // namespace hydrel::app::test
