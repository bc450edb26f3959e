/*
 * Maps each menu command to whether it is enabled, and for the colour schemes whether it is
 * checked, from a DocumentState. The groups are tested in order and the first match decides.
 */
#include <algorithm>
#include <initializer_list>

#include "app/command_ids.h"
#include "app/deploy_doc.h"

namespace hydrel::app {
namespace {

bool In(int id, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

CommandStatus CommandEnabled(int id, const DocumentState& state) {
    using namespace command;
    if (In(id, {kTerminalEmulator, kConnect, kFirmwareUpgrade, kSensorHead, kSerialCtSensor,
                kRecorderDataRetrieval, kEraseRecorder, kStartRecorderDeployment,
                kStopRecorderDeployment, kLoadFromInstrument}))
        return {!state.online};
    if (In(id, {kStartDataCollection, kStartWithRecorder, kStartRangeCheck, kStartTest, kSetClock,
                kSetPressureOffset, kCompassCalibration, kMagnetometerCalibration,
                kTemperatureCalibration}))
        return {!state.online && !state.serialCtPlan};
    // Stop Data Collection stays enabled offline too; only a serial CT plan disables it.
    if (id == kStopDataCollection) return {!state.serialCtPlan};
    // CDeployDoc::State always sets modemDownload false, so only online and autoDownload decide
    // here.
    if (In(id, {kFileNew, kFileOpen}))
        return {!state.online && !state.modemDownload && !state.autoDownload};
    if (id == kStartDiskRecording) return {!state.diskRecording};
    if (id == kStopDiskRecording) return {state.diskRecording};
    // Relies on the four colour numbers being consecutive: gray is 1 past blue, so it is checked
    // when colorScheme is 1.
    if (id >= kColorBlue && id <= kColorBlack) return {true, id - kColorBlue == state.colorScheme};
    return {true};
}

}  // namespace hydrel::app
