/*
 * Carries out the steps that each report shares and holds their state in one ReportRun. A run goes
 * like this: ShowPleaseWait shows the notice, OpenReportTemplate fills application, workbook and
 * worksheet, and StopPollingForReport records the polling switch in run.pollingBefore. Cells are
 * then written through ReportRun::cell, and ExportReportPdf writes the PDF, lets the spreadsheet
 * objects go and ends with FinishReport. FinishReport restores the switch from the same run, so it
 * must follow StopPollingForReport on that run; otherwise polling is left at the default false.
 */
#include "reports/report_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "main_window/access_codes.h"
#include "main_window/form_main.h"
#include "platform/prompts.h"
#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/workbooks.h"
#include "platform/spreadsheet/worksheet.h"

namespace Reports {
namespace {

using Spreadsheet::Range;
using Spreadsheet::Status;

// The reply begins with the echoed letter, the register without leading zeros and a blank.
constexpr int SerialReplyEcho = 5;

// Empty until SetReportTemplateFolder sets it; while it is empty, ReportTemplatePath uses the
// program's own folder.
QString& templateFolder() {
    static QString folder;
    return folder;
}

// Used for a cell when the run has no worksheet, as after a failed OpenReportTemplate, so a
// caller's write returns this failure in its Status instead of reaching a null sheet.
Range noSheetRange() {
    return Range(nullptr, Spreadsheet::Result<Spreadsheet::CellRect>::failure(
                              QStringLiteral("The report has no worksheet.")));
}

}  // namespace

Range ReportRun::cell(const QString& reference) const {
    return worksheet ? worksheet->range(reference) : noSheetRange();
}

Range ReportRun::cell(int row, int column) const {
    return worksheet ? worksheet->cells(row, column) : noSheetRange();
}

QString ReportTemplatePath(const QString& templateFile) {
    const QString folder =
        templateFolder().isEmpty() ? QCoreApplication::applicationDirPath() : templateFolder();
    return QDir(folder).filePath(templateFile);
}

void SetReportTemplateFolder(const QString& folder) { templateFolder() = folder; }

Status OpenReportTemplate(ReportRun& run, const QString& templateFile, const QString& sheetName,
                          bool visible) {
    // Assigning a new application lets go of any application the run held before.
    run.application = std::make_unique<Spreadsheet::Application>();
    auto book = run.application->workbooks().open(ReportTemplatePath(templateFile));
    if (!book) return book.status();
    run.workbook = *book;
    auto sheet = run.workbook->worksheet(sheetName);
    if (!sheet) return sheet.status();
    run.worksheet = *sheet;
    // A failed activation returns before setVisible, so the application is not shown for a sheet
    // that did not activate.
    if (Status activated = run.worksheet->activate(); !activated) return activated;
    if (visible) run.application->setVisible(true);
    return {};
}

void StopPollingForReport(ReportRun& run) {
    LinkState& link = KD7M::linkState();
    // This is recorded before the switch is cleared; in the other order pollingBefore would always
    // read false and FinishReport would leave polling off.
    run.pollingBefore = link.LivePollingEnabled;
    link.LivePollingEnabled = false;
    Globals::flags().ReportRunning = true;  // no other window switches polling on meanwhile
}

Status WriteReportHeader(ReportRun& run, const QString& dateFormat, const QDateTime& now) {
    Range date = run.cell(QStringLiteral("D10"));
    if (Status s = date.setNumberFormat(dateFormat); !s) return s;
    if (Status s = date.setHorizontalAlignment(Spreadsheet::HorizontalAlignment::Left); !s) return s;
    if (Status s = date.setValue(now); !s) return s;
    if (Status s = run.cell(QStringLiteral("D12")).setValue(Globals::flags().MeterSoftwareVersion); !s)
        return s;
    QString reply;
    // The reply is cut after its first SerialReplyEcho characters, so a reply "R 34 X" puts "X" in
    // D14. A reply shorter than that leaves D14 empty.
    KD7M::SendCommand(QStringLiteral("R 034\r"), reply);
    return run.cell(QStringLiteral("D14")).setValue(reply.mid(SerialReplyEcho));
}

void SendReportLogin() {
    QString reply;
    KD7M::SendCommandAndPause(
        QStringLiteral("S 024 ") + AccessCodes::ReportAccessCode() + QStringLiteral("\r"), reply);
}

QString ReportPdfPath(const QString& baseName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the platform names no documents folder, one under the home folder is used. mkpath also
    // succeeds when the folder already exists.
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Documents"));
    if (!QDir().mkpath(folder)) return {};
    return QDir(folder).filePath(baseName + QStringLiteral(".pdf"));
}

Status ExportRangeAsPdf(const ReportRun& run, const QString& range, const QString& path) {
    if (path.isEmpty()) return Status::failure(QStringLiteral("The documents folder cannot be created."));
    // The export writes a new file and renames it over the old one only once it is complete.
    return run.cell(range).exportAsPdf(path, false);
}

bool OpenPdfForUser(const QString& path) { return Spreadsheet::PdfOpener::current().open(path); }

void TellPdfNotOpened(const QString& path) {
    Prompts::message(QStringLiteral("The PDF file was written to ") + path +
                         QStringLiteral(", but no program could be started to show it."),
                     Prompts::Buttons::Ok, Prompts::Icon::Warning);
}

bool ExportReportPdf(Form_main& form, ReportRun& run, const QString& range, const QString& baseName,
                     const QString& failureMessage, const QString& templateFile) {
    const QString path = ReportPdfPath(baseName);
    const Status exported = ExportRangeAsPdf(run, range, path);
    const bool opened = exported && OpenPdfForUser(path);
    form.Text_please_wait->hide();
    if (exported) {
        run.application->setDisplayAlerts(false);
        run.application->quit();
    } else {
        Prompts::message(failureMessage, Prompts::Buttons::Ok);
        // The guard covers a run that never opened its template; the workbook is looked up by its
        // file name.
        if (run.application) {
            auto book = run.application->workbooks().item(templateFile);
            if (book) (*book)->close();
        }
    }
    // The sheet and book handles are let go before the application they came from.
    run.worksheet.reset();
    run.workbook.reset();
    run.application.reset();
    FinishReport(form, run);
    // This comes after FinishReport, so the notice is already hidden and polling restored when the
    // user is told.
    if (exported && !opened) TellPdfNotOpened(path);
    return exported.ok();
}

void ShowPleaseWait(Form_main& form) {
    QLineEdit* notice = form.Text_please_wait;
    // The notice gets twice its hinted size and is centred. A 100×20 hint gives 200×40; in an
    // 800×600 window, whose centre is (399, 299), its top left lands at (299, 279).
    const QSize size(notice->sizeHint().width() * 2, notice->sizeHint().height() * 2);
    notice->setGeometry(QRect(QPoint(0, 0), size)
                            .translated(form.rect().center() - QPoint(size.width() / 2, size.height() / 2)));
    notice->raise();
    notice->show();
}

void FinishReport(Form_main& form, const ReportRun& run) {
    // ExportReportPdf calls this itself. A report that ends without exporting must call it to put
    // polling back and clear ReportRunning.
    form.Text_please_wait->hide();
    KD7M::linkState().LivePollingEnabled = run.pollingBefore;
    Globals::flags().ReportRunning = false;
}

}  // namespace Reports
