// The header file: the summary of the run and the order of its sections.

#include "files/header_file.h"

#include <cstdio>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "files/header_file_text.h"

namespace hydrel {
namespace {

using header::HeaderText;

// Goes through CSystemTime, so the time comes out in its default text form rather than as the raw
// OleDate number.
std::string TimeText(OleDate date) {
    CSystemTime time;
    time.SetFromOleDate(date);
    return time.Format();
}

void WriteSummary(HeaderText& text, const HeaderContent& content) {
    // A header-only run counted nothing, so N/A is printed instead of the zeroes the count fields
    // still hold.
    if (content.headerOnly) {
        text.LabelText("Number of measurements", "N/A");
        text.LabelText("Number of checksum errors", "N/A");
    } else {
        text.Line("Number of measurements", "%d\n", content.measurements);
        // The Swivo reports velocity and sensor checksum errors apart and adds a gap count; every
        // other type prints the single checksumErrors field.
        if (content.conf->Type() == InstrumentType::Swivo) {
            text.Line("Number of velocity checksum errors", "%d\n", content.velocityChecksumErrors);
            text.Line("Number of sensor checksum errors", "%d\n", content.sensorChecksumErrors);
            text.Line("Number of data gaps", "%d\n", content.dataGaps);
        } else {
            text.Line("Number of checksum errors", "%d\n", content.checksumErrors);
        }
    }
    // Both times come from the run; a run that converted nothing has neither.
    const bool converted = content.firstTime.valid && content.lastTime.valid;
    text.LabelText("Time of first measurement",
                   converted ? TimeText(content.firstTime) : std::string("N/A"));
    text.LabelText("Time of last measurement",
                   converted ? TimeText(content.lastTime) : std::string("N/A"));
}

// What the reader had to make up or could not match: the values below may not describe the
// deployment.
void WriteWarnings(HeaderText& text, const HeaderContent& content) {
    // Without warnings the section title is left out as well, so an empty Warnings heading never
    // appears.
    if (content.warnings.empty()) return;
    text.Section("Warnings");
    for (const std::string& warning : content.warnings) {
        text.Append(warning);
        text.Append("\n");
    }
}

void WriteVelocityHeader(HeaderText& text, const HeaderContent& content) {
    text.Append("\nVelocity header\n");
    // Only a converted velocity header record fills velocityHeader; otherwise a visible marker
    // says it was not found rather than leaving the section empty.
    if (content.velocityHeaderFound) {
        text.Append(content.velocityHeader);
    } else {
        text.Append("*** not found ***\n");
    }
}

void WriteCellDistances(HeaderText& text, const HeaderContent& content) {
    // The slanted-beam list takes precedence: when both lists are filled, only the along-beam and
    // vertical pairs are printed. Cells are numbered from 1 in list order.
    if (!content.slantedCellDistances.empty()) {
        text.Append("\n\nCurrent profile cell center distances from transducer head.\n");
        text.Append("Distances are in meters at nominal speed of sound (1500 m/s).\n");
        text.Append("       Beam    Vertical\n");
        int cell = 1;
        for (const auto& [along, vertical] : content.slantedCellDistances) {
            text.Printf("%3d  %7.3f  %7.3f\n", cell++, along, vertical);
        }
    } else if (!content.cellDistances.empty()) {
        text.Append("\n\nCurrent profile cell center distance from head (m)\n");
        int cell = 1;
        for (const double distance : content.cellDistances) {
            text.Printf("%3d  %6.2f\n", cell++, distance);
        }
    }
}

}  // namespace

std::string FormatHeaderSections(const HeaderContent& content) {
    // conf is dereferenced below without a check, so an empty text is returned when either pointer
    // is missing.
    if (content.conf == nullptr || content.plan == nullptr) return {};
    HeaderText text;
    text.Append("[");
    text.Append(content.dataFilePath);
    text.Append("]\n");
    text.Dashes();
    WriteSummary(text, content);
    WriteWarnings(text, content);
    // Each configuration section depends only on whether its record was in the file; the call
    // order here is the section order of the header.
    if (content.userConfigFound) header::WriteUserSetup(text, content);
    if (content.hardwareConfigFound) header::WriteHardwareSection(text, *content.conf);
    if (content.headConfigFound) {
        header::WriteHeadSection(text, *content.conf, content.zCellConfigured);
    }
    if (content.conf->Type() == InstrumentType::Swivo) WriteVelocityHeader(text, content);
    WriteCellDistances(text, content);
    if (content.waveParametersWritten) header::WriteProcessingSection(text, *content.conf);
    // CR LF is applied once to the assembled text, so the section writers only emit "\n".
    return header::WithCrLf(text.Text());
}

std::string FormatHeader(const HeaderContent& content) {
    if (content.conf == nullptr || content.plan == nullptr) return {};
    // Each half gets its own CR LF conversion, so concatenating them keeps every line end uniform.
    return FormatHeaderSections(content) + FormatColumnDescriptions(content.outputs);
}

void AppendHeader(const HeaderContent& content, std::string& out) { out += FormatHeader(content); }

bool WriteHeaderFile(const std::string& path, const HeaderContent& content, std::string* error) {
    // Checked before opening, so a run without configuration reports an error and leaves any
    // existing file untouched.
    if (content.conf == nullptr || content.plan == nullptr) {
        if (error) *error = path + "\rNo configuration to describe.";
        return false;
    }
    const std::string text = FormatHeader(content);
    // Binary mode keeps the CR LF already in the text from being translated, and "w" truncates an
    // existing file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr;
    if (file) {
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose is evaluated first, so the file is closed even after a short write; a failing
        // close also counts, since it flushes the buffered bytes.
        written = std::fclose(file) == 0 && written;
    }
    // Open, short-write and close failures all produce the same message, with the path and the
    // text separated by "\r".
    if (!written && error) *error = path + "\rUnable to open file.";
    return written;
}

}  // namespace hydrel
