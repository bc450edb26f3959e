// hydrel-cli download: one recorder file to disk, whole or in parts, with a progress bar.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "app/retrieval_rules.h"
#include "app/transfer_rate.h"
#include "app/user_data_folder.h"
#include "cli/instrument_session.h"
#include "link/download_plan.h"
#include "link/link_errors.h"
#include "link/recorder.h"

namespace hydrel::cli {
namespace {

// The prefix of every message this command writes to stderr.
constexpr std::string_view kTool = "hydrel-cli download: ";
// Appended to the path of the file to be replaced; the "\r" becomes a line break in the question.
constexpr std::string_view kExists = " already exists.\rDo you want to replace it?";

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli download INDEX [-o PATH] [--split BYTES] [--header-each] [--no-crc]\n"
           "                          [INSTRUMENT OPTIONS]\n\n"
           "Downloads the recorder file INDEX (see 'hydrel-cli files') to PATH, a file or a\n"
           "folder (the file is then named after the recorder file, each of / \\ : * ? \" < > |\n"
           "replaced by _ and .hyq added when the name has no extension). Without -o the file\n"
           "goes into the folder for downloaded files, Data in the user's data folder\n"
           "($XDG_DATA_HOME/Hydrel, by default ~/.local/share/Hydrel). The file begins with the\n"
           "instrument's configuration records, as the data converter expects. Every block is\n"
           "checked with its CRC and read again when damaged; the file is written as\n"
           "PATH.partial and takes its name only when complete.\n\n"
           "  --split BYTES   write parts of BYTES (a whole number of kilobytes: a multiple of\n"
           "                  1024) as PATH_1, PATH_2, ...; parts of an earlier download to\n"
           "                  PATH are replaced or removed, when you agree (or with --yes)\n"
           "  --header-each   every part begins with the configuration records (else the first)\n"
           "  --no-crc        do not check the blocks' CRC\n"
           "  --high-baud N   line speed of the transfer (default 115200, as the desktop\n"
           "                  program's retrieval), the old speed back afterwards, also after\n"
           "                  a failure; an instrument with an SD card keeps its speed\n\n"
           "Ctrl+C cancels the transfer (asked first when a terminal can answer; SIGTERM and\n"
           "SIGHUP cancel without a question) and brings the instrument out of it.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 failed or cancelled, 2 wrong usage.\n";
}

// Asks before the download replaces an earlier one at `path`: the file itself, or with
// `split` any part of an earlier split download (all of which the download replaces or
// removes). False when it is to be kept.
bool MayReplace(InstrumentSession& session, const std::filesystem::path& path, bool split,
                Streams& io) {
    // The existing files the download would replace: the target first, then any parts of an
    // earlier split download.
    std::vector<std::filesystem::path> earlier;
    std::error_code ec;
    // An error while checking counts as "does not exist".
    if (std::filesystem::exists(path, ec)) earlier.push_back(path);
    if (split) {
        for (const link::ExistingPart& part : link::ExistingDownloadParts(path))
            earlier.push_back(part.path);
    }
    // Nothing would be overwritten, so no question is asked.
    if (earlier.empty()) return true;
    // The question names only the first file, so with several files the full range and count are
    // told on stderr first.
    if (earlier.size() > 1) {
        io.err << kTool << earlier.size() << " files of an earlier download exist ("
               << earlier.front().string() << " ... " << earlier.back().string()
               << "); the download replaces or removes them all\n";
    }
    // Asked through the session's interface, so --yes or the terminal gives the answer.
    if (session.Ui().MessageBox(earlier.front().string() + std::string(kExists),
                                link::MessageButtons::kYesNo) == link::MessageAnswer::kYes)
        return true;
    io.err << kTool << "not replaced: " << earlier.front().string() << '\n';
    return false;
}

// Upper bound accepted by the --high-baud check.
constexpr long kHighestBaud = 1250000;
// The retrieval rate of the desktop program's settings (`HighBaudRate`).
constexpr long kDefaultRetrievalBaud = 115200;

// The folder for downloaded files, created when missing; empty when there is no home.
std::filesystem::path DownloadFolder() {
    // An empty data folder makes this return an empty path, which beforeConnect turns into the
    // "give -o PATH" refusal.
    const std::filesystem::path data = app::UserDataFolder();
    if (data.empty()) return {};
    const std::filesystem::path folder = data / app::kDownloadFolderName;
    std::error_code ignored;
    // A failure to create the folder is ignored here; beforeConnect then finds the folder missing
    // and refuses.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// Digits only, so signs, spaces and "0x" are refused. An overflowing number makes stoull throw,
// which is caught and returns false. Zero is refused too, which is why INDEX "0" is handled apart.
bool ParseCount(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        value = std::stoull(text);
    } catch (...) {
        return false;
    }
    return value > 0;
}

}  // namespace

