#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "main_window/form_main.h"
#include "reports/log_records.h"
#include "reports/log_reports.h"
#include "reports/report_engine.h"

namespace Reports {
namespace {

const QString TemplateFile = QStringLiteral("KD7M_24hrs_log.xls");
constexpr int Days = 40;
constexpr int DaysPerBlock = 20;
constexpr int DateTextLength = 17;

struct DayEntry {
    QString dateText;
    double total = 0;
};

// The reply: "U ", the day's number, a blank, the date and time, and the total
// after the last ":" and the two digits of the seconds.
DayEntry dayEntryOf(const QString& reply, int number) {
    const qsizetype echo = 3 + QString::number(number).size();
    const qsizetype colon = reply.lastIndexOf(u':');  // none: the total from the third character
    return {reply.mid(echo, DateTextLength),
            NumberText::leadingNumberValue(QStringView(reply).mid(colon + 3))};
}

void writeDay(const ReportRun& run, int day, const DayEntry& entry) {
    const bool firstBlock = day <= DaysPerBlock;
    const int row = firstBlock ? 19 + day : day - 1;
    const int column = firstBlock ? 2 : 8;
    (void)run.cell(row, column).setValue(QStringLiteral("Day %1:").arg(day));
    (void)run.cell(row, column + 1).setValue(entry.dateText);
    (void)run.cell(row, column + 2).setValue(Globals::FormatAdaptive(entry.total));
}

}  // namespace

void Display_24hrs_log(Form_main& form) {
    ShowPleaseWait(form);
    ReportRun run;
    (void)OpenReportTemplate(run, TemplateFile, QStringLiteral("Tot24log"));
    StopPollingForReport(run);
    SendReportLogin();
    (void)WriteReportHeader(run, QStringLiteral("mm/dd/yy h:mm:ss"), form.now());
    (void)run.cell(QStringLiteral("D18"))
        .setValue(QStringLiteral("(") + Timer_wait::units().CurrentTotalUnit + QStringLiteral(")"));
    // A day without a reply still gets its row; the reading goes on.
    int withoutReply = 0;
    for (int day = 1; day <= Days; ++day) {
        const QString reply = ReadLogRecord(u'U', day - 1);
        if (!RecordAnswered(reply)) ++withoutReply;
        writeDay(run, day, dayEntryOf(reply, day - 1));
    }
    ExportReportPdf(form, run, QStringLiteral("A1:J40"), QStringLiteral("KD7M_24hrs_log"),
                    QStringLiteral("Error detected in creating the PDF for 24 hours Log"), TemplateFile);
    TellDaysWithoutReply(withoutReply, Days);
}

}  // namespace Reports
