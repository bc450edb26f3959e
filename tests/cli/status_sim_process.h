#pragma once
// End-to-end benches of the instrument commands: the built hydrel-sim on a pseudo-terminal as
// the instrument (or as a serial CT sensor), and the built hydrel-cli (or its command table in
// this process) as the program, talking through the real serial port code.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/link_pauses.h"
#include "link/short_sleep.h"

extern char** environ;

namespace hydrel::cli::test {

// A child process with its standard output on a pipe.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // Starts `argv`; with `input`, its standard input is a pipe that gives `input` and then
    // ends; with `mergeErrors`, its standard error goes to the same pipe as its output.
    bool Start(const std::vector<std::string>& argv, const std::string* input = nullptr,
               bool mergeErrors = false) {
        int pipeFds[2];
        int inputFds[2] = {-1, -1};
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        if (input && ::pipe2(inputFds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        if (input) posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int error = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out_ = pipeFds[0];
        if (input) {
            ::close(inputFds[0]);
            // Small enough for the pipe's buffer: written whole before the child reads.
            if (error == 0 && ::write(inputFds[1], input->data(), input->size()) < 0) error = errno;
            ::close(inputFds[1]);
        }
        if (error != 0) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // The next line of the child's output, waiting up to `timeoutMs`; empty on time-out or end.
    std::string ReadLine(int timeoutMs = 10000) {
        std::string line;
        char c = 0;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || ::read(out_, &c, 1) != 1) return line;
            if (c == '\n') return line;
            line += c;
        }
    }
    // Everything the child writes until it ends.
    std::string ReadAll() {
        std::string all;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0) all.append(buffer, n);
        return all;
    }
    // The exit status once the child has ended by itself (-1 when it was killed).
    int Wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }
    // Sends `signal` to the child, as a person or a service manager would.
    void Signal(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
    }
    // Reads lines until one holds `part` (true), the output ends, an empty line comes or the
    // output stays silent for `timeoutMs` (false); every line read is appended to `seen`.
    bool ReadUntil(const std::string& part, std::string& seen, int timeoutMs = 30000) {
        while (true) {
            const std::string line = ReadLine(timeoutMs);
            if (line.empty()) return false;  // the end, or silence
            seen += line + '\n';
            if (line.find(part) != std::string::npos) return true;
        }
    }
    // How the child ended once it has: its exit status, or 128 + the signal that ended it.
    int WaitEnd() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// hydrel-sim serving on a pseudo-terminal, with the given extra options.
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(std::vector<std::string> options = {}) {
        std::vector<std::string> argv{HYDREL_SIM_PATH, "--pty", "--sleep-after", "0"};
        argv.insert(argv.end(), options.begin(), options.end());
        if (process_.Start(argv)) device_ = process_.ReadLine();
    }
    // The pseudo-terminal's device path; empty when the simulator did not start.
    const std::string& Device() const { return device_; }
    // Ends the simulator: its line goes away.
    void Stop() { process_.Stop(); }

private:
    ChildProcess process_;
    std::string device_;
};

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs hydrel-cli's command table in this process. The simulated instrument settles at once:
// the link's settling pauses are cut short.
inline CliRun RunCli(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    Streams io{out, err};
    SetLinkSleeper(link::test::ShortSleep);
    CliRun run;
    run.exitCode = Run(args, io);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace hydrel::cli::test
