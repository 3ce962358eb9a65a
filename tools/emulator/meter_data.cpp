/*
 * Turns "key = value" text into the answer map. Each line loses its "#" comment and surrounding
 * blanks. Lines without "=" are skipped, and keys are normalised so that register numbers compare
 * without leading zeros. load reads a whole file into parse, and standard parses
 * kStandardMeterText.
 */
#include "tools/emulator/meter_data.h"

#include <fstream>
#include <sstream>

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    // A line of blanks alone gives the empty string.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// "R 022" and "R 22" name the same register.
std::string normalisedKey(const std::string& key) {
    std::istringstream in(key);
    std::string letter, number;
    in >> letter >> number;
    if (number.empty()) return letter;
    const auto digits = number.find_first_not_of('0');
    // "R 022" becomes "R 22", "R 000" becomes "R 0", and words after the number are dropped.
    return letter + " " + (digits == std::string::npos ? "0" : number.substr(digits));
}

}  // namespace

extern const char* const kStandardMeterText;

MeterData MeterData::parse(const std::string& text) {
    MeterData data;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Everything after the first "#" goes, even inside a value, so no value can hold a "#".
        const std::string content = trimmed(line.substr(0, line.find('#')));
        const auto equals = content.find('=');
        if (equals == std::string::npos) continue;
        // The split is at the first "=", so a value may contain "="; a later line with the same
        // key replaces the earlier answer.
        data.answers[normalisedKey(trimmed(content.substr(0, equals)))] = trimmed(content.substr(equals + 1));
    }
    return data;
}

bool MeterData::load(const std::string& path, MeterData& out, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // On a failed open, out keeps what it held.
    out = parse(text.str());
    return true;
}

MeterData MeterData::standard() { return parse(kStandardMeterText); }
