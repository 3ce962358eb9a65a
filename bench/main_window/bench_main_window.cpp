// CPU and memory of the real program in a steady state against the emulated
// meter, beside an idle Qt program that shows an empty window, both measured
// the same way over the same span from their own CPU counters (/proc/PID/stat)
// and memory counters (/proc/PID/status).
//   bench_main_window [--seconds N] [--settle N] [scenario]
// The program starts as a person starts it, on an X display (a virtual one when
// there is none): the port dialog finds the meter, Return presses its OK, the
// scenario sets the program up, and after the settling time the span is
// measured. Scenarios are rows of the table below; a new one only needs its
// set-up steps.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/emulator/meter_emulator.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What a scenario can do to the running program.
struct Session {
    pid_t program = 0;
    MeterEmulator* meter = nullptr;

    // Runs xdotool with these arguments; false when it failed. Its output goes to `output`.
    bool xdotool(const std::string& arguments, std::string* output = nullptr) const {
        FILE* out = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
        if (!out) return false;
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        if (output) *output = text;
        return pclose(out) == 0;
    }

    // The first visible window whose title matches the pattern, waiting for it.
    std::string waitForWindow(const std::string& titlePattern, std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string text;
            xdotool("search --onlyvisible --name '" + titlePattern + "'", &text);
            std::istringstream found(text);
            std::string window;
            if (found >> window) return window;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // Gives the window the X input focus and waits until it has it. Without a
    // window manager nobody else does: the server's focus follows the pointer,
    // which Qt does not take as an activation, so typed keys reach no widget.
    bool focus(const std::string& window) const { return xdotool("windowfocus --sync " + window); }

    // Presses a key on the keyboard itself (XTEST) with the window focused.
    bool pressKey(const std::string& window, const std::string& key) const {
        return focus(window) && xdotool("key " + key);
    }

    // Types the text into the focused field of the window that matches the
    // title pattern, and presses Return, as a person does. A dialog's first
    // window can be replaced while it settles, so the focus is tried again on
    // the window found anew.
    bool typeInto(const std::string& titlePattern, const std::string& text) const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string window = waitForWindow(titlePattern, 10s);
            if (window.empty()) return false;
            if (focus(window)) return xdotool("type --delay 50 " + text) && xdotool("key Return");
            std::this_thread::sleep_for(500ms);
        }
        return false;
    }

    // Clicks at a point of the window counted from its top right corner, where
    // the main window keeps its buttons.
    bool clickFromTopRight(const std::string& window, int fromRight, int fromTop) const {
        std::string geometry;
        if (!xdotool("getwindowgeometry --shell " + window, &geometry)) return false;
        const auto at = geometry.find("WIDTH=");
        if (at == std::string::npos) return false;
        const int width = std::atoi(geometry.c_str() + at + 6);
        return xdotool("mousemove --window " + window + " " + std::to_string(width - fromRight) + " " +
                       std::to_string(fromTop) + " click 1");
    }
};

// The main window's buttons, from its top right corner: the first two of
// the button column.
constexpr int ButtonFromRight = 100;
constexpr int ChartsButtonFromTop = 21;
constexpr int ConfigureButtonFromTop = 49;

const std::string MainWindowTitle = "^Meradyn Q31x/Q32x [0-9.]+$";

bool failed(const char* step) {
    std::fprintf(stderr, "%s\n", step);
    return false;
}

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
    const std::string main = s.waitForWindow(MainWindowTitle, 10s);
    if (main.empty()) return failed("no main window");
    if (!s.clickFromTopRight(main, ButtonFromRight, ConfigureButtonFromTop)) return failed("no click");
    if (!s.typeInto("^Meradyn Password Entry$", AnyAccessCode))
        return failed("the password box took no typing");
    if (!s.waitForWindow("Configure$", 20s).empty()) return true;
    return failed(meterGotALogin(s) ? "no configuration window after the login"
                                    : "no configuration window: the typed code never reached the meter");
}

bool openBothCharts(Session& s) {
    const std::string main = s.waitForWindow(MainWindowTitle, 10s);
    if (main.empty()) return failed("no main window");
    if (!s.clickFromTopRight(main, ButtonFromRight, ChartsButtonFromTop)) return failed("no click");
    return (!s.waitForWindow("Chart 1$", 20s).empty() && !s.waitForWindow("Chart 2$", 20s).empty()) ||
           failed("no chart windows");
}

struct Scenario {
    const char* name;
    const char* what;
    // Lines of the program's settings file, written before it starts.
    const char* settings;
    // Runs after the main window polls; false when the set-up failed.
    std::function<bool(Session&)> prepare;
    // The program's CPU must stay under this share of one core (%); 0: no goal.
    double goalPercent = 0;
};

