#include "files/netcdf_export.h"

#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "config/analog_input.h"
#include "files/netcdf_lock.h"
#include "files/output_writer.h"

namespace hydrel {
namespace {

using lines::VelocityLine;

constexpr const char* kTimeUnits = "seconds since 1970-01-01 00:00:00 UTC";
constexpr const char* kConventions = "CF-1.8";
// Deflate costs most of the time the file takes. Level 1: higher levels cost time for little
// gain. The byte shuffle helps the record times and the packed sensor integers, whose high
// bytes hardly change (a 100 MB recording: 37 MB without it on the integers, 32 MB with it, and
// faster); on the small amplitudes and on floats it only costs time.
constexpr int kDeflateLevel = 1;
// The library's chunk cache, per variable: the file is written front to back a whole chunk at
// a time, so a written chunk is never touched again; a few are enough, and a cache that kept
// them would grow with the length of the deployment.
constexpr std::size_t kChunkCacheBytes = 256 * 1024;
constexpr std::size_t kChunkCacheSlots = 7;
constexpr float kEvictWrittenChunksFirst = 1.0f;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();

// One line of either table with the values a column does not carry by itself.
struct Sample {
    const VelocityLine& line;
    double analog1;
    double analog2;
    int burst;
};
using Getter = double (*)(const Sample&);

struct VariableSpec {
    const char* name;
    nc_type type;
    const char* longName;
    const char* standardName;  // nullptr: CF has no name for it
    const char* units;
    double validMin;
    double validMax;
    Getter value;
    // Packed (CF scale_factor): the value is stored as the integer value / scale. Zero: the
    // value is stored as it is.
    double scale = 0.0;
};

double FillValue(nc_type type) {
    switch (type) {
        case NC_SHORT:
            return NC_FILL_SHORT;
        case NC_INT:
            return NC_FILL_INT;
        case NC_FLOAT:
            return NC_FILL_FLOAT;
        default:
            return NC_FILL_DOUBLE;
    }
}

// The largest magnitude a stored integer of `type` holds.
double StoredLimit(nc_type type) {
    return type == NC_SHORT ? std::numeric_limits<std::int16_t>::max()
                            : std::numeric_limits<std::int32_t>::max();
}

// What the file stores for the spec's value of `sample`: the fill value for an absent one, the
// integer step for a packed one (the fill value when it would not fit its integer).
double StoredValue(const VariableSpec& spec, const Sample& sample) {
    const double value = spec.value(sample);
    if (std::isnan(value)) return FillValue(spec.type);
    if (spec.scale == 0.0) return value;
    const double steps = std::round(value / spec.scale);
    return std::fabs(steps) < StoredLimit(spec.type) ? steps : FillValue(spec.type);
}

double EpochSeconds(const VelocityLine& line) {
    using namespace std::chrono;
    const CalendarFields& c = line.clock;
    const sys_days date = year_month_day{year{c.wYear}, month{c.wMonth}, day{c.wDay}};
    double seconds = static_cast<double>(date.time_since_epoch().count()) * 86400.0 +
                     c.wHour * kSecondsPerHour + c.wMinute * kSecondsPerMinute + c.wSecond;
    if (line.milliseconds >= 0) seconds += line.milliseconds / kMillisecondsPerSecond;
    return seconds;
}

// Velocity component `i` of the line, in the system of the run.
template <std::size_t I>
double Velocity(const Sample& s) {
    return s.line.velocity[I];
}
template <std::size_t I>
double Amplitude(const Sample& s) {
    return s.line.amplitude[I];
}

struct VelocityNames {
    const char* name;
    const char* longName;
    const char* standardName;
};

// The velocity components in the coordinate system of the file.
std::array<VelocityNames, 3> VelocityComponentNames(CoordinateSystem system) {
    switch (system) {
        case CoordinateSystem::ENU:
            return {{{"velocity_east", "eastward velocity", "eastward_sea_water_velocity"},
                     {"velocity_north", "northward velocity", "northward_sea_water_velocity"},
                     {"velocity_up", "upward velocity", "upward_sea_water_velocity"}}};
        case CoordinateSystem::XYZ:
            return {{{"velocity_x", "velocity along the instrument's X axis", nullptr},
                     {"velocity_y", "velocity along the instrument's Y axis", nullptr},
                     {"velocity_z", "velocity along the instrument's Z axis", nullptr}}};
        default:
            return {{{"velocity_beam1", "velocity along beam 1", nullptr},
                     {"velocity_beam2", "velocity along beam 2", nullptr},
                     {"velocity_beam3", "velocity along beam 3", nullptr}}};
    }
}

// Velocities reach 32.767 m/s in the record; the sound speed correction of the extended
// heads can stretch them a little.
constexpr double kVelocityLimit = 40.0;
constexpr double kSpeedLimit = 60.0;
constexpr double kAmplitudeMax = 255.0;
constexpr double kCountsMax = 65535.0;
constexpr double kPressureMax = 16777.215;  // 24 bits of millidecibar
constexpr double kDepthMax = 12000.0;

// The sensor values are stored as integers in the steps the text tables print them in (CF
// packing: readers multiply by scale_factor). Integer columns deflate several times faster than
// floats, whose low mantissa bits are noise, and the file carries what the tables carry.
constexpr double kMilli = 0.001;
constexpr double kHundredth = 0.01;
constexpr double kTenth = 0.1;
constexpr double kTenThousandth = 0.0001;

void AddVelocityVariables(std::vector<VariableSpec>& specs, const NetCdfLayout& layout) {
    const auto names = VelocityComponentNames(layout.coordinates);
    const Getter components[] = {Velocity<0>, Velocity<1>, Velocity<2>};
    for (std::size_t i = 0; i < names.size(); ++i) {
        specs.push_back({names[i].name, NC_INT, names[i].longName, names[i].standardName, "m s-1",
                         -kVelocityLimit, kVelocityLimit, components[i], kMilli});
    }
    // Along the beams there is no horizontal plane, and the table prints no speed.
    if (layout.coordinates == CoordinateSystem::ENU) {
        specs.push_back({"speed", NC_INT, "horizontal current speed", "sea_water_speed", "m s-1",
                         0.0, kSpeedLimit, [](const Sample& s) { return s.line.horizontal.speed; },
                         kMilli});
        specs.push_back({"direction", NC_INT, "direction the current flows to, from north",
                         "sea_water_velocity_to_direction", "degree", 0.0, 360.0,
                         [](const Sample& s) { return s.line.horizontal.direction; }, kHundredth});
    } else if (layout.coordinates == CoordinateSystem::XYZ) {
        specs.push_back({"speed", NC_INT, "speed in the instrument's XY plane", nullptr, "m s-1",
                         0.0, kSpeedLimit, [](const Sample& s) { return s.line.horizontal.speed; },
                         kMilli});
        specs.push_back({"direction", NC_INT,
                         "direction in the instrument's XY plane, from Y towards X", nullptr,
                         "degree", 0.0, 360.0,
                         [](const Sample& s) { return s.line.horizontal.direction; }, kHundredth});
    }
    const Getter amplitudes[] = {Amplitude<0>, Amplitude<1>, Amplitude<2>};
    const char* amplitudeNames[] = {"amplitude_beam1", "amplitude_beam2", "amplitude_beam3"};
    const char* amplitudeLongNames[] = {"signal amplitude of beam 1", "signal amplitude of beam 2",
                                        "signal amplitude of beam 3"};
    for (std::size_t i = 0; i < 3; ++i) {
        specs.push_back({amplitudeNames[i], NC_SHORT, amplitudeLongNames[i], nullptr, "count", 0.0,
                         kAmplitudeMax, amplitudes[i]});
    }
}

void AddSensorVariables(std::vector<VariableSpec>& specs, const NetCdfLayout& layout) {
    specs.push_back({"battery_voltage", NC_INT, "battery voltage", nullptr, "V", 0.0, 60.0,
                     [](const Sample& s) { return s.line.battery; }, kTenth});
    specs.push_back({"sound_speed", NC_INT, "speed of sound, measured or configured",
                     "speed_of_sound_in_sea_water", "m s-1", 1300.0, 1800.0,
                     [](const Sample& s) { return s.line.soundSpeed; }, kTenth});
    if (layout.extended) {
        specs.push_back({"sound_speed_used", NC_INT,
                         "speed of sound the velocities are corrected to",
                         "speed_of_sound_in_sea_water", "m s-1", 1300.0, 1800.0,
                         [](const Sample& s) { return s.line.soundSpeedUsed; }, kTenth});
    }
    specs.push_back({"heading", NC_SHORT, "instrument heading", "platform_orientation", "degree",
                     0.0, 360.0, [](const Sample& s) { return s.line.heading; }, kTenth});
    specs.push_back({"pitch", NC_SHORT, "instrument pitch", "platform_pitch", "degree", -180.0,
                     180.0, [](const Sample& s) { return s.line.pitch; }, kTenth});
    specs.push_back({"roll", NC_SHORT, "instrument roll", "platform_roll", "degree", -180.0, 180.0,
                     [](const Sample& s) { return s.line.roll; }, kTenth});
    specs.push_back({"pressure", NC_INT, "sea water pressure at the instrument",
                     "sea_water_pressure_due_to_sea_water", "dbar", 0.0, kPressureMax,
                     [](const Sample& s) { return s.line.pressure; }, kMilli});
    if (layout.extended) {
        specs.push_back({"depth", NC_INT, "instrument depth from pressure", "depth", "m", 0.0,
                         kDepthMax, [](const Sample& s) { return s.line.depth; }, kMilli});
    }
    specs.push_back({"temperature", NC_INT, "sea water temperature", "sea_water_temperature",
                     "degree_C", -10.0, 60.0, [](const Sample& s) { return s.line.temperature; },
                     kMilli});
    if (layout.ctSensor) {
        specs.push_back(
            {"conductivity", NC_INT, "conductivity of the serial CT sensor",
             "sea_water_electrical_conductivity", "S m-1", 0.0, 10.0,
             [](const Sample& s) { return s.line.Ct() ? s.line.conductivity : kAbsent; },
             kTenThousandth});
        specs.push_back({"salinity", NC_INT, "practical salinity from the serial CT sensor",
                         "sea_water_practical_salinity", "1", 0.0, 45.0,
                         [](const Sample& s) { return s.line.Ct() ? s.line.salinity : kAbsent; },
                         kMilli});
    }
}

void AddAnalogVariables(std::vector<VariableSpec>& specs, const NetCdfLayout& layout) {
    const bool scaled = layout.analog.Scales();
    const nc_type type = scaled ? NC_FLOAT : NC_INT;
    const double low = scaled ? -std::numeric_limits<float>::max() : 0.0;
    const double high = scaled ? std::numeric_limits<float>::max() : kCountsMax;
    const auto units = [&](const CAnalogInput* input) {
        if (!scaled) return "count";
        // The user's engineering units are not recorded; the oxygen conversion fixes them.
        return input->conversion == kConversionDissolvedOxygen ? "mg l-1" : "1";
    };
    specs.push_back({"analog_input1", type,
                     scaled ? "analog input 1, scaled" : "analog input 1, raw counts", nullptr,
                     units(layout.analog.input1), low, high,
                     [](const Sample& s) { return s.analog1; }});
    specs.push_back({"analog_input2", type,
                     scaled ? "analog input 2, scaled" : "analog input 2, raw counts", nullptr,
                     units(layout.analog.input2), low, high,
                     [](const Sample& s) { return s.line.Ct() ? kAbsent : s.analog2; }});
}

std::vector<VariableSpec> Variables(const NetCdfLayout& layout, bool diagnostics) {
    std::vector<VariableSpec> specs;
    AddVelocityVariables(specs, layout);
    AddSensorVariables(specs, layout);
    AddAnalogVariables(specs, layout);
    if (diagnostics) {
        specs.push_back({"burst", NC_INT, "diagnostics burst number", nullptr, "1", 1.0,
                         static_cast<double>(std::numeric_limits<int>::max()),
                         [](const Sample& s) { return static_cast<double>(s.burst); }});
    }
    return specs;
}

const char* CoordinateSystemName(CoordinateSystem system) {
    switch (system) {
        case CoordinateSystem::ENU:
            return "ENU";
        case CoordinateSystem::XYZ:
            return "XYZ";
        default:
            return "BEAM";
    }
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// One block of records of a table, column by column.
struct Block {
    std::vector<double> times;
    std::vector<std::vector<double>> columns;
    std::size_t start = 0;  // the first record's index in the file

    void Reserve(std::size_t columnCount) {
        columns.assign(columnCount, {});
        for (auto& column : columns) column.reserve(NetCdfExport::kBlockRecords);
        times.reserve(NetCdfExport::kBlockRecords);
    }
    void Clear() {
        times.clear();
        for (auto& column : columns) column.clear();
    }
};

// One table of the file: a group with its own unlimited time, the block being filled and the
// one being written.
struct Table {
    int ncid = -1;
    int timeVar = -1;
    std::vector<VariableSpec> specs;
    std::vector<int> vars;
    Block filling;
    Block writing;
    std::size_t written = 0;
};

struct NetCdfExport::File {
    int ncid = -1;
    std::string partPath;
    Table velocity;
    Table diagnostics;
    std::string reason;

    ~File() { Close(); }

    void Close() {
        if (ncid < 0) return;
        if (pending.valid()) pending.wait();
        const std::lock_guard lock(NetCdfLibraryLock());
        nc_close(ncid);
        ncid = -1;
    }
    // False with the reason when `status` is an error.
    bool Ok(int status) {
        if (status == NC_NOERR) return true;
        reason = nc_strerror(status);
        return false;
    }
    bool GroupText(int group, int var, const char* name, const std::string& value) {
        return Ok(nc_put_att_text(group, var, name, value.size(), value.data()));
    }
    bool Deflate(int group, int var, bool shuffle) {
        return Ok(nc_def_var_deflate(group, var, shuffle ? 1 : 0, 1, kDeflateLevel));
    }
    bool DefineTable(Table& table, int group, const std::vector<VariableSpec>& specs);
    bool DefineVariable(Table& table, const VariableSpec& spec, int timeDim);
    bool WriteBlock(Table& table);
    // Writes what is left in the filling block of `table`, on this thread.
    bool WriteLastBlock(Table& table);
    // Hands the filled block of `table` to the writer thread, once the previous block is written.
    bool WriteBlockInBackground(Table& table);
    // The result of the block being written, once it is.
    bool WaitForPending();

    // Deflating a block takes longer than converting it: the conversion goes on filling
    // the next block while another thread writes the last one.
    std::future<bool> pending;
};

bool NetCdfExport::File::DefineTable(Table& table, int group,
                                     const std::vector<VariableSpec>& specs) {
    table.ncid = group;
    table.specs = specs;
    int timeDim = -1;
    if (!Ok(nc_def_dim(group, "time", NC_UNLIMITED, &timeDim))) return false;
    if (!Ok(nc_def_var(group, "time", NC_DOUBLE, 1, &timeDim, &table.timeVar))) return false;
    const std::size_t chunk = kBlockRecords;
    if (!Ok(nc_def_var_chunking(group, table.timeVar, NC_CHUNKED, &chunk)) ||
        !Deflate(group, table.timeVar, true) ||
        !Ok(nc_set_var_chunk_cache(group, table.timeVar, kChunkCacheBytes, kChunkCacheSlots,
                                   kEvictWrittenChunksFirst)) ||
        !GroupText(group, table.timeVar, "standard_name", "time") ||
        !GroupText(group, table.timeVar, "long_name", "time of the record") ||
        !GroupText(group, table.timeVar, "units", kTimeUnits) ||
        !GroupText(group, table.timeVar, "calendar", "standard") ||
        !GroupText(group, table.timeVar, "axis", "T")) {
        return false;
    }
    for (const VariableSpec& spec : table.specs) {
        if (!DefineVariable(table, spec, timeDim)) return false;
    }
    table.filling.Reserve(table.specs.size());
    table.writing.Reserve(table.specs.size());
    return true;
}

bool NetCdfExport::File::DefineVariable(Table& table, const VariableSpec& spec, int timeDim) {
    const int group = table.ncid;
    int var = -1;
    if (!Ok(nc_def_var(group, spec.name, spec.type, 1, &timeDim, &var))) return false;
    const std::size_t chunk = kBlockRecords;
    const double fill = FillValue(spec.type);
    const bool packed = spec.scale != 0.0;
    // A packed variable's valid range is given in its stored integers.
    const double range[] = {packed ? std::round(spec.validMin / spec.scale) : spec.validMin,
                            packed ? std::round(spec.validMax / spec.scale) : spec.validMax};
    if (!Ok(nc_def_var_chunking(group, var, NC_CHUNKED, &chunk)) || !Deflate(group, var, packed) ||
        !Ok(nc_set_var_chunk_cache(group, var, kChunkCacheBytes, kChunkCacheSlots,
                                   kEvictWrittenChunksFirst)) ||
        !Ok(nc_put_att_double(group, var, "_FillValue", spec.type, 1, &fill)) ||
        !Ok(nc_put_att_double(group, var, "valid_range", spec.type, 2, range)) ||
        (packed && !Ok(nc_put_att_double(group, var, "scale_factor", NC_DOUBLE, 1, &spec.scale))) ||
        !GroupText(group, var, "long_name", spec.longName) ||
        !GroupText(group, var, "units", spec.units)) {
        return false;
    }
    if (spec.standardName != nullptr &&
        !GroupText(group, var, "standard_name", spec.standardName)) {
        return false;
    }
    table.vars.push_back(var);
    return true;
}

// Writes the writing block of `table`, under the library's lock.
bool NetCdfExport::File::WriteBlock(Table& table) {
    Block& block = table.writing;
    const std::size_t start = block.start;
    const std::size_t count = block.times.size();
    if (count == 0) return true;
    const std::lock_guard lock(NetCdfLibraryLock());
    if (!Ok(nc_put_vara_double(table.ncid, table.timeVar, &start, &count, block.times.data()))) {
        return false;
    }
    for (std::size_t i = 0; i < table.vars.size(); ++i) {
        if (!Ok(nc_put_vara_double(table.ncid, table.vars[i], &start, &count,
                                   block.columns[i].data()))) {
            return false;
        }
    }
    block.Clear();
    return true;
}

bool NetCdfExport::File::WaitForPending() { return !pending.valid() || pending.get(); }

namespace {

// Makes the filled block the one to write, at the end of what is written.
void TakeFilledBlock(Table& table) {
    std::swap(table.filling, table.writing);
    table.writing.start = table.written;
    table.written += table.writing.times.size();
}

}  // namespace

bool NetCdfExport::File::WriteLastBlock(Table& table) {
    TakeFilledBlock(table);
    return WriteBlock(table);
}

bool NetCdfExport::File::WriteBlockInBackground(Table& table) {
    // Both tables share the writer: a block of either waits for the one before.
    if (!WaitForPending()) return false;
    TakeFilledBlock(table);
    try {
        pending = std::async(std::launch::async, [this, &table] { return WriteBlock(table); });
    } catch (const std::system_error&) {
        // No thread to be had: the block is written here, only more slowly.
        return WriteBlock(table);
    }
    return true;
}

NetCdfExport::NetCdfExport() = default;
NetCdfExport::~NetCdfExport() { Discard(); }

bool NetCdfExport::IsOpen() const { return file_ != nullptr && file_->ncid >= 0; }

bool NetCdfExport::Create(const std::string& finalPath, const NetCdfLayout& layout,
                          const NetCdfDescription& description, std::string* reason) {
    Discard();
    final_path_ = finalPath;
    file_ = std::make_unique<File>();
    File& f = *file_;
    f.partPath = finalPath + std::string(OutputWriter::kPartialSuffix);
    analog_ = layout.analog;
    if (!Define(layout, description)) {
        if (reason) *reason = file_->reason;
        Discard();
        return false;
    }
    return true;
}

bool NetCdfExport::Define(const NetCdfLayout& layout, const NetCdfDescription& description) {
    File& f = *file_;
    const std::lock_guard lock(NetCdfLibraryLock());
    int diagnosticsGroup = -1;
    return f.Ok(nc_create(f.partPath.c_str(), NC_NETCDF4 | NC_CLOBBER, &f.ncid)) &&
           f.GroupText(f.ncid, NC_GLOBAL, "Conventions", kConventions) &&
           f.GroupText(f.ncid, NC_GLOBAL, "title", description.title) &&
           f.GroupText(f.ncid, NC_GLOBAL, "source", description.source) &&
           f.GroupText(f.ncid, NC_GLOBAL, "instrument_serial", description.instrumentSerial) &&
           f.GroupText(f.ncid, NC_GLOBAL, "head_serial", description.headSerial) &&
           f.GroupText(f.ncid, NC_GLOBAL, "firmware_version", description.firmware) &&
           f.GroupText(f.ncid, NC_GLOBAL, "deployment_name", description.deploymentName) &&
           f.GroupText(f.ncid, NC_GLOBAL, "comment", description.comment) &&
           f.GroupText(f.ncid, NC_GLOBAL, "coordinate_system",
                       CoordinateSystemName(layout.coordinates)) &&
           f.GroupText(f.ncid, NC_GLOBAL, "history", UtcNow() + " " + description.command) &&
           f.DefineTable(f.velocity, f.ncid, Variables(layout, false)) &&
           f.Ok(nc_def_grp(f.ncid, kDiagnosticsGroup, &diagnosticsGroup)) &&
           f.GroupText(diagnosticsGroup, NC_GLOBAL, "comment",
                       "diagnostics bursts: the same sensors sampled in short bursts") &&
           f.DefineTable(f.diagnostics, diagnosticsGroup, Variables(layout, true)) &&
           f.Ok(nc_enddef(f.ncid));
}

bool NetCdfExport::Add(const VelocityLine& line, bool diagnostics, int burst, std::string* reason) {
    if (!IsOpen()) return false;
    File& f = *file_;
    Table& table = diagnostics ? f.diagnostics : f.velocity;
    const bool scaled = analog_.Scales();
    const Sample sample{
        line, scaled ? analog_.Scaled(1, line.analogIn1, line.temperature) : line.analogIn1,
        scaled ? analog_.Scaled(2, line.analogIn2, line.temperature) : line.analogIn2, burst};
    table.filling.times.push_back(EpochSeconds(line));
    for (std::size_t i = 0; i < table.specs.size(); ++i) {
        table.filling.columns[i].push_back(StoredValue(table.specs[i], sample));
    }
    if (table.filling.times.size() < kBlockRecords || f.WriteBlockInBackground(table)) return true;
    if (reason) *reason = f.reason;
    return false;
}

bool NetCdfExport::Finish(int checksumFailures, const std::string& configuration,
                          std::string* reason) {
    if (!IsOpen()) return false;
    File& f = *file_;
    // Carriage returns of the header's lines would only show as "\r" in the attribute.
    std::string lines = configuration;
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    bool ok = f.WaitForPending() && f.WriteLastBlock(f.velocity) && f.WriteLastBlock(f.diagnostics);
    const std::lock_guard lock(NetCdfLibraryLock());
    ok = ok && f.Ok(nc_redef(f.ncid)) &&
         f.Ok(nc_put_att_int(f.ncid, NC_GLOBAL, "checksum_failures", NC_INT, 1,
                             &checksumFailures)) &&
         f.GroupText(f.ncid, NC_GLOBAL, "hydrel_configuration", lines) && f.Ok(nc_enddef(f.ncid));
    // Closed whatever happened: a file left open after a failed write would keep its handle.
    const int closed = nc_close(f.ncid);
    f.ncid = -1;
    ok = ok && f.Ok(closed);
    if (!ok && reason) *reason = f.reason;
    return ok;
}

bool NetCdfExport::Commit(std::string* reason) {
    if (file_ == nullptr) return false;
    if (std::rename(file_->partPath.c_str(), final_path_.c_str()) != 0) {
        if (reason) *reason = std::strerror(errno);
        Discard();
        return false;
    }
    file_.reset();
    return true;
}

void NetCdfExport::Discard() {
    if (file_ == nullptr) return;
    file_->Close();
    // unlink, not remove: a folder that happens to carry the temporary name stays.
    ::unlink(file_->partPath.c_str());
    file_.reset();
}

}  // namespace hydrel
