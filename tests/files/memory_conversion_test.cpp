// Reading data from memory and converting into memory outputs runs the code of the file
// conversion: the same outputs, byte for byte, with nothing on the disk.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "files/conversion.h"
#include "files/memory_outputs.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::Bytes;
using test::ScratchFolder;

// Result of one conversion run, gathered the same way for disk and memory so the two runs compare
// field by field; files holds the text of each output keyed by its bare name, since the two runs
// use different folders.
struct Outputs {
    bool ok = false;
    std::string message;
    ConversionCounters counters;
    std::map<std::string, std::string> files;  // by file name
};

// Drops the folder, so "mem/DEP.dat" and a scratch-folder path ending in the same name give the
// same key.
std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Leaves the sink unset, so the conversion writes to disk unless the caller points request.sink at
// a MemoryOutputs; the selection mask is passed as it stands.
ConversionRequest EveryOutput(const std::string& base, bool burstFiles) {
    ConversionRequest request;
    request.outputBase = base;
    request.selection = 0x1FFFF;
    request.burstFiles = burstFiles;
    return request;
}

// Writes the data as DEP.hyq in a fresh scratch folder, converts it there and reads back every
// file but the input before the folder goes out of scope at return. An Open failure returns ok
// false with the file's message and no counters or files.
Outputs IntoFiles(const Bytes& data, bool burstFiles) {
    ScratchFolder folder;
    const std::string path = folder.Write("DEP.hyq", data);
    Outputs out;
    CTsFile file;
    if (!file.Open(path, true, false)) return {false, file.LastMessage(), {}, {}};
    out.ok = Convert(file, EveryOutput(folder.Path("DEP"), burstFiles), out.counters, out.message);
    for (const std::string& name : folder.Names()) {
        if (name != "DEP.hyq") out.files[name] = ScratchFolder::ReadText(folder.Path(name));
    }
    return out;
}

// Same conversion with nothing on disk: the bytes are opened under the name mem/DEP.hyq, the
// outputs go to the caller's MemoryOutputs and only its committed texts are collected. The caller
// owns memory so it can check afterwards that nothing is left pending.
Outputs IntoMemory(const Bytes& data, bool burstFiles, MemoryOutputs& memory) {
    Outputs out;
    CTsFile file;
    if (!file.OpenMemory("mem/DEP.hyq", data, true, false)) {
        return {false, file.LastMessage(), {}, {}};
    }
    ConversionRequest request = EveryOutput("mem/DEP", burstFiles);
    request.sink = &memory;
    out.ok = Convert(file, request, out.counters, out.message);
    for (const auto& [path, text] : memory.Committed()) out.files[NameOf(path)] = text;
    return out;
}

// The header names the data file and the outputs with their folders: compare it with the
// folders taken out.
std::string WithoutFolders(std::string text, const std::string& folder) {
    // Each pass searches from the start again, so every occurrence goes, including one formed
    // where the text around an erased one joins.
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
        text.erase(at, folder.size());
    return text;
}

TEST(MemoryConversion, GivesTheOutputsOfAFileConversion) {
    struct Case {
        const char* what;
        sim::DataFileOptions options;
        bool burstFiles;
    };
    sim::DataFileOptions velocity;
    velocity.records = 40;
    sim::DataFileOptions bursts = velocity;
    bursts.diagnosticsEvery = 10;
    bursts.diagnosticsCount = 5;
    sim::DataFileOptions damaged = velocity;
    damaged.damage = {sim::Damage::Junk, sim::Damage::Checksum, sim::Damage::Truncate};
    const Case cases[] = {
        {"velocity", velocity, false},
        {"diagnostics bursts in burst files", bursts, true},
        {"junk, bad checksums and a cut record", damaged, false},
    };
    // The same bytes are converted both ways; the counters, the set of names and every text but
    // the header must match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = sim::BuildDataFile(c.options);
        const Outputs files = IntoFiles(data, c.burstFiles);
        MemoryOutputs memory;
        const Outputs kept = IntoMemory(data, c.burstFiles, memory);
        ASSERT_TRUE(files.ok) << files.message;
        ASSERT_TRUE(kept.ok) << kept.message;
        EXPECT_EQ(kept.counters.velocityRecords, files.counters.velocityRecords);
        EXPECT_EQ(kept.counters.checksumErrors, files.counters.checksumErrors);
        // Comparing sizes first lets the loop below, which walks only the disk names, also catch
        // an extra memory output.
        ASSERT_EQ(kept.files.size(), files.files.size());
        for (const auto& [name, text] : files.files) {
            SCOPED_TRACE(name);
            ASSERT_EQ(kept.files.count(name), 1u);
            if (name == "DEP.hdr") continue;  // names the folders: compared below
            EXPECT_EQ(kept.files.at(name), text);
        }
        // After a successful run every output the sink received has been committed, none left
        // open.
        EXPECT_EQ(memory.Pending(), 0);
    }
}

