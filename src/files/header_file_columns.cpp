// Column descriptions of the tables the header explains: one line per column, the column
// number right-aligned in two characters, three blanks, the name left-justified in 33
// characters and the unit in parentheses; a column without unit ends after its name. The last
// line of a description has no line end.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "files/header_file.h"
#include "files/header_file_text.h"

namespace hydrel {
namespace {

constexpr int kNameWidth = 33;

struct Column {
    const char* name;
    const char* unit;  // nullptr: no unit
};

using Columns = std::vector<Column>;

void Add(Columns& to, std::initializer_list<Column> columns) {
    // Element by element: GCC 12 at -O3 misreads a range insert from an initializer list as an
    // out-of-bounds copy.
    for (const Column& column : columns) to.push_back(column);
}

const std::initializer_list<Column> kTimeColumns = {
    {"Month", "(1-12)"}, {"Day", "(1-31)"},    {"Year", nullptr},
    {"Hour", "(0-23)"},  {"Minute", "(0-59)"}, {"Second", "(0-59)"},
};

// The current meter's velocity table in its line forms (base, MS5, CT, extended, extended CT),
// with or without the counters and magnetometer values of record 0x81.
Columns VelocityColumns(bool extended, bool ct, bool ms5, bool counters) {
    Columns columns;
    Add(columns, kTimeColumns);
    if (counters) Add(columns, {{"Burst counter", nullptr}, {"Ensemble counter", nullptr}});
    Add(columns, {{"Error code", nullptr},
                  {"Status code", nullptr},
                  {"Velocity (Beam1|X|East)", "(m/s)"},
                  {"Velocity (Beam2|Y|North)", "(m/s)"},
                  {"Velocity (Beam3|Z|Up)", "(m/s)"},
                  {"Amplitude (Beam1)", "(counts)"},
                  {"Amplitude (Beam2)", "(counts)"},
                  {"Amplitude (Beam3)", "(counts)"},
                  {"Battery voltage", "(V)"},
                  {"Soundspeed", "(m/s)"}});
    if (extended) Add(columns, {{"Soundspeed used", "(m/s)"}});
    Add(columns, {{"Heading", "(degrees)"}, {"Pitch", "(degrees)"}, {"Roll", "(degrees)"}});
    Add(columns, {{"Pressure", "(dbar)"}});
    if (extended) Add(columns, {{"Pressure", "(m)"}});
    Add(columns, {{"Temperature", "(degrees C)"}, {"Analog input 1", nullptr}});
    if (ct) {
        Add(columns, {{"Conductivity", "(S/m)"}, {"Salinity", nullptr}});
    } else {
        Add(columns, {{"Analog input 2", nullptr}});
    }
    Add(columns, {{"Speed", "(m/s)"}, {"Direction", "(degrees)"}});
    if (counters) {
        Add(columns, {{"Magnetometer X", "(counts)"},
                      {"Magnetometer Y", "(counts)"},
                      {"Magnetometer Z", "(counts)"}});
    }
    if (ms5) {
        Add(columns, {{"Temperature (MS5)", "(degrees C)"},
                      {"Oxygen (MS5)", "(mg/L)"},
                      {"Turbidity (MS5)", "(NTU)"},
                      {"Conductivity (MS5)", "(mS)"}});
    }
    return columns;
}

// The sensor table of the profilers, with the pressure-sensor columns of the production option.
Columns ProfileSensorColumns(bool production) {
    Columns columns;
    Add(columns, kTimeColumns);
    Add(columns, {{"Error code", nullptr},
                  {"Status code", nullptr},
                  {"Battery voltage", "(V)"},
                  {"Soundspeed", "(m/s)"},
                  {"Heading", "(degrees)"},
                  {"Pitch", "(degrees)"},
                  {"Roll", "(degrees)"},
                  {"Pressure", "(dbar)"},
                  {"Temperature", "(degrees C)"},
                  {"Analog input 1", nullptr},
                  {"Analog input 2", nullptr}});
    if (production) {
        Add(columns, {{"Pressure Bridge out", "(counts)"},
                      {"Pressure Bridge reference", "(counts)"},
                      {"Pressure Raw", "(counts)"},
                      {"Pressure Temperature", "(degrees C)"}});
    }
    return columns;
}

std::string Describe(const Columns& columns) {
    std::string text;
    char line[128];
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        const int number = static_cast<int>(i + 1);
        if (column.unit) {
            std::snprintf(line, sizeof line, "%2d   %-*s%s", number, kNameWidth, column.name,
                          column.unit);
        } else {
            std::snprintf(line, sizeof line, "%2d   %s", number, column.name);
        }
        if (i > 0) text += '\n';
        text += line;
    }
    return text;
}

constexpr std::size_t kTableCount = static_cast<std::size_t>(ColumnTable::Nmea) + 1;

std::array<std::string, kTableCount> BuildDescriptions() {
    std::array<std::string, kTableCount> texts;
    auto set = [&texts](ColumnTable table, std::string text) {
        texts[static_cast<std::size_t>(table)] = std::move(text);
    };
    for (const bool counters : {false, true}) {
        set(VelocityColumnTable(false, false, false, counters),
            Describe(VelocityColumns(false, false, false, counters)));
        set(VelocityColumnTable(false, false, true, counters),
            Describe(VelocityColumns(false, false, true, counters)));
        set(VelocityColumnTable(false, true, false, counters),
            Describe(VelocityColumns(false, true, false, counters)));
        set(VelocityColumnTable(true, false, false, counters),
            Describe(VelocityColumns(true, false, false, counters)));
        set(VelocityColumnTable(true, true, false, counters),
            Describe(VelocityColumns(true, true, false, counters)));
    }
    set(ColumnTable::ProfileSensor, Describe(ProfileSensorColumns(false)));
    set(ColumnTable::ProfileSensorProduction, Describe(ProfileSensorColumns(true)));
    set(ColumnTable::Nmea, " Refer to Interface Guide for format description.");
    return texts;
}

}  // namespace

ColumnTable VelocityColumnTable(bool extended, bool ct, bool ms5, bool counters) {
    // The MS5 tail belongs to the base form only.
    if (extended) {
        if (ct)
            return counters ? ColumnTable::VelocityCountersExtendedCt
                            : ColumnTable::VelocityExtendedCt;
        return counters ? ColumnTable::VelocityCountersExtended : ColumnTable::VelocityExtended;
    }
    if (ct) return counters ? ColumnTable::VelocityCountersCt : ColumnTable::VelocityCt;
    if (ms5) return counters ? ColumnTable::VelocityCountersMs5 : ColumnTable::VelocityMs5;
    return counters ? ColumnTable::VelocityCounters : ColumnTable::Velocity;
}

std::string_view ColumnDescription(ColumnTable table) {
    static const std::array<std::string, kTableCount> texts = BuildDescriptions();
    const auto index = static_cast<std::size_t>(table);
    if (index >= texts.size()) return {};
    return texts[index];
}

std::string header::ColumnDescriptionsText(const std::vector<HeaderOutputFile>& outputs) {
    std::string text = "\nData file format";
    for (const HeaderOutputFile& output : outputs) {
        text += '\n';
        text.append(header::kDashCount, '-');
        text += "\n[";
        text += output.path;
        text += "]\n";
        text += ColumnDescription(output.columns);
    }
    return text;
}

std::string FormatColumnDescriptions(const std::vector<HeaderOutputFile>& outputs) {
    return header::WithCrLf(header::ColumnDescriptionsText(outputs));
}

}  // namespace hydrel
