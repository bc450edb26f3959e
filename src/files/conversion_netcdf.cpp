// The NetCDF-CF output of a conversion run: the velocity and diagnostics lines as variables,
// the deployment and its configuration as global attributes.

#include <filesystem>

#include "config/instrument_type.h"
#include "config/ts_conf.h"
#include "files/conversion_run.h"

namespace hydrel {

// Names the file from the output base, takes the variable layout from the velocity table settings
// and the global attributes from the configuration. The title falls back to the data file's stem
// when the deployment has no name. On failure, message_ holds the path and reason and
// netcdfCreated_ stays false.
bool ConversionRun::CreateNetCdf() {
    const CTsConf& conf = file_.Conf();
    const lines::VelocityTableSettings& settings = velocity_->Settings();
    NetCdfLayout layout;
    layout.coordinates = settings.coordinates;
    layout.extended = settings.headKind;
    layout.ctSensor = settings.ctSensor;
    layout.analog = settings.analog;
    NetCdfDescription description;
    const std::string name = conf.DeploymentName();
    const std::string family(InstrumentTypeName(file_.Type()));
    description.title = family + " current meter deployment " +
                        (name.empty() ? std::filesystem::path(file_.Path()).stem().string() : name);
    description.source = family + " acoustic Doppler current meter";
    description.instrumentSerial = conf.SerialNumber();
    description.headSerial = conf.HeadSerialNumber();
    description.firmware = conf.FirmwareText();
    description.deploymentName = name;
    description.comment = conf.Comments();
    description.command = request_.command;
    const std::string path = outputs_.Base() + NetCdfExport::kExtension;
    std::string reason;
    if (!netcdf_.Create(path, layout, description, &reason)) {
        message_ = path + "\rUnable to open file. " + reason;
        return false;
    }
    netcdfCreated_ = true;
    return true;
}

bool ConversionRun::ToNetCdf(const lines::VelocityLine& line, bool diagnostics) {
    // The file is created only when the first line arrives, so a run that writes no line leaves no
    // .nc behind. The record count rises only when Add succeeds.
    if (!netcdfCreated_ && !CreateNetCdf()) return false;
    std::string reason;
    if (netcdf_.Add(line, diagnostics, burst_, &reason)) {
        ++netcdfRecords_;
        return true;
    }
    message_ = netcdf_.FinalPath() + "\rUnable to write file. " + reason;
    return false;
}

bool ConversionRun::CommitNetCdf() {
    // When no file was created there is nothing to finish, which counts as success.
    if (!netcdfCreated_) return true;
    // The header's count is that of the text tables written; the .nc describes its own records
    // (all of them when it is written alone).
    HeaderContent description = HeaderDescription();
    description.measurements = netcdfRecords_;
    std::string reason;
    // Commit is tried only after Finish succeeds, and the reason from whichever failed ends up in
    // message_.
    if (netcdf_.Finish(counters_.checksumErrors, FormatHeaderSections(description), &reason) &&
        netcdf_.Commit(&reason)) {
        return true;
    }
    message_ = netcdf_.FinalPath() + "\rUnable to write file. " + reason;
    return false;
}

void ConversionRun::WithdrawNetCdf() {
    if (!netcdfCreated_) return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, so withdrawing never fails.
    std::filesystem::remove(netcdf_.FinalPath(), ignored);
}

}  // namespace hydrel
