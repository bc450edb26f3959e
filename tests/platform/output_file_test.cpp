// Output files: written under an exclusive temporary name, renamed when complete, never through
// a link, removed when a termination signal ends the program, and failures with their reason.

#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/temporary_registry.h"
#include "temp_tree.h"

namespace hydrel::platform {
namespace {

using testing::TempTree;

// Counts the entries of a folder, so tests can check that no temporary file was left beside the
// target.
std::size_t Entries(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

TEST(OutputFile, TakesItsNameOnlyWhenCommitted) {
    TempTree tree;
    const auto target = tree.File("out.dat", "earlier");
    OutputFile file;
    // Create writes under the target's name plus .part; the earlier contents stay until Commit
    // gives the temporary the target's name, leaving a single entry.
    ASSERT_TRUE(file.Create(target));
    EXPECT_EQ(file.WritePath(), tree.Root() / "out.dat.part");
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_EQ(tree.Read("out.dat"), "earlier");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(tree.Read("out.dat"), "new");
    EXPECT_EQ(Entries(tree.Root()), 1u);
}

TEST(OutputFile, NeverWritesThroughALinkPlacedAtTheTemporaryName) {
    TempTree tree;
    const auto victim = tree.File("victim.txt", "keep me");
    tree.Link("out.dat.part", victim.string());
    OutputFile file;
    // With a link already at out.dat.part, Create chooses a different temporary name instead of
    // opening through the link, and the link's target keeps its contents.
    ASSERT_TRUE(file.Create(tree.Root() / "out.dat"));
    EXPECT_NE(file.WritePath(), tree.Root() / "out.dat.part");
    ASSERT_TRUE(file.Write("data", 4));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(tree.Read("victim.txt"), "keep me");
    EXPECT_EQ(tree.Read("out.dat"), "data");
}

TEST(OutputFile, DiscardLeavesTheEarlierFileAndNoTemporary) {
    TempTree tree;
    tree.File("out.dat", "earlier");
    {
        OutputFile file;
        ASSERT_TRUE(file.Create(tree.Root() / "out.dat"));
        ASSERT_TRUE(file.Write("half", 4));
    }  // never committed
    EXPECT_EQ(tree.Read("out.dat"), "earlier");
    EXPECT_EQ(Entries(tree.Root()), 1u);
}

TEST(OutputFile, AFullDiskIsReportedWithTheSystemsReason) {
    OutputFile file;
    // OpenInPlace writes straight to the path given; every write to /dev/full fails with ENOSPC,
    // and Reason gives the system's text for it.
    ASSERT_TRUE(file.OpenInPlace("/dev/full", true));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.Reason(), "No space left on device");
    TempTree tree;
    // A failed Create replaces the earlier Reason with that of its own failure.
    EXPECT_FALSE(file.Create(tree.Root() / "missing" / "out.dat"));
    EXPECT_EQ(file.Reason(), "No such file or directory");
}

TEST(OutputFile, TerminationSignalsRemoveTemporariesThatCanBeMadeAgain) {
    struct Case {
        int signal;
        OutputFile::OnSignal onSignal;
        bool left;
    };
    for (const Case c : {Case{SIGINT, OutputFile::OnSignal::kRemove, false},
                         Case{SIGTERM, OutputFile::OnSignal::kRemove, false},
                         Case{SIGHUP, OutputFile::OnSignal::kRemove, false},
                         Case{SIGTERM, OutputFile::OnSignal::kKeep, true}}) {
        TempTree tree;
        // Each case runs in a forked child, so the signal ends only the child; the parent checks
        // that the child died of that very signal, whether big.dat.part remains, and that big.dat
        // never appears.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The handlers are installed before the file exists; in the last case kKeep leaves the
            // temporary in place even under SIGTERM.
            RemoveTemporariesOnTerminationSignals();
            OutputFile file;
            // Exit codes 3 and 4 tell which step failed in the child, and the WIFSIGNALED check
            // prints the code.
            if (!file.Create(tree.Root() / "big.dat", ".part", c.onSignal)) ::_exit(3);
            if (!file.Write("part of it", 10)) ::_exit(4);
            ::raise(c.signal);
            ::_exit(5);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(std::filesystem::exists(tree.Root() / "big.dat.part"), c.left) << c.signal;
        EXPECT_FALSE(std::filesystem::exists(tree.Root() / "big.dat"));
    }
}

TEST(TemporaryRegistry, RemovesOnlyWhatIsStillRegistered) {
    TempTree tree;
    const auto a = tree.File("a.part", "a");
    const auto b = tree.File("b.part", "b");
    const TemporaryTicket ticketA = RegisterTemporary(a.string());
    const TemporaryTicket ticketB = RegisterTemporary(b.string());
    UnregisterTemporary(ticketB);
    // Only files whose tickets are still registered are deleted: b.part was unregistered first and
    // survives.
    RemoveRegisteredTemporaries();
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
    // a.part's ticket is unregistered at the end so that its path no longer stays in the registry.
    UnregisterTemporary(ticketA);
}

}  // namespace
}  // namespace hydrel::platform
