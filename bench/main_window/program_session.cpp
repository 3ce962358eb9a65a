/*
 * Gives the benches their helpers: starting the emulated meter, a temporary settings folder
 * pointing port 1 at it, launching and stopping bench programs, reading CPU and memory from /proc,
 * and driving windows through xdotool. startProgram ties them together: it launches kd7m with the
 * folder as both its settings directory and HOME, waits for the port dialog by title, presses
 * Return, then waits for the main window. Every window step goes through waitForWindow, which
 * polls xdotool every 100 ms until a deadline and yields an empty id on timeout. Failures print
 * their step through failed, which returns false so it can end a boolean chain.
 */
#include "bench/main_window/program_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/emulator/meter_emulator.h"

namespace ProgramSession {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The port dialog's title ends in a space, the main window's in a dotted version number; the
// anchors keep each pattern from matching the other window.
const std::string PortDialogTitle = "^Meradyn Q31x/Q32x $";
const std::string MainWindowTitle = "^Meradyn Q31x/Q32x [0-9.]+$";

}  // namespace

bool failed(const char* step) {
    std::fprintf(stderr, "%s\n", step);
    return false;
}

void ensureDisplay(int argc, char** argv) {
    if (std::getenv("DISPLAY")) return;
    // xvfb-run -a picks a free display number, and the bench's own argv follows so it reruns with
    // the same options; execvp replaces this process, so only a failed exec reaches perror and
    // exit.
    std::vector<char*> again = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) again.push_back(argv[i]);
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
    std::perror("xvfb-run");
    std::exit(1);
}

bool startMeter(MeterEmulator& meter) {
    std::string error;
    if (meter.start(&error)) return true;
    std::fprintf(stderr, "emulator: %s\n", error.c_str());
    return false;
}

SettingsFolder::SettingsFolder(const MeterEmulator& meter, const std::string& extraLines) {
    // mkdtemp rewrites the six X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/kd7m-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    std::ofstream(path_ + "/KD7M.ini")
        << "[Comm%20Settings]\nUSBPort=1\nDevice1=" << meter.devicePath() << "\n"
        << extraLines;
}

SettingsFolder::~SettingsFolder() { fs::remove_all(path_); }

pid_t launch(const std::string& program, const std::vector<std::string>& arguments, const std::string& home,
             const std::vector<std::string>& wrapper) {
    // The program is looked for beside the running executable, whatever the working directory.
    const std::string path = (fs::canonical("/proc/self/exe").parent_path() / program).string();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("HOME", home.c_str(), 1);
        std::vector<char*> argv;
        // The wrapper's words come first, so execvp runs the wrapper with the program's path among
        // its arguments; with none, argv[0] is the program's path.
        for (const std::string& word : wrapper) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _Exit skips the atexit handlers and stdio buffers the child copied by fork; 127 marks a
        // failed exec, as a shell does.
        std::_Exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    // kill with 0 or a negative pid signals a process group, so a session that never started is
    // skipped.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

double cpuSeconds(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    double total = 0;
    bool any = false;
    // With the error_code form a vanished process yields no entries, so any stays false and -1
    // comes back.
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        // The first field of schedstat is the time run on a CPU in nanoseconds; 2500000 becomes
        // 0.0025 s.
        if (stat >> nanoseconds) {
            total += double(nanoseconds) * 1e-9;
            any = true;
        }
    }
    return any ? total : -1;
}

long statusKiB(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

bool Session::xdotool(const std::string& arguments, std::string* output) const {
    FILE* out = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
    if (!out) return false;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    if (output) *output = text;
    // A nonzero exit status of xdotool makes this false, even when it printed output.
    return pclose(out) == 0;
}

std::string Session::waitForWindow(const std::string& titlePattern, std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text;
        xdotool("search --onlyvisible --name '" + titlePattern + "'", &text);
        std::istringstream found(text);
        std::string window;
        // Only the first id printed is taken.
        if (found >> window) return window;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

bool Session::focus(const std::string& window) const { return xdotool("windowfocus --sync " + window); }

bool Session::pressKey(const std::string& window, const std::string& key) const {
    return focus(window) && xdotool("key " + key);
}

// A dialog's first window can be replaced while it settles, so the focus is
// tried again on the window found anew.
bool Session::typeInto(const std::string& titlePattern, const std::string& text) const {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string window = waitForWindow(titlePattern, 10s);
        if (window.empty()) return false;
        if (focus(window)) return xdotool("type --delay 50 " + text) && xdotool("key Return");
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

bool Session::pointAt(const std::string& window, int fromRight, int fromTop) const {
    std::string geometry;
    if (!xdotool("getwindowgeometry --shell " + window, &geometry)) return false;
    const auto width = geometry.find("WIDTH="), height = geometry.find("HEIGHT=");
    if (width == std::string::npos || height == std::string::npos) return false;
    // "WIDTH=" is 6 characters, "HEIGHT=" 7; with WIDTH=800 and fromRight 100, x is 700, and with
    // HEIGHT=600 and fromTop -30, y is 570.
    const int x = std::atoi(geometry.c_str() + width + 6) - fromRight;
    const int y = fromTop >= 0 ? fromTop : std::atoi(geometry.c_str() + height + 7) + fromTop;
    return xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

bool Session::click() const { return xdotool("click 1"); }

bool Session::startProgram(const SettingsFolder& settings, const std::vector<std::string>& wrapper) {
    program = launch("kd7m", {"--settings-dir", settings.path()}, settings.path(), wrapper);
    const std::string dialog = waitForWindow(PortDialogTitle, 60s);
    // The load ends after the probe; OK then opens the port and starts polling.
    std::this_thread::sleep_for(1500ms);
    // An empty dialog id fails here before any key is sent.
    if (dialog.empty() || !pressKey(dialog, "Return"))
        return failed("the port dialog did not come up or took no key");
    return !mainWindow().empty() || failed("no main window");
}

std::string Session::mainWindow() const { return waitForWindow(MainWindowTitle, 10s); }

}  // namespace ProgramSession
