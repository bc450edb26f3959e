// hydrel-cli plot: a page is drawn for a recorded file and for its NetCDF file, also when the
// deployment has gaps, records that failed their checksum and a clock that goes back; the
// problems are named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_in_process.h"
#include "cli/command.h"
#include "sim/data_file_writer.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

// Bytes of the configuration head and of one velocity record of a generated file.
constexpr std::size_t kHeadBytes = 784;
constexpr std::size_t kRecordBytes = 42;
constexpr char kPngSignature[] = "\x89PNG";

class PlotCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel-cli-plot-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    bool IsPng(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        char head[4] = {};
        in.read(head, 4);
        return in && std::string(head, 4) == std::string(kPngSignature, 4);
    }

    fs::path dir_;
};

TEST_F(PlotCommandTest, DrawsADamagedDeploymentAndNamesItsProblems) {
    sim::DataFileOptions options;
    options.records = 3000;
    options.damage = {sim::Damage::Checksum, sim::Damage::TimeJump};
    std::vector<std::uint8_t> bytes = sim::BuildDataFile(options);
    // Two hundred records missing in the middle: a gap of 200 s.
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(kHeadBytes + 500 * kRecordBytes);
    bytes.erase(from, from + static_cast<std::ptrdiff_t>(200 * kRecordBytes));
    const std::string input = Write("damaged.hyq", bytes);

    const Outcome r = RunCli({"plot", input, "-o", Path("page.png")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(IsPng("page.png"));
    EXPECT_NE(r.out.find("1 gap in the data"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("records failed their checksum"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the clock goes back 1 time"), std::string::npos) << r.out;
    // Nothing of the conversion is left beside the input.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2);
}

TEST_F(PlotCommandTest, DrawsTheNetCdfFileOfAConversion) {
    sim::DataFileOptions options;
    options.records = 500;
    const std::string input = Write("clean.hyq", sim::BuildDataFile(options));
    ASSERT_EQ(RunCli({"convert", "--select", "netcdf", input}).code, kExitOk);
    const Outcome r = RunCli({"plot", Path("clean.nc")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(IsPng("clean.png"));
    EXPECT_NE(r.out.find("No gaps, no checksum failures"), std::string::npos) << r.out;
}

TEST_F(PlotCommandTest, UnreadableInputsFailWithTheirName) {
    std::ofstream(Path("junk.nc")) << "not a netCDF file";
    std::ofstream(Path("junk.hyq")) << std::string(3000, 'x');
    for (const char* name : {"junk.nc", "junk.hyq", "missing.hyq"}) {
        SCOPED_TRACE(name);
        const Outcome r = RunCli({"plot", Path(name), "-o", Path("out.png")});
        EXPECT_EQ(r.code, kExitFailure);
        EXPECT_NE(r.err.find(Path(name)), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Path("out.png")));
    }
    EXPECT_EQ(RunCli({"plot"}).code, kExitUsage);
    EXPECT_EQ(RunCli({"plot", "a.hyq", "b.hyq"}).code, kExitUsage);
}

}  // namespace
}  // namespace hydrel::cli
