#include "reports/log_records.h"

#include <cmath>
#include <limits>

#include "link/link_state.h"
#include "link/number_text.h"
#include "link/raw_exchange.h"
#include "platform/prompts.h"

namespace Reports {
namespace {

constexpr int Sends = 4;
constexpr int ShortestRecordReply = 5;
constexpr int DateTextLength = 18;
// Late answers dropped within one send, far more than the sends before it can
// leave owing: a meter that only ever answers other requests still ends the wait.
constexpr int MostOwedReplies = 16;

std::optional<int> wholeNumber(const QString& answer) {
    const double value = NumberText::roundHalfEven(NumberText::leadingNumberValue(answer));
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// A reply shaped as the answer to another request than `letter` and
// `recordNumber`: a letter, a blank and a number, then a blank or nothing. The
// meter still owed it (to a send the time-out had given up on, or to an
// exchange before the reading); the answer to this request may follow.
bool answersAnotherRequest(const QString& reply, QChar letter, qint64 recordNumber) {
    if (reply.size() < 3 || !reply[0].isLetter() || reply[1] != u' ') return false;
    qsizetype end = 2;
    if (reply[end] == u'-') ++end;
    const qsizetype digits = end;
    while (end < reply.size() && reply[end].isDigit()) ++end;
    if (end == digits || (end < reply.size() && reply[end] != u' ')) return false;
    bool ok = false;
    const qint64 number = QStringView(reply).mid(2, end - 2).toLongLong(&ok);
    return reply[0] != letter || !ok || number != recordNumber;
}

void refuse() {
    Prompts::message(QStringLiteral("Record numbers must lie between -2147483648 and 2147483647."));
}

}  // namespace

std::optional<RecordRange> AskRecordRange() {
    const QString title = Prompts::programTitle();
    const QString countText =
        Prompts::input(QStringLiteral("Enter number of records to read"), title, QStringLiteral("50"));
    if (countText.isEmpty()) return std::nullopt;
    const std::optional<int> count = wholeNumber(countText);
    if (!count) {
        refuse();
        return std::nullopt;
    }
    // An empty answer here is no cancel: it gives the start 0.
    const QString startText = Prompts::input(QStringLiteral("Enter Event starting record number (1-5000)"),
                                             title, QStringLiteral("1"));
    const std::optional<int> start = wholeNumber(startText);
    if (!start) {
        refuse();
        return std::nullopt;
    }
    return RecordRange{*count, *start};
}

QString ReadLogRecord(QChar letter, qint64 recordNumber) {
    const QString request = QString(letter) + u' ' + QString::number(recordNumber) + u'\r';
    const auto answersAnother = [letter, recordNumber](const QString& reply) {
        return answersAnotherRequest(reply, letter, recordNumber);
    };
    QString reply;
    for (int send = 0; send < Sends; ++send) {
        KD7M::linkState().ReplyText.clear();
        reply.clear();
        KD7M::RawExchange(request, reply, answersAnother, MostOwedReplies);
        if (RecordAnswered(reply)) break;
    }
    return reply;
}

std::optional<QString> LogRecordDateText(const QString& reply) {
    const qsizetype slash = reply.indexOf(u'/');
    if (slash < 3) return std::nullopt;  // none, or within the first three characters
    return reply.mid(slash - 2, DateTextLength);
}

bool RecordAnswered(const QString& reply) { return reply.size() >= ShortestRecordReply; }

void TellReadingStopped(const RecordReading& reading) {
    if (!reading.withoutReply) return;
    const QString held =
        reading.records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(reading.records);
    Prompts::message(
        QStringLiteral("Record %1 got no fitting reply within its %2 tries: the report holds %3.")
            .arg(*reading.withoutReply)
            .arg(Sends)
            .arg(held),
        Prompts::Buttons::Ok, Prompts::Icon::Warning);
}

void TellDaysWithoutReply(int days, int ofDays) {
    if (days == 0) return;
    Prompts::message(
        QStringLiteral("%1 of the %2 days got no fitting reply within their %3 tries: the report "
                       "shows them without a date and with a total of 0.")
            .arg(days)
            .arg(ofDays)
            .arg(Sends),
        Prompts::Buttons::Ok, Prompts::Icon::Warning);
}

}  // namespace Reports
