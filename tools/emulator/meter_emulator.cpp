/*
 * Serves one emulated meter on a pseudo-terminal. start opens the terminal pair and a wake pipe
 * and runs run on a thread of its own. run cuts the bytes from the master end into requests at
 * each carriage return, with or without two checksum digits, logs them and passes each to
 * handleFrame. handleFrame applies the set faults, takes the answer from answerFor and writes it
 * through send. Setters on the caller's thread and the answering thread share the map, faults, log
 * and clock under mutex_, and stop ends run through the pipe before closing the descriptors.
 */
#include "tools/emulator/meter_emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tools/emulator/simulation_mode.h"

namespace {

using Clock = std::chrono::steady_clock;

// Checksum digits may trail the carriage return by this much and still belong
// to its request.
constexpr auto ChecksumGrace = std::chrono::milliseconds(15);

// XOR of every byte up to and including the first carriage return, as two upper-case hex digits:
// "T\r" gives 0x54 ^ 0x0D = 0x59, so "59".
std::string checksumOf(const std::string& text) {
    unsigned x = 0;
    for (char c : text) {
        x ^= static_cast<unsigned char>(c);
        if (c == '\r') break;
    }
    // The XOR of bytes never exceeds 0xFF, so two digits and the terminator always fit.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", x);
    return digits;
}

// Lower-case digits do not count, so a carriage return followed by them ends its frame there, and
// the frame is handled as one without a checksum.
bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

struct ParsedRequest {
    char letter = 0;
    bool hasNumber = false;
    long number = 0;
    std::string value;  // after the second blank, for writes
};

// Expects a letter, a blank, one to six digits and optionally a blank and a value: "S 57 185"
// gives S, 57, "185"; "T" gives the letter alone; no digits or more than six keep only the letter.
ParsedRequest parseRequest(const std::string& body) {
    ParsedRequest r;
    if (body.empty()) return r;
    r.letter = body[0];
    if (body.size() < 3 || body[1] != ' ') return r;
    std::size_t i = 2;
    std::string digits;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) digits += body[i++];
    if (digits.empty() || digits.size() > 6) return r;
    r.hasNumber = true;
    r.number = std::stol(digits);
    if (i < body.size() && body[i] == ' ') r.value = body.substr(i + 1);
    return r;
}

