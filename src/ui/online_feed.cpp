#include "ui/online_feed.h"

#include "app/deploy_doc.h"
#include "link/online_stream.h"

namespace hydrel::ui {

const OnlineSnapshot& OnlineFeed::Configure(app::CDeployDoc& document) {
    TakePlan(snapshot_.plan, document.Plan());
    TakeConfiguration(snapshot_, document.Link().Conf());
    // The link sets its decoders up when the stream starts, after this.
    decodersSetUp_ = false;
    return snapshot_;
}

void OnlineFeed::TakeDecoderSetup(app::CDeployDoc& document) {
    link::COnlineStream& online = document.Link().Online();
    {
        const CCurrentData& link = online.Current();
        auto lock = link.Guard();
        current_.InstrumentType = link.InstrumentType;
        current_.Beams = link.Beams;
        current_.Cells = link.Cells;
        current_.VelocityScale = link.VelocityScale;
        current_.AnalogIn1Mode = link.AnalogIn1Mode;
        current_.AnalogIn2Mode = link.AnalogIn2Mode;
    }
    const CSensorData& link = online.Sensor();
    auto lock = link.Guard();
    sensor_.InstrumentType = link.InstrumentType;
    sensor_.AnalogIn1Mode = link.AnalogIn1Mode;
    sensor_.AnalogIn2Mode = link.AnalogIn2Mode;
    sensor_.SoundSpeedMode = link.SoundSpeedMode;
    sensor_.FixedSoundSpeed = link.FixedSoundSpeed;
    sensor_.Salinity = link.Salinity;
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
