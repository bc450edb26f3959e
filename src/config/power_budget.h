#pragma once
// The power and memory budget of a deep-water Hydrel deployment: the energy the plan draws over
// the assumed duration and the share of the battery it uses, the precision of one velocity
// sample, and the recorder memory it fills. A handful of arithmetic steps, cheap enough to run
// on every edit of a planning page.

namespace hydrel {

struct BudgetInputs {
    double measurementInterval = 0;  // s
    double averageInterval = 0;      // s
    double pings = 0;                // per sample
    double beams = 0;
    bool fourHz = false;
    double loadPercent = 0;        // the load the pings give
    double compassUpdateRate = 0;  // s
    int powerLevel = 0;            // 0 HIGH .. 3 LOW
    double transmitLength = 0;     // cm
    bool diagnostics = false;
    double diagnosticsSamples = 0;
    double diagnosticsInterval = 0;     // s
    double diagnosticsLoadPercent = 0;  // the load of the diagnostics pings
    bool rawMagnetometer = false;
    bool sondeOnInput3 = false;
    bool immEnabled = false;
    bool immLowPower = false;
    double durationDays = 0;
    double batteryCapacity = 0;  // Wh
    bool deepWaterModel = true;
};

struct BudgetResults {
    double pingPower = 0;            // W
    double energy = 0;               // Wh over the assumed duration
    double batteryUtilization = 0;   // % of capacity, a whole number
    double horizontalPrecision = 0;  // cm/s, one decimal
    double verticalPrecision = 0;    // cm/s, one decimal
    double memoryBytes = 0;
    double memoryRequired = 0;  // MB, one decimal
};

BudgetResults ComputeBudget(const BudgetInputs& in);

}  // namespace hydrel
