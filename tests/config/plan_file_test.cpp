// The deployment file: byte-exact round trip, checksum, and refusal of files that are not a
// Hydrel plan, each leaving the plan in memory unchanged.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "config/deployment_file.h"
#include "config/plan_fields.h"
#include "config/plan_messages.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace hydrel {
namespace {

using namespace plan;
namespace fs = std::filesystem;

// The checksum of a deployment file covers its first 1727 words only.
void StorePlanChecksum(std::vector<std::uint8_t>& bytes) {
    // 1727 words are bytes 0–3453. The 16-bit checksum is stored at 3472, the last two bytes of
    // the 3474-byte file, so bytes 3454–3471 are not covered by it.
    WriteU16(bytes.data() + 3472, RecordChecksum(bytes.data(), 1727));
}

// Each test gets its own directory under the system temp path, named from the run's random seed
// and the test name, so tests and repeated runs do not share files. TearDown removes the
// directory.
class PlanFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel_plan_file_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::vector<std::uint8_t> ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // The whole file is read as raw bytes. A file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        // trunc makes a shorter write replace the whole earlier content of the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // A saved plan whose carried bytes (other types' branches) hold a pattern.
    std::vector<std::uint8_t> SavedPlanWithCarriedBytes(const fs::path& path) {
        CConfig plan;
        CConfig::Image image = plan.Bytes();
        // Multiplying the index and truncating to a byte makes neighbouring bytes differ, so a
        // load and save that shifts, zeroes or rewrites these ranges shows up in a byte
        // comparison.
        for (std::size_t i = 100; i < 536; ++i) image[i] = static_cast<std::uint8_t>(i * 13);
        for (std::size_t i = 3000; i < 3472; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
        plan.SetBytes(image);
        plan.Set(kDeploymentName, "DEEP01");
        plan.Set(kComments, "Mooring A, 4000 m");
        // EXPECT rather than ASSERT is used because a helper that returns a value cannot use
        // ASSERT.
        EXPECT_TRUE(SaveDeploymentFile(path, plan).ok());
        return ReadAll(path);
    }
    // A plan that differs from the defaults, to see that a refused load leaves it alone.
    static CConfig EditedPlan() {
        CConfig plan;
        plan.Set(kMeasurementInterval, 900);
        plan.Set(kDeploymentName, "KEEP");
        // Recompute brings the derived fields into line with the interval, so the reference image
        // is a consistent plan.
        plan.Recompute();
        return plan;
    }

    fs::path dir_;
};

// The file is the 3474-byte image. Its first four bytes are zero, the word at 4 is the format mark
// 122, the word at 18 is the program version, offset 544 holds the measurement interval, and the
// checksum is last. No plan.dep.part file is left beside the target.
TEST_F(PlanFile, SavedFileIsTheImageWithVersionAndChecksum) {
    const fs::path path = dir_ / "plan.dep";
    CConfig plan;
    plan.Set(kMeasurementInterval, 1200);
    ASSERT_EQ(SaveDeploymentFile(path, plan).status, DeploymentFileStatus::Saved);
    const auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 3474u);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(ReadU16(bytes.data() + 4), 122);
    EXPECT_EQ(ReadU16(bytes.data() + 18), 20002);
    EXPECT_EQ(ReadU16(bytes.data() + 544), 1200);
    EXPECT_EQ(ReadU16(bytes.data() + 3472), RecordChecksum(bytes.data(), 1727));
    EXPECT_TRUE(HasValidPlanChecksum(bytes));
    EXPECT_FALSE(fs::exists(dir_ / "plan.dep.part"));
}

// Loading and saving again must reproduce every byte, including the patterned carried bytes that
// no field reads.
TEST_F(PlanFile, LoadAndSaveAgainIsByteExact) {
    const fs::path first = dir_ / "first.dep";
    const fs::path second = dir_ / "second.dep";
    const auto original = SavedPlanWithCarriedBytes(first);
    CConfig loaded;
    const DeploymentFileResult result = LoadDeploymentFile(first, loaded);
    ASSERT_EQ(result.status, DeploymentFileStatus::Loaded) << result.detail;
    EXPECT_EQ(result.programText, "");
    EXPECT_EQ(loaded.Get(kDeploymentName), "DEEP01");
    EXPECT_EQ(loaded.Get(kComments), "Mooring A, 4000 m");
    ASSERT_TRUE(SaveDeploymentFile(second, loaded).ok());
    EXPECT_EQ(ReadAll(second), original);
}

// Bytes 0–3 are covered by the checksum, so it is recomputed to isolate the check of the bytes
// themselves. Their content is then ignored.
TEST_F(PlanFile, ReservedBytesAreIgnoredWhenRead) {
    const fs::path path = dir_ / "reserved.dep";
    auto bytes = SavedPlanWithCarriedBytes(path);
    bytes[0] = 0xDE;
    bytes[3] = 0xAD;
    StorePlanChecksum(bytes);  // the reserved bytes are inside the checksum
    WriteAll(path, bytes);
    CConfig plan;
    EXPECT_EQ(LoadDeploymentFile(path, plan).status, DeploymentFileStatus::Loaded);
}

