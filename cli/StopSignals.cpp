#include "cli/StopSignals.h"

#include <signal.h>

namespace Cli {

namespace {

// The request of the programs' signals: a signal handler takes no context.
TStopRequest gSignalled;

extern "C" void RequestStop(int signal) { gSignalled.Request(signal); }

void HandleUnlessIgnored(int signal) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a read or write under way when the signal comes goes on instead of failing
    // with EINTR, which the checked files would report as an error of the run.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void TStopRequest::Request(int signal) noexcept {
    int none = 0;
    signal_.compare_exchange_strong(none, signal);
    requested_.store(true);
}

std::string TStopRequest::Message() const {
    const int signal = signal_.load();
    return std::string("stopped by ") + (signal == SIGINT    ? "SIGINT"
                                         : signal == SIGTERM ? "SIGTERM"
                                                             : "signal " + std::to_string(signal));
}

const TStopRequest& NoStopRequest() {
    static const TStopRequest never;
    return never;
}

const TStopRequest& StopOnSignals() {
    HandleUnlessIgnored(SIGINT);
    HandleUnlessIgnored(SIGTERM);
    return gSignalled;
}

}  // namespace Cli
