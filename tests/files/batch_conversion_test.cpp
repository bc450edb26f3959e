/*
 * Tests batch conversion. ValidateBatch checks the naming parts and the time span before a run.
 * ConvertBatch converts several files, possibly on parallel jobs, reports each result through a
 * callback and returns the results in input order. A stop token can end the run early. Inputs are
 * generated with sim::BuildDataFile into scratch folders, and the output folder's contents are
 * checked afterwards.
 */
#include "files/batch_conversion.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::Bytes;
using test::ScratchFolder;

TEST(BatchConversion, ReversedSpanIsRefusedEqualTimesAccepted) {
    BatchOptions options;
    // A prefix that climbs out of the output folder fails validation.
    options.naming.prefix = "../../etc/";
    std::string message;
    EXPECT_FALSE(ValidateBatch(options, &message));
    options.naming.prefix.clear();
    options.request.spanStart = {45000.5, true};
    options.request.spanEnd = {45000.4, true};
    // A span whose end comes before its start is refused with the message below, while an equal
    // start and end is accepted.
    EXPECT_FALSE(ValidateBatch(options, &message));
    EXPECT_EQ(message, "Invalid time span.\rPlease ensure 'To time' is greater than 'From time'.");
    options.request.spanEnd = options.request.spanStart;
    EXPECT_TRUE(ValidateBatch(options, &message));
}

TEST(BatchConversion, ParallelRunReportsInInputOrder) {
    ScratchFolder in;
    ScratchFolder out;
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; ++i) {
        sim::DataFileOptions options;
        // Record counts fall from 60 for F0 to 20 for F4, so the first files are the longest; with
        // three jobs the callback order must still follow the inputs.
        options.records = 20 + 10 * static_cast<std::size_t>(4 - i);
        options.seed = static_cast<std::uint64_t>(i + 1);
        // Checksum damage gives two checksum errors per file, and those two records are missing
        // from the velocity count, e.g. 60 records give 58.
        options.damage = {sim::Damage::Checksum};
        inputs.push_back(in.Write("F" + std::to_string(i) + ".hyq", sim::BuildDataFile(options)));
    }
    // 100 bytes of 7 form no valid file; this input must fail with its name in the message and
    // leave the other conversions unaffected.
    inputs.push_back(in.Write("junk.hyq", Bytes(100, 7)));
    BatchOptions options;
    options.naming = {"P_", "", out.Folder().string()};
    options.jobs = 3;
    std::vector<std::string> order;
    const auto results = ConvertBatch(inputs, options, [&](const BatchResult& r) {
        order.push_back(std::filesystem::path(r.input).filename().string());
    });
    EXPECT_EQ(order, (std::vector<std::string>{"F0.hyq", "F1.hyq", "F2.hyq", "F3.hyq", "F4.hyq",
                                               "junk.hyq"}));
    for (int i = 0; i < 5; ++i) {
        const BatchResult& r = results[static_cast<std::size_t>(i)];
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.counters.checksumErrors, 2);
        EXPECT_EQ(r.counters.velocityRecords, 20 + 10 * (4 - i) - 2);
        EXPECT_TRUE(std::filesystem::exists(out.Path("P_F" + std::to_string(i) + ".dat")));
    }
    EXPECT_FALSE(results[5].ok);
    EXPECT_NE(results[5].message.find("junk.hyq"), std::string::npos);
    EXPECT_EQ(out.Names().size(), 15u);  // .hdr, .dat, .ssl for each good file, nothing else
}

// A stop asked while a file is being converted ends that file without any output, not even
// a temporary one, and the files after it are not begun.
TEST(BatchConversion, StopLeavesNoOutputAndBeginsNoFurtherFile) {
    ScratchFolder in;
    ScratchFolder out;
    std::vector<std::string> inputs;
    for (int i = 0; i < 2; ++i) {
        sim::DataFileOptions options;
        options.records = 400;
        options.seed = static_cast<std::uint64_t>(i + 1);
        inputs.push_back(in.Write("S" + std::to_string(i) + ".hyq", sim::BuildDataFile(options)));
    }
    std::stop_source stop;
    BatchOptions options;
    options.naming.folder = out.Folder().string();
    options.request.stop = stop.get_token();
    // The first record of the first file asks for the stop.
    options.request.progress = [&](int) { stop.request_stop(); };
    const auto results = ConvertBatch(inputs, options);
    ASSERT_EQ(results.size(), 2u);
    // Both files report cancelled, including the second one that was never begun, and each message
    // is the input path followed by kConversionCancelled.
    for (const BatchResult& r : results) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.message, r.input + kConversionCancelled);
    }
    // An empty folder shows that neither final nor temporary outputs remain.
    EXPECT_TRUE(out.Names().empty());
}

}  // namespace
}  // namespace hydrel