// "125.4 ~ 6.5" swings, "15234.8 ^ 0.03" grows; anything else stands as it is.
std::string liveValue(const std::string& stored, double secondsRunning) {
    std::istringstream in(stored);
    double base = 0, amount = 0;
    std::string op;
    if (!(in >> base >> op >> amount) || (op != "~" && op != "^")) return stored;
    const auto point = stored.find('.');
    const auto end = stored.find_first_of(" ~^");
    // The decimals are those written after the point in the base, before the first blank or
    // operator: "125.40 ~ 6.5" has its point at 3 and a blank at 6, so 2 decimals.
    const int decimals = point != std::string::npos && point < end ? static_cast<int>(end - point - 1) : 0;
    // A swing adds two sine waves, 40 s and 7 s per cycle; a growth is linear, so "15234.8 ^ 0.03"
    // after 100 s running reads 15237.8.
    const double v = op == "~" ? base + amount * std::sin(secondsRunning * 2 * M_PI / 40.0) +
                                     amount * 0.3 * std::sin(secondsRunning * 2 * M_PI / 7.0)
                               : base + amount * secondsRunning;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string speedText(speed_t speed) {
    switch (speed) {
        case B9600:
            return "9600";
        case B19200:
            return "19200";
        case B38400:
            return "38400";
        case B57600:
            return "57600";
        case B115200:
            return "115200";
        default:
            // Other speeds show the speed_t constant's own numeric value.
            return std::to_string(static_cast<long>(speed));
    }
}

// A real meter answers on hardware of its own, however busy the computer is.
// A real-time thread gives the emulator the same independence: it answers as
// soon as a request is whole, even while every core runs a compiler, so a
// program's reply time-out measures the program and not the machine's load.
// Where the system refuses real-time scheduling, the thread stays ordinary.
void answerAheadOfOrdinaryThreads() {
    sched_param param{};
    // The lowest FIFO priority already runs ahead of every ordinary-policy thread.
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

MeterEmulator::MeterEmulator(MeterData data) : data_(std::move(data)) {}

MeterEmulator::~MeterEmulator() {
    stop();
    // The folder can be removed only after stop has unlinked the link inside it, since rmdir fails
    // on a non-empty folder.
    if (!ownLinkFolder_.empty()) rmdir(ownLinkFolder_.c_str());
}

bool MeterEmulator::setLinkPath(const std::string& path, std::string* error) {
    // A move to another path removes the old link first, so no stale link is left behind.
    if (!linkPath_.empty() && linkPath_ != path) unlink(linkPath_.c_str());
    linkPath_ = path;
    // Before start, or after stop, only the path is kept; start makes the link.
    if (devicePath_.empty() || master_ < 0) return true;
    // Whatever is already at the path is removed so that symlink can create it.
    unlink(linkPath_.c_str());
    if (symlink(devicePath_.c_str(), linkPath_.c_str()) == 0) return true;
    if (error) *error = std::string("symlink: ") + std::strerror(errno);
    return false;
}

void MeterEmulator::unplug() { stop(); }

bool MeterEmulator::makeOwnLinkPath(std::string* error) {
    if (ownLinkFolder_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X's in the string itself with a unique suffix and creates the
        // folder.
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/kd7m-meter-XXXXXX";
        if (!mkdtemp(folder.data())) {
            if (error) *error = std::string("mkdtemp: ") + std::strerror(errno);
            return false;
        }
        // Made once per emulator and reused by every later start, such as after unplug.
        ownLinkFolder_ = folder;
    }
    linkPath_ = ownLinkFolder_ + "/meter";
    return true;
}

bool MeterEmulator::start(std::string* error) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        if (error) *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Raw on both ends until the program sets its own line settings; the
    // emulator keeps the slave open so that the master never sees a hang-up
    // while the program closes and reopens the port.
    termios raw{};
    // Raw mode stops the terminal from echoing bytes back to the master or translating the
    // carriage return before the program sets its own modes.
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    devicePath_ = name;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // The zero of liveValue's running time, set again at each start.
    started_ = Clock::now();
    // run reads master_ and wakeRead_, so both are set before the thread starts.
    thread_ = std::thread([this] { run(); });
    if (linkPath_.empty() && !makeOwnLinkPath(error)) return false;
    // The link is made here because devicePath_ and master_ now exist.
    return setLinkPath(linkPath_, error);
}

void MeterEmulator::stop() {
    if (thread_.joinable()) {
        const char byte = 'q';
        (void)!write(wakeWrite_, &byte, 1);
        thread_.join();
    }
    // Each descriptor goes back to -1, so a second stop, and lineSettings or tookInAllWritten
    // afterwards, see it closed.
    for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (!linkPath_.empty()) unlink(linkPath_.c_str());
}

void MeterEmulator::setFault(Fault fault, int count) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultCount_ = count;
}

void MeterEmulator::setFaultSequence(std::vector<Fault> faults) {
    std::lock_guard lock(mutex_);
    // Stored reversed so takeFault pops from the back: {Silent, Late} becomes {Late, Silent}, and
    // Silent meets the first request.
    faultSequence_.assign(faults.rbegin(), faults.rend());
}

void MeterEmulator::setReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void MeterEmulator::setByteGap(std::chrono::microseconds gap) {
    std::lock_guard lock(mutex_);
    byteGap_ = gap;
}

void MeterEmulator::setSilent(const std::string& key, bool silent) {
    std::lock_guard lock(mutex_);
    if (silent)
        silenced_.insert(key);
    else
        silenced_.erase(key);
}

