#include <gtest/gtest.h>

#include "files/batch_conversion_merge.h"
#include "files/batch_conversion_naming.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::Bytes;
using test::ScratchFolder;

TEST(BatchNaming, PrefixPostfixAndFolderApplyToTheFileNameOnly) {
    EXPECT_EQ(HeaderPathFor("/Data/DEP01.hyq", {"A_", "_x", ""}), "/Data/A_DEP01_x.hdr");
    EXPECT_EQ(HeaderPathFor("/Data/DEP01.hyq", {"", "", "/out"}), "/out/DEP01.hdr");
    // A dot in a folder name is no extension.
    EXPECT_EQ(HeaderPathFor("/d.v2/DEP01", {"", "_x", ""}), "/d.v2/DEP01_x.hdr");
    EXPECT_EQ(ShownName("/out/A_DEP01_x.hdr"), "A_DEP01_x");
}

TEST(BatchNaming, NamePartsCannotLeaveTheFolder) {
    for (const std::string& text :
         std::vector<std::string>{"../", "a/b", "..\\x", std::string("a\0b", 3), "/"}) {
        std::string message;
        EXPECT_FALSE(IsSafeNamePart(text, &message)) << text;
        EXPECT_FALSE(message.empty());
    }
    EXPECT_TRUE(IsSafeNamePart("..", nullptr));  // stays a part of one file name
    EXPECT_TRUE(IsSafeNamePart("A_", nullptr));
    // Even an odd but allowed prefix keeps the outputs in the folder.
    const std::string path = HeaderPathFor("/in/x.hyq", {"..", "..", "/out"});
    EXPECT_EQ(std::filesystem::path(path).parent_path(), "/out");
}

TEST(BatchMerge, ConsecutiveDataFilesUpToTheNextDeployment) {
    ScratchFolder folder;
    const std::string config = folder.Write("c_000007.nrc", {1, 2});
    folder.Write("d_000007.nrd", {3});
    folder.Write("d_000008.nrd", {4, 5});
    folder.Write("d_000009.nrd", {6});
    folder.Write("d_000011.nrd", {9});  // after a gap: not part of it
    std::string message;
    const std::string merged = MergeCardFiles(config, "", &message);
    EXPECT_EQ(merged, folder.Path("c_000007.prf"));
    EXPECT_EQ(ScratchFolder::Read(merged), (Bytes{1, 2, 3, 4, 5, 6}));
    // The configuration file of the next deployment ends the merge.
    folder.Write("c_000008.nrc", {7});
    ScratchFolder out;
    const std::string second = MergeCardFiles(config, out.Folder().string(), &message);
    EXPECT_EQ(second, out.Path("c_000007.prf"));
    EXPECT_EQ(ScratchFolder::Read(second), (Bytes{1, 2, 3}));
}

TEST(BatchMerge, NumberedPartsOfOneDownloadAreSortedByTheirNumbers) {
    // The shell lists _1, _10, _11, _2, ...: the parts are put back in download order.
    std::vector<std::string> glob;
    for (const char* n : {"1", "10", "11", "2", "3"})
        glob.push_back(std::string("/d/DEP_") + n + ".hyq");
    EXPECT_TRUE(SortNumberedParts(glob));
    EXPECT_EQ(glob, (std::vector<std::string>{"/d/DEP_1.hyq", "/d/DEP_2.hyq", "/d/DEP_3.hyq",
                                              "/d/DEP_10.hyq", "/d/DEP_11.hyq"}));
    EXPECT_FALSE(SortNumberedParts(glob));  // already in order
    // Other lists stay as given.
    struct Case {
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {{"/d/B_2.hyq", "/d/A_1.hyq"}},    // two downloads
        {{"/d/A_2.hyq", "/d/A_1.prf"}},    // two types
        {{"/d/A_2.hyq", "/d/A.hyq"}},      // one is not a part
        {{"/d/A_x2.hyq", "/d/A_x1.hyq"}},  // no number
        {{"/d/A_2.hyq"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths = c.paths;
        EXPECT_FALSE(SortNumberedParts(paths)) << paths.front();
        EXPECT_EQ(paths, c.paths);
    }
}

TEST(BatchMerge, FailureRemovesThePartialTarget) {
    ScratchFolder folder;
    std::string message;
    EXPECT_EQ(MergeCardFiles(folder.Path("c_000001.nrc"), "", &message), "");
    EXPECT_EQ(message, folder.Path("c_000001.nrc") + "\rFile not found or invalid file type.\r" +
                           folder.Path("c_000001.nrc") + ": No such file or directory");
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace hydrel
