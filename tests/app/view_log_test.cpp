// Deployment > View Log: the deployment log of the plan, shown by the system's viewer.

#include <gtest/gtest.h>

#include <fstream>

#include "app/doc_bench.h"

namespace hydrel::app::test {
namespace {

TEST(ViewLog, ShowsTheLogBesideTheSavedPlan) {
    DocBench bench;
    const std::filesystem::path plan = bench.folder.Path() / "mooring.dep";
    bench.doc->SetPath(plan);
    std::ofstream(bench.folder.Path() / "mooring.log") << "summary\r\n";
    EXPECT_TRUE(bench.doc->OnViewLog());
    ASSERT_EQ(bench.ui.viewed.size(), 1u);
    EXPECT_EQ(bench.ui.viewed[0], bench.folder.Path() / "mooring.log");
    EXPECT_TRUE(bench.Messages().empty());
}

TEST(ViewLog, WithoutALogSaysSoAndShowsNothing) {
    DocBench bench;
    bench.doc->Plan().Set(plan::kDeploymentName, "DEEP1");
    EXPECT_FALSE(bench.doc->OnViewLog());
    EXPECT_TRUE(bench.ui.viewed.empty());
    ASSERT_EQ(bench.Messages().size(), 1u);
    // Without a document path the log is named after the deployment, in the data folder.
    EXPECT_EQ(bench.Messages()[0],
              (bench.folder.Path() / "DEEP1.log").string() + "\rUnable to open file.");
}

}  // namespace
}  // namespace hydrel::app::test