void MeterEmulator::setWriteIgnored(const std::string& key, bool ignored) {
    std::lock_guard lock(mutex_);
    if (ignored)
        writeIgnored_.insert(key);
    else
        writeIgnored_.erase(key);
}

bool MeterEmulator::isSilenced(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return silenced_.count(key) > 0;
}

void MeterEmulator::setFaultFor(const std::string& key, Fault fault, int count) {
    std::lock_guard lock(mutex_);
    // A count of 0 or Fault::None clears the key; a negative count keeps the fault for good.
    if (fault == Fault::None || count == 0)
        keyFaults_.erase(key);
    else
        keyFaults_[key] = {fault, count};
}

MeterEmulator::Fault MeterEmulator::takeFaultFor(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = keyFaults_.find(key);
    if (it == keyFaults_.end()) return Fault::None;
    const Fault fault = it->second.fault;
    // left -1 never counts down; with count 2 the first take leaves 1 and the second erases the
    // entry.
    if (it->second.left > 0 && --it->second.left == 0) keyFaults_.erase(it);
    return fault;
}

void MeterEmulator::setValue(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    data_.answers[key] = value;
}

std::string MeterEmulator::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = data_.answers.find(key);
    return it == data_.answers.end() ? std::string() : it->second;
}

std::vector<MeterEmulator::Request> MeterEmulator::requests() const {
    // Waits without the lock, since the answering thread needs mutex_ to log the very request
    // being waited for.
    waitUntilTakenIn();
    std::lock_guard lock(mutex_);
    return requests_;
}

void MeterEmulator::clearRequests() {
    waitUntilTakenIn();
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::string MeterEmulator::lineSettings() const {
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0) return {};
    // No PARENB gives 'n'; otherwise PARODD picks 'o', else 'e'.
    const char parity = !(t.c_cflag & PARENB) ? 'n' : (t.c_cflag & PARODD) ? 'o' : 'e';
    int bits = 8;
    switch (t.c_cflag & CSIZE) {
        case CS5:
            bits = 5;
            break;
        case CS6:
            bits = 6;
            break;
        case CS7:
            bits = 7;
            break;
        default:
            bits = 8;
    }
    return speedText(cfgetospeed(&t)) + "," + parity + "," + std::to_string(bits) + "," +
           ((t.c_cflag & CSTOPB) ? "2" : "1");
}

MeterEmulator::Fault MeterEmulator::takeFault() {
    std::lock_guard lock(mutex_);
    // A sequence entry comes before setFault's fault, which applies only once the sequence is
    // empty.
    if (!faultSequence_.empty()) {
        const Fault f = faultSequence_.back();
        faultSequence_.pop_back();
        return f;
    }
    if (fault_ == Fault::None || faultCount_ == 0) return Fault::None;
    // A negative count never reaches zero, so the fault repeats; count 1 returns it once and
    // clears it.
    if (faultCount_ > 0 && --faultCount_ == 0) {
        const Fault f = fault_;
        fault_ = Fault::None;
        return f;
    }
    return fault_;
}

