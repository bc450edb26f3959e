/*
 * Drives the document's file handling on a simulated instrument: reading deployment images and the
 * message each fault gives, naming and appending the deployment log, saving the .dep and .pcf
 * pair, the Save, Save As and Open commands through scripted file dialogs, and loading a sensor
 * head file. Images are built from the default plan by PrepareDeploymentImage and then altered,
 * with the checksum recomputed so that only the intended fault remains.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/doc_bench.h"
#include "config/deployment_file.h"
#include "data/byte_order.h"

namespace hydrel::app::test {
namespace {

// A valid image of the default plan with `change` applied and the checksum kept right unless
// `breakChecksum`.
std::vector<std::uint8_t> PlanImage(std::function<void(CConfig::Image&)> change,
                                    bool fixChecksum = true) {
    CConfig plan;
    CConfig::Image image = PrepareDeploymentImage(plan);
    change(image);
    if (fixChecksum) {
        // The checksum is a seeded sum of the leading words, each read as two bytes with the low
        // byte first; only its low 16 bits are stored, low byte then high byte.
        std::uint32_t sum = 0xB58C;
        for (std::size_t w = 0; w < plan::kChecksumWords; ++w)
            sum += static_cast<std::uint32_t>(image[2 * w] | image[2 * w + 1] << 8);
        image[3472] = static_cast<std::uint8_t>(sum & 0xFF);
        image[3473] = static_cast<std::uint8_t>(sum >> 8 & 0xFF);
    }
    return {image.begin(), image.end()};
}

// Each case gets a fresh bench whose plan interval is first set to 1234, so a kept old plan would
// show.
TEST(DeploymentFileReading, EachMessage) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;  // "" for none
        bool taken;
    } cases[] = {
        {"clean", PlanImage([](CConfig::Image&) {}), "", true},
        {"type 1, checksum wrong", PlanImage([](CConfig::Image& i) { i[6] = 1; }, false),
         "The configuration is for a different\rinstrument type.\rUsing default settings.", false},
        {"format mark", PlanImage([](CConfig::Image& i) { i[4] = 121; }),
         "Invalid configuration file!\rUsing default settings", false},
        {"checksum", PlanImage([](CConfig::Image& i) { i[100] ^= 1; }, false),
         "Invalid configuration file!\rUsing default settings", false},
        {"version", PlanImage([](CConfig::Image& i) { i[18] = 0x11; }),
         "Warning!\r\rThe configuration file was made\rwith a different software "
         "version.\rPlease check your settings.",
         true},
        {"short", std::vector<std::uint8_t>(100, 0),
         "Invalid configuration file!\rUsing default settings", false},
    };
    for (const auto& c : cases) {
        DocBench bench;
        bench.doc->Plan().Set(plan::kMeasurementInterval, 1234);
        EXPECT_EQ(bench.doc->ReadDeploymentImage(c.bytes, "x.dep"), c.taken) << c.what;
        const auto messages = bench.Messages();
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.what;
            EXPECT_EQ(messages[0], c.message) << c.what;
        } else {
            EXPECT_TRUE(messages.empty()) << c.what;
        }
        // A refused file leaves the defaults, a taken one its own plan: never the old one.
        EXPECT_NE(bench.doc->Plan().Get(plan::kMeasurementInterval), 1234) << c.what;
        // Whether refused or taken, every case ends with a planning view update.
        EXPECT_EQ(bench.views.hints.back(), ViewHint::kPlanning) << c.what;
    }
}

TEST(DeploymentFileReading, MissingFileIsNamed) {
    DocBench bench;
    const std::filesystem::path missing = bench.folder.Path() / "none.dep";
    EXPECT_FALSE(bench.doc->OnOpenDocument(missing));
    EXPECT_EQ(bench.Messages(), (std::vector<std::string>{missing.string() + "\rFile not found."}));
}

// Without a document path the log lies in the data folder under the deployment name. With one, it
// sits beside the document with its extension replaced by .log, even when the folder name holds a
// dot or the file has no extension.
TEST(DeploymentLog, NamedAfterTheDocumentOrTheDeployment) {
    DocBench bench;
    EXPECT_EQ(bench.doc->DeploymentLogPathFor("DEP01"), bench.folder.Path() / "DEP01.log");
    bench.doc->SetPath("/some/where.d/D.dep");
    EXPECT_EQ(bench.doc->DeploymentLogPathFor("DEP01"), "/some/where.d/D.log");
    bench.doc->SetPath("/some/where.d/plan");
    EXPECT_EQ(bench.doc->DeploymentLogPathFor("DEP01"), "/some/where.d/plan.log");
}

TEST(DeploymentLog, NeverFollowsALinkPlantedUnderItsName) {
    DocBench bench;
    const std::filesystem::path target = bench.folder.Path() / "precious.txt";
    std::ofstream(target) << "keep";
    const std::filesystem::path log = bench.folder.Path() / "DEP01.log";
    std::filesystem::create_symlink(target, log);
    // Appending through a symbolic link is refused, and the linked file keeps its one line.
    EXPECT_FALSE(bench.doc->AppendDeploymentLog(log));
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep");
}

TEST(DeploymentFileSaving, PcfOfTheCSwitchHoldsTheChosenRecords) {
    CCmdLineInfo switches;
    // With the "cu" switch a save also writes a .pcf beside the .dep, sized as the link's user
    // configuration.
    switches.ParseSwitch("cu");
    DocBench bench(QuietInstrument(), switches);
    const std::filesystem::path dep = bench.folder.Path() / "plan.dep";
    ASSERT_TRUE(bench.doc->OnSaveDocument(dep));
    EXPECT_EQ(std::filesystem::file_size(dep), 3474u);
    const std::filesystem::path pcf = bench.folder.Path() / "plan.pcf";
    ASSERT_TRUE(std::filesystem::exists(pcf));
    EXPECT_EQ(std::filesystem::file_size(pcf), bench.doc->Link().Conf().User().size());
    EXPECT_EQ(bench.doc->Path(), dep);
}

TEST(FileCommands, SaveAsksForANameOnceThenOpenReadsItBack) {
    DocBench bench;
    const std::filesystem::path dep = bench.folder.Path() / "mooring.dep";
    bench.doc->Plan().Set(plan::kMeasurementInterval, 900);
    // Save without a name asks for one; Save after that writes to it without asking.
    bench.ui.ChooseNext(dep.string());
    ASSERT_TRUE(bench.doc->OnFileSave(false));
    EXPECT_EQ(bench.doc->Path(), dep);
    ASSERT_TRUE(bench.doc->OnFileSave(false));
    // Two saves raised a single dialog, because the second used the stored path.
    ASSERT_EQ(bench.ui.FileRequests().size(), 1u);
    EXPECT_TRUE(bench.ui.FileRequests()[0].save);
    EXPECT_EQ(bench.ui.FileRequests()[0].filter, kDeploymentFileFilter);
    // Save As always asks; a cancelled dialog writes nothing and keeps the name.
    EXPECT_FALSE(bench.doc->OnFileSave(true));
    EXPECT_EQ(bench.ui.FileRequests().size(), 2u);
    EXPECT_EQ(bench.doc->Path(), dep);

    // A new document drops the 900 s interval back to the default.
    bench.doc->OnNewDocument();
    EXPECT_NE(bench.doc->Plan().Get(plan::kMeasurementInterval), 900);
    EXPECT_FALSE(bench.doc->OnFileOpen());  // cancelled
    bench.ui.ChooseNext(dep.string());
    ASSERT_TRUE(bench.doc->OnFileOpen());
    // The open dialog is asked as a load, not a save, and the plan read from the file brings back
    // 900.
    EXPECT_FALSE(bench.ui.FileRequests().back().save);
    EXPECT_EQ(bench.doc->Plan().Get(plan::kMeasurementInterval), 900);
    EXPECT_EQ(bench.doc->Path(), dep);
}

TEST(SensorHead, CancelledWarningSendsNothing) {
    DocBench bench;
    bench.ui.ChooseNext((bench.folder.Path() / "head.bin").string());
    // A file is chosen but, unlike the loading test, no Ok answer is scripted, so the load gives
    // up before any command reaches the instrument.
    EXPECT_FALSE(bench.doc->OnSensorHead());
    EXPECT_EQ(bench.ui.FileRequests().at(0).title, "Sensor Head Configuration");
    EXPECT_TRUE(bench.Commands().empty());
}

TEST(SensorHead, LoadsTheFile) {
    DocBench bench;
    // The head written to the file is the simulated instrument's own, read through With.
    const CTsConf held = bench.instrument.With([](sim::Instrument& i) { return i.Config(); });
    const std::filesystem::path file = bench.folder.Path() / "head.bin";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(held.Head().data()),
               static_cast<std::streamsize>(held.Head().size()));
    bench.ui.ChooseNext(file.string());
    // The Ok answers the warning shown before loading.
    bench.ui.Answer(link::MessageAnswer::kOk);
    EXPECT_TRUE(bench.doc->OnSensorHead()) << bench.doc->Link().ErrorText();
    EXPECT_EQ(bench.Messages().back(), "Head configuration succeeded!");
    // The port is closed again once the head is loaded.
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

}  // namespace
}  // namespace hydrel::app::test
