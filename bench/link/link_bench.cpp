// The checked exchange against a plain round trip of the same bytes over the
// same pseudo-terminal and emulator, the instructions the program's thread
// spends on each, and the CPU that thread spends while it waits for replies.
//   bench_link [--rounds N] [--cpu N] [--normal-priority] [--no-instructions]
// A round is one exchange of each side, the side that goes first alternating
// from one round to the next, so that whatever the machine does meanwhile
// falls on both alike; the figure is the median of the rounds' ratios, which
// an exchange held up by the machine does not move. The bench's threads run at
// a real-time priority where the system allows it, as the emulator's does:
// the compilers on a loaded machine then take their turns around the
// exchanges instead of inside them. Measured at load 31-38 on 8 cores, ten
// thousand rounds gave 1.05-1.10 over seven runs this way, 1.05-1.23 with the
// process pinned to one core as well (--cpu), and 1.10-1.28 at normal
// priority. The replies still pass through the kernel's worker threads,
// whose turns move with the load, so the absolute times do.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "bench/support/callgrind.h"
#include "bench/support/paired_rounds.h"
#include "link/frame_checks.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "main_window/form_main.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using PairedRounds::Clock;
using PairedRounds::secondsSince;

constexpr double RatioGoal = 1.2;
constexpr double WaitingCpuGoalPercent = 2;
const QString Probe = QStringLiteral("R 059\r");

double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The text before the carriage return of a whole reply to the probe: the echo
// of its letter and register and a value, with valid checksum digits after
// it; an empty text for anything else.
QString probeReplyText(const std::string& received) {
    const QString reply = QString::fromLatin1(received.data(), qsizetype(received.size()));
    const qsizetype cr = reply.indexOf(u'\r');
    if (cr <= 0 || reply.size() != cr + 3 || !KD7M::IsReplyChecksumValid(reply) ||
        !FrameChecks::IsEchoOf(reply.left(cr), u'R', 59))
        return {};
    return reply.left(cr);
}

// The plain side: the framed probe written to a descriptor of its own on the
// meter's pseudo-terminal, and a blocking read until the whole reply is back.
class PlainLink {
  public:
    // Opened before the program's port, which takes the terminal for itself.
    explicit PlainLink(const std::string& device) : fd_(open(device.c_str(), O_RDWR | O_NOCTTY)) {}
    ~PlainLink() {
        if (fd_ >= 0) close(fd_);
    }
    PlainLink(const PlainLink&) = delete;
    PlainLink& operator=(const PlainLink&) = delete;

    // The line settings are the terminal's, shared with the program's port,
    // which opens it for reads that do not block: a read on this descriptor
    // blocks until a character comes or ReadLimitTenths have passed (VMIN 0,
    // VTIME), whatever the port set. The limit lies far beyond a round trip on
    // a loaded machine, under callgrind too; without it a meter that stopped
    // answering would hold the read for good.
    static constexpr int ReadLimitTenths = 20;
    bool makeRaw() const {
        termios raw{};
        if (fd_ < 0 || tcgetattr(fd_, &raw) != 0) return false;
        cfmakeraw(&raw);
        cfsetspeed(&raw, B115200);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = ReadLimitTenths;
        return tcsetattr(fd_, TCSANOW, &raw) == 0;
    }

    // Seconds for one round trip; the reply is left in `received`, to be
    // checked after the timing so that the check costs this side nothing.
    // A negative value when a write or a read failed, or when nothing came
    // for ReadLimitTenths (`timedOut` then tells so).
    double roundTrip(std::string& received, bool* timedOut = nullptr) const {
        static const char request[] = "R 059\r43";
        received.clear();
        if (timedOut) *timedOut = false;
        const auto start = Clock::now();
        if (write(fd_, request, sizeof request - 1) != sizeof request - 1) return -1;
        for (;;) {
            const std::size_t cr = received.find('\r');
            if (cr != std::string::npos && received.size() >= cr + 3) break;
            char buffer[64];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n == 0 && timedOut) *timedOut = true;
            if (n <= 0) return -1;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return secondsSince(start);
    }

  private:
    int fd_;
};

// The checked side: one exchange through the program's link. Seconds, or a
// negative value when it failed, retried (a retry times something else than
// an exchange) or returned another text than the plain side got.
double checkedExchange(const QString& expected) {
    QString reply;
    const int errorsBefore = KD7M::linkState().CommErrorCount;
    const auto start = Clock::now();
    const bool ok = KD7M::SendCommand(Probe, reply);
    const double elapsed = secondsSince(start);
    return ok && reply == expected && KD7M::linkState().CommErrorCount == errorsBefore ? elapsed : -1;
}

