// hydrel-sim: serves a simulated Hydrel instrument (or serial CT sensor) on a pseudo-terminal
// or a TCP port, or writes a generated data file.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sim/command_log.h"
#include "sim/ct_sensor_runner.h"
#include "sim/instrument.h"
#include "sim/pty_transport.h"
#include "sim/sim_clock.h"
#include "sim/sim_command_line.h"
#include "sim/sim_runner.h"
#include "sim/tcp_transport.h"

namespace {

using namespace hydrel::sim;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Points `link` at `target`, replacing an older link but never a file.
bool MakeLink(const std::string& link, const std::string& target) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::cerr << "hydrel-sim: " << link << " exists and is not a link\n";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        std::perror(("hydrel-sim: " + link).c_str());
        return false;
    }
    return true;
}

// Removes the link if it still points at the device.
void RemoveLink(const std::string& link, const std::string& target) {
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target) unlink(link.c_str());
}

bool Preload(const SimCommandLine& cl, Instrument& instrument) {
    std::string error;
    for (const std::string& path : cl.recorderFiles) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(path, bytes)) {
            std::cerr << "hydrel-sim: cannot read " << path << "\n";
            return false;
        }
        if (!instrument.AddRecorderFile(bytes, &error)) {
            std::cerr << "hydrel-sim: " << path << ": " << error << "\n";
            return false;
        }
    }
    if (cl.records && !instrument.FillRecorder(*cl.records, &error)) {
        std::cerr << "hydrel-sim: " << error << "\n";
        return false;
    }
    if (cl.systemLog && !instrument.AddSystemLog(&error)) {
        std::cerr << "hydrel-sim: " << error << "\n";
        return false;
    }
    return true;
}

// Ctrl-C and termination are taken by the calling thread alone, in RunUntilStopped; blocked
// before any other thread starts so that they all inherit the mask.
sigset_t BlockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return stop;
}

// Runs the simulated device until Ctrl-C or termination, then takes the link away again.
template <typename Runner>
int RunUntilStopped(Runner& runner, const sigset_t& stop, const SimCommandLine& cl,
                    const std::string& device) {
    runner.Start();
    int signal = 0;
    sigwait(&stop, &signal);
    runner.Stop();
    if (!cl.linkPath.empty()) RemoveLink(cl.linkPath, device);
    return kExitOk;
}

// The line the simulated device serves: a TCP port or a pseudo-terminal (linked as asked).
// Prints where the program finds it; null after printing why it could not be made.
std::unique_ptr<SimTransport> OpenLine(const SimCommandLine& cl, std::string& device) {
    if (cl.tcpPort) {
        auto tcp = std::make_unique<TcpTransport>(*cl.tcpPort);
        if (!tcp->Ok()) {
            std::cerr << "hydrel-sim: " << tcp->Error() << "\n";
            return nullptr;
        }
        std::cout << "127.0.0.1:" << tcp->Port() << std::endl;
        return tcp;
    }
    auto pty = std::make_unique<PtyTransport>();
    if (!pty->Ok()) {
        std::cerr << "hydrel-sim: " << pty->Error() << "\n";
        return nullptr;
    }
    device = pty->DevicePath();
    if (!cl.linkPath.empty() && !MakeLink(cl.linkPath, device)) return nullptr;
    std::cout << device << std::endl;
    return pty;
}

int ServeCtSensor(const SimCommandLine& cl) {
    const sigset_t stop = BlockStopSignals();
    CtSensor sensor(*cl.ctSensor);
    std::string device;
    const std::unique_ptr<SimTransport> transport = OpenLine(cl, device);
    if (!transport) return kExitFailure;
    CtSensorRunner runner(sensor, *transport);
    return RunUntilStopped(runner, stop, cl, device);
}

int Serve(const SimCommandLine& cl) {
    const sigset_t stop = BlockStopSignals();
    SteadyClock clock;
    Instrument instrument(clock, cl.instrument, cl.faults);
    CommandLog log;
    if (!cl.logPath.empty()) {
        if (!log.OpenFile(cl.logPath)) {
            std::cerr << "hydrel-sim: cannot write " << cl.logPath << "\n";
            return kExitFailure;
        }
        instrument.SetCommandLog(&log);
    }
    if (!Preload(cl, instrument)) return kExitFailure;

    std::string device;
    const std::unique_ptr<SimTransport> transport = OpenLine(cl, device);
    if (!transport) return kExitFailure;
    RunnerOptions runnerOptions;
    runnerOptions.pace = cl.pace;
    SimRunner runner(instrument, *transport, runnerOptions);
    return RunUntilStopped(runner, stop, cl, device);
}

int MakeFile(const SimCommandLine& cl) {
    std::string error;
    if (!WriteDataFile(cl.outPath, cl.file, &error)) {
        std::cerr << "hydrel-sim: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    const std::vector<std::string> args(argv + 1, argv + argc);
    SimCommandLine cl;
    std::string error;
    if (!ParseSimCommandLine(args, cl, error)) {
        std::cerr << "hydrel-sim: " << error << "\nTry 'hydrel-sim --help'.\n";
        return kExitUsage;
    }
    switch (cl.action) {
        case SimCommandLine::Action::Help:
            std::cout << SimUsage();
            return kExitOk;
        case SimCommandLine::Action::MakeFile:
            return MakeFile(cl);
        case SimCommandLine::Action::Serve:
            break;
    }
    return cl.ctSensor ? ServeCtSensor(cl) : Serve(cl);
}
