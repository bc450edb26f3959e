/*
 * Stores a sensor reading and derives its salinity, each under the record's recursive lock so that
 * a reading and its salinity never mix.
 */
#include "data/ctd_data.h"

#include "math/salinity.h"

namespace hydrel {

void CCTDData::Update(const CSystemTime& time, double conductivity, double temperature) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Time = time;
    Conductivity = conductivity;
    Temperature = temperature;
    Valid = true;
}

double CCTDData::Salinity() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    constexpr double kSurfacePressure = 0.0;
    // Multiplies by ten to pass mS/cm, so 4.2 S/m reaches the salinity function as 42.
    return seawater::PracticalSalinity(Conductivity * kMilliSiemensPerCmPerSiemensPerM, Temperature,
                                       kSurfacePressure);
}

}  // namespace hydrel