// The options are captured by reference. checkArguments validates them, beforeConnect refuses an
// output that cannot be written, and work does the transfer.
int DownloadCommand(std::span<const std::string> args, Streams& io) {
    std::optional<std::uint64_t> index;
    std::string output;
    std::uint64_t split = 0;
    bool headerEach = false;
    bool crc = true;
    long highBaud = kDefaultRetrievalBaud;
    InstrumentCommand command{"download", PrintHelp};
    std::string indexText;
    std::string splitText;
    command.declareArguments = [&](CLI::App& app) {
        app.add_option("INDEX", indexText);
        app.add_option("-o", output);
        app.add_option("--split", splitText);
        app.add_flag("--header-each", headerEach);
        // The "!" makes --no-crc a negating flag: giving it sets crc to false.
        app.add_flag("!--no-crc", crc);
        app.add_option("--high-baud", highBaud)
            ->check(ValueCheck([](const std::string& text) -> std::string {
                long baud = 0;
                return ParseWhole(text, 1, kHighestBaud, baud) ? "" : "needs a line speed";
            }));
    };
    command.checkArguments = [&]() -> std::string {
        std::uint64_t n = 0;
        if (!splitText.empty()) {
            if (!ParseCount(splitText, n))
                return "--split " + splitText + ": not a number of bytes";
            // The suggestion rounds down to whole units, but to at least one. With the unit of
            // 1024 given in the help, --split 5000 suggests 4096 and --split 500 suggests 1024.
            if (n % link::kDownloadPartUnit != 0)
                return "--split " + splitText + ": parts are whole kilobytes; give a " +
                       "multiple of 1024, such as " +
                       std::to_string(std::max(n / link::kDownloadPartUnit, std::uint64_t{1}) *
                                      link::kDownloadPartUnit);
            split = n;
        }
        // --split is checked before INDEX, so its error comes first.
        if (indexText.empty()) return "INDEX is needed";
        // ParseCount refuses zero, so the first slot needs this case of its own.
        if (indexText == "0")
            index = 0;
        else if (ParseCount(indexText, n))
            index = n;
        else
            return "INDEX " + indexText + ": not a number";
        // Keeps the slot inside the FAT, which `recorder.Fat()[slot]` relies on below.
        if (*index >= protocol::kFatFileSlots) return "INDEX must be 0 to 30";
        return {};
    };
    command.beforeConnect = [&](InstrumentSession&) {
        // Without -o, the download folder is used.
        if (output.empty()) {
            output = DownloadFolder().string();
            if (output.empty()) {
                io.err << kTool << "no home folder for downloaded files: give -o PATH\n";
                return false;
            }
        }
        // A download that cannot be written is refused before the instrument is woken.
        const std::filesystem::path path = output;
        // A bare file name has no parent, so its folder is the current directory.
        const std::filesystem::path folder =
            path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        std::error_code ec;
        // Either -o names an existing folder, or the folder that would hold the file exists;
        // errors count as "not a directory".
        if (std::filesystem::is_directory(path, ec) || std::filesystem::is_directory(folder, ec))
            return true;
        io.err << kTool << output << ": the folder " << folder.string() << " does not exist\n";
        return false;
    };
    command.work = [&](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        link::CRecorder& recorder = link.Recorder();
        // A negative result is a failed list read; session.Fail reports it.
        if (recorder.LoadFileList() < 0) return session.Fail(io);
        const int slot = static_cast<int>(*index);
        if (!recorder.Fat()[static_cast<std::size_t>(slot)].Used()) {
            io.err << kTool << "there is no file " << slot << " on the recorder\n";
            return kExitFailure;
        }
        std::filesystem::path path = output;
        std::error_code ec;
        // When -o is a folder, the file takes a name made from the recorder file's name.
        if (std::filesystem::is_directory(path, ec)) {
            // A name from the instrument never leaves the chosen folder.
            path /= app::RetrievalFileName(recorder.Slot(slot).name).name;
        }
        if (!MayReplace(session, path, split != 0, io)) return kExitFailure;
        // The question was asked here; the link need not ask again for the parts.
        link.SetShowErrors(false);
        recorder.SetTransferText("Downloading " + recorder.Slot(slot).name);
        const auto start = std::chrono::steady_clock::now();
        // The desktop program's retrieval rate switch, and the same way back.
        app::TransferRate rate(
            link, [&link](std::uint32_t baud) { return app::ChangeInstrumentRate(link, baud); });
        // The speed is switched just before the transfer. Restore is always called afterwards,
        // told whether the transfer failed or was cancelled.
        rate.Switch(static_cast<std::uint32_t>(highBaud));
        // Negative: failure; 0: an empty file; otherwise the number of files written.
        const int files = recorder.DownloadFile(slot, split != 0, headerEach, split, path, crc);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rate.Restore(files < 0 || link.Cancelled());
        if (files < 0) {
            // The same path is passed as both paths; the report also counts the re-reads and CRC
            // failures.
            const std::string report =
                app::DownloadReport(files, link.Cancelled(), path, path, recorder.FailedReads(),
                                    recorder.ChecksumFailures());
            // An empty report prints nothing, but the failure is still reported through
            // session.Fail.
            if (!report.empty()) io.err << kTool << link::DisplayText(report) << '\n';
            return session.Fail(io);
        }
        if (files == 0) {
            io.err << kTool << "File is empty!\n";
            return kExitFailure;
        }
        // The size comes from the recorder's FAT entry, not from the bytes written to disk.
        const std::uint64_t bytes = recorder.FileSize(slot);
        // snprintf cuts the text short to fit the buffer instead of overrunning it.
        char line[160];
        std::snprintf(line, sizeof line, "Downloaded %llu bytes in %.1f s to %d file(s): ",
                      static_cast<unsigned long long>(bytes), seconds, files);
        io.out << line
               << (split && files > 1 ? link::DownloadPartPath(path, 1).string() + " ..."
                                      : path.string())
               << '\n';
        // Re-reads and CRC errors still give exit 0; they are only printed as a warning on stdout.
        if (recorder.FailedReads() > 0 || recorder.ChecksumFailures() > 0) {
            char warning[128];
            std::snprintf(
                warning, sizeof warning,
                "Warning: Data re-read from instrument.\nRead retries: %d, CRC errors: %d",
                recorder.FailedReads(), recorder.ChecksumFailures());
            io.out << warning << '\n';
        }
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
