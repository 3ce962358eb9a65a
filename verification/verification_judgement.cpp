/*
 * Chooses a verification's verdict from its difference. The caption carries the signed difference;
 * the result text carries only the verdict word.
 */
#include "verification/verification_judgement.h"

#include <cmath>

#include "link/number_format.h"

namespace VerificationJudgement {

VerificationVerdict Judge(double difference, bool sensorFailure, double failLimit) {
    const QString shown = NumberFormat::format(difference, u"0.##") + QStringLiteral(")");
    const double magnitude = std::fabs(difference);
    if (sensorFailure)
        return {QStringLiteral("Verimo FAIL  (Sensor failure)"), QStringLiteral("Verimo FAIL  ")};
    // With failLimit 1.5, a difference of -1.5 fails, -1.2 warns and exactly 0.8 passes, because
    // warning needs a magnitude strictly above WarningLimit.
    if (magnitude >= failLimit)
        return {QStringLiteral("Verimo Fail (") + shown, QStringLiteral("Verimo FAIL ")};
    if (magnitude > WarningLimit)
        return {QStringLiteral("Verimo Warning (") + shown, QStringLiteral("Verimo WARNING ")};
    return {QStringLiteral("Verimo Pass (") + shown, QStringLiteral("Verimo PASS ")};
}

}  // namespace VerificationJudgement
