// The meter emulator as a program: serves one emulated meter on a
// pseudo-terminal until it is stopped, and prints the device to open.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/emulator/meter_emulator.h"

namespace {
// Set only by the signal handlers and read by the main loop after pause() returns; sig_atomic_t
// keeps a handler's write whole.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t statusRequested = 0;
void onSignal(int) { stopRequested = 1; }
void onStatusSignal(int) { statusRequested = 1; }

// What a watching script asks for with SIGUSR1: the line settings the program
// set and the requests so far.
void printStatus(const MeterEmulator& meter) {
    // Read from the pseudo-terminal's termios, so it shows what the program set on its end, or is
    // empty once the terminal is closed.
    std::printf("line: %s\n", meter.lineSettings().c_str());
    std::printf("requests: %zu\n", meter.requests().size());
    for (const auto& r : meter.requests()) {
        std::string shown;
        // Carriage returns print as the two characters "\r", keeping each request on one output
        // line; its checksum digits follow as received.
        for (char c : r.raw) shown += c == '\r' ? std::string("\\r") : std::string(1, c);
        std::printf("request: %s\n", shown.c_str());
    }
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    MeterData data = MeterData::standard();
    std::string linkPath;
    std::chrono::milliseconds replyDelay{0};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option needs a following argument, so a final "--data" without a file falls through
        // to the usage text and status 2.
        if (arg == "--data" && i + 1 < argc) {
            std::string error;
            if (!MeterData::load(argv[++i], data, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        } else if (arg == "--link" && i + 1 < argc) {
            linkPath = argv[++i];
        } else if (arg == "--reply-delay" && i + 1 < argc) {
            // std::atoi gives 0 for text without leading digits, which leaves answers undelayed.
            replyDelay = std::chrono::milliseconds(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--data FILE] [--link PATH] [--reply-delay MS]\n", argv[0]);
            // Any unknown argument prints the usage too; only "--help" exits with 0.
            return arg == "--help" ? 0 : 2;
        }
    }
    MeterEmulator meter(std::move(data));
    std::string error;
    // Without --link, start() makes a link in a temporary folder of its own.
    if (!linkPath.empty()) meter.setLinkPath(linkPath);
    meter.setReplyDelay(replyDelay);
    if (!meter.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The pseudo-terminal's own name is printed, not the link path.
    std::printf("device: %s\n", meter.devicePath().c_str());
    std::fflush(stdout);
    // Handlers go in only after start(), so a signal that arrives earlier takes its default action
    // and ends the program.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onStatusSignal);
    // pause() returns after any caught signal; a status request prints and waits again, a stop
    // request leaves the loop.
    while (!stopRequested) {
        pause();
        if (statusRequested) {
            statusRequested = 0;
            printStatus(meter);
        }
    }
    meter.stop();
    return 0;
}
