#pragma once

#include <QString>

// What a finished verification shows and records.
struct VerificationVerdict {
    QString caption;     // the window's result label
    QString resultText;  // the record's result field
};

namespace VerificationJudgement {

// Differences up to this magnitude pass; above it they warn, unless they fail.
inline constexpr double WarningLimit = 0.8;

// The first rule that holds decides: a sensor failure fails, a magnitude at or
// above the fail limit fails, above WarningLimit warns, anything else passes.
// The caption shows the difference with its sign.
VerificationVerdict Judge(double difference, bool sensorFailure, double failLimit);

}  // namespace VerificationJudgement
