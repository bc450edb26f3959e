// hydrel-cli files: the recorder's file list.

#include <cstdio>
#include <ostream>
#include <string>

#include "cli/instrument_session.h"
#include "link/recorder.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli files [INSTRUMENT OPTIONS]\n\n"
           "Connects and prints the recorder's file list: index, name, size in bytes, read-only\n"
           "marker (R-O), time of the first record and comment.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the instrument could not be reached or refused, 2 wrong\n"
           "usage.\n";
}

}  // namespace

int FilesCommand(std::span<const std::string> args, Streams& io) {
    InstrumentCommand command{"files", PrintHelp};
    command.work = [&io](InstrumentSession& session) {
        link::CRecorder& recorder = session.Link().Recorder();
        // A negative result means the file table could not be loaded; Fat() is read only after it
        // succeeds.
        if (recorder.LoadFileList() < 0) return session.Fail(io);
        io.out << "Index  Name              Size (bytes)  R-O  First record         Comment\n";
        // The index is the table slot, not a running count, so the printed indices have gaps where
        // unused slots are skipped.
        for (int index = 0; index < static_cast<int>(recorder.Fat().size()); ++index) {
            if (!recorder.Fat()[static_cast<std::size_t>(index)].Used()) continue;
            link::RecorderFileInfo info;
            // An entry whose details cannot be read is left out silently; the command still exits
            // with 0.
            if (!recorder.GetRecorderFileInfo(index, &info)) continue;
            char line[160];
            // A first-record time of zero prints "-". The comment is written after the buffer, so
            // a long comment is not cut at 160 characters.
            std::snprintf(
                line, sizeof line, "%5d  %-16s  %12llu  %-3s  %-19s  ", index, info.name.c_str(),
                static_cast<unsigned long long>(info.size), info.readOnly.c_str(),
                info.firstRecordTime != 0.0 ? ClockText(info.firstRecordTime).c_str() : "-");
            io.out << line << info.comment << '\n';
        }
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
