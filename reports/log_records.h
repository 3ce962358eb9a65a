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
// of fewer than five characters is asked for again, up to four sends; the
// last reply is returned as it is, possibly empty. Each send holds the link,
// so no other exchange can take the record's reply.
QString ReadLogRecord(QChar letter, qint64 recordNumber);

// The record's date and time: the 18 characters from two before the first
// "/". Nothing when the reply holds no "/" from its fourth character on: the
// log has no such record.
std::optional<QString> LogRecordDateText(const QString& reply);

}  // namespace Reports
