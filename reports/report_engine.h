#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/result.h"

class Form_main;

// The steps that every report run shares: the spreadsheet application and the
// template's sheet, the header cells, the meter login, the PDF export and the
// end of the run. The certificate uses the same spreadsheet steps.
namespace Reports {

// What one report run holds for its length. Nothing of it outlives the run;
// a visible application that was not told to quit leaves its window (and the
// workbook in it) to the user when the run lets it go.
struct ReportRun {
    std::unique_ptr<Spreadsheet::Application> application;
    Spreadsheet::WorkbookPtr workbook;
    Spreadsheet::WorksheetPtr worksheet;
    bool pollingBefore = false;  // the polling switch as the report found it

    // A cell by A1 reference or by row and column (from 1); without a sheet
    // every operation of it fails.
    Spreadsheet::Range cell(const QString& reference) const;
    Spreadsheet::Range cell(int row, int column) const;
};

// The template's path: the program's folder and the file name.
QString ReportTemplatePath(const QString& templateFile);
// Takes the templates from another folder (empty: the program's folder again).
void SetReportTemplateFolder(const QString& folder);

// A new application instance, the template opened from the program's folder
// and the sheet of that name activated; the application is made visible when
// asked, so that the user sees the sheet being filled. What was made before a
// failure stays in the run.
Spreadsheet::Status OpenReportTemplate(ReportRun& run, const QString& templateFile, const QString& sheetName,
                                       bool visible = true);

// Switches the polling loop off the meter for the report, keeping what it was.
void StopPollingForReport(ReportRun& run);

// D10 the present date and time in the cell format given, left-aligned; D12
// the meter's software version; D14 the meter's serial number ("R 034").
// Stops at the first cell that fails.
Spreadsheet::Status WriteReportHeader(ReportRun& run, const QString& dateFormat, const QDateTime& now);

// Logs in to the meter with the reports' access code; the reply is not examined.
void SendReportLogin();

// The report PDF's path in the user's documents folder, which is created when
// missing; empty when it cannot be.
QString ReportPdfPath(const QString& baseName);

// Exports the range as a PDF at path. The file at path is replaced only by a
// finished export.
Spreadsheet::Status ExportRangeAsPdf(const ReportRun& run, const QString& range, const QString& path);

// Shows the exported PDF in the system's viewer; false when none could be started.
bool OpenPdfForUser(const QString& path);
// Tells the user that the PDF at path was written but no program could show it.
void TellPdfNotOpened(const QString& path);

// The PDF step: exports the range to the documents folder under the base
// name, shows it, then quits the application. On failure the message is shown,
// the workbook opened from the template closes unsaved and the application
// stays open. Either way the run ends through FinishReport; a PDF that no
// viewer could show is named to the user after that. True when the PDF was
// written.
bool ExportReportPdf(Form_main& form, ReportRun& run, const QString& range, const QString& baseName,
                     const QString& failureMessage, const QString& templateFile);

// Shows the main window's "Please Wait" notice, centred over the window.
void ShowPleaseWait(Form_main& form);

// Hides the notice and gives the polling loop back the switch it had before
// the report.
void FinishReport(Form_main& form, const ReportRun& run);

}  // namespace Reports
