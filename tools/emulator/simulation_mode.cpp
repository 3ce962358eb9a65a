/*
 * Emulates the meter's simulation mode over the emulator's stored answers, a map from keys such as
 * "R 100" to their text. afterWrite reacts once a write is stored: 3 in register 57 sets the
 * running bit in register 100 and the alarm bit in register 106, and 4 clears them. While the
 * running bit is set, simulatedRead answers reads of registers 0 and 12 from the keys "R 45" and
 * "R 46", each only when its flag bit is set too.
 */
#include "tools/emulator/simulation_mode.h"

#include <cstdlib>

namespace SimulationMode {
namespace {

constexpr long ControlRegister = 57;
constexpr long FlagsRegister = 100;
constexpr long AlarmRegister = 106;
constexpr int StartAction = 3;
constexpr int EndAction = 4;
constexpr long Running = 128;
constexpr long InSimulationAlarm = 256;

struct Simulated {
    long reg;
    long flag;
    const char* valueKey;
};
// Each entry pairs a register read, the flag bit in register 100 that enables it, and the key of
// its simulated answer.
constexpr Simulated Values[] = {{0, 2, "R 45"}, {12, 4, "R 46"}};

// The whole number a stored answer spells, or `fallback` when it spells none.
long numberIn(const Answers& answers, const std::string& key, long fallback) {
    auto it = answers.find(key);
    if (it == answers.end()) return fallback;
    char* end = nullptr;
    const long n = std::strtol(it->second.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "12 " or "x" give the fallback.
    return end == it->second.c_str() || *end != '\0' ? fallback : n;
}

void setBit(Answers& answers, const std::string& key, long bit, bool on) {
    const long word = numberIn(answers, key, -1);
    // A missing or negative word is left alone. With "R 100" at "6", starting gives "134" and
    // ending gives "6" again.
    if (word < 0) return;
    answers[key] = std::to_string(on ? (word | bit) : (word & ~bit));
}

}  // namespace

void afterWrite(Answers& answers, long reg) {
    if (reg != ControlRegister) return;
    const long action = numberIn(answers, "R 57", -1);
    if (action != StartAction && action != EndAction) return;
    const bool start = action == StartAction;
    // Register 100 is made numeric first so that its running bit can always be set. Register 106
    // changes only when it already holds a number.
    if (numberIn(answers, "R 100", -1) < 0) answers["R 100"] = "0";
    setBit(answers, "R 100", Running, start);
    setBit(answers, "R " + std::to_string(AlarmRegister), InSimulationAlarm, start);
}

bool simulatedRead(const Answers& answers, long reg, std::string& value) {
    const long flags = numberIn(answers, "R " + std::to_string(FlagsRegister), 0);
    if (!(flags & Running)) return false;
    for (const Simulated& s : Values) {
        if (s.reg != reg || !(flags & s.flag)) continue;
        auto it = answers.find(s.valueKey);
        // A simulated key with no stored answer reads as "0".
        value = it == answers.end() ? "0" : it->second;
        return true;
    }
    return false;
}

}  // namespace SimulationMode
