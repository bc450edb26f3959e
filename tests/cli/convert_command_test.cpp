// hydrel-cli convert, info, repair, truncate and merge: files written, lines printed, exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_in_process.h"
#include "cli/command.h"
#include "data/byte_order.h"
#include "data/record_builder.h"
#include "data/record_checksum.h"
#include "sim/data_file_writer.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own temporary folder, named by process id and test name so
// tests do not share files, with an `out` subfolder for `-o`; helpers write generated or edited
// inputs there and read outputs back.
class ConvertCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel-cli-convert-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same process id and test name before the
        // folder is created again.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes a generated file of `records` records with the given damage through
    // sim::WriteDataFile and returns its full path; a failed write fails the test with its
    // message, but the path is still returned.
    std::string MakeFile(const std::string& name, std::size_t records,
                         std::vector<sim::Damage> damage = {}) const {
        sim::DataFileOptions options;
        options.records = records;
        options.damage = std::move(damage);
        std::string error;
        EXPECT_TRUE(sim::WriteDataFile(Path(name), options, &error)) << error;
        return Path(name);
    }
    // A generated file of `records` velocity records changed by `edit` before it is written.
    std::string MakeEdited(const std::string& name, std::size_t records,
                           const std::function<void(std::vector<std::uint8_t>&)>& edit) const {
        sim::DataFileOptions options;
        options.records = records;
        // The file is built in memory so that `edit` sees the whole byte image, head included, and
        // may resize it.
        std::vector<std::uint8_t> bytes = sim::BuildDataFile(options);
        edit(bytes);
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    // Whole file as bytes; an absent file reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sorted so that comparisons do not depend on directory iteration order.
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(ConvertCommandTest, ConvertsIntoTheFolderWithPrefixAndPostfix) {
    const std::string a = MakeFile("DEP01.hyq", 20, {sim::Damage::Checksum});
    const std::string b = MakeFile("DEP02.hyq", 10);
    const Outcome r = RunCli(
        {"convert", "--prefix", "A_", "--postfix", "_x", "-o", Path("out"), "--jobs", "2", a, b});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // One line per input: name, first and last record time, then a count that is 2 for the
    // checksum-damaged DEP01 and 0 for the sound DEP02; 20 records span 12:00:00 to 12:00:19 and
    // 10 span 12:00:00 to 12:00:09, one second apart.
    EXPECT_EQ(r.out,
              "A_DEP01_x  2024-03-01 12:00:00  2024-03-01 12:00:19  2\n"
              "A_DEP02_x  2024-03-01 12:00:00  2024-03-01 12:00:09  0\n");
    // Each input gives .dat, .hdr and .ssl under the prefixed and postfixed name.
    EXPECT_EQ(Names("out"),
              (std::vector<std::string>{"A_DEP01_x.dat", "A_DEP01_x.hdr", "A_DEP01_x.ssl",
                                        "A_DEP02_x.dat", "A_DEP02_x.hdr", "A_DEP02_x.ssl"}));
}

// Three bad inputs and one good one in the same run: each bad file is named on stderr with its own
// reason, and the good one still converts.
TEST_F(ConvertCommandTest, BadInputsNameTheFileAndFail) {
    const std::string good = MakeFile("good.hyq", 5);
    std::ofstream(Path("empty.hyq")).close();
    fs::create_directory(Path("folder.hyq"));
    std::ofstream(Path("random.hyq")) << std::string(3000, 'x');
    const Outcome r =
        RunCli({"convert", Path("empty.hyq"), Path("folder.hyq"), Path("random.hyq"), good});
    // One bad input is enough to make the whole run fail.
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_NE(r.err.find(Path("empty.hyq") + "\nInvalid file type."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Path("folder.hyq") + "\nFile not found. (is a folder)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(Path("random.hyq") + "\nNo valid data records found."), std::string::npos);
    // The good file's result line still starts stdout.
    EXPECT_EQ(r.out.rfind("good  ", 0), 0u);
    // Without `-o` the outputs go beside the input, so no random.* output may appear here.
    EXPECT_FALSE(fs::exists(Path("random.dat")));
    EXPECT_FALSE(fs::exists(Path("random.ssl")));
}

TEST_F(ConvertCommandTest, RefusesPathsOutOfTheFolderAndBadOptions) {
    const std::string a = MakeFile("a.hyq", 5);
    // A name that would leave the folder is wrong usage, refused before any file is read.
    EXPECT_EQ(RunCli({"convert", "--prefix", "../", "-o", Path("out"), a}).code, kExitUsage);
    EXPECT_EQ(RunCli({"convert", "--postfix", "/x", a}).code, kExitUsage);
    EXPECT_EQ(RunCli({"convert", "--prefix", "a/b", a}).code, kExitUsage);
    // An empty selection is a usage error.
    EXPECT_EQ(RunCli({"convert", "--select", "", a}).code, kExitUsage);
    // None of the refused runs above wrote anything into the folder.
    EXPECT_TRUE(Names("out").empty());
    // A missing output folder is a failure, not a usage error.
    EXPECT_EQ(RunCli({"convert", "-o", Path("missing"), a}).code, kExitFailure);
    // A selection with an unknown name is refused as usage even though it also names a valid
    // table.
    EXPECT_EQ(RunCli({"convert", "--select", "velocity,bogus", a}).code, kExitUsage);
    // A span whose end lies before its start fails the run and is not reported as usage.
    EXPECT_EQ(RunCli({"convert", "--from", "2024-03-02", "--to", "2024-03-01", a}).code,
              kExitFailure);
    // Convert with no input file is usage.
    EXPECT_EQ(RunCli({"convert"}).code, kExitUsage);
}

TEST_F(ConvertCommandTest, RandomBytesAreNoDataFileForInfoOrRepair) {
    std::ofstream(Path("random.hyq")) << std::string(3000, 'x');
    const Outcome info = RunCli({"info", Path("random.hyq")});
    EXPECT_EQ(info.code, kExitFailure);
    // No report is printed for a file that is not recognised.
    EXPECT_EQ(info.out.find("Hydrel"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find(Path("random.hyq") + ": not a data file"), std::string::npos)
        << info.err;
    const Outcome repair = RunCli({"repair", Path("random.hyq")});
    EXPECT_EQ(repair.code, kExitFailure);
    EXPECT_NE(repair.err.find("not a data file"), std::string::npos) << repair.err;
    // Repair of such a file must not leave a `_rep` copy behind.
    EXPECT_FALSE(fs::exists(Path("random_rep.hyq")));
}

TEST_F(ConvertCommandTest, MergeBlamesTheFileAtFault) {
    const std::string a = MakeFile("a.hyq", 3);
    const Outcome run = RunCli({"merge", Path("m.hyq"), a, Path("missing.hyq")});
    EXPECT_EQ(run.code, kExitFailure);
    // The error names the missing part together with the system's message.
    EXPECT_NE(run.err.find(Path("missing.hyq") + ": No such file or directory"), std::string::npos)
        << run.err;
    // A missing input must not be reported as a write error.
    EXPECT_EQ(run.err.find("Unable to write file."), std::string::npos) << run.err;
    // A merge that fails leaves no output file.
    EXPECT_FALSE(fs::exists(Path("m.hyq")));
}

// An extension that does not match the content is only a warning: info still succeeds and reports
// it on stderr, as convert does.
TEST_F(ConvertCommandTest, InfoShowsTheReadersWarningsAsConvertDoes) {
    fs::copy_file(MakeFile("a.hyq", 4), Path("renamed.prf"));
    const Outcome info = RunCli({"info", Path("renamed.prf")});
    EXPECT_EQ(info.code, kExitOk) << info.err;
    EXPECT_NE(info.err.find(Path("renamed.prf") + ": Invalid file type.\n"), std::string::npos)
        << info.err;
}

TEST_F(ConvertCommandTest, SelectionAndSpan) {
    const std::string a = MakeFile("s.hyq", 30);
    // The span is inclusive at both ends, so 12:00:10 to 12:00:14 keeps 5 of the 30 records.
    const Outcome r = RunCli({"convert", "--select", "velocity", "--from", "2024-03-01 12:00:10",
                              "--to", "2024-03-01 12:00:14", "-o", Path("out"), a});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, "s  2024-03-01 12:00:10  2024-03-01 12:00:14  0\n");
    // Selecting only velocity writes the .dat alone, with no .hdr or .ssl.
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"s.dat"}));
}

