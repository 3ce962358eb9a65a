/*
 * Reads the number a register reply carries after its five-character echo. It first checks that
 * the text there begins like a number (blanks, then an optional sign and point, then a digit), so
 * "  -.5" is read and "Nan" or "+" is not, and then leaves the parsing to NumberText.
 */
#include "verification/reply_values.h"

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
    // A seven-character reply is the shortest one read, leaving two characters of value.
    if (reply.size() <= EchoLength + 1) return std::nullopt;
    const QStringView value = QStringView(reply).mid(EchoLength);
    if (!startsWithNumber(value)) return std::nullopt;
    return NumberText::leadingNumberValue(value);
}

std::optional<int> WholeValueAfterEcho(const QString& reply) {
    if (!ValueAfterEcho(reply)) return std::nullopt;
    return NumberText::wholeValueAs<int>(QStringView(reply).mid(EchoLength));
}

}  // namespace VerificationReplies
