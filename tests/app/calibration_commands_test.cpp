// The document around the calibration dialogs: the compass and magnetometer dialogs run at
// 38400 Bd and the line is back at the stored rate however the dialog ends; the switches that
// offer the magnetometer and temperature calibrations.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "app/calibration_compass.h"
#include "app/command_ids.h"
#include "doc_bench.h"

namespace hydrel::app {
namespace {

using test::DocBench;

// The rate the port and the simulated instrument are checked against after every calibration exit;
// kCalibrationBaud is the rate expected while the dialog is open.
constexpr std::uint32_t kStoredBaud = 9600;
constexpr std::uint32_t kCalibrationBaud = 38400;

// The rate the document's port is set to, as opposed to InstrumentBaud, which is the rate the
// simulated instrument uses.
std::uint32_t PortBaud(CDeployDoc& doc) { return doc.Link().Port()->GetLineSettings().baudRate; }

std::uint32_t InstrumentBaud(DocBench& b) {
    return b.instrument.With([](sim::Instrument& i) { return i.BaudRate(); });
}

// Parses the switches as a command line, so each test can turn on /mag, /am or /prod.
CCmdLineInfo Switches(std::initializer_list<std::string> args) {
    CCmdLineInfo info;
    const std::vector<std::string> list(args);
    info.Parse(list);
    return info;
}

// One way a calibration dialog can end, run from inside the scripted dialog.
struct ExitPath {
    const char* name;
    // What happens inside the dialog; may throw.
    std::function<void(CalibrationDialog&, DocBench&)> inside;
    bool lineKept;  // the port stays open
};

TEST(CalibrationCommands, CompassDialogsEndAtTheStoredRateOnEveryPath) {
    const ExitPath paths[] = {
        {"done without a run", [](CalibrationDialog&, DocBench&) {}, true},
        {"a failed computation",
         [](CalibrationDialog& d, DocBench& b) {
             b.ui.Answer(link::MessageAnswer::kYes);
             CompassCalibrationRun run(*d.link, b.ui);
             ASSERT_TRUE(run.Start(calib::CalibrationStage::kCompass, false, false));
             run.Stop();  // too few samples: the computation fails
             run.Finish();
         },
         true},
        {"cancelled mid-run",
         [](CalibrationDialog& d, DocBench& b) {
             CompassCalibrationRun run(*d.link, b.ui);
             // The run is left started and is destroyed when the lambda returns, as a cancel in
             // the middle of a run would leave it.
             ASSERT_TRUE(run.Start(calib::CalibrationStage::kZDown, false, false));
         },
         true},
        {"an error thrown out of the dialog",
         [](CalibrationDialog&, DocBench&) { throw std::runtime_error("dialog failed"); }, true},
        {"the line lost", [](CalibrationDialog& d, DocBench&) { d.link->Port()->Close(); }, false},
    };
    // Each kind meets each exit path on a fresh bench; /mag is passed so that the magnetometer
    // command runs at all.
    for (const CalibrationKind kind : {CalibrationKind::kCompass, CalibrationKind::kMagnetometer}) {
        for (const ExitPath& path : paths) {
            SCOPED_TRACE(path.name);
            DocBench b(test::QuietInstrument(), Switches({"/mag"}));
            std::uint32_t during = 0;
            // The scripted dialog samples the port rate on entry, checks that the instrument has
            // already switched, and then takes the path.
            b.ui.calibration.Then([&](CalibrationDialog& d) {
                during = PortBaud(*b.doc);
                EXPECT_EQ(InstrumentBaud(b), kCalibrationBaud);
                path.inside(d, b);
                return true;
            });
            // The thrown error is caught here so the rate checks after it still run; any other
            // exception type fails the test.
            try {
                if (kind == CalibrationKind::kCompass)
                    b.doc->OnCompassCalibration();
                else
                    b.doc->OnMagnetometerCalibration();
            } catch (const std::runtime_error&) {
            }
            ASSERT_EQ(b.ui.calibration.Shown().size(), 1u);
            EXPECT_EQ(during, kCalibrationBaud);
            // A lost line could not be told; the next connection finds the instrument and
            // sets the stored rate again.
            if (!path.lineKept) {
                EXPECT_TRUE(b.doc->OnConnect());
            }
            EXPECT_EQ(PortBaud(*b.doc), kStoredBaud);
            EXPECT_EQ(InstrumentBaud(b), kStoredBaud);
        }
    }
}

TEST(CalibrationCommands, CompassKeepsTheStoredRateWithoutBaudSearch) {
    DocBench b;
    // With baud search off, no switch to the calibration rate is tried.
    b.doc->Settings().baudSearch = 0;
    b.ui.calibration.Then([&](CalibrationDialog&) {
        EXPECT_EQ(PortBaud(*b.doc), kStoredBaud);
        return true;
    });
    b.doc->OnCompassCalibration();
    ASSERT_EQ(b.ui.calibration.Shown().size(), 1u);
    EXPECT_FALSE(b.Sent("BR")) << "no rate change asked of the instrument";
}

TEST(CalibrationCommands, AcousticModemSwitchKeepsTheRate) {
    // The /am switch also keeps both calibrations at the stored rate with no BR sent.
    DocBench b(test::QuietInstrument(), Switches({"/am", "/mag"}));
    b.ui.calibration.ThenOk();
    b.ui.calibration.ThenOk();
    b.doc->OnCompassCalibration();
    b.doc->OnMagnetometerCalibration();
    EXPECT_EQ(b.ui.calibration.Shown().size(), 2u);
    EXPECT_FALSE(b.Sent("BR"));
}

TEST(CalibrationCommands, FailedSwitchReportsAndLeavesThePortAtTheStoredRate) {
    sim::FaultPlan faults;
    // The instrument refuses BR, so the switch fails before any dialog opens.
    faults.refuse.insert("BR");
    DocBench b(test::QuietInstrument(), Switches({"/mag"}), faults);
    b.doc->OnMagnetometerCalibration();
    EXPECT_TRUE(b.ui.calibration.Shown().empty());
    ASSERT_FALSE(b.Messages().empty());
    EXPECT_EQ(b.Messages().back(), "Unable to change baud rate!");
    EXPECT_EQ(PortBaud(*b.doc), kStoredBaud);
}

TEST(CalibrationCommands, SwitchesOfferTheMagnetometerAndTemperatureCalibrations) {
    struct Case {
        std::initializer_list<std::string> args;
        bool magnetometer;
        bool temperature;
    };
    // A switch is accepted with a leading dash as well as a slash, and /prod offers the
    // temperature calibration; compass and pressure offset are offered with any switches.
    const Case cases[] = {{{}, false, false},
                          {{"/mag"}, true, false},
                          {{"/prod"}, false, true},
                          {{"/mag", "-prod"}, true, true}};
    for (const Case& c : cases) {
        const CCmdLineInfo info = Switches(c.args);
        EXPECT_EQ(CalibrationCommandOffered(command::kMagnetometerCalibration, info),
                  c.magnetometer);
        EXPECT_EQ(CalibrationCommandOffered(command::kTemperatureCalibration, info), c.temperature);
        EXPECT_TRUE(CalibrationCommandOffered(command::kCompassCalibration, info));
        EXPECT_TRUE(CalibrationCommandOffered(command::kSetPressureOffset, info));
    }
    // Without "mag" the command does nothing, not even connect.
    DocBench b;
    b.doc->OnMagnetometerCalibration();
    EXPECT_TRUE(b.Commands().empty());
}

}  // namespace
}  // namespace hydrel::app
