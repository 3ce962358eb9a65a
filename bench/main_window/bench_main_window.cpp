// CPU and memory of the real program in a steady state against the emulated
// meter, beside an idle Qt program that shows an empty window, started with it.
//   bench_main_window [--rounds N] [--seconds N] [--settle N] [--no-instructions] [scenario]
// The program starts as a person starts it, on an X display (a virtual one when
// there is none): the port dialog finds the meter, Return presses its OK, the
// scenario sets the program up, and after the settling time the rounds begin.
// Each round measures the program over a span and the idle program over a span
// of the same length, the program first in one round and second in the next
// (ABBA), from each process's own CPU counters in nanoseconds (the threads'
// /proc/PID/task/*/schedstat: the idle program's few milliseconds a minute lie
// below the 10 ms of the clock-tick counters) and its memory counters
// (/proc/PID/status). The figures are the medians of the rounds, with their
// range. Every span of the program must show the scenario's work at the meter
// (the registers it reads, at a least rate, in exchanges that the meter
// answered and the program took): a program that stopped polling would take
// next to no CPU, and one that gets no sound answers spends its time on
// retries instead. The CPU share moves with the machine's load; the
// instructions a request of a run under callgrind after the rounds do not.
// Exits with 1 when a goal is not met. Scenarios are rows of the table below;
// a new one only needs its set-up steps.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/main_window/program_session.h"
#include "bench/support/callgrind.h"
#include "bench/support/paired_rounds.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using namespace std::chrono_literals;
using ProgramSession::failed;
using ProgramSession::Session;

// The main window's buttons, from its top right corner: the first two of
// the button column.
constexpr int ButtonFromRight = 100;
constexpr int ChartsButtonFromTop = 21;
constexpr int ConfigureButtonFromTop = 49;

// The emulated meter keeps no passwords of its own: with its access level
// (register 17) at 2 it grants whatever code is typed, so the bench types one
// of its own rather than a real one.
const std::string AnyAccessCode = "4321";

bool meterGotALogin(const Session& s) {
    for (const MeterEmulator::Request& request : s.meter->requests())
        if (request.raw.rfind("S 024 ", 0) == 0) return true;
    return false;
}

bool openConfiguration(Session& s) {
    s.meter->setValue("R 17", "2");
    const std::string main = s.mainWindow();
    if (main.empty()) return failed("no main window");
    if (!s.clickAt(main, ButtonFromRight, ConfigureButtonFromTop)) return failed("no click");
    if (!s.typeInto("^Meradyn Password Entry$", AnyAccessCode))
        return failed("the password box took no typing");
    if (!s.waitForWindow("Configure$", 20s).empty()) return true;
    return failed(meterGotALogin(s) ? "no configuration window after the login"
                                    : "no configuration window: the typed code never reached the meter");
}

bool openBothCharts(Session& s) {
    const std::string main = s.mainWindow();
    if (main.empty()) return failed("no main window");
    if (!s.clickAt(main, ButtonFromRight, ChartsButtonFromTop)) return failed("no click");
    return (!s.waitForWindow("Chart 1$", 20s).empty() && !s.waitForWindow("Chart 2$", 20s).empty()) ||
           failed("no chart windows");
}

struct RegisterRate {
    int reg;
    double leastPerSecond;
};

struct Scenario {
    const char* name;
    const char* what;
    // Lines of the program's settings file, written before it starts.
    const char* settings;
    // Runs after the main window polls; false when the set-up failed.
    std::function<bool(Session&)> prepare;
    // The program's CPU must stay under this share of one core (%), median of the rounds.
    double goalPercent;
    // What the meter must get in every span of the program, or the program did
    // not do the scenario's work: requests for each of these registers, at
    // least so many a second (three quarters of what the program asks).
    std::vector<RegisterRate> registersRead;
};

// The main window's read-outs and alarms, every 500 ms.
const std::vector<RegisterRate> ReadoutsEvery500ms = {{0, 1.5}, {12, 1.5}, {20, 1.5}, {21, 1.5}, {106, 1.5}};
// The configuration window's live values and alarms, every 750 ms (the main window reads nothing then).
const std::vector<RegisterRate> PageTimerReads = {{0, 1}, {12, 1}, {20, 1}, {21, 1}, {106, 1}};
// The read-outs, and flow and temperature besides for the four charts every 500 ms.
const std::vector<RegisterRate> ChartWindowReads = {{0, 4.5}, {12, 4.5}, {20, 1.5}, {21, 1.5}, {106, 1.5}};

