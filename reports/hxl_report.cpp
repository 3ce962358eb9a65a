/*
 * Builds the HXL log report. It asks for a record range, opens the template, writes the column and
 * header labels, then reads records with letter 'Q'. For each record it writes the record number,
 * the date, and the type and three numbers cut from the reply's record part. It then exports a PDF
 * covering the rows written and warns if a record got no reply. Failed cell writes are ignored
 * throughout. The record numbers are used as entered, one per row from row 20.
 */
#include <optional>

#include "link/number_text.h"
#include "main_window/form_main.h"
#include "reports/log_records.h"
#include "reports/log_reports.h"
#include "reports/report_engine.h"

namespace Reports {
namespace {

const QString TemplateFile = QStringLiteral("KD7M_HXL_log.xls");
constexpr int FirstRecordRow = 20;
constexpr int RecordTypeLength = 7;  // four characters and "REC"
constexpr int FieldTail = 5;         // what stands between a number and the next ":"

// Spreadsheet column numbers, counting A as 1.
enum Column { B = 2, C = 3, D = 4, F = 6, G = 7, H = 8 };

// The number between the ":" at `colon` and the next ":", without the five
// characters in front of that one; nothing when the cut cannot be made.
std::optional<double> fieldBeforeNextColon(const QString& s, qsizetype colon) {
    if (colon < 0) return std::nullopt;
    const qsizetype next = s.indexOf(u':', colon + 1);
    // For example, with the colon at 7 and the next one at 20, the length is 20 - 7 - 1 - 5 = 7,
    // reading characters 8 to 14.
    const qsizetype length = next - colon - 1 - FieldTail;
    // A negative length means fewer than five characters stand between the two colons, so no
    // number can be cut.
    if (next < 0 || length < 0) return std::nullopt;
    return NumberText::leadingNumberValue(QStringView(s).mid(colon + 1, length));
}

// The number after the ":" at `colon`, up to and including the next blank.
std::optional<double> fieldUpToBlank(const QString& s, qsizetype colon) {
    if (colon < 0) return std::nullopt;
    const qsizetype blank = s.indexOf(u' ', colon + 1);
    if (blank < 0) return std::nullopt;
    // The length blank - colon reaches the blank itself: with the colon at 10 and the blank at 15,
    // characters 11 to 15 are read.
    return NumberText::leadingNumberValue(QStringView(s).mid(colon + 1, blank - colon));
}

void writeNumber(const ReportRun& run, int row, int column, std::optional<double> value) {
    // A field that cannot be cut leaves the template's cell untouched.
    if (value) (void)run.cell(row, column).setValue(*value);
}

// The record part starts four characters before the reply's last "REC";
// without one the record has no type or numbers and only B and C are written.
void writeRecordPart(const ReportRun& run, int row, const QString& reply) {
    const qsizetype rec = reply.lastIndexOf(QStringLiteral("REC"));
    if (rec < 0) return;
    // The clamp keeps a "REC" within the first four characters from giving a negative start; the
    // type then comes from the reply's first seven characters.
    const QString s = reply.mid(std::max<qsizetype>(0, rec - 4));
    (void)run.cell(row, D).setValue(s.left(RecordTypeLength));
    const qsizetype first = s.indexOf(u':');
    // Each later colon is looked for only after the earlier one was found. A missing one passes -1
    // on, and the field parsers turn that into no value.
    const qsizetype second = first < 0 ? -1 : s.indexOf(u':', first + 1);
    const qsizetype third = second < 0 ? -1 : s.indexOf(u':', second + 1);
    writeNumber(run, row, F, fieldBeforeNextColon(s, first));
    writeNumber(run, row, G, fieldBeforeNextColon(s, second));
    writeNumber(run, row, H, fieldUpToBlank(s, third));
}

RecordReading readRecords(const ReportRun& run, const RecordRange& range) {
    RecordReading reading;
    qint64 r = range.start;
    for (int row = FirstRecordRow; reading.records < range.count; ++r, ++row) {
        const QString reply = ReadLogRecord(u'Q', r);
        const std::optional<QString> dateText = LogRecordDateText(reply);
        if (!dateText) {
            // Only a reply too short to count as an answer records a failure. A longer reply
            // without a date is the log's end and ends the reading quietly.
            if (!RecordAnswered(reply)) reading.withoutReply = r;
            break;
        }
        (void)run.cell(row, B).setValue(QString::number(r));
        (void)run.cell(row, C).setValue(*dateText);
        writeRecordPart(run, row, reply);
        ++reading.records;
    }
    return reading;
}

}  // namespace

void Display_HXL_log(Form_main& form) {
    const std::optional<RecordRange> range = AskRecordRange();
    if (!range) return;
    ShowPleaseWait(form);
    ReportRun run;
    (void)OpenReportTemplate(run, TemplateFile, QStringLiteral("HXL_Log"));
    StopPollingForReport(run);
    SendReportLogin();
    // Row 19 holds the column headings above the records that start at row 20; C10 to C14 label
    // the header values.
    const std::pair<const char*, const char*> labels[] = {{"B19", "Rec Num:"},
                                                          {"C19", "Date/Time:"},
                                                          {"D19", "Rec Type:"},
                                                          {"F19", "Flow:"},
                                                          {"G19", "Temp:"},
                                                          {"H19", "DTot:"},
                                                          {"C10", "Date/time:"},
                                                          {"C12", "Firmware Version:"},
                                                          {"C14", "Meter Serial Number:"}};
    for (const auto& [cell, text] : labels) (void)run.cell(QString::fromLatin1(cell)).setValue(text);
    (void)WriteReportHeader(run, QStringLiteral("m/d/yy h:mm:ss"), form.now());
    const RecordReading reading = readRecords(run, *range);
    FinishReport(form, run);
    // The print range ends at row 20 plus the records written: 5 records give A1:H25.
    ExportReportPdf(form, run, QStringLiteral("A1:H%1").arg(FirstRecordRow + reading.records),
                    QStringLiteral("KD7M_HXL_log"),
                    QStringLiteral("Error detected in creating the PDF for HXL Log"), TemplateFile);
    TellReadingStopped(reading);
}

}  // namespace Reports
