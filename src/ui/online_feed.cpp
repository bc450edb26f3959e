#include "ui/online_feed.h"

#include "app/analog_definitions.h"
#include "app/deploy_doc.h"
#include "link/online_stream.h"
#include "link/record_decoder_setup.h"

namespace hydrel::ui {

const OnlineSnapshot& OnlineFeed::Configure(app::CDeployDoc& document) {
    TakePlan(snapshot_.plan, document.Plan());
    TakeConfiguration(snapshot_, document.Link().Conf());
    TakeAnalogScaling(document);
    // The link sets its decoders up when the stream starts, after this.
    decodersSetUp_ = false;
    return snapshot_;
}

const AnalogView& OnlineFeed::TakeAnalogScaling(const app::CDeployDoc& document) {
    const app::DocumentSettings& settings = document.Settings();
    const app::AnalogScalingSettings& scaling = settings.analogScaling;
    const app::AnalogInputSettings& profile = settings.analogInput;
    AnalogView& view = snapshot_.analog;
    view.inputs = {app::AnalogInputOf(scaling, 0), app::AnalogInputOf(scaling, 1)};
    view.labels = {scaling.label1, scaling.label2};
    view.units = {scaling.unit1, scaling.unit2};
    view.profileScale = {profile.scale1, profile.scale2};
    view.profileOffset = {profile.offset1, profile.offset2};
    return view;
}

void OnlineFeed::TakeDecoderSetup(app::CDeployDoc& document) {
    // Set up as the link set its own decoders up when the stream started.
    link::SetUpRecordDecoders(document.Link(), current_, sensor_);
    decodersSetUp_ = true;
}

const OnlineSnapshot& OnlineFeed::Take(app::CDeployDoc& document) {
    if (!decodersSetUp_) TakeDecoderSetup(document);
    const app::DisplayRecords& records = document.Display();
    // A record that does not decode leaves the values of the one before.
    if (!records.velocity.empty())
        current_.Decode(nullptr, records.velocity.data(), records.velocity.size());
    if (!records.sensor.empty())
        sensor_.Decode(nullptr, records.sensor.data(), records.sensor.size());
    TakeRecords(snapshot_, current_, sensor_);
    snapshot_.recording = document.DiskRecording();
    snapshot_.recordedBytes =
        snapshot_.recording
            ? static_cast<std::uint64_t>(document.Link().Online().Recording().BytesWritten())
            : 0;
    return snapshot_;
}

}  // namespace hydrel::ui
