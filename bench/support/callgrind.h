#pragma once

// Instruction counts from callgrind, for the figures that do not move with the
// machine's load: a bench runs a part of itself, or the program, under
// valgrind and reads the totals of the profiles it wrote.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Callgrind {

// Whether valgrind can be run at all.
inline bool available() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

// The instructions a profile file counts (its "summary:" line), or -1.
inline long long totalOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("summary:", 0) == 0) return std::atoll(line.c_str() + 8);
    return -1;
}

// The rest of the first header line of a profile that begins with `prefix`
// ("desc: Trigger: " gives "Client Request: checked"), or an empty text.
inline std::string headerField(const std::filesystem::path& file, const std::string& prefix) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        if (line.rfind("fn=", 0) == 0) break;  // the header has ended
    }
    return {};
}

// The profiles a run wrote into `folder`.
inline std::vector<std::filesystem::path> profilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("callgrind.out", 0) == 0) files.push_back(entry.path());
    return files;
}

// The valgrind command line that profiles a program into `folder`, one file a
// thread and a dump, ahead of the program's own arguments.
inline std::vector<std::string> command(const std::filesystem::path& folder,
                                        const std::vector<std::string>& options) {
    std::vector<std::string> words = {"valgrind", "-q", "--tool=callgrind", "--separate-threads=yes",
                                      "--callgrind-out-file=" + (folder / "callgrind.out.%p").string()};
    words.insert(words.end(), options.begin(), options.end());
    return words;
}

// Runs the command to its end, its output dropped; its exit status, or -1.
// It runs at normal priority on any core, whatever this process runs at.
inline int run(const std::vector<std::string>& words) {
    std::fflush(nullptr);  // or the child would write out this process's buffered output again
    const pid_t pid = fork();
    if (pid == 0) {
        const sched_param normal{};
        sched_setscheduler(0, SCHED_OTHER, &normal);
        cpu_set_t every;
        CPU_ZERO(&every);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &every);
        sched_setaffinity(0, sizeof every, &every);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace Callgrind