const Scenario scenarios[] = {
    {"polling", "the main window polling the meter, no other window open", "", [](Session&) { return true; },
     0.5, ReadoutsEvery500ms},
    {"configuration", "the configuration window open over the polling main window", "", openConfiguration, 3,
     PageTimerReads},
    {"charts", "both chart windows open, every chart at its fastest period (0.5 s)",
     "[Chart%20Settings]\nChartSampleTime0=0.5\nChartSampleTime1=0.5\n", openBothCharts, 5, ChartWindowReads},
};

struct Options {
    int rounds = 6;
    double seconds = 10;  // each span
    double settle = 10;
    const Scenario* scenario = &scenarios[0];
    bool instructions = true;  // the run under callgrind after the rounds
};

// One process's CPU share of one core (%) over a span of `seconds`, or a
// negative value when it ended meanwhile.
double cpuPercentOver(pid_t pid, double seconds, double& wall) {
    const double before = ProgramSession::cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = ProgramSession::cpuSeconds(pid);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0 || waitpid(pid, nullptr, WNOHANG) != 0) return -1;
    return 100.0 * (after - before) / wall;
}

std::string rangeText(const std::vector<double>& values, const char* format) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, format, *low, *high);
    return text;
}

void printMemory(const char* name, pid_t pid) {
    std::printf("%-30s memory %6.1f MB, peak %6.1f MB\n", name,
                ProgramSession::statusKiB(pid, "VmRSS:") / 1024.0,
                ProgramSession::statusKiB(pid, "VmHWM:") / 1024.0);
}

// The checked exchange sends its request up to this many times in all: again
// whenever no answer came or the answer failed the checks.
constexpr int ExchangeAttempts = 4;

// What the meter saw of the program since a request.
struct SpanRequests {
    std::size_t requests = 0;      // every request that reached the meter
    std::size_t exchanges = 0;     // the exchanges answered and taken, as below
    std::map<int, int> registers;  // the registers of those exchanges, with how many each
};

// The requests the meter got since the `from`-th. An exchange counts when the
// program took its answer: a request that the program sent again straight
// after did not get an answer that passed its checks, and the last of a run
// as long as the exchange's attempts is taken as failed too (an answer taken
// only at the last attempt does not come on a sound link).
SpanRequests requestsSince(const MeterEmulator& meter, std::size_t from) {
    const std::vector<MeterEmulator::Request> requests = meter.requests();
    SpanRequests span;
    int sameInARow = 0;  // this request and the ones just before it that were the same
    for (std::size_t i = from > ExchangeAttempts ? from - ExchangeAttempts : 0; i < requests.size(); ++i) {
        const std::string& raw = requests[i].raw;
        sameInARow = i > 0 && requests[i - 1].raw == raw ? sameInARow + 1 : 1;
        if (i < from) continue;
        ++span.requests;
        const bool sentAgain = i + 1 < requests.size() && requests[i + 1].raw == raw;
        if (sentAgain || sameInARow >= ExchangeAttempts || raw.size() <= 2 || raw[1] != ' ') continue;
        ++span.exchanges;
        ++span.registers[std::atoi(raw.c_str() + 2)];
    }
    return span;
}

// Whether a span of the program did the scenario's work at the meter; tells
// what was missing when not.
bool spanDidTheWork(const Scenario& scenario, const std::map<int, int>& registers, double seconds) {
    bool whole = true;
    for (const auto& [reg, least] : scenario.registersRead) {
        const auto found = registers.find(reg);
        const double perSecond = found == registers.end() ? 0 : found->second / seconds;
        if (perSecond >= least) continue;
        std::fprintf(stderr,
                     "a span of kd7m: register %d read %.1f times a second in exchanges answered and taken, "
                     "fewer than %.1f\n",
                     reg, perSecond, least);
        whole = false;
    }
    return whole;
}

struct Measured {
    bool goalMet = false;
    bool workDone = false;
};

