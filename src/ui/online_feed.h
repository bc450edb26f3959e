#pragma once
// The document's newest online records as the views show them. The document copies each
// record's bytes under the link's record lock on the window thread; this decodes those copies
// with decoders set up like the link's, so the views never read the link's buffers and the
// window never waits for the acquisition thread beyond that copy.

#include "data/current_data.h"
#include "data/sensor_data.h"
#include "ui/online_snapshot.h"

namespace hydrel::app {
class CDeployDoc;
}

namespace hydrel::ui {

class OnlineFeed {
public:
    // The plan and the instrument's configuration set, for a new collection (the charts are
    // set up again from it). The decoders take the link's geometry with the first record.
    const OnlineSnapshot& Configure(app::CDeployDoc& document);
    // The newest values after a record: the document's display records decoded.
    const OnlineSnapshot& Take(app::CDeployDoc& document);
    // The document's analog input definitions, labels, units and the profile chart's scale
    // and offset, for every snapshot from now on.
    const AnalogView& TakeAnalogScaling(const app::CDeployDoc& document);
    const OnlineSnapshot& Snapshot() const { return snapshot_; }

private:
    void TakeDecoderSetup(app::CDeployDoc& document);

    CCurrentData current_;
    CSensorData sensor_;
    OnlineSnapshot snapshot_;
    bool decodersSetUp_ = false;
};

}  // namespace hydrel::ui
