/*
 * Reports magnetometer support: any instrument type from firmware 2.0, otherwise only Hydrel, from
 * 1.13, or from 0.13 below 1.0.
 */
#include "app/firmware_capabilities.h"

namespace hydrel::app {

bool SupportsMagnetometerFeatures(const CTsConf& conf) {
    const double version = conf.FirmwareVersion();
    if (version >= 2.0) return true;
    if (conf.Type() != InstrumentType::Hydrel) return false;
    return version >= 1.0 ? version >= 1.13 : version >= 0.13;
}

}  // namespace hydrel::app
