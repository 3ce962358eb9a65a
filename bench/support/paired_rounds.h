#pragma once

// Paired rounds for the benchmarks: the baseline and the measured work take
// turns, so that other load on the machine falls on both alike; each round
// gives a ratio, and the median of the ratios is the figure. The order within
// a round alternates (baseline first, then measured first: ABBA ABBA ...), so
// that whatever favours the first or the second place falls on both sides.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace PairedRounds {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Result {
    std::vector<double> baseline, measured, ratios;  // the valid rounds', in their order
    std::vector<int> validRounds;                    // which rounds these are, counted from 0
    int invalid = 0;                                 // rounds left out

    bool empty() const { return ratios.empty(); }
    double medianRatio() const { return median(ratios); }
    double lowestRatio() const { return *std::min_element(ratios.begin(), ratios.end()); }
    double highestRatio() const { return *std::max_element(ratios.begin(), ratios.end()); }
    // The ratio that this share of the rounds' ratios lies below (0.25: the lower quartile).
    double quantileRatio(double share) const {
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(share * double(sorted.size())))];
    }
};

// Whether this round runs the baseline first: every other round does.
inline bool baselineFirst(int round) { return round % 2 == 0; }

// Runs rounds of `baseline` and `measured`, in alternating order, until
// `rounds` are valid or `maxRounds` have run. Each returns the time it took
// (both in one unit), or a value of 0 or less when something failed in it:
// such a round is invalid, counted and never folded in.
inline Result run(int rounds, int maxRounds, const std::function<double()>& baseline,
                  const std::function<double()>& measured) {
    Result result;
    for (int round = 0; int(result.ratios.size()) < rounds && round < maxRounds; ++round) {
        double base = 0, work = 0;
        if (baselineFirst(round)) {
            base = baseline();
            work = measured();
        } else {
            work = measured();
            base = baseline();
        }
        if (base <= 0 || work <= 0) {
            ++result.invalid;
            continue;
        }
        result.baseline.push_back(base);
        result.measured.push_back(work);
        result.ratios.push_back(work / base);
        result.validRounds.push_back(round);
    }
    return result;
}

}  // namespace PairedRounds