struct Options {
    int rounds = 10001;
    int cpu = -1;  // the one core to run on; -1: any
    bool realtime = true;
    bool instructions = true;
    bool underCallgrind = false;  // this process is the profiled one
};

// Runs this thread and the threads it starts from now on on one core.
bool pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// Runs this thread and the threads it starts from now on in the
// first-in-first-out real-time class, above the emulator's lowest priority of
// it; false when the system does not allow it (no privilege to).
bool runRealtime() {
    sched_param priority{};
    priority.sched_priority = 10;
    return sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
}

// The profiled run: exchanges of each side after a warm-up, each side's
// counts dumped on their own ("checked", "plain"); the plain side's replies
// are checked after its count, as after its timing. Under valgrind the first
// exchanges can miss their time-out while their code is first translated; the
// warm-up goes on until twenty exchanges in a row came back and a failed wait
// is far enough behind that no send flushes input for it.
constexpr int ProfiledExchanges = 200;
int profiledRun(PlainLink& plain, const QString& expected) {
    std::vector<std::string> replies(ProfiledExchanges);
    int clean = 0, failures = 0;
    Clock::time_point lastFailure{};
    while (clean < 20 || (failures > 0 && secondsSince(lastFailure) < 1.5)) {
        const bool checked = checkedExchange(expected) > 0;
        const bool plainBack = plain.roundTrip(replies[0]) > 0 && probeReplyText(replies[0]) == expected;
        if (checked && plainBack) {
            ++clean;
        } else if (++failures == 20) {
            return 1;
        } else {
            clean = 0;
            lastFailure = Clock::now();
        }
    }
    bool failed = false;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < ProfiledExchanges; ++i) failed |= checkedExchange(expected) < 0;
    CALLGRIND_DUMP_STATS_AT("checked");
    for (std::string& reply : replies) failed |= plain.roundTrip(reply) < 0;
    CALLGRIND_DUMP_STATS_AT("plain");
    for (const std::string& reply : replies) failed |= probeReplyText(reply) != expected;
    return failed ? 1 : 0;
}

struct Instructions {
    double checked = -1, plain = -1;
};

