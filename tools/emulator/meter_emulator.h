#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/emulator/meter_clock.h"
#include "tools/emulator/meter_data.h"

// A meter on a pseudo-terminal: answers the line protocol (letter, register,
// value, carriage return, checksum digits) from a register map, keeps the
// logs the reports read, and can be told to misbehave. Runs on a thread of its
// own, so it answers while the program's thread waits.
class MeterEmulator {
  public:
    enum class Fault {
        None,
        Silent,             // no answer at all
        BadChecksum,        // wrong checksum digits
        LowerCaseChecksum,  // right digits, lower case
        WrongRegister,      // echoes the register number plus one
        WrongLetter,        // echoes another letter
        NoValue,            // "R 59" and nothing after the register
        SplitReply,         // the reply in two writes, a short gap between
        TrailingGarbage,    // characters after the checksum digits
        Nan,                // the value "Nan"
        Late,               // answers after LateReplyDelay, past the program's time-out
        // Answers only when the next request comes in, just before that one's answer.
        HeldUntilNextRequest,
        HeldReply,  // no answer now: it goes out in one write with the next answer
        LateTail,   // the first three characters now, the rest after LateReplyDelay
        NoEcho,     // the value alone, without the letter and the register
    };

    struct Request {
        std::string raw;  // as received, carriage return and checksum digits included
        std::chrono::steady_clock::time_point at;
    };

    static constexpr std::chrono::milliseconds LateReplyDelay{150};
    static constexpr long LoginRegister = 24;
    static constexpr long AccessLevelRegister = 17;

    explicit MeterEmulator(MeterData data = MeterData::standard());
    ~MeterEmulator();
    MeterEmulator(const MeterEmulator&) = delete;
    MeterEmulator& operator=(const MeterEmulator&) = delete;

    // Opens the pseudo-terminal and starts answering; false with a reason.
    // Without a link path of the caller's, the meter gets one in a folder of
    // its own.
    bool start(std::string* error = nullptr);
    // Stops answering and closes the pseudo-terminal; the link path leads
    // nowhere until the next start().
    void stop();
    // The pseudo-terminal, e.g. "/dev/pts/7".
    std::string devicePath() const { return devicePath_; }
    // The name a program opens: the link path once there is one. A freed
    // pseudo-terminal's number soon belongs to another process's, so a program
    // that keeps the device's own name can reopen a device that is not this
    // meter, and the lock it takes there keeps the other process out.
    std::string portPath() const { return linkPath_.empty() ? devicePath_ : linkPath_; }

    // A path that always names the current device, as a meter's fixed device
    // name does: a symbolic link made now (when running) and at every start.
    bool setLinkPath(const std::string& path, std::string* error = nullptr);
    std::string linkPath() const { return linkPath_; }
    // The meter is pulled out: its pseudo-terminal closes, so the program's
    // end hangs up, and the link path leads nowhere. start() plugs it in again
    // (a new pseudo-terminal behind the same link path); the register map and
    // the requests so far are kept.
    void unplug();

    // The next `count` requests (-1: every one) meet this fault.
    void setFault(Fault fault, int count = -1);
    // The next requests meet these faults, one each in this order (Fault::None
    // for a request answered as it should be); setFault's fault comes after.
    void setFaultSequence(std::vector<Fault> faults);
    // Every answer waits this long first.
    void setReplyDelay(std::chrono::milliseconds delay);
    // Every answer is written a byte at a time, this long between the bytes
    // (0: each answer in one write).
    void setByteGap(std::chrono::microseconds gap);
    // Requests for this key ("R 29") get no answer while silenced.
    void setSilent(const std::string& key, bool silent = true);
    // Every request for this key ("W 3") meets this fault (Fault::None: none
    // again); with a count, only the next `count` requests for it.
    void setFaultFor(const std::string& key, Fault fault, int count = -1);
    // Writes to this register ("R 104") are answered but change nothing, as
    // a meter that keeps its own value does.
    void setWriteIgnored(const std::string& key, bool ignored = true);

    void setValue(const std::string& key, const std::string& value);  // key "R 22", "W 3", "T"
    std::string value(const std::string& key) const;

    // The requests received so far. Both first wait, a few seconds at most,
    // until the emulator has taken in what the program wrote before the call:
    // on a busy machine its thread may read a request only after the
    // program's wait for the reply has given up, and that request is then
    // neither missing from the list nor left over to come after a clear.
    std::vector<Request> requests() const;
    void clearRequests();

    // The real-time clock that "T" answers (unless a "T" answer was given),
    // set from the staged fields 158 to 163 by the action "S 57 185".
    bool setClock(const MeterClock::Fields& fields);
    void setClockRunning(bool running);
    std::string clockText() const;

    // The line settings the program set on its end, e.g. "115200,n,8,1".
    std::string lineSettings() const;

  private:
    bool makeOwnLinkPath(std::string* error);
    void run();
    bool tookInAllWritten() const;
    void waitUntilTakenIn() const;
    void handleFrame(const std::string& frame, bool withChecksum);
    std::string answerFor(const std::string& request);
    // A login ("S 24 <code>") sets the access level (register 17) from the
    // passwords the meter holds; "S 24 ?" and an unknown code give level 0.
    void applyLogin(const std::string& code);
    void send(const std::string& bytes);
    Fault takeFault();
    bool isSilenced(const std::string& key) const;
    Fault takeFaultFor(const std::string& key);
    // The in-place verification, played on the register map; the caller holds the lock.
    void verificationAction(const std::string& code);
    void verificationCountRead();
    // "S 57 185": the staged fields become the clock's time; a date that does
    // not exist leaves the clock as it was. The caller holds the lock.
    void clockAction(const std::string& code);

    mutable std::mutex mutex_;
    // Bytes read, or a whole request waiting in them, that are not in requests_ yet.
    std::atomic<bool> takingIn_{false};
    MeterData data_;
    Fault fault_ = Fault::None;
    int faultCount_ = 0;
    std::vector<Fault> faultSequence_;  // in reverse: the next request's fault is the last
    std::chrono::milliseconds delay_{0};
    std::chrono::microseconds byteGap_{0};
    std::vector<Request> requests_;
    std::string heldUntilNext_;  // sent when the next request comes in
    std::string heldReply_;      // sent in front of the next answer, in one write
    std::set<std::string> silenced_;
    struct KeyFault {
        Fault fault;
        int left;  // -1: every request
    };
    std::map<std::string, KeyFault> keyFaults_;
    std::set<std::string> writeIgnored_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string devicePath_;
    std::string linkPath_;
    std::string ownLinkFolder_;  // made by start() when the caller set no link path
    std::chrono::steady_clock::time_point started_;
    std::thread thread_;
    int verificationLeft_ = 0;  // counts of a verification in progress
    MeterClock clock_;
};
