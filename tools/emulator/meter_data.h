#pragma once

#include <map>
#include <string>

// What the emulated meter holds: the answer text for each request key. A key
// is the request's letter and number without leading zeros ("R 22", "W 3") or
// the letter alone ("T"). Read from a plain text file of lines
//     R 22 = 0
//     R 23 = Q32x V6.10
//     W 1 = <event record text>
//     P 1234 = 2          a password of the meter and the access level it grants
// where "#" starts a comment.
struct MeterData {
    std::map<std::string, std::string> answers;

    static MeterData standard();  // the meter of the file shipped beside the emulator
    static bool load(const std::string& path, MeterData& out, std::string* error);
    static MeterData parse(const std::string& text);
};