// The expected file status, program message and a fragment of the detail text for each kind of
// damage.
struct RefusedCase {
    const char* what;
    std::size_t offset;
    std::uint8_t flip;  // bits changed at `offset`
    // When true, the checksum is restored after the flip, so the load fails on the changed field
    // and not on the checksum.
    bool fixChecksum;
    DeploymentFileStatus status;
    const char* programText;
    const char* detailPart;
};

// The refused-file cases run on the same fixture, with one RefusedCase per instantiation.
class PlanFileRefused : public PlanFile, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PlanFileRefused, LeavesThePlanUnchangedAndNamesTheFile) {
    const RefusedCase& c = GetParam();
    const fs::path path = dir_ / "bad.dep";
    auto bytes = SavedPlanWithCarriedBytes(path);
    // XOR with flip changes exactly the bits that are set in flip, at one byte.
    bytes[c.offset] ^= c.flip;
    if (c.fixChecksum) StorePlanChecksum(bytes);
    WriteAll(path, bytes);

    // An edited plan is the target, so a refused load that reset it to defaults would be detected.
    CConfig plan = EditedPlan();
    const CConfig::Image before = plan.Bytes();
    const DeploymentFileResult result = LoadDeploymentFile(path, plan);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.programText, c.programText);
    // The detail must name the file, so the user can see which file was refused.
    EXPECT_NE(result.detail.find(path.string()), std::string::npos) << result.detail;
    EXPECT_NE(result.detail.find(c.detailPart), std::string::npos) << result.detail;
    EXPECT_EQ(plan.Bytes(), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanFileRefused,
    ::testing::Values(RefusedCase{"other type", 6, 3, true, DeploymentFileStatus::OtherType,
                                  plan_text::kFileForOtherType, "type 3"},
                      RefusedCase{"other type, damaged too", 6, 1, false,
                                  DeploymentFileStatus::OtherType, plan_text::kFileForOtherType,
                                  "type 1"},
                      RefusedCase{"format mark", 4, 3, true, DeploymentFileStatus::Invalid,
                                  plan_text::kInvalidFile, "format mark 121"},
                      RefusedCase{"changed byte", 2000, 0x5A, false, DeploymentFileStatus::Invalid,
                                  plan_text::kInvalidFile, "checksum"},
                      RefusedCase{"last checked byte", 3453, 0x01, false,
                                  DeploymentFileStatus::Invalid, plan_text::kInvalidFile,
                                  "checksum"},
                      RefusedCase{"checksum word", 3472, 0xFF, false, DeploymentFileStatus::Invalid,
                                  plan_text::kInvalidFile, "checksum"}));

// The bytes between the checked words and the checksum word are loaded as they are, and byte 3460
// keeps its flipped value in the image.
TEST_F(PlanFile, BytesOutsideTheChecksumGoUnnoticed) {
    const fs::path path = dir_ / "tail.dep";
    auto bytes = SavedPlanWithCarriedBytes(path);
    for (std::size_t i = 3454; i < 3472; ++i) bytes[i] ^= 0xFF;
    WriteAll(path, bytes);
    CConfig plan;
    EXPECT_EQ(LoadDeploymentFile(path, plan).status, DeploymentFileStatus::Loaded);
    EXPECT_EQ(plan.Bytes()[3460], bytes[3460]);
}

// Empty, truncated and one-byte-short files are all WrongSize, the detail gives the size read, and
// the target plan is left unchanged.
TEST_F(PlanFile, ShortLongEmptyAndMissingFilesAreRefused) {
    const fs::path path = dir_ / "size.dep";
    const auto good = SavedPlanWithCarriedBytes(path);
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{3473}}) {
        WriteAll(path, std::vector<std::uint8_t>(good.begin(), good.begin() + size));
        CConfig plan = EditedPlan();
        const CConfig::Image before = plan.Bytes();
        const DeploymentFileResult result = LoadDeploymentFile(path, plan);
        EXPECT_EQ(result.status, DeploymentFileStatus::WrongSize) << size;
        EXPECT_NE(result.detail.find(std::to_string(size) + " bytes"), std::string::npos);
        EXPECT_EQ(plan.Bytes(), before);
    }
    // A file one byte longer than 3474 is refused as well.
    auto longer = good;
    longer.push_back(0);
    WriteAll(path, longer);
    CConfig plan;
    EXPECT_EQ(LoadDeploymentFile(path, plan).status, DeploymentFileStatus::WrongSize);

    const DeploymentFileResult missing = LoadDeploymentFile(dir_ / "none.dep", plan);
    EXPECT_EQ(missing.status, DeploymentFileStatus::Unreadable);
    EXPECT_NE(missing.detail.find("none.dep"), std::string::npos);
    // A directory given as the path cannot be read as a file and is reported the same way as a
    // missing file.
    EXPECT_EQ(LoadDeploymentFile(dir_, plan).status, DeploymentFileStatus::Unreadable);
}

