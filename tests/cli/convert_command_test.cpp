// hydrel-cli convert, info, repair, truncate and merge: files written, lines printed, exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "sim/data_file_writer.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    Streams io{out, err};
    const int code = Run(args, io);
    return {code, out.str(), err.str()};
}

class ConvertCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel-cli-convert-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string MakeFile(const std::string& name, std::size_t records,
                         std::vector<sim::Damage> damage = {}) const {
        sim::DataFileOptions options;
        options.records = records;
        options.damage = std::move(damage);
        std::string error;
        EXPECT_TRUE(sim::WriteDataFile(Path(name), options, &error)) << error;
        return Path(name);
    }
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
    EXPECT_EQ(r.out,
              "A_DEP01_x  2024-03-01 12:00:00  2024-03-01 12:00:19  2\n"
              "A_DEP02_x  2024-03-01 12:00:00  2024-03-01 12:00:09  0\n");
    EXPECT_EQ(Names("out"),
              (std::vector<std::string>{"A_DEP01_x.dat", "A_DEP01_x.hdr", "A_DEP01_x.ssl",
                                        "A_DEP02_x.dat", "A_DEP02_x.hdr", "A_DEP02_x.ssl"}));
}

TEST_F(ConvertCommandTest, BadInputsNameTheFileAndFail) {
    const std::string good = MakeFile("good.hyq", 5);
    std::ofstream(Path("empty.hyq")).close();
    fs::create_directory(Path("folder.hyq"));
    std::ofstream(Path("random.hyq")) << std::string(3000, 'x');
    const Outcome r =
        RunCli({"convert", Path("empty.hyq"), Path("folder.hyq"), Path("random.hyq"), good});
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_NE(r.err.find(Path("empty.hyq") + "\nInvalid file type."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Path("folder.hyq") + "\nFile not found."), std::string::npos);
    EXPECT_NE(r.err.find(Path("random.hyq") + "\nNo valid data records found."), std::string::npos);
    EXPECT_EQ(r.out.rfind("good  ", 0), 0u);
    EXPECT_FALSE(fs::exists(Path("random.dat")));
    EXPECT_FALSE(fs::exists(Path("random.ssl")));
}

TEST_F(ConvertCommandTest, RefusesPathsOutOfTheFolderAndBadOptions) {
    const std::string a = MakeFile("a.hyq", 5);
    EXPECT_EQ(RunCli({"convert", "--prefix", "../", "-o", Path("out"), a}).code, kExitFailure);
    EXPECT_EQ(RunCli({"convert", "--postfix", "/x", a}).code, kExitFailure);
    EXPECT_TRUE(Names("out").empty());
    EXPECT_EQ(RunCli({"convert", "-o", Path("missing"), a}).code, kExitFailure);
    EXPECT_EQ(RunCli({"convert", "--select", "velocity,bogus", a}).code, kExitUsage);
    EXPECT_EQ(RunCli({"convert", "--from", "2024-03-02", "--to", "2024-03-01", a}).code,
              kExitFailure);
    EXPECT_EQ(RunCli({"convert"}).code, kExitUsage);
}

TEST_F(ConvertCommandTest, SelectionAndSpan) {
    const std::string a = MakeFile("s.hyq", 30);
    const Outcome r = RunCli({"convert", "--select", "velocity", "--from", "2024-03-01 12:00:10",
                              "--to", "2024-03-01 12:00:14", "-o", Path("out"), a});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, "s  2024-03-01 12:00:10  2024-03-01 12:00:14  0\n");
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"s.dat"}));
}

TEST_F(ConvertCommandTest, InfoRepairTruncateMerge) {
    const std::string a = MakeFile("i.hyq", 40, {sim::Damage::TimeJump});
    const Outcome info = RunCli({"info", a});
    ASSERT_EQ(info.code, kExitOk) << info.err;
    EXPECT_NE(info.out.find("Instrument type       Hydrel"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("First record          2024-03-01 12:00:00"), std::string::npos);
    EXPECT_NE(info.out.find("0x01: 40"), std::string::npos);

    const Outcome truncated = RunCli({"truncate", a});
    ASSERT_EQ(truncated.code, kExitOk) << truncated.err;
    EXPECT_EQ(truncated.out, Path("i_trunc.hyq") + "\n");
    EXPECT_LT(fs::file_size(Path("i_trunc.hyq")), fs::file_size(a));

    const Outcome complete = RunCli({"repair", a});
    EXPECT_EQ(complete.code, kExitOk);
    EXPECT_FALSE(fs::exists(Path("i_rep.hyq")));

    std::ofstream(Path("c_000001.nrc"), std::ios::binary) << "AB";
    std::ofstream(Path("d_000001.nrd"), std::ios::binary) << "CD";
    std::ofstream(Path("d_000002.nrd"), std::ios::binary) << "EF";
    const Outcome merged = RunCli({"merge", Path("m.prf"), Path("c_000001.nrc")});
    ASSERT_EQ(merged.code, kExitOk) << merged.err;
    std::ifstream in(Path("m.prf"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ABCDEF");
    EXPECT_EQ(RunCli({"merge", Path("c_000001.nrc"), Path("c_000001.nrc")}).code, kExitUsage);
}

TEST_F(ConvertCommandTest, EveryCommandDocumentsItself) {
    for (const char* command : {"convert", "info", "repair", "truncate", "merge"}) {
        const Outcome r = RunCli({command, "--help"});
        EXPECT_EQ(r.code, kExitOk) << command;
        EXPECT_EQ(r.out.rfind("Usage: hydrel-cli ", 0), 0u) << command;
    }
}

}  // namespace
}  // namespace hydrel::cli
