// How long the real program takes from a click on Exit to its end, against a
// meter that answers every request after 60 ms, beside the same Exit against a
// meter that answers at once, in paired rounds of one run.
//   bench_exit [--rounds N] [--delay MS]
// Each side of a round starts the program as a person does (on an X display,
// a virtual one when there is none), presses OK in its port dialog, lets the
// main window poll the meter, now answering at the side's speed, for a few
// seconds, and clicks Exit; the time runs from the click until the process
// has ended. A side whose click did not reach Exit (the meter never got
// Exit's last request) or whose program did not end is left out and counted.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/main_window/program_session.h"
#include "bench/support/paired_rounds.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using namespace std::chrono_literals;
using ProgramSession::Session;
using Clock = std::chrono::steady_clock;

// Exit is the last button of the main window's button column, at its bottom.
constexpr int ButtonFromRight = 100;
constexpr int ExitButtonFromBottom = 20;
constexpr auto PollingBeforeExit = 3s;
constexpr auto EndLimit = 30s;
constexpr double GoalSeconds = 1.5;

struct ExitRun {
    double seconds = -1;
    int readsAfterFirstWrite = -1;  // polling and other reads that reached the meter after Exit's first write
};

// Waits for the process to end; false when it did not within the limit.
bool waitForEnd(pid_t pid, Clock::time_point& ended) {
    const auto deadline = Clock::now() + EndLimit;
    while (Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// The reads after Exit's first write (its login), or -1 when its last
// request ("S 24 ?") never came.
int readsAfterFirstWrite(const MeterEmulator& meter, Clock::time_point clicked) {
    bool exitStarted = false, exitEnded = false;
    int reads = 0;
    for (const MeterEmulator::Request& r : meter.requests()) {
        if (r.at < clicked) continue;
        if (r.raw.rfind("S 24 ?", 0) == 0 || r.raw.rfind("S 024 ?", 0) == 0) exitEnded = exitStarted;
        if (r.raw.rfind("S 24 ", 0) == 0 || r.raw.rfind("S 024 ", 0) == 0) exitStarted = true;
        if (exitStarted && r.raw.rfind("R ", 0) == 0) ++reads;
    }
    return exitEnded ? reads : -1;
}

ExitRun timeExit(MeterEmulator& meter, std::chrono::milliseconds replyDelay) {
    meter.setReplyDelay(0ms);  // the port search at start-up as usual
    const ProgramSession::SettingsFolder settings(meter, "");
    Session session;
    session.meter = &meter;
    ExitRun run;
    if (session.startProgram(settings)) {
        const std::string main = session.mainWindow();
        meter.setReplyDelay(replyDelay);
        std::this_thread::sleep_for(PollingBeforeExit);
        if (!main.empty() && session.pointAt(main, ButtonFromRight, -ExitButtonFromBottom)) {
            meter.clearRequests();
            const auto clicked = Clock::now();
            Clock::time_point ended;
            if (session.click() && waitForEnd(session.program, ended)) {
                run.readsAfterFirstWrite = readsAfterFirstWrite(meter, clicked);
                if (run.readsAfterFirstWrite >= 0)
                    run.seconds = std::chrono::duration<double>(ended - clicked).count();
                session.program = 0;
            }
        }
    }
    ProgramSession::stop(session.program);
    meter.setReplyDelay(0ms);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 6;
    std::chrono::milliseconds delay{60};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--delay" && i + 1 < argc) {
            delay = std::chrono::milliseconds(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--delay MS]\n", argv[0]);
            return 2;
        }
    }
    ProgramSession::ensureDisplay(argc, argv);
    MeterEmulator meter;
    if (!ProgramSession::startMeter(meter)) return 1;
    std::vector<int> promptReads, slowReads;
    const PairedRounds::Result result = PairedRounds::run(
        rounds, 2 * rounds,
        [&] {
            const ExitRun run = timeExit(meter, 0ms);
            if (run.seconds > 0) promptReads.push_back(run.readsAfterFirstWrite);
            return run.seconds;
        },
        [&] {
            const ExitRun run = timeExit(meter, delay);
            if (run.seconds > 0) slowReads.push_back(run.readsAfterFirstWrite);
            return run.seconds;
        });
    meter.stop();
    if (result.empty()) {
        std::printf("no valid round: no Exit ended the program\n");
        return 1;
    }
    using PairedRounds::median;
    const auto [slowLow, slowHigh] = std::minmax_element(result.measured.begin(), result.measured.end());
    const auto [promptLow, promptHigh] = std::minmax_element(result.baseline.begin(), result.baseline.end());
    const double slow = median(result.measured);
    const bool goalMet = slow < GoalSeconds;
    std::printf(
        "Exit, from the click to the end of the program: %zu valid paired rounds (%d invalid left out)\n",
        result.ratios.size(), result.invalid);
    std::printf("meter answering at once       %6.2f s (median; range %.2f-%.2f)\n", median(result.baseline),
                *promptLow, *promptHigh);
    std::printf(
        "meter answering after %3d ms  %6.2f s (median; range %.2f-%.2f)   (goal: under %.1f s: %s)\n",
        int(delay.count()), slow, *slowLow, *slowHigh, GoalSeconds, goalMet ? "met" : "NOT met");
    std::printf("ratio slow / prompt %.2f   median of the rounds' ratios, range %.2f-%.2f\n",
                result.medianRatio(), result.lowestRatio(), result.highestRatio());
    const auto medianOf = [](const std::vector<int>& v) {
        return PairedRounds::median(std::vector<double>(v.begin(), v.end()));
    };
    std::printf("reads at the meter after Exit's first write (medians): prompt %.0f, slow %.0f\n",
                medianOf(promptReads), medianOf(slowReads));
    return goalMet ? 0 : 1;
}