TEST_F(ConvertCommandTest, InfoRepairTruncateMerge) {
    const std::string a = MakeFile("i.hyq", 40, {sim::Damage::TimeJump});
    const Outcome info = RunCli({"info", a});
    ASSERT_EQ(info.code, kExitOk) << info.err;
    EXPECT_NE(info.out.find("Instrument type       Hydrel"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("First record          2024-03-01 12:00:00"), std::string::npos);
    // The 40 generated records appear in the per-type count.
    EXPECT_NE(info.out.find("0x01: 40"), std::string::npos);

    const Outcome truncated = RunCli({"truncate", a});
    ASSERT_EQ(truncated.code, kExitOk) << truncated.err;
    // Truncate writes `<name>_trunc.hyq` beside the input and prints its path.
    EXPECT_EQ(truncated.out, Path("i_trunc.hyq") + "\n");
    // The truncated copy is shorter than the input.
    EXPECT_LT(fs::file_size(Path("i_trunc.hyq")), fs::file_size(a));

    const Outcome complete = RunCli({"repair", a});
    EXPECT_EQ(complete.code, kExitOk);
    // Repair of this file succeeds without writing an `_rep` copy.
    EXPECT_FALSE(fs::exists(Path("i_rep.hyq")));

    // Given only the first .nrc part, merge also appends the numbered .nrd parts in order, so the
    // result is AB + CD + EF.
    std::ofstream(Path("c_000001.nrc"), std::ios::binary) << "AB";
    std::ofstream(Path("d_000001.nrd"), std::ios::binary) << "CD";
    std::ofstream(Path("d_000002.nrd"), std::ios::binary) << "EF";
    const Outcome merged = RunCli({"merge", Path("m.prf"), Path("c_000001.nrc")});
    ASSERT_EQ(merged.code, kExitOk) << merged.err;
    std::ifstream in(Path("m.prf"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ABCDEF");
    // Merging a file into itself is refused as usage.
    EXPECT_EQ(RunCli({"merge", Path("c_000001.nrc"), Path("c_000001.nrc")}).code, kExitUsage);
}

// Layout of a generated Hydrel file: the configuration head, then 42-byte velocity records.
constexpr std::size_t kHeadStart = 48;
// Offsets into the bytes of sim::BuildDataFile: records begin at kDataStart, one every
// kRecordBytes.
constexpr std::size_t kDataStart = 784;
constexpr std::size_t kRecordBytes = 42;

// Each edit leaves the file convertible, but the reader must report it on stderr with a message
// that starts with the file's path.
TEST_F(ConvertCommandTest, NoticesNameTheFileOnStderr) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> edit;
        const char* notice;
    };
    const Case cases[] = {
        {"compass failure",
         [](std::vector<std::uint8_t>& b) {
             // Third record: 784 + 2 * 42 = byte 868.
             std::uint8_t* record = b.data() + kDataStart + 2 * kRecordBytes;
             // Sets the 16-bit field at offset 10, which the case names a compass failure.
             WriteU16(record + 10, 0x0001);
             // Stores the checksum again so the record still passes its check and only the event
             // is reported.
             StoreChecksum(record, kRecordBytes);
         },
         ": Errors or suspicious events found. Please check the system state (.ssl) file.\n"},
        {"cut last record", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 30); },
         ": 12 bytes at the end do not complete a record\n"},
        {"damaged head", [](std::vector<std::uint8_t>& b) { b[kHeadStart + 40] ^= 0x5A; },
         ": Invalid or missing head configuration.\n"},
    };
    for (const Case& c : cases) {
        // Each case rewrites the same n.hyq, so the output names stay the same across cases.
        const std::string file = MakeEdited("n.hyq", 6, c.edit);
        const Outcome r = RunCli({"convert", "-o", Path("out"), file});
        // Notices do not turn into a failing exit code.
        EXPECT_EQ(r.code, kExitOk) << c.what << r.err;
        EXPECT_NE(r.err.find(file + c.notice), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.rfind("n  ", 0), 0u) << c.what;
    }
    // A sound file converts without a word on stderr.
    const Outcome quiet = RunCli({"convert", "-o", Path("out"), MakeFile("q.hyq", 6)});
    EXPECT_EQ(quiet.code, kExitOk);
    EXPECT_EQ(quiet.err, "");
}