void MeterEmulator::run() {
    answerAheadOfOrdinaryThreads();
    std::string pending;
    Clock::time_point crSeenAt{};
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // After a carriage return the loop wakes every 5 ms to check the checksum grace; otherwise
        // every 200 ms.
        const bool waitingForDigits = pending.find('\r') != std::string::npos;
        if (poll(fds, 2, waitingForDigits ? 5 : 200) < 0 && errno != EINTR) return;
        // Any event on the wake pipe ends the thread.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            // Set before read so a waiter never sees an empty line together with a false flag
            // while a request sits only in pending.
            takingIn_ = true;  // before the read empties the line
            char buffer[512];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
        }
        // Hand over every request that is whole: a carriage return with its
        // two checksum digits, or one whose digits did not come in time.
        for (std::size_t cr; (cr = pending.find('\r')) != std::string::npos;) {
            if (crSeenAt == Clock::time_point{}) crSeenAt = Clock::now();
            const bool digitsHere =
                pending.size() >= cr + 3 && isUpperHex(pending[cr + 1]) && isUpperHex(pending[cr + 2]);
            // Either character after the carriage return not being upper hex settles that the
            // request has no checksum.
            const bool cannotBeDigits = (pending.size() > cr + 1 && !isUpperHex(pending[cr + 1])) ||
                                        (pending.size() > cr + 2 && !isUpperHex(pending[cr + 2]));
            // For "R 22\r" alone the loop waits up to 15 ms for digits; "R 22\r4F" goes at once
            // with its checksum; "R 22\rR" goes at once without one; the break leaves the bytes
            // for the next round.
            if (!digitsHere && !cannotBeDigits && Clock::now() - crSeenAt < ChecksumGrace) break;
            const std::size_t end = digitsHere ? cr + 3 : cr + 1;
            const std::string frame = pending.substr(0, end);
            pending.erase(0, end);
            crSeenAt = Clock::time_point{};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({frame, Clock::now()});
            }
            // Taken in before the answer, which may wait for the reply delay.
            if (pending.find('\r') == std::string::npos) takingIn_ = false;
            handleFrame(frame, digitsHere);
        }
        // Bytes of an unfinished request do not hold waiters; only a pending carriage return does.
        if (pending.find('\r') == std::string::npos) takingIn_ = false;
    }
}

bool MeterEmulator::tookInAllWritten() const {
    int waiting = 0;
    // FIONREAD on the master counts bytes the program wrote that run has not read yet; a closed
    // master counts as all taken in.
    if (master_ < 0 || ioctl(master_, FIONREAD, &waiting) != 0) return true;
    return waiting == 0 && !takingIn_;
}

