#include "verification/reply_values.h"

#include <cmath>
#include <limits>

#include "link/number_text.h"

namespace VerificationReplies {
namespace {

constexpr int EchoLength = 5;

bool startsWithNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (i < text.size() && text[i] == u'.') ++i;
    return i < text.size() && text[i].isDigit();
}

}  // namespace

std::optional<double> ValueAfterEcho(const QString& reply) {
    if (reply.size() <= EchoLength + 1) return std::nullopt;
    const QStringView value = QStringView(reply).mid(EchoLength);
    if (!startsWithNumber(value)) return std::nullopt;
    return NumberText::leadingNumberValue(value);
}

std::optional<int> WholeValueAfterEcho(const QString& reply) {
    const std::optional<double> value = ValueAfterEcho(reply);
    if (!value) return std::nullopt;
    const double whole = NumberText::roundHalfEven(*value);
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() ||
        whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

}  // namespace VerificationReplies
