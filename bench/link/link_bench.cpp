// The checked exchange against a plain round trip of the same bytes over the
// same pseudo-terminal and emulator, and the CPU the program's thread spends
// while it waits for replies.
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The reply a plain round trip read is the meter's answer to the probe: the
// echo of its letter and register, a value, and valid checksum digits.
bool isProbeReply(const std::string& received) {
    const QString reply = QString::fromLatin1(received.data(), qsizetype(received.size()));
    const qsizetype cr = reply.indexOf(u'\r');
    return cr > 0 && reply.size() == cr + 3 && KD7M::IsReplyChecksumValid(reply) &&
           FrameChecks::IsEchoOf(reply.left(cr), u'R', 59);
}

// Writes the framed probe and blocks until the whole reply is back. Seconds per
// round trip, or a negative value when a write, a read or a reply failed: such
// a round is left out as the checked side's is. The replies are checked after
// the timing, so that the checks cost the plain side nothing.
double plainRoundTrips(const std::string& device, int count) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    tcsetattr(fd, TCSANOW, &raw);
    const char request[] = "R 059\r43";
    std::vector<std::string> replies(static_cast<std::size_t>(count));
    for (std::string& reply : replies) reply.reserve(64);
    bool failed = false;
    const auto start = Clock::now();
    for (int i = 0; i < count && !failed; ++i) {
        if (write(fd, request, sizeof request - 1) != sizeof request - 1) failed = true;
        std::string& reply = replies[std::size_t(i)];
        while (!failed && (reply.find('\r') == std::string::npos || reply.size() < reply.find('\r') + 3)) {
            char buffer[64];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                failed = true;
            else
                reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const double elapsed = secondsSince(start);
    close(fd);
    if (failed || !std::all_of(replies.begin(), replies.end(), isProbeReply)) return -1;
    return elapsed / count;
}

// Seconds per exchange, or a negative value when an exchange of the round failed
// (a round with a retry in it times something else than an exchange).
double checkedExchanges(Form_main& window, int count) {
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    window.MSComm1.setPortOpen(true);
    QString reply;
    const int errorsBefore = KD7M::linkState().CommErrorCount;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) KD7M::SendCommand("R 059\r", reply);
    const double elapsed = secondsSince(start);
    window.MSComm1.setPortOpen(false);
    return KD7M::linkState().CommErrorCount == errorsBefore ? elapsed / count : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Form_main window;

    // A round in which an exchange failed on either side (a retry times
    // something else than an exchange) is invalid: it is reported and run again.
    const int rounds = 61, exchanges = 50, maxRounds = 3 * rounds;
    const PairedRounds::Result result = PairedRounds::run(
        rounds, maxRounds, [&] { return plainRoundTrips(meter.devicePath(), exchanges); },
        [&] { return checkedExchanges(window, exchanges); });
    if (result.empty()) {
        std::printf("no valid round: every round had a failed exchange\n");
        return 1;
    }
    std::printf(
        "%zu valid rounds of %d exchanges (%d invalid rounds with a failed exchange on either side left "
        "out)\n",
        result.ratios.size(), exchanges, result.invalid);
    std::printf("plain pseudo-terminal round trip   %8.1f us (median)\n",
                PairedRounds::median(result.baseline) * 1e6);
    std::printf("checked exchange                   %8.1f us (median)\n",
                PairedRounds::median(result.measured) * 1e6);
    std::printf(
        "ratio checked / plain              %8.2f   median of the rounds' ratios, range %.2f-%.2f"
        "   (goal: at most 1.2)\n",
        result.medianRatio(), result.lowestRatio(), result.highestRatio());

    // Waiting: a meter that takes 60 ms to answer keeps the program waiting
    // most of the time; the thread's CPU over that span is the cost of waiting.
    meter.setReplyDelay(std::chrono::milliseconds(60));
    window.MSComm1.setPortOpen(true);
    const int slowExchanges = 50;
    const double cpuBefore = threadCpuSeconds();
    const auto start = Clock::now();
    QString reply;
    for (int i = 0; i < slowExchanges; ++i) KD7M::SendCommand("R 059\r", reply);
    const double wall = secondsSince(start);
    const double cpu = threadCpuSeconds() - cpuBefore;
    std::printf(
        "waiting for slow replies: %.2f s wall, %.4f s CPU = %.2f %% of one core   (goal: under 2 %%)\n",
        wall, cpu, 100.0 * cpu / wall);
    std::printf("errors counted: %d\n", KD7M::linkState().CommErrorCount);
    return 0;
}
