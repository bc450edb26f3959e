#pragma once
// The values of one deployment that a quick-look page shows, read from its NetCDF-CF file: a
// sample of every series (at most kMaxSamples records, evenly spread) for drawing, and what a
// scan of every record time finds: gaps and steps back of the clock.

#include <cstddef>
#include <string>
#include <vector>

namespace hydrel::plot {

struct TimeGap {
    double from = 0.0;  // seconds since 1970, last record before the gap
    double to = 0.0;    // first record after it
};

struct DeploymentSeries {
    static constexpr std::size_t kMaxSamples = 20000;

    std::string title;
    std::size_t records = 0;  // every record of the file
    int checksumFailures = 0;
    bool earthCoordinates = false;  // east/north velocities: direction from north
    double interval = 0.0;          // the usual step between records, s
    std::vector<TimeGap> gaps;
    std::vector<double> clockSteppedBack;  // times the clock went back to

    // The sample, record by record.
    std::vector<double> time;
    std::vector<double> speed, direction;
    std::vector<double> east, north;  // or X and Y
    std::vector<double> pressure, temperature;
    std::vector<double> heading, pitch, roll;
    std::vector<double> battery;
};

// The median of the forward steps between consecutive `times` (at most the first thousand); 0
// when there is none.
double MedianStep(const std::vector<double>& times);

// Reads `ncPath`. False with the reason.
bool ReadSeries(const std::string& ncPath, DeploymentSeries& series, std::string* reason);

// Converts a recorded data file to a temporary NetCDF file (records whose clock goes back kept,
// so the page can show them) and reads it. False with the reason.
bool ReadDataFileSeries(const std::string& dataPath, DeploymentSeries& series, std::string* reason);

// Reads a NetCDF file (".nc") or a recorded data file (any other name), as a quick-look page
// takes either. False with the reason, which names the file first ("path\rwhy").
bool ReadDeploymentFile(const std::string& path, DeploymentSeries& series, std::string* reason);

}  // namespace hydrel::plot
