#pragma once

#include <QString>
#include <optional>

// Reading the meter's numbered logs (event, HXL and daily records).
namespace Reports {

struct RecordRange {
    int count = 0;
    int start = 0;
};

// Asks for the number of records and the first record. Nothing when the
// first answer is empty (the report then does nothing at all), or when a
// number lies outside what a record number can be (the user is told).
std::optional<RecordRange> AskRecordRange();

// Asks the meter for one record: the letter, a blank and the number. A reply
// that answers another request (a late answer to an earlier send, which the
// meter still owed) is dropped and this record's reply awaited within the same
// send, so that such answers drain without costing sends. A reply of fewer than
// five characters is asked for again, up to four sends; the last reply is
// returned as it is, possibly empty, but never another request's. Each send
// holds the link, so no other exchange can take the record's reply.
QString ReadLogRecord(QChar letter, qint64 recordNumber);

// The record's date and time: the 18 characters from two before the first
// "/". Nothing when the reply holds no "/" from its fourth character on: the
// log has no such record.
std::optional<QString> LogRecordDateText(const QString& reply);

// True when the meter answered a record's sends: a reply of five characters or
// more. A reply without a record is the log's end; no reply is a failure.
bool RecordAnswered(const QString& reply);

// How a reading of numbered records ended.
struct RecordReading {
    int records = 0;  // the rows written
    // The record (as the report numbers it) that none of its sends got a
    // fitting reply for: none in time, a garbled one, or another record's.
    std::optional<qint64> withoutReply;
};

// Tells the user which record got no fitting reply within its tries and how
// many records the report holds; says nothing when the reading ended at the
// log's end or at the count asked for. The meter may well have answered, only
// too late or for another record, so the words say what the program saw.
void TellReadingStopped(const RecordReading& reading);

// Tells the user how many of the days got no fitting reply within their tries;
// nothing when every day got one.
void TellDaysWithoutReply(int days, int ofDays);

}  // namespace Reports
