#pragma once
// A run of records from the simulated current meter for the documentation's pictures: each
// record is built as the instrument sends it, decoded by the program's own record decoders and
// handed over as a snapshot, exactly the road of an online record after the link.

#include <cstdint>
#include <memory>

#include "config/ts_conf.h"
#include "data/current_data.h"
#include "data/sensor_data.h"
#include "ui/online_snapshot.h"

namespace hydrel::ui {

class DemoFeed {
public:
    DemoFeed();
    // The simulated instrument's configuration with a one-second plan.
    const OnlineSnapshot& Configuration() const { return snapshot_; }
    // The next second's velocity record.
    const OnlineSnapshot& Next();

private:
    CTsConf conf_;
    CCurrentData current_;
    CSensorData sensor_;
    OnlineSnapshot snapshot_;
    std::uint64_t index_ = 0;
};

}  // namespace hydrel::ui
