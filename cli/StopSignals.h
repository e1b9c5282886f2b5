// How the command-line programs stop on SIGINT and SIGTERM. The handler that their main
// installs only records the signal; a run polls the request at its safe points (between
// observers, between data files, before the renames of a set) and then unwinds normally, so that
// every temporary file and every folder the run made go as on any failure, and it ends with
// 128 + the signal's number (130 for SIGINT, 143 for SIGTERM).
#pragma once

#include <atomic>
#include <string>

namespace Cli {

// A request to stop a run, made by a stop signal.
class TStopRequest {
public:
    // Records `signal` (the first one made stays) and then the request. Async-signal-safe: two
    // stores into lock-free atomics.
    void Request(int signal) noexcept;
    bool Requested() const { return requested_.load(); }
    // The flag itself, for runs that poll an atomic flag (Study::TAnalysisOptions::Cancel).
    const std::atomic<bool>& Flag() const { return requested_; }
    // 128 + the signal's number: 130 for SIGINT, 143 for SIGTERM.
    int ExitStatus() const { return 128 + signal_.load(); }
    // "stopped by SIGINT", the run's last message.
    std::string Message() const;

private:
    std::atomic<int> signal_{0};
    std::atomic<bool> requested_{false};
    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
                  "a signal handler may only store into lock-free atomics");
};

// A request that no signal makes: the runs' own when they are called without one (the tests).
const TStopRequest& NoStopRequest();

// For the programs' main: installs the handlers of SIGINT and SIGTERM, which make the request
// returned, and returns it. Each handler gives its signal back its default action once it has
// run (SA_RESETHAND), so that a second signal of the same kind while the run stops ends the
// process at once, temporary files and all. A signal ignored when the program starts (nohup, a
// background job of a shell without job control) stays ignored.
const TStopRequest& StopOnSignals();

}  // namespace Cli