Measured measure(const Options& options, Session& session, pid_t idle) {
    const Scenario& scenario = *options.scenario;
    std::vector<double> requestsPerSecond;   // at the meter, over the program's spans
    std::vector<double> exchangesPerSecond;  // of them, answered and taken
    std::map<int, int> registers;            // what the program got answers for over them
    bool workDone = true;
    const auto programSpan = [&] {
        const std::size_t requestsBefore = session.meter->requests().size();
        double wall = 0;
        const double percent = cpuPercentOver(session.program, options.seconds, wall);
        const SpanRequests span = requestsSince(*session.meter, requestsBefore);
        requestsPerSecond.push_back(double(span.requests) / wall);
        exchangesPerSecond.push_back(double(span.exchanges) / wall);
        workDone &= spanDidTheWork(scenario, span.registers, wall);
        for (const auto& [reg, n] : span.registers) registers[reg] += n;
        return percent;
    };
    const auto idleSpan = [&] {
        double wall = 0;
        return cpuPercentOver(idle, options.seconds, wall);
    };
    PairedRounds::Result result;  // baseline: the idle program; measured: kd7m
    for (int round = 0; round < options.rounds; ++round) {
        double program = 0, quiet = 0;
        if (PairedRounds::baselineFirst(round)) {
            quiet = idleSpan();
            program = programSpan();
        } else {
            program = programSpan();
            quiet = idleSpan();
        }
        if (program < 0 || quiet < 0) return failed("a program ended during the measurement"), Measured{};
        result.baseline.push_back(quiet);
        result.measured.push_back(program);
        if (quiet > 0) result.ratios.push_back(program / quiet);
    }

    using PairedRounds::median;
    std::printf("scenario %s: %s\n", scenario.name, scenario.what);
    std::printf("%d rounds after %.0f s settling, each a %.0f s span of kd7m and one of the idle program,\n",
                options.rounds, options.settle, options.seconds);
    std::printf("in alternating order\n");
    std::printf("the meter got %.1f requests a second (median of kd7m's spans; range %s)\n",
                median(requestsPerSecond), rangeText(requestsPerSecond, "%.1f-%.1f").c_str());
    std::printf("exchanges answered and taken: %.1f a second (median of kd7m's spans; range %s)\n",
                median(exchangesPerSecond), rangeText(exchangesPerSecond, "%.1f-%.1f").c_str());
    std::printf("registers read over kd7m's spans (exchanges answered and taken):");
    for (const auto& [reg, n] : registers) std::printf(" %d (%d)", reg, n);
    std::printf("\n");
    std::printf("the scenario's work at the meter in every span of kd7m (register: least reads a second)");
    for (const auto& [reg, least] : scenario.registersRead) std::printf(" %d: %.1f", reg, least);
    std::printf(": %s\n", workDone ? "done" : "NOT done");
    const double programPercent = median(result.measured);
    std::printf("%-30s CPU %7.3f %% of one core (median; range %s)\n", "kd7m", programPercent,
                rangeText(result.measured, "%.3f-%.3f").c_str());
    std::printf("%-30s CPU %7.3f %% of one core (median; range %s)\n", "idle Qt program, empty window",
                median(result.baseline), rangeText(result.baseline, "%.3f-%.3f").c_str());
    printMemory("kd7m", session.program);
    printMemory("idle Qt program, empty window", idle);
    double idleMicroseconds = 0;
    for (const double percent : result.baseline) idleMicroseconds += percent / 100.0 * options.seconds * 1e6;
    std::printf("the idle program ran %.0f us in all over its %d spans\n", idleMicroseconds, options.rounds);
    if (result.ratios.empty())
        std::printf("no CPU ratio: the idle program did not run at all in any of its spans\n");
    else
        std::printf("ratio kd7m / idle, CPU: %.0f x (median of %zu rounds' ratios; range %s)\n",
                    result.medianRatio(), result.ratios.size(),
                    rangeText(result.ratios, "%.0f-%.0f").c_str());
    std::printf("ratio kd7m / idle, memory: %.2f x\n",
                double(ProgramSession::statusKiB(session.program, "VmRSS:")) /
                    double(ProgramSession::statusKiB(idle, "VmRSS:")));
    const bool goalMet = workDone && programPercent < scenario.goalPercent;
    std::printf("goal: kd7m under %.1f %% of one core (median), the scenario's work done: %s\n",
                scenario.goalPercent, goalMet ? "met" : "NOT met");
    return {goalMet, workDone};
}