void MeterEmulator::waitUntilTakenIn() const {
    // After five seconds the wait returns whether or not all was taken in.
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    while (!tookInAllWritten() && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void MeterEmulator::handleFrame(const std::string& frame, bool withChecksum) {
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        delay = delay_;
    }
    // A reply held by HeldUntilNextRequest goes out as soon as any frame comes in, even one that
    // then gets no answer.
    if (!heldUntilNext_.empty()) send(std::exchange(heldUntilNext_, {}));
    const std::string body = frame.substr(0, frame.find('\r') + 1);
    // Garbled frames leave before takeFault, so they spend no fault.
    if (withChecksum && frame.substr(frame.size() - 2) != checksumOf(body))
        return;  // a meter ignores a garbled line
    Fault fault = takeFault();
    if (fault == Fault::Silent) return;
    ParsedRequest request = parseRequest(body.substr(0, body.size() - 1));
    if (request.letter == 0) return;
    // Without a number the key reads like "T 0", but silence and per-key faults are checked only
    // when there is a number.
    const std::string key = std::string(1, request.letter) + " " + std::to_string(request.number);
    if (request.hasNumber && isSilenced(key)) return;
    // A fault from setFault or the sequence wins, and the per-key count is spent only when neither
    // gives one.
    if (fault == Fault::None && request.hasNumber) fault = takeFaultFor(key);
    if (fault == Fault::Silent) return;

    std::string echoLetter(1, request.letter);
    long echoNumber = request.number;
    // The answer is made under every non-silent fault, so writes and actions take effect even when
    // the reply is altered, held or late.
    std::string value = answerFor(body.substr(0, body.size() - 1));
    // An "S" echoes as "R"; any other letter echoes as "S".
    if (fault == Fault::WrongLetter) echoLetter = request.letter == 'S' ? "R" : "S";
    if (fault == Fault::WrongRegister) ++echoNumber;
    if (fault == Fault::Nan) value = "Nan";

    std::string reply = echoLetter;
    if (fault == Fault::NoEcho) {
        reply = value;
    } else if (request.hasNumber) {
        reply += " " + std::to_string(echoNumber);
        if (fault != Fault::NoValue) reply += " " + value;
    } else {
        // Letter-only answers follow the letter without a blank, e.g. "T03/05/24 12:00:00".
        reply += value;
    }
    reply += "\r";
    if (withChecksum) {
        std::string digits = checksumOf(reply);
        // A second digit '0' becomes '1' and any other becomes '0', so the digits always differ
        // from the right ones.
        if (fault == Fault::BadChecksum) digits[1] = digits[1] == '0' ? '1' : '0';
        if (fault == Fault::LowerCaseChecksum)
            for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reply += digits;
    }
    if (fault == Fault::TrailingGarbage) reply += "xx";

    // Held before any delay, and later sent unchanged without waiting.
    if (fault == Fault::HeldUntilNextRequest) {
        heldUntilNext_ = reply;
        return;
    }
    if (fault == Fault::Late) delay = LateReplyDelay;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    if (fault == Fault::HeldReply) {
        heldReply_ += reply;
        return;
    }
    // Earlier HeldReply answers go out in front of this one, in the same write.
    reply = std::exchange(heldReply_, {}) + reply;
    if (fault == Fault::LateTail) {
        send(reply.substr(0, 3));
        std::this_thread::sleep_for(LateReplyDelay);
        send(reply.substr(3));
        return;
    }
    if (fault == Fault::SplitReply) {
        // A reply of 10 bytes goes out as 5 and 5 bytes, 20 ms apart.
        send(reply.substr(0, reply.size() / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        send(reply.substr(reply.size() / 2));
        return;
    }
    send(reply);
}

std::string MeterEmulator::answerFor(const std::string& body) {
    const ParsedRequest request = parseRequest(body);
    std::lock_guard lock(mutex_);
    const double running = std::chrono::duration<double>(Clock::now() - started_).count();
    if (!request.hasNumber) {
        auto it = data_.answers.find(std::string(1, request.letter));
        // A stored "T" answer wins over the clock; any other letter without a number and without a
        // stored answer gets an empty value.
        if (it == data_.answers.end()) return request.letter == 'T' ? clock_.text() : std::string();
        return liveValue(it->second, running);
    }
    const std::string number = std::to_string(request.number);
    // Actions of "S 57" run before the code is stored as "R 57" below.
    if (request.letter == 'S' && request.number == 57) {
        verificationAction(request.value);
        clockAction(request.value);
    }
    // The step comes before the lookup below, so the read returns the count just lowered.
    if (request.letter == 'R' && request.number == 268) verificationCountRead();
    // An ignored write echoes its value but touches neither the map, the login nor the simulation.
    if (request.letter == 'S' && writeIgnored_.count("R " + number)) return request.value;
    if (request.letter == 'S') {
        // A write to "S n" is stored under "R n", so a later read of that register returns it.
        data_.answers["R " + number] = request.value;
        if (request.number == LoginRegister) applyLogin(request.value);
        SimulationMode::afterWrite(data_.answers, request.number);
        return request.value;
    }
    std::string simulated;
    // A simulated value takes precedence over the stored answer.
    if (request.letter == 'R' && SimulationMode::simulatedRead(data_.answers, request.number, simulated))
        return simulated;
    auto it = data_.answers.find(std::string(1, request.letter) + " " + number);
    // An unknown register answers "0".
    return it == data_.answers.end() ? std::string("0") : liveValue(it->second, running);
}

void MeterEmulator::applyLogin(const std::string& code) {
    // Only a meter that was given its passwords ("P <code> = <level>") keeps levels itself.
    const auto first = data_.answers.lower_bound("P ");
    if (first == data_.answers.end() || first->first.rfind("P ", 0) != 0) return;
    const auto level = data_.answers.find("P " + code);
    // With "P 1234 = 2", "S 24 1234" sets "R 17" to "2", and "S 24 9999" sets it to "0".
    data_.answers["R " + std::to_string(AccessLevelRegister)] =
        level == data_.answers.end() ? "0" : level->second;
}

namespace {
constexpr int VerificationStart = 173;
constexpr int VerificationAbort = 174;

int wholeNumber(const std::string& text, int otherwise) {
    try {
        // std::stoi takes a leading number, so "185x" gives 185; text that is not a number or is
        // out of range gives the fallback.
        return std::stoi(text);
    } catch (const std::exception&) {
        return otherwise;
    }
}

double decimalNumber(const std::string& text) {
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        return 0;
    }
}
}  // namespace

void MeterEmulator::verificationAction(const std::string& code) {
    const int action = wholeNumber(code, 0);
    if (action == VerificationStart) {
        // operator[] inserts an empty "Verify steps" entry when none exists, and an empty or
        // non-numeric entry means 8 steps.
        verificationLeft_ = std::max(1, wholeNumber(data_.answers["Verify steps"], 8));
        data_.answers["R 268"] = std::to_string(verificationLeft_);
        data_.answers["R 266"] = "0.00";
        data_.answers["R 269"] = "0";
    } else if (action == VerificationAbort) {
        verificationLeft_ = 0;
        data_.answers["R 268"] = "0";
    }
}

// Each read of the count moves the verification one step on; the difference
// approaches the outcome's, which stands with its flag at the end.
void MeterEmulator::verificationCountRead() {
    if (verificationLeft_ <= 0) return;
    // With 8 steps and "Verify pass" = "0.40", the first read leaves 7 and shows 0.40 × 1/8 =
    // 0.05; the eighth leaves 0, shows 0.40 and sets "R 269" to "0", or "1" for outcome "fail".
    const int steps = std::max(1, wholeNumber(data_.answers["Verify steps"], 8));
    --verificationLeft_;
    std::string outcome = data_.answers["Verify outcome"];
    if (outcome.empty()) outcome = "pass";
    // The outcome names the key read, e.g. "Verify fail"; a missing or non-numeric entry gives 0.
    const double final = decimalNumber(data_.answers["Verify " + outcome]);
    const double done = double(std::max(0, steps - verificationLeft_)) / steps;
    char difference[32];
    std::snprintf(difference, sizeof difference, "%.2f", final * std::min(1.0, done));
    data_.answers["R 268"] = std::to_string(verificationLeft_);
    data_.answers["R 266"] = difference;
    if (verificationLeft_ == 0) data_.answers["R 269"] = outcome == "fail" ? "1" : "0";
}

bool MeterEmulator::setClock(const MeterClock::Fields& fields) {
    std::lock_guard lock(mutex_);
    return clock_.set(fields);
}

void MeterEmulator::setClockRunning(bool running) {
    std::lock_guard lock(mutex_);
    clock_.setRunning(running);
}

std::string MeterEmulator::clockText() const {
    std::lock_guard lock(mutex_);
    return clock_.text();
}

void MeterEmulator::clockAction(const std::string& code) {
    constexpr int SetClock = 185;
    constexpr int FirstStagedField = 158;  // year, month, day, hour, minute, second
    if (wholeNumber(code, 0) != SetClock) return;
    int staged[6];
    for (int i = 0; i < 6; ++i) {
        const auto field = data_.answers.find("R " + std::to_string(FirstStagedField + i));
        // A missing or non-numeric field becomes -1, which set rejects in each of the five fields
        // after the year.
        staged[i] = field == data_.answers.end() ? -1 : wholeNumber(field->second, -1);
    }
    // Two-digit years map to 2000 to 2099.
    if (staged[0] < 0 || staged[0] > 99) return;
    clock_.set({2000 + staged[0], staged[1], staged[2], staged[3], staged[4], staged[5]});
}

void MeterEmulator::send(const std::string& bytes) {
    std::chrono::microseconds gap;
    {
        std::lock_guard lock(mutex_);
        gap = byteGap_;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // With a gap each write carries one byte and the sleep falls between bytes, never before
        // the first.
        if (gap.count() > 0 && done > 0) std::this_thread::sleep_for(gap);
        const std::size_t chunk = gap.count() > 0 ? 1 : bytes.size() - done;
        const ssize_t n = write(master_, bytes.data() + done, chunk);
        // A failed or empty write drops the rest of the reply; a partial write goes on from done.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}
