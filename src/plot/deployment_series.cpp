/*
 * Loads the plottable series of a deployment from a NetCDF file, first converting a recorded data
 * file into a temporary one when given one. ReadSeries opens the file under the library lock and
 * has ScanTimes walk every record time in blocks to find the interval, the gaps and the backward
 * clock steps. It then fills each series with a strided sample through NcFile::Sample.
 */
#include "plot/deployment_series.h"

#include <netcdf.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "files/batch_conversion.h"
#include "files/netcdf_lock.h"

namespace hydrel::plot {
namespace {

namespace fs = std::filesystem;

// Record times are scanned this many at a time, so memory stays flat for any file.
constexpr std::size_t kScanBlock = 65536;
// A step this many times the usual interval is a gap.
constexpr double kGapFactor = 2.5;
// MedianStep takes no more than this many forward steps; with all of them, index 500 is the
// middle.
constexpr std::size_t kIntervalSteps = 1001;

// Owns one netCDF id and closes it when destroyed; -1 means nothing is open.
class NcFile {
public:
    ~NcFile() {
        if (id >= 0) nc_close(id);
    }
    bool Ok(int status, std::string* reason) {
        if (status == NC_NOERR) return true;
        if (reason) *reason = nc_strerror(status);
        return false;
    }
    bool Has(const char* name) const {
        int var = -1;
        return nc_inq_varid(id, name, &var) == NC_NOERR;
    }
    // Every `stride`-th value of `name` (empty when the file has no such variable); fill values
    // become NaN, packed values (scale_factor, add_offset) are unpacked.
    std::vector<double> Sample(const char* name, std::size_t records, std::size_t stride) const {
        int var = -1;
        if (records == 0 || nc_inq_varid(id, name, &var) != NC_NOERR) return {};
        const std::size_t start = 0;
        // Ceiling division: 50000 records at stride 3 give 16667 values, records 0, 3 and so on up
        // to 49998.
        const std::size_t count = (records + stride - 1) / stride;
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(stride);
        std::vector<double> values(count);
        if (nc_get_vars_double(id, var, &start, &count, &step, values.data()) != NC_NOERR) {
            return {};
        }
        double fill = 0.0;
        // The fill value is in stored units, so it is matched before unpacking; NaN then stays NaN
        // through the arithmetic.
        if (nc_get_att_double(id, var, "_FillValue", &fill) == NC_NOERR) {
            for (double& v : values) {
                if (v == fill) v = std::numeric_limits<double>::quiet_NaN();
            }
        }
        double scale = 1.0;
        double offset = 0.0;
        const bool scaled = nc_get_att_double(id, var, "scale_factor", &scale) == NC_NOERR;
        const bool offsetted = nc_get_att_double(id, var, "add_offset", &offset) == NC_NOERR;
        if (scaled || offsetted) {
            for (double& v : values) v = v * scale + offset;
        }
        return values;
    }

    int id = -1;
};

// Finds the usual interval, the gaps and the steps back of the clock over every record.
bool ScanTimes(NcFile& file, int timeVar, DeploymentSeries& series, std::string* reason) {
    std::vector<double> block;
    // Carried across blocks, so a gap or a step back that straddles a block boundary is still
    // found.
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t start = 0; start < series.records; start += kScanBlock) {
        const std::size_t count = std::min(kScanBlock, series.records - start);
        block.resize(count);
        if (!file.Ok(nc_get_vara_double(file.id, timeVar, &start, &count, block.data()), reason)) {
            return false;
        }
        // The usual interval comes from the first block only, before any of that block's steps are
        // judged.
        if (start == 0) series.interval = MedianStep(block);
        for (double t : block) {
            if (!std::isnan(previous)) {
                // A backward step is never also counted as a gap. With an interval of 60, any step
                // over 150 is a gap; with interval 0 (no forward step in the first block) no step
                // is.
                if (t < previous) {
                    series.clockSteppedBack.push_back(t);
                } else if (series.interval > 0.0 && t - previous > kGapFactor * series.interval) {
                    series.gaps.push_back({previous, t});
                }
            }
            previous = t;
        }
    }
    return true;
}

}  // namespace