const Scenario scenarios[] = {
    {"polling", "the main window polling the meter, no other window open", "", [](Session&) { return true; }},
    {"configuration", "the configuration window open over the polling main window", "", openConfiguration, 3},
    {"charts", "both chart windows open, every chart at its fastest period (0.5 s)",
     "[Chart%20Settings]\nChartSampleTime0=0.5\nChartSampleTime1=0.5\n", openBothCharts, 5},
};

pid_t launch(const std::vector<std::string>& command, const std::string& home) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("HOME", home.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

// CPU seconds (user and system) the process has used so far.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto end = text.rfind(')');  // the name may hold blanks
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long statusKiB(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--seconds N] [--settle N] [scenario]\nscenarios:\n", self);
    for (const Scenario& s : scenarios) std::fprintf(stderr, "  %-12s %s\n", s.name, s.what);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60, settle = 10;
    const Scenario* scenario = &scenarios[0];
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--settle" && i + 1 < argc) {
            settle = std::atof(argv[++i]);
        } else {
            scenario = nullptr;
            for (const Scenario& s : scenarios)
                if (arg == s.name) scenario = &s;
            if (!scenario) return usage(argv[0]);
        }
    }
    // Without a display the bench runs itself again on a virtual one.
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> again = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                    const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::perror("xvfb-run");
        return 1;
    }

    const fs::path folder = fs::canonical("/proc/self/exe").parent_path();
    MeterEmulator meter;
    std::string error;
    if (!meter.start(&error)) {
        std::fprintf(stderr, "emulator: %s\n", error.c_str());
        return 1;
    }
    char settingsTemplate[] = "/tmp/kd7m-bench-XXXXXX";
    const std::string settings = mkdtemp(settingsTemplate);
    std::ofstream(settings + "/KD7M.ini")
        << "[Comm%20Settings]\nUSBPort=1\nDevice1=" << meter.devicePath() << "\n"
        << scenario->settings;

    Session session;
    session.meter = &meter;
    session.program = launch({(folder / "kd7m").string(), "--settings-dir", settings}, settings);
    const pid_t idle = launch({(folder / "bench_main_window_idle").string()}, settings);
    int result = 0;
    const std::string dialog = session.waitForWindow("^Meradyn Q31x/Q32x $", 60s);
    // The load ends after the probe; OK then opens the port and starts polling.
    std::this_thread::sleep_for(1500ms);
    if (dialog.empty() || !session.pressKey(dialog, "Return")) {
        std::fprintf(stderr, "the port dialog did not come up or took no key\n");
        result = 1;
    } else if (!scenario->prepare(session)) {
        std::fprintf(stderr, "scenario %s: its set-up failed\n", scenario->name);
        result = 1;
    }
    if (result == 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        const std::size_t requestsBefore = meter.requests().size();
        const double programBefore = cpuSeconds(session.program), idleBefore = cpuSeconds(idle);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double programCpu = cpuSeconds(session.program) - programBefore;
        const double idleCpu = cpuSeconds(idle) - idleBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t requests = meter.requests().size() - requestsBefore;
        if (programBefore < 0 || waitpid(session.program, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "the program ended during the measurement\n");
            result = 1;
        } else {
            std::printf("scenario %s: %s\n", scenario->name, scenario->what);
            std::printf("%.0f s measured after %.0f s settling; the meter answered %zu requests (%.1f/s)\n",
                        wall, settle, requests, requests / wall);
            const auto row = [wall](const char* name, double cpu, pid_t pid) {
                std::printf("%-30s CPU %6.2f s = %5.2f %% of one core   memory %6.1f MB, peak %6.1f MB\n",
                            name, cpu, 100.0 * cpu / wall, statusKiB(pid, "VmRSS:") / 1024.0,
                            statusKiB(pid, "VmHWM:") / 1024.0);
            };
            row("kd7m", programCpu, session.program);
            row("idle Qt program, empty window", idleCpu, idle);
            if (scenario->goalPercent > 0)
                std::printf("goal: kd7m under %.0f %% of one core: %s\n", scenario->goalPercent,
                            100.0 * programCpu / wall < scenario->goalPercent ? "met" : "NOT met");
            if (idleCpu > 0)
                std::printf("ratio kd7m / idle: CPU %.1f x, memory %.2f x\n", programCpu / idleCpu,
                            double(statusKiB(session.program, "VmRSS:")) / statusKiB(idle, "VmRSS:"));
        }
    }
    stop(session.program);
    stop(idle);
    meter.stop();
    fs::remove_all(settings);
    return result;
}
