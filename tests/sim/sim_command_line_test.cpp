// The command line of hydrel-sim: every option lands where it belongs, and wrong input is
// refused with a message that names it.

#include "sim/sim_command_line.h"

#include <gtest/gtest.h>

namespace hydrel::sim {
namespace {

// Runs the parser on a fresh SimCommandLine. If the parser refuses, a non-fatal failure is
// recorded that carries the parser's own message. The partly filled result is still returned, so
// the calling test goes on and reports every field that is wrong.
SimCommandLine Parse(const std::vector<std::string>& args) {
    SimCommandLine cl;
    std::string error;
    EXPECT_TRUE(ParseSimCommandLine(args, cl, error)) << error;
    return cl;
}

// The mirror of Parse: it expects a refusal and returns the message for the caller to search. If
// the parser accepts instead, the failed expectation is recorded, and the returned message will
// usually lack the expected text too.
std::string Refusal(const std::vector<std::string>& args) {
    SimCommandLine cl;
    std::string error;
    EXPECT_FALSE(ParseSimCommandLine(args, cl, error));
    return error;
}

// No leading action word is given, so the action stays Serve. Both --refuse values collect into
// one set. A bare --delay number is what DelayFor gives II, a command with no entry of its own,
// while RC:2000 gives RC its own value.
TEST(SimCommandLine, ServeOptions) {
    const SimCommandLine cl = Parse({"--pty",
                                     "--link",
                                     "/tmp/hydrel",
                                     "--recorder",
                                     "a.hyq",
                                     "b.hyq",
                                     "--records",
                                     "500",
                                     "--system-log",
                                     "--baud",
                                     "38400",
                                     "--pace",
                                     "--corrupt-block",
                                     "3",
                                     "--silent-after",
                                     "1000",
                                     "--refuse",
                                     "BV",
                                     "--refuse",
                                     "FO",
                                     "--delay",
                                     "250",
                                     "--delay",
                                     "RC:2000",
                                     "--log",
                                     "sim.log",
                                     "--sd-logger",
                                     "--firmware",
                                     "3.41",
                                     "--clock",
                                     "2024-05-06 07:08:09",
                                     "--sleep-after",
                                     "0"});
    EXPECT_EQ(cl.action, SimCommandLine::Action::Serve);
    EXPECT_TRUE(cl.pty);
    EXPECT_EQ(cl.linkPath, "/tmp/hydrel");
    // --recorder takes each following word until the next option, so both file names land in
    // order.
    EXPECT_EQ(cl.recorderFiles, (std::vector<std::string>{"a.hyq", "b.hyq"}));
    EXPECT_EQ(cl.records, 500u);
    EXPECT_TRUE(cl.systemLog);
    EXPECT_EQ(cl.instrument.baud, 38400u);
    EXPECT_TRUE(cl.pace);
    EXPECT_EQ(cl.faults.corruptDataBlock, 3u);
    EXPECT_EQ(cl.faults.silentAfterBytes, 1000u);
    EXPECT_EQ(cl.faults.refuse, (std::set<std::string>{"BV", "FO"}));
    EXPECT_EQ(cl.faults.DelayFor("II"), 250);
    EXPECT_EQ(cl.faults.DelayFor("RC"), 2000);
    EXPECT_EQ(cl.logPath, "sim.log");
    EXPECT_TRUE(cl.instrument.sdLogger);
    EXPECT_EQ(cl.instrument.firmware, "3.41");
    ASSERT_TRUE(cl.instrument.clockStart);
    // The quoted clock text becomes year, month, day, hour, minute and second in that order.
    EXPECT_EQ(*cl.instrument.clockStart, CSystemTime(2024, 5, 6, 7, 8, 9));
    // An explicit 0 is accepted as a value, not treated as unset.
    EXPECT_EQ(cl.instrument.sleepAfterMs, 0);
}

// --tcp turns the pseudo-terminal off. An empty argument list defaults to the pseudo-terminal, and
// --help switches the action to Help.
TEST(SimCommandLine, TcpInsteadOfPty) {
    const SimCommandLine cl = Parse({"--tcp", "4001"});
    EXPECT_FALSE(cl.pty);
    EXPECT_EQ(cl.tcpPort, 4001);
    EXPECT_TRUE(Parse({}).pty);
    EXPECT_EQ(Parse({"--help"}).action, SimCommandLine::Action::Help);
}

TEST(SimCommandLine, ARecorderBlockFailsSeveralAnswersInARow) {
    // "3:3" splits at the colon into the block number and how many answers in a row are spoiled.
    const SimCommandLine cl = Parse({"--corrupt-block", "3:3", "--imm-device-id", "7"});
    EXPECT_EQ(cl.faults.corruptDataBlock, 3u);
    EXPECT_EQ(cl.faults.corruptDataBlockTimes, 3u);
    EXPECT_EQ(cl.faults.immDeviceId, 7);
    // Without a colon the count defaults to one.
    EXPECT_EQ(Parse({"--corrupt-block", "5"}).faults.corruptDataBlockTimes, 1u);
}

TEST(SimCommandLine, CtSensorInsteadOfTheInstrument) {
    // The sensor is optional and stays absent unless --ct-sensor names it.
    EXPECT_FALSE(Parse({"--pty"}).ctSensor);
    const SimCommandLine cl =
        Parse({"--ct-sensor", "sm", "--ct-firmware", "newer", "--tcp", "4002"});
    ASSERT_TRUE(cl.ctSensor);
    EXPECT_EQ(cl.ctSensor->model, CtModel::kSm);
    EXPECT_TRUE(cl.ctSensor->newerFirmware);
    EXPECT_EQ(cl.tcpPort, 4002u);
    EXPECT_EQ(Parse({"--ct-sensor", "si"}).ctSensor->model, CtModel::kSi);
}

TEST(SimCommandLine, MakeFileOptions) {
    // make-file as the first word switches the action and takes the next plain word as the output
    // path. "60,10" splits into diagnosticsEvery and diagnosticsCount. "beam" maps to coordinate
    // system 2. --damage takes several words and keeps their order.
    const SimCommandLine cl = Parse({"make-file", "out.hyq", "--records", "2000", "--diagnostics",
                                     "60,10", "--long-header", "--coord", "beam", "--damage",
                                     "junk", "timejump", "--seed", "7", "--interval", "5"});
    EXPECT_EQ(cl.action, SimCommandLine::Action::MakeFile);
    EXPECT_EQ(cl.outPath, "out.hyq");
    EXPECT_EQ(cl.file.records, 2000u);
    EXPECT_EQ(cl.file.diagnosticsEvery, 60u);
    EXPECT_EQ(cl.file.diagnosticsCount, 10u);
    EXPECT_TRUE(cl.file.longHeader);
    EXPECT_EQ(cl.file.coordinateSystem, 2);
    EXPECT_EQ(cl.file.damage, (std::vector<Damage>{Damage::Junk, Damage::TimeJump}));
    EXPECT_EQ(cl.file.seed, 7u);
    EXPECT_EQ(cl.file.intervalSeconds, 5);
}

TEST(SimCommandLine, WrongInputIsNamed) {
    // Each case pairs refused arguments with text that must appear in the message.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Refused input includes a missing value, a sign or trailing letters in a count, a lowercase
    // code, an empty part after a colon, a date that does not exist, and a zero repeat count.
    // Options that conflict or depend on each other are also refused.
    const Case cases[] = {
        {{"--baud", "14400"}, "14400"},
        {{"--baud"}, "--baud needs a value"},
        {{"--records", "-5"}, "--records"},
        {{"--records", "12x"}, "12x"},
        {{"--refuse", "bv"}, "--refuse"},
        {{"--delay", "RC:"}, "--delay"},
        {{"--pty", "--tcp", "4001"}, "not both"},
        {{"--tcp", "70000"}, "70000"},
        {{"--clock", "2024-02-30 00:00:00"}, "--clock"},
        {{"--firmware", "337"}, "--firmware"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"make-file"}, "output file"},
        {{"make-file", "a", "b"}, "one output file"},
        {{"make-file", "a", "--coord", "ned"}, "--coord"},
        {{"make-file", "a", "--damage", "fire"}, "fire"},
        {{"make-file", "a", "--diagnostics", "60"}, "EVERY,COUNT"},
        {{"--ct-sensor", "37"}, "--ct-sensor"},
        {{"--corrupt-block", "3:0"}, "--corrupt-block"},
        {{"--corrupt-block", "x"}, "--corrupt-block"},
        {{"--imm-device-id", "70000"}, "--imm-device-id"},
        {{"--ct-firmware", "newer"}, "goes with --ct-sensor"},
        {{"--ct-sensor", "si", "--ct-firmware", "latest"}, "--ct-firmware"},
    };
    // Streaming error shows the actual message whenever the expected text is not in it.
    for (const Case& c : cases) {
        const std::string error = Refusal(c.args);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace hydrel::sim
