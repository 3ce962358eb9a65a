#include "main_window/form_main.h"
#include "reports/event_decoder.h"
#include "reports/log_records.h"
#include "reports/log_reports.h"
#include "reports/report_engine.h"

namespace Reports {
namespace {

const QString TemplateFile = QStringLiteral("KD7M_events_log.xls");
constexpr int FirstRecordRow = 20;
constexpr int ColumnB = 2;
constexpr int ColumnC = 3;
constexpr int ColumnD = 4;

// The event text starts four characters after the reply's last ":" (the one in
// the time when the text holds none: after the seconds and a blank).
QString eventTextOf(const QString& reply) { return reply.mid(reply.lastIndexOf(u':') + 4); }

// Every step that fails is passed over: the records are still read, and the
// PDF step tells the user.
RecordReading readRecords(const ReportRun& run, const RecordRange& range) {
    RecordReading reading;
    qint64 n = qint64(range.start) - 1;  // the meter counts its events from 0
    for (int row = FirstRecordRow; reading.records < range.count; ++n, ++row) {
        const QString reply = ReadLogRecord(u'W', n);
        const std::optional<QString> dateText = LogRecordDateText(reply);
        if (!dateText) {
            if (!RecordAnswered(reply)) reading.withoutReply = n + 1;
            break;
        }
        (void)run.cell(row, ColumnB).setValue(QString::number(n + 1));
        (void)run.cell(row, ColumnC).setValue(*dateText);
        (void)run.cell(row, ColumnD).setValue(DecodeEventText(eventTextOf(reply)));
        ++reading.records;
    }
    return reading;
}

}  // namespace

void Display_event_log(Form_main& form) {
    const std::optional<RecordRange> range = AskRecordRange();
    if (!range) return;
    ShowPleaseWait(form);
    ReportRun run;
    (void)OpenReportTemplate(run, TemplateFile, QStringLiteral("Event_Log"));
    StopPollingForReport(run);
    SendReportLogin();
    (void)run.cell(QStringLiteral("C10")).setValue(QStringLiteral("Date/Time:"));
    (void)run.cell(QStringLiteral("C12")).setValue(QStringLiteral("Firmware Version:"));
    (void)run.cell(QStringLiteral("C14")).setValue(QStringLiteral("Meter Serial Number:"));
    (void)WriteReportHeader(run, QStringLiteral("m/d/yy h:mm:ss"), form.now());
    const RecordReading reading = readRecords(run, *range);
    FinishReport(form, run);
    ExportReportPdf(form, run, QStringLiteral("A1:K%1").arg(FirstRecordRow + reading.records),
                    QStringLiteral("KD7M_events_log"),
                    QStringLiteral("Error detected in creating the PDF for events Log"), TemplateFile);
    TellReadingStopped(reading);
}

}  // namespace Reports
