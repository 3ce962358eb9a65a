#pragma once

// The real program on an X display against the emulated meter, driven as a
// person drives it: xdotool finds its windows, gives them the input focus,
// presses keys and clicks. Shared by the benches of the running program.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class MeterEmulator;

namespace ProgramSession {

// Without a display, runs this bench again on a virtual one (does not return
// then); with one, returns.
void ensureDisplay(int argc, char** argv);

// Starts the meter; false, with the reason told, when it did not start.
bool startMeter(MeterEmulator& meter);

// A settings folder of its own, removed when this goes.
class SettingsFolder {
  public:
    // Points port 1 at the meter; `extraLines` are appended to the settings file.
    SettingsFolder(const MeterEmulator& meter, const std::string& extraLines);
    ~SettingsFolder();
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Starts a program of the bench's folder with these arguments on the X
// display, HOME pointed at `home`, under `wrapper` when that is not empty (a
// command line that takes the program's path and arguments after its own
// words); its process id.
pid_t launch(const std::string& program, const std::vector<std::string>& arguments, const std::string& home,
             const std::vector<std::string>& wrapper = {});
// Ends the process (SIGTERM) and reaps it.
void stop(pid_t pid);

// CPU seconds (user and system) that the process's threads have run so far,
// from the scheduler's nanosecond counters (/proc/PID/task/*/schedstat); a
// negative value when the process is gone.
double cpuSeconds(pid_t pid);
// A field of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"), or -1.
long statusKiB(pid_t pid, const char* key);

// What a bench can do to the running program.
struct Session {
    pid_t program = 0;
    MeterEmulator* meter = nullptr;

    // Runs xdotool with these arguments; false when it failed. Its output goes to `output`.
    bool xdotool(const std::string& arguments, std::string* output = nullptr) const;
    // The first visible window whose title matches the pattern, waiting for it.
    std::string waitForWindow(const std::string& titlePattern, std::chrono::seconds limit) const;
    // Gives the window the X input focus and waits until it has it. Without a
    // window manager nobody else does: the server's focus follows the pointer,
    // which Qt does not take as an activation, so typed keys reach no widget.
    bool focus(const std::string& window) const;
    // Presses a key on the keyboard itself (XTEST) with the window focused.
    bool pressKey(const std::string& window, const std::string& key) const;
    // Types the text into the focused field of the window that matches the
    // title pattern, and presses Return, as a person does.
    bool typeInto(const std::string& titlePattern, const std::string& text) const;
    // Moves the pointer to a point of the window counted from its top right
    // (or, with a negative `fromTop`, its bottom right) corner.
    bool pointAt(const std::string& window, int fromRight, int fromTop) const;
    // Clicks where the pointer is.
    bool click() const;
    bool clickAt(const std::string& window, int fromRight, int fromTop) const {
        return pointAt(window, fromRight, fromTop) && click();
    }

    // Starts the program (under `wrapper`, as `launch` does), waits for its
    // port dialog and presses its OK, so that the main window opens and polls
    // the meter; false when that failed.
    bool startProgram(const SettingsFolder& settings, const std::vector<std::string>& wrapper = {});
    // The main window, waiting for it.
    std::string mainWindow() const;
};

bool failed(const char* step);

}  // namespace ProgramSession
