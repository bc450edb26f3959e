/*
 * Runs the temperature offset calibration. Start keeps the user record, writes a short measurement
 * and starts the online stream. TakeReading copies the newest sensor temperature under the record
 * lock. Stop stops, restores the user record and asks before correcting the head's offset word
 * from the last reading and the known temperature. The head is written only on Yes, so the
 * destructor has no calibration to put back; it only stops a run still going and restores the
 * set-up.
 */
#include "app/calibration_temperature.h"

#include "app/calibration_texts.h"
#include "calib/measurement_setup.h"
#include "calib/temperature_calib.h"
#include "link/online_stream.h"

namespace hydrel::app {

TemperatureCalibrationRun::TemperatureCalibrationRun(link::CTsComm& link, link::UserInterface& ui)
    : link_(link), ui_(ui) {}

TemperatureCalibrationRun::~TemperatureCalibrationRun() {
    if (running_) {
        StopInstrument();
        RestoreUserSetup();
    }
}

bool TemperatureCalibrationRun::Start() {
    ui_.SetWaitCursor(true);
    link_.Wakeup();  // a failed wake-up shows in the write below
    CTsConf& conf = link_.Conf();
    conf.UpdateChecksum(CTsConf::Record::User);
    savedUser_ = conf.User();
    bool ok = calib::ApplyTemperatureSetup(conf);
    // The message covers only an unknown type; because ok short-circuits, nothing is written then.
    // Write or start failures return false with no message here.
    if (!ok) ui_.MessageBox(kTemperatureTypeUnknown, link::MessageButtons::kOk);
    ok = ok && link_.WriteConfig() && link_.Online().StartMeasurement(link::kStartOnline);
    // The wait cursor is cleared on both the success and the failure path.
    ui_.SetWaitCursor(false);
    if (!ok) {
        RestoreUserSetup();
        return false;
    }
    // Clearing the reading keeps an earlier run's value out of the correction.
    reading_.reset();
    running_ = true;
    return true;
}

void TemperatureCalibrationRun::TakeReading() {
    if (!running_) return;
    std::lock_guard lock(link_.RecordLock());
    // The sensor record's temperature is taken whatever record was announced.
    reading_ = link_.Online().Sensor().Temperature;
}

void TemperatureCalibrationRun::StopInstrument() {
    running_ = false;
    link_.Online().StopMeasurement();
}

void TemperatureCalibrationRun::RestoreUserSetup() {
    // LoadUser takes the copy only when its frame (and, while verified, its checksum) is valid.
    link_.Conf().LoadUser(savedUser_);
}

bool TemperatureCalibrationRun::Stop(double known) {
    // The set-up is restored before the question, so No still leaves it restored.
    StopInstrument();
    RestoreUserSetup();
    if (ui_.MessageBox(kUpdateInstrument, link::MessageButtons::kYesNo) !=
        link::MessageAnswer::kYes)
        return false;
    config::HeadRecord& head = link_.Conf().Head();
    const auto correction =
        calib::CorrectTemperatureOffset(calib::ReadTemperatureWords(head), reading_, known);
    // With no offset, the correction's refusal text is shown and the head stays unchanged.
    if (!correction.offset) {
        ui_.MessageBox(correction.refusal, link::MessageButtons::kOk);
        return false;
    }
    calib::WriteTemperatureOffset(head, *correction.offset);
    // A failed head write returns false with no message here.
    if (!link_.WriteHeadConfig({}, false)) return false;
    ui_.MessageBox(kTemperatureSucceeded, link::MessageButtons::kOk);
    return true;
}

}  // namespace hydrel::app