// A file with a configuration but no records exits with failure but still prints its line with N/A
// times; the .hdr and .ssl are written, and no .dat is.
TEST_F(ConvertCommandTest, ConfigurationWithoutRecordsIsWrittenAndReported) {
    const std::string file = MakeFile("empty.hyq", 0);
    const Outcome r = RunCli({"convert", "-o", Path("out"), file});
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_EQ(r.out, "empty  N/A  N/A  0\n");
    EXPECT_NE(r.err.find(file + "\nNo valid data records found."), std::string::npos) << r.err;
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"empty.hdr", "empty.ssl"}));
}

TEST_F(ConvertCommandTest, TypeOtherThanTheExtensionIsReported) {
    fs::copy_file(MakeFile("a.hyq", 4), Path("renamed.prf"));
    const Outcome r = RunCli({"convert", "-o", Path("out"), Path("renamed.prf")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find(Path("renamed.prf") + ": Invalid file type.\n"), std::string::npos)
        << r.err;
}

// Defining only the first analog input must still change the scaled output compared with a plain
// run.
TEST_F(ConvertCommandTest, OneAnalogInputIsScaledOnItsOwn) {
    const std::string file = MakeFile("an.hyq", 3);
    ASSERT_EQ(RunCli({"convert", "-o", Path("out"), "--postfix", "_raw", file}).code, kExitOk);
    ASSERT_EQ(
        RunCli({"convert", "-o", Path("out"), "--postfix", "_one", "--analog1", "0:5:0:100", file})
            .code,
        kExitOk);
    const std::string raw = Read("out/an_raw.dat");
    const std::string one = Read("out/an_one.dat");
    ASSERT_FALSE(raw.empty());
    EXPECT_NE(raw, one);  // the definition is used, not ignored for want of the second one
    // The oxygen switch for the first analog input is accepted on its own.
    EXPECT_EQ(RunCli({"convert", "--analog1-oxygen", "-o", Path("out"), file}).code, kExitOk);
}

TEST_F(ConvertCommandTest, ServiceSwitchesReachTheConversion) {
    // Wave processing needs the configuration of a Wavo file.
    const std::string wavo = MakeEdited("w.tqx", 5, [](std::vector<std::uint8_t>& b) {
        // Dropping everything before kDataStart leaves records with no configuration at all.
        b.erase(b.begin(), b.begin() + kDataStart);
    });
    EXPECT_EQ(RunCli({"convert", "-o", Path("out"), wavo}).code, kExitOk);
    const Outcome waves = RunCli({"convert", "--wave-processing", "-o", Path("out"), wavo});
    // Wave processing of that file fails and gives the reason on stderr.
    EXPECT_EQ(waves.code, kExitFailure);
    EXPECT_NE(waves.err.find("The configuration is required for Wavo processing."),
              std::string::npos)
        << waves.err;
    // A geometry of two beams given by hand: the three-beam records no longer fit.
    const std::string file = MakeFile("g.hyq", 3);
    const Outcome two = RunCli({"convert", "--beams", "2", "-o", Path("out"), file});
    // With two beams forced, none of the three-beam records is accepted, so the times are N/A and
    // the count is 0.
    EXPECT_EQ(two.out, "g  N/A  N/A  0\n") << two.err;
    // Five beams is refused as usage.
    EXPECT_EQ(RunCli({"convert", "--beams", "5", file}).code, kExitUsage);
    // A non-numeric cell count is refused as usage.
    EXPECT_EQ(RunCli({"convert", "--cells", "x", file}).code, kExitUsage);
    // The production columns of a profiler whose pressure sensor reports its diagnostics.
    std::vector<std::uint8_t> bytes;
    // A profiler file with no generated records, then given two records of type 0x21 by hand.
    MakeEdited("p.prf", 0, [&](std::vector<std::uint8_t>& b) {
        std::uint8_t* head = b.data() + kHeadStart;
        // Sets bit 0x400 in the 16-bit head word at offset 4, which the comment above ties to
        // pressure diagnostics.
        WriteU16(head + 4, ReadU16(head + 4) | 0x400);
        // The head's checksum covers 224 bytes and must be stored again after the edit, or the
        // head would be reported as damaged.
        StoreChecksum(head, 224);
        for (int s = 0; s < 2; ++s) {
            test::RecordBuilder profile(0x21, ExpectedRecordSize(0x21, 3, 1));
            // The second byte is the loop index, so the two records differ.
            profile.Bytes(4, {0x07, static_cast<std::uint8_t>(s), 0x05, 0x14, 0x21, 0x03});
            const std::vector<std::uint8_t> record = profile.Build();
            b.insert(b.end(), record.begin(), record.end());
        }
    });
    const Outcome production =
        RunCli({"convert", "--production", "--postfix", "_prod", "-o", Path("out"), Path("p.prf")});
    EXPECT_EQ(production.code, kExitOk) << production.err;
    // Only `--production` adds the pressure sensor's column to the header.
    EXPECT_NE(Read("out/p_prod.hdr").find("Pressure Bridge out"), std::string::npos);
    ASSERT_EQ(RunCli({"convert", "-o", Path("out"), Path("p.prf")}).code, kExitOk);
    EXPECT_EQ(Read("out/p.hdr").find("Pressure Bridge out"), std::string::npos);
}

TEST_F(ConvertCommandTest, MergeSortsNumberedPartsGivenInGlobOrder) {
    // Each part holds only its own number, so the merged bytes show the order in which the parts
    // were joined.
    for (const char* n : {"1", "2", "10"}) std::ofstream(Path(std::string("D_") + n + ".hyq")) << n;
    const Outcome r =
        RunCli({"merge", Path("m.hyq"), Path("D_1.hyq"), Path("D_10.hyq"), Path("D_2.hyq")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Given as 1, 10, 2, the parts are joined in numeric order 1, 2, 10, and the run warns that
    // they were not given in order.
    EXPECT_EQ(Read("m.hyq"), "1210");
    EXPECT_NE(r.err.find("not given in order"), std::string::npos) << r.err;
    const Outcome plain = RunCli({"merge", Path("n.hyq"), Path("D_2.hyq"), Path("m.hyq")});
    // Files that are not numbered parts of one series are joined as given: "2" + "1210", with no
    // warning.
    EXPECT_EQ(Read("n.hyq"), "21210");
    EXPECT_EQ(plain.err, "");
}

TEST_F(ConvertCommandTest, EveryCommandDocumentsItself) {
    // The `--help` of each subcommand exits ok and starts with the usage line.
    for (const char* command : {"convert", "info", "repair", "truncate", "merge"}) {
        const Outcome r = RunCli({command, "--help"});
        EXPECT_EQ(r.code, kExitOk) << command;
        EXPECT_EQ(r.out.rfind("Usage: hydrel-cli ", 0), 0u) << command;
    }
}

}  // namespace
}  // namespace hydrel::cli
