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