// The program's instructions per request at the meter: kd7m started and set
// up as for the rounds, but under callgrind, its instrumentation switched on
// after the settling for one span of the rounds' length and its counts then
// dumped; every thread's instructions over the requests the meter got in that
// span. The figure does not move with the machine's load as the CPU share
// does. Negative when the run failed.
double instructionsPerRequest(const Options& options, MeterEmulator& meter) {
    const Scenario& scenario = *options.scenario;
    const ProgramSession::SettingsFolder settings(meter, scenario.settings);
    const std::filesystem::path profiles = std::filesystem::path(settings.path()) / "profiles";
    std::filesystem::create_directory(profiles);
    Session session;
    session.meter = &meter;
    double perRequest = -1;
    if (session.startProgram(settings, Callgrind::command(profiles, {"--instr-atstart=no"})) &&
        scenario.prepare(session)) {
        std::this_thread::sleep_for(std::chrono::duration<double>(options.settle));
        const std::string pid = std::to_string(session.program);
        if (Callgrind::run({"callgrind_control", "--instr=on", pid}) == 0) {
            const std::size_t before = meter.requests().size();
            std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
            const bool dumped = Callgrind::run({"callgrind_control", "--dump=span", pid}) == 0;
            const SpanRequests span = requestsSince(meter, before);
            const std::size_t requests = span.requests;
            long long instructions = 0, guiThread = 0;
            for (const std::filesystem::path& file : Callgrind::profilesIn(profiles)) {
                if (Callgrind::headerField(file, "desc: Trigger: ").find("span") == std::string::npos)
                    continue;
                const long long count = std::max(0LL, Callgrind::totalOf(file));
                instructions += count;
                if (Callgrind::headerField(file, "thread: ") == "1") guiThread = count;
            }
            if (dumped && instructions > 0 && spanDidTheWork(scenario, span.registers, options.seconds)) {
                perRequest = double(instructions) / double(requests);
                std::printf(
                    "kd7m under callgrind, one %.0f s span after the settling: %lld instructions (every "
                    "thread; the GUI thread's %lld), %zu requests at the meter: %.0f instructions a "
                    "request\n",
                    options.seconds, instructions, guiThread, requests, perRequest);
            }
        }
    }
    if (perRequest < 0) std::printf("instructions a request: the run under callgrind failed\n");
    ProgramSession::stop(session.program);
    return perRequest;
}

int usage(const char* self) {
    std::fprintf(
        stderr,
        "usage: %s [--rounds N] [--seconds N] [--settle N] [--no-instructions] [scenario]\nscenarios:\n",
        self);
    for (const Scenario& s : scenarios) std::fprintf(stderr, "  %-14s %s\n", s.name, s.what);
    std::fprintf(stderr, "(bench_exit times the Exit button)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--settle" && i + 1 < argc) {
            options.settle = std::atof(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-instructions") {
            options.instructions = false;
        } else {
            options.scenario = nullptr;
            for (const Scenario& s : scenarios)
                if (arg == s.name) options.scenario = &s;
            if (!options.scenario) return usage(argv[0]);
        }
    }
    ProgramSession::ensureDisplay(argc, argv);

    MeterEmulator meter;
    if (!ProgramSession::startMeter(meter)) return 1;
    Measured measured;
    {
        const ProgramSession::SettingsFolder settings(meter, options.scenario->settings);
        Session session;
        session.meter = &meter;
        const pid_t idle = ProgramSession::launch("bench_main_window_idle", {}, settings.path());
        if (!session.startProgram(settings)) {
        } else if (!options.scenario->prepare(session)) {
            std::fprintf(stderr, "scenario %s: its set-up failed\n", options.scenario->name);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(options.settle));
            measured = measure(options, session, idle);
        }
        ProgramSession::stop(session.program);
        ProgramSession::stop(idle);
    }
    bool instructionsMeasured = true;
    if (measured.workDone && options.instructions) {
        if (Callgrind::available())
            instructionsMeasured = instructionsPerRequest(options, meter) > 0;
        else
            std::printf("instructions a request: valgrind is not installed\n");
    }
    meter.stop();
    return measured.goalMet && instructionsMeasured ? 0 : 1;
}