// Equal and backward steps are skipped, and nth_element places the middle without a full sort. An
// even count takes the upper middle: steps 10 and 30 give 30.
double MedianStep(const std::vector<double>& times) {
    std::vector<double> steps;
    for (std::size_t i = 1; i < times.size() && steps.size() < kIntervalSteps; ++i) {
        if (times[i] > times[i - 1]) steps.push_back(times[i] - times[i - 1]);
    }
    if (steps.empty()) return 0.0;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

bool ReadSeries(const std::string& ncPath, DeploymentSeries& series, std::string* reason) {
    series = DeploymentSeries{};
    // Held until the file is closed: the lock outlives `file`.
    const std::lock_guard lock(NetCdfLibraryLock());
    NcFile file;
    int timeDim = -1;
    int timeVar = -1;
    // Each call runs only after the ones before it succeed, so `reason` holds the first failure.
    if (!file.Ok(nc_open(ncPath.c_str(), NC_NOWRITE, &file.id), reason) ||
        !file.Ok(nc_inq_dimid(file.id, "time", &timeDim), reason) ||
        !file.Ok(nc_inq_dimlen(file.id, timeDim, &series.records), reason) ||
        !file.Ok(nc_inq_varid(file.id, "time", &timeVar), reason)) {
        return false;
    }
    std::size_t titleLength = 0;
    // A missing title leaves it empty, and a missing checksum count is not an error either.
    if (nc_inq_attlen(file.id, NC_GLOBAL, "title", &titleLength) == NC_NOERR) {
        series.title.resize(titleLength);
        nc_get_att_text(file.id, NC_GLOBAL, "title", series.title.data());
    }
    nc_get_att_int(file.id, NC_GLOBAL, "checksum_failures", &series.checksumFailures);
    if (!ScanTimes(file, timeVar, series, reason)) return false;

    // Ceiling of records over kMaxSamples, at least 1: 50000 records give stride 3 and 16667
    // samples; 20000 or fewer give stride 1.
    const std::size_t stride = std::max<std::size_t>(
        1, (series.records + DeploymentSeries::kMaxSamples - 1) / DeploymentSeries::kMaxSamples);
    const std::size_t n = series.records;
    series.time = file.Sample("time", n, stride);
    // Files with velocity_east are in earth coordinates; otherwise the X and Y velocities fill
    // east and north.
    series.earthCoordinates = file.Has("velocity_east");
    series.east = file.Sample(series.earthCoordinates ? "velocity_east" : "velocity_x", n, stride);
    series.north =
        file.Sample(series.earthCoordinates ? "velocity_north" : "velocity_y", n, stride);
    series.speed = file.Sample("speed", n, stride);
    series.direction = file.Sample("direction", n, stride);
    series.pressure = file.Sample("pressure", n, stride);
    series.temperature = file.Sample("temperature", n, stride);
    series.heading = file.Sample("heading", n, stride);
    series.pitch = file.Sample("pitch", n, stride);
    series.roll = file.Sample("roll", n, stride);
    series.battery = file.Sample("battery_voltage", n, stride);
    return true;
}

bool ReadDataFileSeries(const std::string& dataPath, DeploymentSeries& series,
                        std::string* reason) {
    std::string folder = (fs::temp_directory_path() / "hydrel-plot-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in `folder` in place, so `folder` then names the new folder.
    if (::mkdtemp(folder.data()) == nullptr) {
        if (reason) *reason = "Unable to create a temporary folder.";
        return false;
    }
    BatchOptions options;
    options.naming.folder = folder;
    options.request.selection = output_selection::kNetCdf;
    // Records whose clock goes back are kept: the page shows where that happens.
    options.request.ignoreTimeDiscrepancies = true;
    options.request.command = "hydrel-cli plot";
    const BatchResult result = ConvertOne(dataPath, options);
    bool ok = result.ok;
    if (!ok && reason) *reason = result.message;
    // The NetCDF file takes the header's name with the .nc extension; when it is missing, the file
    // is reported as holding no velocity records.
    const fs::path nc = fs::path(result.headerPath).replace_extension(".nc");
    if (ok && !fs::exists(nc)) {
        ok = false;
        if (reason) *reason = dataPath + "\rThe file holds no velocity records to plot.";
    }
    if (ok) ok = ReadSeries(nc.string(), series, reason);
    // Once the folder exists, it and its contents are removed whatever the outcome; a failed
    // removal is ignored.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ok;
}

bool ReadDeploymentFile(const std::string& path, DeploymentSeries& series, std::string* reason) {
    // The test is case-sensitive, so a name ending in .NC goes through conversion.
    if (fs::path(path).extension() != ".nc") return ReadDataFileSeries(path, series, reason);
    if (ReadSeries(path, series, reason)) return true;
    // The netCDF library's reasons do not name the file; the conversion's do.
    if (reason) *reason = path + "\r" + *reason;
    return false;
}

}  // namespace hydrel::plot
