// hydrel-cli convert --netcdf: the .nc read back by xarray (Debian's python3-xarray) equals
// the text tables of the same run; it is written alone with --select netcdf and leaves nothing
// behind when the run fails.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_in_process.h"
#include "cli/command.h"
#include "files/netcdf_export.h"
#include "sim/data_file_writer.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

// Debian's interpreter, which has the python3-xarray and python3-netcdf4 packages.
constexpr const char* kPython = "/usr/bin/python3";
const std::string kCheckScript = std::string(HYDREL_TEST_DATA) + "/netcdf_cf_check.py";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command; its exit status and what it printed.
Outcome RunShell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "", "popen failed"};
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {status, output, ""};
}

// Runs the check script; its exit status and what it printed.
Outcome RunCheck(const std::vector<std::string>& args) {
    std::string command = std::string(kPython) + " " + Quoted(kCheckScript);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    return RunShell(command + " 2>&1");
}

// The whole content of a NetCDF file as ncdump (Debian's netcdf-bin) prints it, without the
// `history` attribute, which holds the time of the run, and the file name on the first line.
std::string DumpWithoutHistory(const std::string& path) {
    const Outcome dump = RunShell("/usr/bin/ncdump " + Quoted(path) + " 2>&1");
    EXPECT_EQ(dump.code, 0) << dump.out;
    std::istringstream lines(dump.out);
    std::string kept;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line.find(":history = ") == std::string::npos) kept += line + "\n";
    }
    return kept;
}

class ConvertNetCdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel-cli-netcdf-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string MakeFile(const std::string& name, const sim::DataFileOptions& options) const {
        std::string error;
        EXPECT_TRUE(sim::WriteDataFile(Path(name), options, &error)) << error;
        return Path(name);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// A deployment with diagnostics bursts and damaged records, in each coordinate system the
// instrument records in, with the short and the long sensor header.
struct Case {
    const char* name;
    std::size_t records;
    std::uint16_t coordinateSystem;
    bool longHeader;
    std::vector<std::string> options;
};

TEST_F(ConvertNetCdfTest, ReadBackByXarrayEqualsTheTextTables) {
    const Case cases[] = {
        // More than two blocks of the .nc, the last one part-filled.
        {"enu", 2 * NetCdfExport::kBlockRecords + 1000, 0, false, {}},
        {"xyz", 3000, 1, false, {}},
        {"beam", 3000, 2, false, {}},
        {"long", 3000, 0, true, {}},
        {"bursts", 3000, 0, false, {"--burst-files"}},
        {"scaled", 3000, 0, false, {"--analog1", "0:5:0:100", "--analog2-oxygen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DataFileOptions options;
        options.records = c.records;
        options.diagnosticsEvery = 1000;
        options.diagnosticsCount = 30;
        options.coordinateSystem = c.coordinateSystem;
        options.longHeader = c.longHeader;
        options.damage = {sim::Damage::Checksum};
        const std::string input = MakeFile(std::string(c.name) + ".hyq", options);
        std::vector<std::string> args{"convert", "--netcdf"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(input);
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.code, kExitOk) << r.err;
        // The last number of the result line is the count of records that failed their
        // checksum; the .nc must carry the same.
        const std::string failures = r.out.substr(r.out.find_last_of(' ') + 1);
        ASSERT_NE(std::stoi(failures), 0) << r.out;

        std::vector<std::string> check{Path(std::string(c.name) + ".nc"),
                                       Path(std::string(c.name) + ".dat"), "--checksum-failures",
                                       std::to_string(std::stoi(failures)), "--dia"};
        for (const std::string& name : Names()) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dia") == 0 &&
                name.rfind(c.name, 0) == 0) {
                check.push_back(Path(name));
            }
        }
        ASSERT_GT(check.size(), 5u) << "no diagnostics table";
        const Outcome verdict = RunCheck(check);
        EXPECT_EQ(verdict.code, 0) << verdict.out;
    }
}

TEST_F(ConvertNetCdfTest, ParallelJobsWriteTheSameFilesAsOneJob) {
    // Several blocks per file, so the jobs' writes into the library interleave.
    const std::vector<std::string> names{"p1", "p2", "p3", "p4"};
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sim::DataFileOptions options;
        options.records = 3 * NetCdfExport::kBlockRecords + 500 * i;
        options.diagnosticsEvery = 2000;
        options.diagnosticsCount = 20;
        options.coordinateSystem = static_cast<std::uint16_t>(i % 3);
        inputs.push_back(MakeFile(names[i] + ".hyq", options));
    }
    fs::create_directories(Path("one"));
    fs::create_directories(Path("four"));
    const auto convert = [&](const char* jobs, const std::string& folder) {
        std::vector<std::string> args{"convert", "--netcdf", "--jobs", jobs, "-o", Path(folder)};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const Outcome r = RunCli(args);
        EXPECT_EQ(r.code, kExitOk) << r.err;
    };
    convert("1", "one");
    convert("4", "four");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string one = DumpWithoutHistory(Path("one/" + name + ".nc"));
        EXPECT_NE(one.find("velocity"), std::string::npos) << one.substr(0, 2000);
        EXPECT_EQ(one, DumpWithoutHistory(Path("four/" + name + ".nc")));
    }
}