// A different version word is still loaded and ok() is true, but the program text warns, and the
// detail shows 10305 as 1.03.05.
TEST_F(PlanFile, OtherProgramVersionIsLoadedWithAWarning) {
    const fs::path path = dir_ / "old.dep";
    auto bytes = SavedPlanWithCarriedBytes(path);
    WriteU16(bytes.data() + 18, 10305);
    StorePlanChecksum(bytes);
    WriteAll(path, bytes);
    CConfig plan;
    const DeploymentFileResult result = LoadDeploymentFile(path, plan);
    EXPECT_EQ(result.status, DeploymentFileStatus::OtherVersion);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.programText, plan_text::kOtherSoftwareVersion);
    EXPECT_NE(result.detail.find("1.03.05"), std::string::npos);
    EXPECT_EQ(plan.Get(kDeploymentName), "DEEP01");
}

// Loading clears kVariantA and the hardware mode. A zero diagnostics interval is filled from the
// legacy field in minutes: 90 × 60 = 5400 s.
TEST_F(PlanFile, LoadingClearsVariantAndHardwareModeAndFillsTheLegacyInterval) {
    const fs::path path = dir_ / "legacy.dep";
    CConfig saved;
    saved.Set(kVariantA, 1);
    saved.Set(kHardwareMode, 1);
    saved.Set(kDiagnosticsInterval, 0);
    saved.Set(kLegacyDiagnosticsInterval, 90);
    ASSERT_TRUE(SaveDeploymentFile(path, saved).ok());

    CConfig plan;
    ASSERT_TRUE(LoadDeploymentFile(path, plan).ok());
    EXPECT_EQ(plan.Get(kVariantA), 0);
    EXPECT_EQ(plan.Get(kHardwareMode), 0);
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 5400);

    CConfig service;
    // keepHardwareMode keeps the saved hardware mode on load.
    ASSERT_TRUE(LoadDeploymentFile(path, service, {.keepHardwareMode = true}).ok());
    EXPECT_EQ(service.Get(kHardwareMode), 1);
}

// A missing parent folder makes the save fail, and the detail names the target path.
TEST_F(PlanFile, UnwritableTargetIsReported) {
    CConfig plan;
    const fs::path path = dir_ / "missing-folder" / "plan.dep";
    const DeploymentFileResult result = SaveDeploymentFile(path, plan);
    EXPECT_EQ(result.status, DeploymentFileStatus::WriteFailed);
    EXPECT_NE(result.detail.find(path.string()), std::string::npos);
}

// Any content that passes the file checks (a plan edited by hand, or written by a faulty
// program) gives defined results: no field value makes the model misbehave.
TEST_F(PlanFile, ArbitraryContentWithAValidFrameGivesDefinedResults) {
    // The fixed seed makes all 300 random images the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(1234);
    for (int run = 0; run < 300; ++run) {
        std::vector<std::uint8_t> bytes(3474);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        // Setting type 0, mark 122 and then the checksum, in that order, makes random content pass
        // the file checks, so the field values themselves are what is tested.
        WriteI32(bytes.data() + 6, 0);
        WriteU16(bytes.data() + 4, 122);
        StorePlanChecksum(bytes);
        CConfig plan;
        ASSERT_TRUE(LoadDeploymentImage(bytes, plan, {.keepHardwareMode = true}, "random").ok());
        const int result = plan.Recompute();
        EXPECT_TRUE(result == kPlanValid || result == kPlanWarning || result == kPlanError);
        // Every field except name and comments must show some text. json and locked are called
        // only so that they run on every random image.
        for (const PlanField& field : PlanFields()) {
            EXPECT_FALSE(field.format(plan).empty() && field.name != "name" &&
                         field.name != "comments")
                << field.name;
            field.json(plan);
            field.locked(plan);
        }
        // Exporting into a default instrument record and recomputing again must also finish on any
        // loaded content.
        CTsConf conf;
        plan.ExportToInstrument(conf);
        plan.Recompute();
    }
}

// A symbolic link is created at the plan.dep.part name, pointing at another file. Saving must
// leave that file's four bytes unchanged and still produce the full 3474-byte plan at the target.
TEST_F(PlanFile, SavingNeverWritesThroughALinkLeftBesideTheTarget) {
    const fs::path victim = dir_ / "victim.txt";
    WriteAll(victim, {'k', 'e', 'e', 'p'});
    const fs::path path = dir_ / "plan.dep";
    fs::create_symlink(victim, dir_ / "plan.dep.part");
    CConfig plan;
    ASSERT_TRUE(SaveDeploymentFile(path, plan).ok());
    EXPECT_EQ(ReadAll(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(fs::file_size(path), 3474u);
}

}  // namespace
}  // namespace hydrel