TEST(MemoryConversion, HeaderDiffersOnlyInTheFolders) {
    sim::DataFileOptions options;
    options.records = 5;
    const Bytes data = sim::BuildDataFile(options);
    ScratchFolder folder;
    const std::string path = folder.Write("DEP.hyq", data);
    CTsFile onDisk;
    ASSERT_TRUE(onDisk.Open(path, true, false));
    ConversionCounters counters;
    std::string message;
    ASSERT_TRUE(Convert(onDisk, EveryOutput(folder.Path("DEP"), false), counters, message));
    MemoryOutputs memory;
    const Outputs kept = IntoMemory(data, false, memory);
    ASSERT_TRUE(kept.ok) << kept.message;
    // The disk header names the scratch folder with a trailing slash; with that removed, and
    // "mem/" removed from the memory header, the two texts must be equal.
    const std::string prefix = folder.Folder().string() + "/";
    EXPECT_EQ(WithoutFolders(kept.files.at("DEP.hdr"), "mem/"),
              WithoutFolders(ScratchFolder::ReadText(folder.Path("DEP.hdr")), prefix));
}

TEST(MemoryConversion, RepairIsMadeInMemoryAndNoCopyIsWritten) {
    ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 20;
    options.damage = {sim::Damage::TimeJump};
    Bytes records = sim::BuildDataFile(options);
    // Drops the first 784 bytes of the built file; the repaired image checked below puts 784 bytes
    // back before these records (DataStart 784, Size 784 plus their count) with every
    // configuration item found.
    records.erase(records.begin(), records.begin() + 784);
    const std::string name = folder.Path("raw.hyq");
    test::RecordingPrompt prompt(true);
    CTsFile file(false, &prompt);
    // The prompt is asked once and the repaired file takes the name raw_rep.hyq, yet the folder
    // stays empty at the end: the repair exists only in memory.
    ASSERT_TRUE(file.OpenMemory(name, records, true, true)) << file.LastMessage();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(file.Path(), folder.Path("raw_rep.hyq"));
    EXPECT_TRUE(file.ConfigFound().AllFound());
    EXPECT_EQ(file.DataStart(), 784u);
    EXPECT_EQ(file.Size(), 784u + records.size());
    MemoryOutputs memory;
    ConversionRequest request = EveryOutput(folder.Path("raw"), false);
    request.sink = &memory;
    ConversionCounters counters;
    std::string message;
    ASSERT_TRUE(Convert(file, request, counters, message)) << message;
    EXPECT_GT(counters.velocityRecords, 0);
    // The clock went back, but data from memory has no file to cut a copy from.
    ASSERT_GT(file.TruncateAt(), 0u);
    std::string copy;
    // Truncate refuses and nothing is offered, and the scratch folder holds no file, neither a
    // repaired copy nor an output, since the outputs went to the sink.
    EXPECT_FALSE(file.Truncate(copy));
    EXPECT_TRUE(file.OfferTruncate().empty());
    EXPECT_TRUE(folder.Names().empty());
}

TEST(MemoryConversion, FullOutputsFailTheRunAndKeepNothing) {
    sim::DataFileOptions options;
    options.records = 40;
    // With 256 passed here the run is expected to fail while writing the outputs of 40 records.
    MemoryOutputs memory(256);
    const Outputs kept = IntoMemory(sim::BuildDataFile(options), false, memory);
    EXPECT_FALSE(kept.ok);
    EXPECT_NE(kept.message.find("\rUnable to write file."), std::string::npos) << kept.message;
    // rfind with position 0 tests a prefix: the message must start with the name of a memory
    // output.
    EXPECT_EQ(kept.message.rfind("mem/DEP.", 0), 0u) << kept.message;
    // The failed run commits none of the outputs it had already written and leaves none pending.
    EXPECT_TRUE(memory.Committed().empty());
    EXPECT_EQ(memory.Pending(), 0);
}

}  // namespace
}  // namespace hydrel