TEST_F(ConvertNetCdfTest, SelectedAloneWritesOnlyTheNetCdfFile) {
    sim::DataFileOptions options;
    options.records = 50;
    const std::string input = MakeFile("alone.hyq", options);
    const Outcome r = RunCli({"convert", "--select", "netcdf", input});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"alone.hyq", "alone.nc"}));
    // The configuration it carries counts its records although no text table was written.
    const std::string dump = DumpWithoutHistory(Path("alone.nc"));
    ASSERT_EQ(RunCli({"convert", input}).code, kExitOk);
    std::istringstream header(Read(Path("alone.hdr")));
    std::string count;
    while (std::getline(header, count) && count.rfind("Number of measurements", 0) != 0) {
    }
    if (!count.empty() && count.back() == '\r') count.pop_back();
    ASSERT_FALSE(count.empty());
    EXPECT_NE(dump.find(count + "\\n"), std::string::npos) << count << "\n" << dump;
}

TEST_F(ConvertNetCdfTest, ARunWithoutVelocityRecordsSaysItWroteNoNetCdfFile) {
    // A configuration and no record: the header and the state log are written all the same
    // (a span without records, by contrast, converts nothing at all).
    sim::DataFileOptions options;
    options.records = 0;
    const std::string input = MakeFile("early.hyq", options);
    const Outcome r = RunCli({"convert", "--netcdf", input});
    EXPECT_NE(r.err.find(input + ": no NetCDF file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("early.nc")));
}

TEST_F(ConvertNetCdfTest, TextTablesStayTheSameWithTheNetCdfFile) {
    sim::DataFileOptions options;
    options.records = 300;
    options.diagnosticsEvery = 100;
    options.diagnosticsCount = 10;
    const std::string input = MakeFile("same.hyq", options);
    fs::create_directories(Path("plain"));
    fs::create_directories(Path("with"));
    ASSERT_EQ(RunCli({"convert", "-o", Path("plain"), input}).code, kExitOk);
    ASSERT_EQ(RunCli({"convert", "--netcdf", "-o", Path("with"), input}).code, kExitOk);
    for (const char* name : {"same.dat", "same.dia", "same.hdr", "same.ssl"}) {
        SCOPED_TRACE(name);
        const std::string plain = Read(Path(std::string("plain/") + name));
        std::string with = Read(Path(std::string("with/") + name));
        // The header names the tables with their folder, and the .nc last of the outputs.
        if (name == std::string("same.hdr")) {
            const std::string ncEntry = "\r\n[" + Path("with/same.nc") + "]\r\n";
            const std::size_t at = with.find(ncEntry);
            ASSERT_NE(at, std::string::npos) << with;
            EXPECT_NE(with.find("NetCDF-4 file", at), std::string::npos);
            with.erase(with.rfind("\r\n-", at));
        }
        for (std::size_t at = 0; (at = with.find("/with/", at)) != std::string::npos;) {
            with.replace(at, 6, "/plain/");
        }
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(plain, with);
    }
    EXPECT_TRUE(fs::exists(Path("with/same.nc")));
}

TEST_F(ConvertNetCdfTest, HeaderListsTheNetCdfFileOnlyWhenOneIsWritten) {
    sim::DataFileOptions options;
    options.records = 100;
    const std::string input = MakeFile("listed.hyq", options);
    ASSERT_EQ(RunCli({"convert", input}).code, kExitOk);
    EXPECT_EQ(Read(Path("listed.hdr")).find(".nc]"), std::string::npos);
    ASSERT_EQ(RunCli({"convert", "--netcdf", input}).code, kExitOk);
    EXPECT_NE(Read(Path("listed.hdr")).find("[" + Path("listed.nc") + "]"), std::string::npos);
}

TEST_F(ConvertNetCdfTest, FailedRunLeavesNoNetCdfFile) {
    sim::DataFileOptions options;
    options.records = 50;
    const std::string input = MakeFile("clash.hyq", options);
    // A folder holds the name of the .nc: the run fails and leaves no output at all.
    fs::create_directories(Path("clash.nc"));
    const Outcome r = RunCli({"convert", "--netcdf", input});
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_NE(r.err.find(Path("clash.nc")), std::string::npos) << r.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"clash.hyq", "clash.nc"}));
    EXPECT_TRUE(fs::is_directory(Path("clash.nc")));
}

}  // namespace
}  // namespace hydrel::cli