// This bench run again under callgrind; the instructions of its main thread
// (the program's) per exchange on each side, or -1 where that failed. A run
// in which an exchange failed (under valgrind, a reply can miss its time-out
// on a loaded machine) counts retries too: it is run again, up to five times.
Instructions profile(const char* self, int& failedRuns) {
    Instructions counts;
    QTemporaryDir folder;
    const std::filesystem::path path = folder.path().toStdString();
    std::vector<std::string> words = Callgrind::command(path, {});
    words.insert(words.end(), {self, "--profiled"});
    for (failedRuns = 0; Callgrind::run(words) != 0; ++failedRuns) {
        for (const std::filesystem::path& file : Callgrind::profilesIn(path)) std::filesystem::remove(file);
        if (failedRuns == 4) return counts;
    }
    for (const std::filesystem::path& file : Callgrind::profilesIn(path)) {
        if (Callgrind::headerField(file, "thread: ") != "1") continue;
        const std::string trigger = Callgrind::headerField(file, "desc: Trigger: ");
        const double perExchange = double(Callgrind::totalOf(file)) / ProfiledExchanges;
        if (trigger.ends_with(": checked")) counts.checked = perExchange;
        if (trigger.ends_with(": plain")) counts.plain = perExchange;
    }
    return counts;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--rounds N] [--cpu N] [--normal-priority] [--no-instructions]\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cpu" && i + 1 < argc)
            options.cpu = std::atoi(argv[++i]);
        else if (arg == "--normal-priority")
            options.realtime = false;
        else if (arg == "--no-instructions")
            options.instructions = false;
        else if (arg == "--profiled")
            options.underCallgrind = true;
        else
            return usage(argv[0]);
    }
    bool realtime = false;
    if (!options.underCallgrind) {
        if (options.cpu >= 0 && !pinTo(options.cpu)) {
            std::perror("sched_setaffinity");
            return 1;
        }
        realtime = options.realtime && runRealtime();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Form_main window;

    PlainLink plain(meter.devicePath());
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    if (!window.MSComm1.setPortOpen(true) || !plain.makeRaw()) {
        std::fprintf(stderr, "the pseudo-terminal did not open on both sides\n");
        return 1;
    }
    // What both sides must get back: the meter's answer as the plain side read it.
    std::string first;
    const QString expected = plain.roundTrip(first) > 0 ? probeReplyText(first) : QString();
    if (expected.isEmpty()) {
        std::fprintf(stderr, "the meter did not answer the probe\n");
        return 1;
    }
    if (options.underCallgrind) return profiledRun(plain, expected);

    // A round is one exchange of each side; one in which either failed is
    // invalid: it is counted and run again. A meter that let the plain side
    // wait the whole read limit has stopped answering: the rounds left are
    // not run, and the bench fails.
    std::string received;
    bool meterSilent = false;
    int roundsRun = 0;
    const auto plainSide = [&] {
        if (meterSilent) return -1.0;
        ++roundsRun;
        const double seconds = plain.roundTrip(received, &meterSilent);
        return probeReplyText(received) == expected ? seconds : -1;
    };
    const auto checkedSide = [&] { return meterSilent ? -1.0 : checkedExchange(expected); };
    const PairedRounds::Result result =
        PairedRounds::run(options.rounds, 3 * options.rounds, plainSide, checkedSide);
    if (meterSilent) {
        std::printf(
            "the meter stopped answering: nothing came back to the plain side's request for %.1f s, in "
            "round %d (%zu valid rounds before it); the rounds left were not run\n",
            PlainLink::ReadLimitTenths / 10.0, roundsRun, result.ratios.size());
        return 1;
    }
    if (result.empty()) {
        std::printf("no valid round: every exchange failed on either side\n");
        return 1;
    }
    if (options.cpu >= 0) std::printf("pinned to core %d, the emulator's thread with it\n", options.cpu);
    std::printf("%s\n", realtime ? "real-time priority (first in, first out)"
                                 : "normal priority: the figure moves with the machine's load");
    std::printf(
        "%zu valid rounds of one exchange on each side (%d invalid rounds with a failed exchange or a "
        "wrong reply on either side left out)\n",
        result.ratios.size(), result.invalid);
    std::printf("plain pseudo-terminal round trip   %8.1f us (median)\n",
                PairedRounds::median(result.baseline) * 1e6);
    std::printf("checked exchange                   %8.1f us (median)\n",
                PairedRounds::median(result.measured) * 1e6);
    const double ratio = result.medianRatio();
    const bool ratioMet = ratio <= RatioGoal;
    std::printf(
        "ratio checked / plain              %8.3f   median of the rounds' ratios, middle half %.2f-%.2f"
        "   (goal: at most %.1f: %s)\n",
        ratio, result.quantileRatio(0.25), result.quantileRatio(0.75), RatioGoal,
        ratioMet ? "met" : "NOT met");

    // Waiting: a meter that takes 60 ms to answer keeps the program waiting
    // most of the time; the thread's CPU over that span is the cost of waiting.
    // A span in which an exchange failed (a reply late on a loaded machine)
    // times retries too: it is left out and run again, up to three spans.
    meter.setReplyDelay(std::chrono::milliseconds(60));
    const int slowExchanges = 50;
    double waitingPercent = -1, wall = 0, cpu = 0;
    int failedSpans = 0;
    while (waitingPercent < 0 && failedSpans < 3) {
        const double cpuBefore = threadCpuSeconds();
        const auto start = Clock::now();
        int failed = 0;
        for (int i = 0; i < slowExchanges; ++i) failed += checkedExchange(expected) < 0;
        wall = secondsSince(start);
        cpu = threadCpuSeconds() - cpuBefore;
        if (failed)
            ++failedSpans;
        else
            waitingPercent = 100.0 * cpu / wall;
    }
    meter.setReplyDelay(std::chrono::milliseconds(0));
    const bool waitingMet = waitingPercent >= 0 && waitingPercent < WaitingCpuGoalPercent;
    if (waitingPercent >= 0)
        std::printf(
            "waiting for slow replies: %d exchanges, %.2f s wall, %.4f s CPU = %.2f %% of one core (%d spans "
            "with a failed exchange left out)   (goal: under %.0f %%: %s)\n",
            slowExchanges, wall, cpu, waitingPercent, failedSpans, WaitingCpuGoalPercent,
            waitingMet ? "met" : "NOT met");
    else
        std::printf("waiting for slow replies: an exchange failed in each of %d spans   (goal: NOT met)\n",
                    failedSpans);
    std::printf("errors counted: %d\n", KD7M::linkState().CommErrorCount);

    bool instructionsMeasured = true;
    if (options.instructions) {
        if (!Callgrind::available()) {
            std::printf("instructions per exchange: valgrind is not installed\n");
        } else {
            int failedRuns = 0;
            const Instructions counts = profile(argv[0], failedRuns);
            instructionsMeasured = counts.checked > 0 && counts.plain > 0;
            if (instructionsMeasured)
                std::printf(
                    "instructions per exchange in the program's thread (callgrind, %d exchanges of each "
                    "side; %d runs with a failed exchange left out): checked %.0f, plain %.0f\n",
                    ProfiledExchanges, failedRuns, counts.checked, counts.plain);
            else
                std::printf("instructions per exchange: the run under callgrind failed\n");
        }
    }
    return ratioMet && waitingMet && instructionsMeasured ? 0 : 1;
}
