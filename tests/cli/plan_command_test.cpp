// hydrel-cli plan end to end: files written, texts printed, exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "config/deployment_file.h"
#include "config/plan_fields.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

// Exit code and everything written to the two streams by one in-process run.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Decimal comma and digit grouping, as many users' locales have them.
struct CommaNumbers : std::numpunct<char> {
    // A comma as the decimal point, a dot as the thousands separator, groups of three: 1234.5
    // would stream as "1.234,5".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Runs the command in process with both streams set to the comma locale. The outputs checked later
// contain "0.5", "9.7586" and "3474u"-style plain numbers, so the command must write its numbers
// without the stream's locale. The locale takes ownership of the facet it is given.
Outcome RunCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const std::locale comma(std::locale::classic(), new CommaNumbers);
    out.imbue(comma);
    err.imbue(comma);
    Streams io{out, err};
    const int code = Run(args, io);
    return {code, out.str(), err.str()};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class PlanCommand : public ::testing::Test {
protected:
    // One folder per test name, cleared first; every test works on `plan.dep` inside it.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel_plan_cli_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "plan.dep").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The plan file as a byte string, empty when it cannot be read; tests compare it before and
    // after a command to prove nothing was written.
    std::string Bytes() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(PlanCommand, HelpDocumentsEverySetting) {
    const Outcome help = RunCli({"plan", "--help"});
    EXPECT_EQ(help.code, kExitOk);
    // Every field's name, range and label must appear in the help text.
    for (const PlanField& field : PlanFields()) {
        EXPECT_TRUE(Contains(help.out, std::string(field.name))) << field.name;
        EXPECT_TRUE(Contains(help.out, std::string(field.range))) << field.name;
        EXPECT_TRUE(Contains(help.out, std::string(field.label))) << field.name;
    }
    // The top-level help must also list the `plan` command.
    EXPECT_TRUE(Contains(RunCli({"--help"}).out, "plan"));
}

TEST_F(PlanCommand, NewWritesTheDefaultPlanAndShowPrintsItWithThePageLabels) {
    const Outcome created = RunCli({"plan", "new", file_, "name=DEEP01"});
    ASSERT_EQ(created.code, kExitOk) << created.err;
    // The size of a deployment file written by `plan new`.
    EXPECT_EQ(Bytes().size(), 3474u);
    EXPECT_TRUE(Contains(created.out, "battery utilization 19 % of capacity"));

    const Outcome shown = RunCli({"plan", "show", file_});
    EXPECT_EQ(shown.code, kExitOk) << shown.err;
    // Labels padded to a common column, as on the planning pages. "720:00" minutes matches the
    // 43200-second diagnostics interval in the JSON test: 43200 / 60 = 720.
    for (const char* line :
         {"Measurement interval (s):", "Blanking dist. (m):                      0.5 ",
          "Battery utilization (% of capacity):     19",
          "Memory required (MB):                    0.2",
          "Vertical vel. prec. (cm/s):              1.4",
          "Horizont. vel. prec. (cm/s):             0.9",
          "Energy (Wh):                             9.7586",
          "Transmit length (T1):                    125 (75 cm)",
          "Blanking dist. (T2):                     55 (50 cm)",
          "Receive length (T3):                     32",
          "Ping interval (T4):                      437",
          "Burst interval (T5):                     512",
          "Number of Pings:                         1",
          "Measurement load (%):                    4",
          "Interval (min):                          720:00",
          "Name:                                    DEEP01", "Validation: valid"}) {
        EXPECT_TRUE(Contains(shown.out, line)) << line << "\n" << shown.out;
    }
}

// Despite the comma locale, the JSON numbers use a decimal point.
TEST_F(PlanCommand, JsonCarriesTheSameNumbersWithADecimalPoint) {
    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    const Outcome json = RunCli({"plan", "show", file_, "--json"});
    EXPECT_EQ(json.code, kExitOk);
    for (const char* part :
         {"\"measurement-interval\": 600,", "\"blanking\": 0.5,",
          "\"diagnostics-interval\": 43200,", "\"coordinate-system\": \"enu\"", "\"t1\": 125,",
          "\"level\": \"valid\"", "\"battery-utilization-percent\": 19,",
          "\"memory-required-mb\": 0.2,", "\"energy-wh\": 9.7586", "\"notices\": []"}) {
        EXPECT_TRUE(Contains(json.out, part)) << part << "\n" << json.out;
    }
}

TEST_F(PlanCommand, JsonDocumentKeepsItsMembersInOrder) {
    ASSERT_EQ(RunCli({"plan", "new", file_, "imm=on"}).code, kExitOk);
    const Outcome json = RunCli({"plan", "show", file_, "--json"});
    ASSERT_EQ(json.code, kExitOk);
    // An ordered JSON object keeps members in the order parsed, so the key lists below reflect the
    // order the command wrote them.
    const auto document = nlohmann::ordered_json::parse(json.out);
    std::vector<std::string> top;
    for (const auto& [key, value] : document.items()) top.push_back(key);
    EXPECT_EQ(top, (std::vector<std::string>{"file", "settings", "timing", "validation", "notices",
                                             "budget"}));
    // Settings in the order of the planning pages, timing after them, each as its field says.
    std::vector<std::string> settings, timing;
    // Fields of the hardware page are expected under "timing", all others under "settings", each
    // in the order PlanFields lists them.
    for (const PlanField& field : PlanFields())
        (field.page == PlanPage::Hardware ? timing : settings).emplace_back(field.name);
    // Six derived timing values follow the hardware fields.
    timing.insert(timing.end(), {"transmit-length-cm", "blanking-cm", "receive-length-cm",
                                 "ping-interval-cm", "burst-value", "measurement-load"});
    std::vector<std::string> shownSettings, shownTiming;
    for (const auto& [key, value] : document["settings"].items()) shownSettings.push_back(key);
    for (const auto& [key, value] : document["timing"].items()) shownTiming.push_back(key);
    EXPECT_EQ(shownSettings, settings);
    EXPECT_EQ(shownTiming, timing);
    EXPECT_EQ(document["file"], file_);
    EXPECT_EQ(document["settings"]["imm"], true);
    EXPECT_EQ(document["validation"]["result"], 0);
    EXPECT_TRUE(document["notices"].is_array());
    EXPECT_EQ(document["budget"].size(), 6u);
    EXPECT_TRUE(document["budget"]["energy-wh"].is_number());
}

TEST_F(PlanCommand, NewRefusesToReplaceAFileWithoutForce) {
    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    const std::string before = Bytes();
    // Without `--force` an existing file is refused with a failure, not a usage error, and its
    // bytes stay the same.
    const Outcome again = RunCli({"plan", "new", file_, "measurement-interval=900"});
    EXPECT_EQ(again.code, kExitFailure);
    EXPECT_TRUE(Contains(again.err, "exists"));
    EXPECT_EQ(Bytes(), before);
    // With `--force` the file is replaced; the changed interval makes the bytes differ.
    EXPECT_EQ(RunCli({"plan", "new", file_, "measurement-interval=900", "--force"}).code, kExitOk);
    EXPECT_NE(Bytes(), before);
}

TEST_F(PlanCommand, ErrorIsReportedAndNothingIsSaved) {
    // 0.49 lies just below the range of 0.50 to 5.0 m, so no file is created at all.
    const Outcome bad = RunCli({"plan", "new", file_, "blanking=0.49"});
    EXPECT_EQ(bad.code, kExitFailure);
    EXPECT_TRUE(Contains(bad.err, "Invalid blanking distance.\n\n  Valid range is 0.50 - 5.0 m."))
        << bad.err;
    EXPECT_FALSE(fs::exists(file_));

    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    const std::string before = Bytes();
    // The refused setting leaves the saved file byte for byte as it was.
    const Outcome set = RunCli({"plan", "set", file_, "average-interval=595"});
    EXPECT_EQ(set.code, kExitFailure);
    EXPECT_TRUE(Contains(set.err, "averaging interval of 595 s is 0."));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(PlanCommand, WarningIsPrintedAndThePlanSaved) {
    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    // A warning still exits with success and saves the plan; `show` repeats the same warning
    // afterwards.
    const Outcome warned = RunCli({"plan", "set", file_, "imm=on", "imm-power=low"});
    EXPECT_EQ(warned.code, kExitOk);
    EXPECT_TRUE(Contains(warned.err, "warning:\n  Only use IMM low power mode"));
    const Outcome shown = RunCli({"plan", "show", file_});
    EXPECT_EQ(shown.code, kExitOk);
    EXPECT_TRUE(Contains(shown.out, "Validation: warning\n  Only use IMM low power mode"));
}

TEST_F(PlanCommand, NoticesOfCorrectionsArePrinted) {
    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    // The given intervals of 12 and 10 are saved as 17 and 15, and output power is switched on.
    // Each change is reported on stderr.
    const Outcome set = RunCli({"plan", "set", file_, "diagnostics=off", "input-2=serial-ct",
                                "measurement-interval=12", "average-interval=10"});
    EXPECT_EQ(set.code, kExitOk) << set.err;
    EXPECT_TRUE(Contains(set.err, "when selecting the serial CT"));
    EXPECT_TRUE(Contains(set.err, "changed to allow for serial CT measurements."));
    const Outcome json = RunCli({"plan", "show", file_, "--json"});
    EXPECT_TRUE(Contains(json.out, "\"measurement-interval\": 17,"));
    EXPECT_TRUE(Contains(json.out, "\"average-interval\": 15,"));
    EXPECT_TRUE(Contains(json.out, "\"output-power\": true,"));
}

TEST_F(PlanCommand, UsageErrorsLeaveTheFileAlone) {
    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    const std::string before = Bytes();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each bad argument must give a usage exit code and its message. Some settings are only
    // accepted with another one set: `measurement-load` needs `auto-load=off`, `sound-speed` needs
    // fixed sound-speed mode, and `t1` needs hardware mode.
    const std::vector<Case> cases = {
        {{"plan", "set", file_, "frobnicate=1"}, "unknown setting 'frobnicate'"},
        {{"plan", "set", file_, "measurement-interval=ten"}, "whole number from 1 to 65535"},
        {{"plan", "set", file_, "measurement-load=50"}, "while auto-load=on"},
        {{"plan", "set", file_, "sound-speed=1500"}, "sound-speed-mode=fixed"},
        {{"plan", "set", file_, "t1=200"}, "hardware-mode=on"},
        {{"plan", "set", file_, "blanking"}, "expected NAME=VALUE"},
        {{"plan", "set", file_}, "Usage:"},
        {{"plan", "frob"}, "unknown action"},
        {{"plan"}, "Usage:"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.code, kExitUsage) << c.message;
        EXPECT_TRUE(Contains(outcome.err, c.message)) << outcome.err;
    }
    // After all the cases the file is still unchanged.
    EXPECT_EQ(Bytes(), before);
}

TEST_F(PlanCommand, DamagedAndForeignFilesAreNamedAndLeftAlone) {
    ASSERT_EQ(RunCli({"plan", "new", file_}).code, kExitOk);
    std::string bytes = Bytes();
    // Flips one bit inside the 3474-byte plan so that the file is damaged but has the right size.
    bytes[1000] ^= 0x40;
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
    const Outcome damaged = RunCli({"plan", "set", file_, "measurement-interval=900"});
    EXPECT_EQ(damaged.code, kExitFailure);
    EXPECT_TRUE(Contains(damaged.err, file_ + ": the deployment file is damaged"));
    // The damaged file is named in the error and left as written.
    EXPECT_EQ(Bytes(), bytes);

    const std::string other = (dir_ / "notes.txt").string();
    std::ofstream(other) << "not a plan\n";
    const Outcome foreign = RunCli({"plan", "show", other});
    EXPECT_EQ(foreign.code, kExitFailure);
    // "not a plan\n" is 11 bytes, and the size is quoted in the message.
    EXPECT_TRUE(Contains(foreign.err, other + ": not a deployment file (11 bytes"));

    const Outcome missing = RunCli({"plan", "show", (dir_ / "none.dep").string()});
    EXPECT_EQ(missing.code, kExitFailure);
    EXPECT_TRUE(Contains(missing.err, "none.dep: cannot be read"));
}

TEST_F(PlanCommand, ShowOfAPlanWithAnErrorPrintsItAndFails) {
    // Saved directly, bypassing the command's checks, so the file holds a blanking distance of 40
    // m, outside 0.50 to 5.0 m.
    CConfig plan;  // as another program might have saved it
    plan.Set(plan::kBlanking, 40.0);
    ASSERT_TRUE(SaveDeploymentFile(file_, plan).ok());
    const Outcome shown = RunCli({"plan", "show", file_});
    // `show` still prints the whole plan, budget included, but exits with failure.
    EXPECT_EQ(shown.code, kExitFailure);
    EXPECT_TRUE(
        Contains(shown.out, "Validation: error\n  Invalid blanking distance.\n\n  Valid range"))
        << shown.out;
    EXPECT_TRUE(Contains(shown.out, "Battery utilization (% of capacity):"));
    const Outcome json = RunCli({"plan", "show", file_, "--json"});
    EXPECT_EQ(json.code, kExitFailure);
    // The JSON message keeps the blank line but drops the two-space indent of the text form.
    EXPECT_TRUE(Contains(
        json.out, "\"message\": \"Invalid blanking distance.\\n\\nValid range is 0.50 - 5.0 m.\""))
        << json.out;
}

TEST_F(PlanCommand, SettingsApplyInOrderAndQuantiseTheLoad) {
    const Outcome created =
        RunCli({"plan", "new", file_, "auto-load=off", "measurement-load=50",
                "battery-pack=lithium", "assumed-duration=180", "start-time=2025-06-01 08:00"});
    ASSERT_EQ(created.code, kExitOk) << created.err;
    const Outcome json = RunCli({"plan", "show", file_, "--json"});
    // A requested load of 50 is saved as 52, with 12 pings.
    EXPECT_TRUE(Contains(json.out, "\"measurement-load\": 52,"));
    EXPECT_TRUE(Contains(json.out, "\"pings\": 12,"));
    EXPECT_TRUE(Contains(json.out, "\"battery-pack\": \"lithium\","));
    EXPECT_TRUE(Contains(json.out, "\"battery-capacity\": 165,"));
    // The start time gains seconds when saved.
    EXPECT_TRUE(Contains(json.out, "\"start-time\": \"2025-06-01 08:00:00\""));
}

TEST_F(PlanCommand, ValuesChangedOnTheWayAreNamedWithTheirReason) {
    const Outcome created =
        RunCli({"plan", "new", file_, "diagnostics-interval=0:00", "compass-update-rate=9999",
                "battery-pack=other", "battery-capacity=0"});
    ASSERT_EQ(created.code, kExitOk) << created.err;
    // Each value changed on input is named with its old value, new value and reason.
    EXPECT_TRUE(Contains(created.err, "note: diagnostics-interval=0:00 became 10:00: diagnostics"))
        << created.err;
    EXPECT_TRUE(Contains(created.err, "note: compass-update-rate=9999 became 600: the compass"));
    EXPECT_TRUE(Contains(created.err, "note: battery-capacity=0 became 1: a capacity"));
    // A capacity forced up to 1 gives a battery need of 3888 %, warned both on creation and on
    // every later `show`.
    EXPECT_TRUE(Contains(created.err, "warning: the plan needs 3888 % of the battery capacity"));
    EXPECT_TRUE(Contains(RunCli({"plan", "show", file_}).err, "warning: the plan needs 3888 %"));

    const Outcome kept = RunCli({"plan", "set", file_, "battery-capacity=50"});
    EXPECT_EQ(kept.code, kExitOk);
    // With a capacity of 50 the command prints nothing at all on stderr.
    EXPECT_EQ(kept.err, "");
}

TEST_F(PlanCommand, OneCommandGivesThePlanOfSeveral) {
    const std::string apart = (dir_ / "apart.dep").string();
    // The same two settings are given in two commands here and in one command below.
    ASSERT_EQ(RunCli({"plan", "new", apart, "raw-magnetometer=on"}).code, kExitOk);
    ASSERT_EQ(RunCli({"plan", "set", apart, "imm=on"}).code, kExitOk);
    const Outcome together = RunCli({"plan", "new", file_, "raw-magnetometer=on", "imm=on"});
    ASSERT_EQ(together.code, kExitOk);
    // `imm=on` turns raw-magnetometer off, and the note names the setting that caused it.
    EXPECT_TRUE(Contains(together.err, "note: raw-magnetometer=on became off: changed by imm=on"));
    std::ifstream in(apart, std::ios::binary);
    // Both routes must give identical files.
    EXPECT_EQ(Bytes(), std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace
}  // namespace hydrel::cli
