// CPU and peak memory of the main window polling the emulated meter for 60 s,
// beside an idle Qt program that shows an empty window, run side by side.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tools/emulator/meter_emulator.h"

namespace {

struct Usage {
    double cpuSeconds = 0;
    long peakKiB = 0;
};

pid_t launch(const std::string& program, const std::string& argument) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM",
               std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
        execl(program.c_str(), program.c_str(), argument.empty() ? nullptr : argument.c_str(), nullptr);
        std::_Exit(127);
    }
    return pid;
}

Usage finish(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Usage u;
    u.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
    u.peakKiB = usage.ru_maxrss;  // the child's VmHWM
    return u;
}

void print(const char* name, const Usage& u, double seconds) {
    std::printf("%-34s CPU %6.2f s = %5.2f %% of one core   peak memory %7.1f MB\n", name, u.cpuSeconds,
                100.0 * u.cpuSeconds / seconds, u.peakKiB / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::filesystem::path folder = std::filesystem::path(argv[0]).parent_path();
    MeterEmulator meter;
    std::string error;
    if (!meter.start(&error)) {
        std::fprintf(stderr, "emulator: %s\n", error.c_str());
        return 1;
    }
    char settingsTemplate[] = "/tmp/kd7m-bench-XXXXXX";
    const std::string settings = mkdtemp(settingsTemplate);
    std::ofstream(settings + "/KD7M.ini")
        << "[Comm%20Settings]\nUSBPort=1\nDevice1=" << meter.devicePath() << "\n";

    const pid_t polling = launch((folder / "bench_main_window_polling").string(), settings);
    const pid_t idle = launch((folder / "bench_main_window_idle").string(), "");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::size_t requests = meter.requests().size();
    const Usage pollingUsage = finish(polling);
    const Usage idleUsage = finish(idle);
    meter.stop();
    std::filesystem::remove_all(settings);

    std::printf("%.0f s, %zu requests answered by the emulated meter\n", seconds, requests);
    print("main window polling the meter", pollingUsage, seconds);
    print("idle Qt program, empty window", idleUsage, seconds);
    if (idleUsage.cpuSeconds > 0)
        std::printf("ratio polling / idle: CPU %.1f x, peak memory %.2f x\n",
                    pollingUsage.cpuSeconds / idleUsage.cpuSeconds,
                    double(pollingUsage.peakKiB) / idleUsage.peakKiB);
    return 0;
}
