/*
 * Checks how the path of a run's header file leads to that run's other outputs.
 * AvailableViewLabels gives one label for each kind of file found beside the header,
 * ExtensionOfLabel maps a label back to its extension, and OutputsOfKind lists the run's files of
 * one extension. SameExtension compares the extensions of several paths.
 */
#include "files/conversion_view_files.h"

#include <gtest/gtest.h>

#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::ScratchFolder;

TEST(ConversionViewFiles, OffersTheKindsARunLeftAndFindsTheirFilesLiterally) {
    ScratchFolder folder;
    for (const char* name : {"A_[x].hdr", "A_[x].dat", "A_[x]001.dia", "A_[x].dia", "A_[x]_ENU.dat",
                             "Ab.dat", "A_x.dat"}) {
        folder.Write(name, {1});
    }
    const std::string header = folder.Path("A_[x].hdr");
    EXPECT_EQ(AvailableViewLabels(header),
              (std::vector<std::string>{"Header (.hdr)", "Velocity (.dat)", "Diagnostics (.dia)"}));
    EXPECT_EQ(ExtensionOfLabel("Velocity (.dat)"), ".dat");
    // "[x]" is a name, not a pattern: "A_x.dat" is another run's.
    EXPECT_EQ(OutputsOfKind(header, ".dat"),
              (std::vector<std::string>{folder.Path("A_[x].dat"), folder.Path("A_[x]_ENU.dat")}));
    EXPECT_EQ(OutputsOfKind(header, ".dia").size(), 2u);
}

TEST(ConversionViewFiles, SameExtensionIgnoresCaseAndFolders) {
    EXPECT_TRUE(SameExtension({"/d.x/a.HYQ", "/d/b.hyq"}));
    EXPECT_FALSE(SameExtension({"/d/a.hyq", "/d/b.prf"}));
    // A dot in a folder name does not count: "/d.hyq/a" has no extension.
    EXPECT_FALSE(SameExtension({"/d.hyq/a", "/d/b.hyq"}));
}

}  // namespace
}  // namespace hydrel
