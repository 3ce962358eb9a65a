#pragma once

#include <map>
#include <string>

// The meter's simulation mode. "S 100 <flags>" chooses what is simulated (1
// CSV, 2 flow, 4 temperature), "S 57 3" starts the simulation and "S 57 4"
// ends it. While it runs, register 100 reads with bit 128 set, the alarm word
// (register 106) carries bit 256, and flow and gas temperature read the
// simulated values of registers 45 and 46 when their flags are set.
namespace SimulationMode {

using Answers = std::map<std::string, std::string>;

// Applies a write of `reg` that has just been stored.
void afterWrite(Answers& answers, long reg);

// The answer to a read of `reg` while the simulation replaces it.
bool simulatedRead(const Answers& answers, long reg, std::string& value);

}  // namespace SimulationMode
