#pragma once
// The last reading of the serial conductivity-temperature sensor attached to the instrument.

#include "data/data_record.h"

namespace hydrel {

class CCTDData : public CDataRecord {
public:
    // Conductivity in S/m as the sensor reports it; mS/cm is ten times that.
    static constexpr double kMilliSiemensPerCmPerSiemensPerM = 10.0;

    // Stores a reading taken at `time`.
    void Update(const CSystemTime& time, double conductivity, double temperature);

    // Practical salinity (PSS-78) of the reading, at the surface: the sensor reports no
    // pressure of its own.
    double Salinity() const;

    CSystemTime Time;
    double Conductivity = 0.0;  // S/m
    double Temperature = 0.0;   // degrees Celsius
    double Pressure = 0.0;      // dbar
    bool Valid = false;
};

}  // namespace hydrel
