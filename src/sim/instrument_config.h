#pragma once
// The configuration records of the simulated instrument: a hardware record as the factory
// writes it, a head record with the sensors fitted, and the default user configuration.

#include "config/ts_conf.h"
#include "sim/instrument_options.h"

namespace hydrel::sim {

// Hardware, head and default user record for `options`, every checksum stored, the type
// classified. `deploymentDate` (OLE date) goes into the user record's deployment start.
CTsConf BuildInstrumentConfig(const InstrumentOptions& options, double deploymentDate);

}  // namespace hydrel::sim
