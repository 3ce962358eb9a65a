#pragma once

#include <QString>
#include <optional>
#include <vector>

// What the verification certificate states: the last verification of this
// meter from the log, and its identity and main settings read at that moment.
namespace CertificateContent {

struct Cell {
    QString reference;  // "C9"
    QString text;
};

struct LogLookup {
    std::optional<QString> line;
    QString refusal;  // the log's refusal (VerificationLog::ReadLines); empty when it was read
};

// The last line of the log whose serial number field is `serial` as the log
// writes it (control characters as blanks); none without a file, without such
// a line, for an empty serial number, or when the log was refused.
LogLookup FindLogLine(const QString& logPath, const QString& serial);

// The certificate's cells in the order written: the verification and the
// meter's settings (C9 to D45), the emptied gas columns, then the gas rows.
// Reads the meter; `serial` is the serial number it gave.
std::vector<Cell> ReadCells(const QString& serial, const std::optional<QString>& logLine);

// The meter's serial number: the reply to "R 034" from its sixth character;
// nothing when the meter gave no reply or a blank one.
std::optional<QString> ReadSerialNumber();

// "Pass" or "Fail" only for a flag register that answered 0 or 1; "----" for
// no reply or any other answer, so the certificate never claims a pass the
// meter did not show.
QString FlagText(int reg);

}  // namespace CertificateContent
