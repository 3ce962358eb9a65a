/*
 * Tests the report templates: each test opens a workbook kept beside the program, or one that
 * ReportTemplates writes into a temporary folder, fills header and body cells, exports a cell
 * range as a PDF and checks the PDF's extracted text and page count. The fixture owns one
 * Application, a RecordingOpener that lists the files an export asked to open, and the template's
 * path and bytes as read before opening. A test must call openTemplate or openReport before
 * exportPdf, and it ends with quitAndCheckTemplateUntouched, which quits and then compares those
 * bytes, so filling and exporting must never write back into the template. The last two tests
 * check that every listed template holds its named sheet and that exports which cannot be written
 * are errors.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "spreadsheet_test_support.h"
#include "tools/template_generator/report_templates.h"

using namespace Spreadsheet;

namespace {

// Numbers show the regional decimal separator.
QString localized(const char* number) {
    // Every '.' becomes the current locale's decimal point, so "123.456" turns into "123,456"
    // under a comma locale. This is used only for values stored as doubles and shown by the sheet;
    // text values keep their dots as written.
    return QString::fromLatin1(number).replace(u'.', QLocale().decimalPoint());
}

// This is the stamp that writeHeader puts in D10. With the pattern "m/d/yy h:mm:ss" it shows as
// "3/3/24 9:05:07", and with "mm/dd/yy h:mm:ss" it shows as "03/03/24 9:05:07"; the tests look for
// these strings in the PDF text.
const QDateTime kWhen(QDate(2024, 3, 3), QTime(9, 5, 7));

// Fills the templates beside the program as the reports do and exports their
// ranges. With KD7M_REPORT_PDF_DIR set, the PDF files are kept there.
class ReportTemplate : public ::testing::Test {
  protected:
    // The path and bytes are recorded before the open so the final check has something to compare
    // against. When the workbook or the sheet cannot be had, a non-fatal failure is recorded and
    // null is returned, so callers must ASSERT_TRUE on the result.
    WorksheetPtr openTemplate(const QString& folder, const QString& file, const QString& sheetName) {
        templatePath_ = QDir(folder).filePath(file);
        templateBytes_ = SpreadsheetTest::fileBytes(templatePath_);
        const Result<WorkbookPtr> book = app_.workbooks().open(templatePath_);
        EXPECT_TRUE(book.ok()) << book.error().toStdString();
        // EXPECT rather than ASSERT is used here because gtest's ASSERT macros can only be used in
        // functions that return void.
        if (!book) return nullptr;
        const Result<WorksheetPtr> sheet = (*book)->worksheet(sheetName);
        EXPECT_TRUE(sheet.ok()) << sheet.error().toStdString();
        if (!sheet) return nullptr;
        EXPECT_TRUE((*sheet)->activate().ok());
        return *sheet;
    }
    WorksheetPtr openReport(const char* file, const char* sheetName) {
        WorksheetPtr sheet = openTemplate(SpreadsheetTest::programDir(), QString::fromLatin1(file),
                                          QString::fromLatin1(sheetName));
        // The application is made visible only once the template is open and its sheet is active.
        app_.setVisible(true);
        return sheet;
    }

    // An ASSERT inside a void helper leaves only the helper; the calling test goes on, and the
    // failure message names the cell.
    static void put(const WorksheetPtr& sheet, const char* cell, const QString& text) {
        ASSERT_TRUE(sheet->range(QString::fromLatin1(cell)).setValue(text).ok()) << cell;
    }
    static void putAt(const WorksheetPtr& sheet, int row, int column, const QString& text) {
        ASSERT_TRUE(sheet->cells(row, column).setValue(text).ok()) << row << "," << column;
    }
    // D10's number format and alignment are set before its value, so the stamp is shown with the
    // given pattern. D12 keeps its leading space, and the tests then look only for "6.02".
    static void writeHeader(const WorksheetPtr& sheet, const char* datePattern) {
        Range stamp = sheet->range(QStringLiteral("D10"));
        ASSERT_TRUE(stamp.setNumberFormat(QString::fromLatin1(datePattern)).ok());
        ASSERT_TRUE(stamp.setHorizontalAlignment(HorizontalAlignment::Left).ok());
        ASSERT_TRUE(stamp.setValue(kWhen).ok());
        put(sheet, "D12", QStringLiteral(" 6.02"));
        put(sheet, "D14", QStringLiteral("Q3210456"));
    }

    // Exports the range and gives the PDF's text.
    QString exportPdf(const WorksheetPtr& sheet, const QString& range, const QString& baseName) {
        // When the variable is unset or empty, the PDF goes into the fixture's temporary folder
        // and disappears with it.
        const QByteArray keep = qgetenv("KD7M_REPORT_PDF_DIR");
        pdfPath_ =
            QDir(keep.isEmpty() ? dir_.path() : QString::fromLocal8Bit(keep)).filePath(baseName + ".pdf");
        // Any older file at this path is deleted first, so a PDF left in the kept folder by an
        // earlier run cannot satisfy the text checks.
        QFile::remove(pdfPath_);
        const Status exported = sheet->range(range).exportAsPdf(pdfPath_, true);
        EXPECT_TRUE(exported.ok()) << exported.error().toStdString();
        // The opener must have recorded this one path and nothing else, so each test exports once.
        EXPECT_EQ(opener_.opened, QStringList{pdfPath_});
        return SpreadsheetTest::pdfText(pdfPath_);
    }

    // Alerts are turned off before quitting because the workbook has been changed. After the quit,
    // the template file must hold exactly the bytes read before it was opened.
    void quitAndCheckTemplateUntouched() {
        app_.setDisplayAlerts(false);
        app_.quit();
        EXPECT_EQ(SpreadsheetTest::fileBytes(templatePath_), templateBytes_);
    }

    // Only containment is checked, not order or position. A missing part is reported together with
    // the whole extracted text.
    static void expectTexts(const QString& text, const QStringList& expected) {
        for (const QString& part : expected)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " missing in\n" << text.toStdString();
    }

    QTemporaryDir dir_;
    // It is declared before app_, and C++ destroys members in reverse order of declaration, so it
    // outlives the application.
    SpreadsheetTest::RecordingOpener opener_;
    Application app_;
    QString templatePath_;
    // These are the template file's bytes as read before the open, for
    // quitAndCheckTemplateUntouched.
    QByteArray templateBytes_;
    QString pdfPath_;
};

TEST_F(ReportTemplate, ConfigurationLog) {
    const WorksheetPtr sheet = openReport("KD7M_cfg_log.xls", "Cfg_log");
    ASSERT_TRUE(sheet);
    writeHeader(sheet, "m/d/yy h:mm:ss");
    // Each pair is a cell address and the text put into it. The negative value in D36 must come
    // through to the PDF as written.
    const std::pair<const char*, const char*> settings[] = {{"D20", "SCFM"},
                                                            {"D21", "°F"},
                                                            {"D22", "PSIA"},
                                                            {"D23", "1.500 SCFM"},
                                                            {"D24", "2.0 Sec"},
                                                            {"D25", "2.067 in"},
                                                            {"D26", "0.717 Kg/M3"},
                                                            {"B27", "Gross Heating Value:"},
                                                            {"D27", "1010.00 BTU/Ft3"},
                                                            {"D28", "70.0 °F"},
                                                            {"D29", "14.70 PSIA"},
                                                            {"D30", "----"},
                                                            {"D31", "----"},
                                                            {"D32", "150.0 °F"},
                                                            {"D33", "----"},
                                                            {"D34", "Flow"},
                                                            {"D35", "500.0 SCFM"},
                                                            {"D36", "-1000000000.0 SCFM"},
                                                            {"D37", "100.0%"}};
    for (const auto& [cell, text] : settings) put(sheet, cell, QString::fromUtf8(text));
    // Columns F (6) and H (8) of rows 20 to 39 are emptied first, so the template's own entries
    // there cannot show up beside the gas mix written next. F20 and H20 are filled again
    // afterwards.
    for (int row = 20; row <= 39; ++row) {
        putAt(sheet, row, 6, QString());
        putAt(sheet, row, 8, QString());
    }
    put(sheet, "F20", QStringLiteral("Gas Mixlane:"));
    put(sheet, "H20", QStringLiteral("Mix Gas"));
    const char* gases[][2] = {{"Methane", "60%"}, {"Carbon Dioxide", "38%"}, {"Nitrogen", "2%"}};
    // The three gases go into rows 21 to 23, with the name in F and the share in H.
    for (int i = 0; i < 3; ++i) {
        putAt(sheet, 21 + i, 6, QString::fromLatin1(gases[i][0]));
        putAt(sheet, 21 + i, 8, QString::fromLatin1(gases[i][1]));
    }
    const QString text = exportPdf(sheet, QStringLiteral("A1:I39"), QStringLiteral("KD7M_config_log"));
    expectTexts(text, {QStringLiteral("Configuration Log"), QStringLiteral("Date/Time:"),
                       QStringLiteral("3/3/24 9:05:07"), QStringLiteral("6.02"), QStringLiteral("Q3210456"),
                       QStringLiteral("Low Flow Cutoff:"), QStringLiteral("1.500 SCFM"),
                       QStringLiteral("1010.00 BTU/Ft3"), QStringLiteral("-1000000000.0 SCFM"),
                       QStringLiteral("K Factor:"), QStringLiteral("Gas Mixlane:"), QStringLiteral("Mix Gas"),
                       QStringLiteral("Carbon Dioxide"), QStringLiteral("38%")});
    // The range A1:I39 must fit on exactly one page.
    EXPECT_EQ(SpreadsheetTest::pdfPageCount(pdfPath_), 1);
    quitAndCheckTemplateUntouched();
}

TEST_F(ReportTemplate, EventLogBreaksLongRangesIntoPages) {
    const WorksheetPtr sheet = openReport("KD7M_events_log.xls", "Event_Log");
    ASSERT_TRUE(sheet);
    put(sheet, "C10", QStringLiteral("Date/Time:"));
    put(sheet, "C12", QStringLiteral("Firmware Version:"));
    put(sheet, "C14", QStringLiteral("Meter Serial Number:"));
    writeHeader(sheet, "m/d/yy h:mm:ss");
    // The 120 records fill rows 20 to 139, so the exported range built below is "A1:K140".
    constexpr int kRecords = 120;
    for (int n = 0; n < kRecords; ++n) {
        putAt(sheet, 20 + n, 2, QString::number(n + 1));
        // The minute is n % 60 padded to two digits. Both n = 59 and n = 119 give "09:59:07",
        // which the text check expects.
        putAt(sheet, 20 + n, 3, QStringLiteral("03/03/24 09:%1:07").arg(n % 60, 2, 10, QLatin1Char('0')));
        // Only the last record (n = 119) gets a different event, so "Cutoff set to 118" is the
        // last cutoff row.
        putAt(sheet, 20 + n, 4,
              n == kRecords - 1 ? QStringLiteral("Inp select set to Tot Reset")
                                : QStringLiteral("Cutoff set to %1").arg(n));
    }
    const QString text =
        exportPdf(sheet, QStringLiteral("A1:K%1").arg(20 + kRecords), QStringLiteral("KD7M_events_log"));
    expectTexts(text, {QStringLiteral("Event Log"), QStringLiteral("Meter Serial Number:"),
                       QStringLiteral("Rec Num:"), QStringLiteral("Event:"),
                       QStringLiteral("Cutoff set to 0"), QStringLiteral("Cutoff set to 118"),
                       QStringLiteral("Inp select set to Tot Reset"), QStringLiteral("03/03/24 09:59:07")});
    // A range this long must be spread over at least three pages.
    EXPECT_GE(SpreadsheetTest::pdfPageCount(pdfPath_), 3);
    quitAndCheckTemplateUntouched();
}

TEST_F(ReportTemplate, HxlLog) {
    const WorksheetPtr sheet = openReport("KD7M_HXL_log.xls", "HXL_Log");
    ASSERT_TRUE(sheet);
    const char* headings[][2] = {{"B19", "Rec Num:"},
                                 {"C19", "Date/Time:"},
                                 {"D19", "Rec Type:"},
                                 {"F19", "Flow:"},
                                 {"G19", "Temp:"},
                                 {"H19", "DTot:"},
                                 {"C10", "Date/time:"},
                                 {"C12", "Firmware Version:"},
                                 {"C14", "Meter Serial Number:"}};
    // The column headings go into row 19, and the header labels into column C, beside the values
    // that writeHeader puts in column D.
    for (const auto& h : headings) put(sheet, h[0], QString::fromLatin1(h[1]));
    writeHeader(sheet, "m/d/yy h:mm:ss");
    // The 25 samples fill rows 20 to 44, inside the exported range A1:H45.
    for (int n = 0; n < 25; ++n) {
        const int row = 20 + n;
        putAt(sheet, row, 2, QString::number(n + 1));
        putAt(sheet, row, 3, QStringLiteral("03/03/24 10:00:%1").arg(n, 2, 10, QLatin1Char('0')));
        putAt(sheet, row, 4, QStringLiteral("0001REC"));
        // Flow is stored as a number: the first row shows 123.456 and the last (n = 24) shows
        // 147.456, which is why the checks go through localized().
        ASSERT_TRUE(sheet->cells(row, 6).setValue(123.456 + n).ok());
        ASSERT_TRUE(sheet->cells(row, 7).setValue(70.5).ok());
        // Row n = 3 gets -1000000000 for DTot, and the text check expects it without a decimal
        // part.
        ASSERT_TRUE(sheet->cells(row, 8).setValue(n == 3 ? -1000000000.0 : 0.125 * n).ok());
    }
    const QString text = exportPdf(sheet, QStringLiteral("A1:H45"), QStringLiteral("KD7M_HXL_log"));
    expectTexts(
        text, {QStringLiteral("HXL Log"), QStringLiteral("Date/time:"), QStringLiteral("3/3/24 9:05:07"),
               QStringLiteral("Rec Type:"), QStringLiteral("DTot:"), QStringLiteral("0001REC"),
               localized("123.456"), localized("147.456"), localized("70.5"), QStringLiteral("-1000000000")});
    quitAndCheckTemplateUntouched();
}

TEST_F(ReportTemplate, TwentyFourHourLog) {
    const WorksheetPtr sheet = openReport("KD7M_24hrs_log.xls", "Tot24log");
    ASSERT_TRUE(sheet);
    // This pattern pads month and day, so D10 reads "03/03/24 9:05:07".
    writeHeader(sheet, "mm/dd/yy h:mm:ss");
    put(sheet, "D18", QStringLiteral("(SCF)"));
    for (int d = 1; d <= 40; ++d) {
        // Days 1 to 20 go into column B, rows 20 to 39. Days 21 to 40 go into column H, rows 20 to
        // 39: d = 21 gives row 20 and d = 40 gives row 39. Each block spans three columns, so the
        // second one ends in column J.
        const int row = d <= 20 ? 19 + d : d - 1;
        const int column = d <= 20 ? 2 : 8;
        putAt(sheet, row, column, QStringLiteral("Day %1:").arg(d));
        // The day of the month is d % 28 + 1, padded: d = 1 gives "02", d = 27 gives "28", and d =
        // 28 wraps round to "01".
        putAt(sheet, row, column + 1,
              QStringLiteral("03/%1/24 00:00:00").arg(d % 28 + 1, 2, 10, QLatin1Char('0')));
        // The totals are written as text, so d = 40 gives "1040.5" whatever the locale.
        putAt(sheet, row, column + 2, QStringLiteral("%1.5").arg(1000 + d));
    }
    const QString text = exportPdf(sheet, QStringLiteral("A1:J40"), QStringLiteral("KD7M_24hrs_log"));
    expectTexts(text, {QStringLiteral("24 Hour Totals Log"), QStringLiteral("03/03/24 9:05:07"),
                       QStringLiteral("(SCF)"), QStringLiteral("Day 1:"), QStringLiteral("Day 20:"),
                       QStringLiteral("Day 21:"), QStringLiteral("Day 40:"), QStringLiteral("1040.5")});
    EXPECT_EQ(SpreadsheetTest::pdfPageCount(pdfPath_), 1);
    quitAndCheckTemplateUntouched();
}

TEST_F(ReportTemplate, VerificationCertificate) {
    const QString password = QStringLiteral("cert-pass-1");
    // The certificate template is written into the temporary folder with this password, so this
    // test does not read the one kept beside the program.
    ASSERT_TRUE(ReportTemplates::writeTemplates(dir_.path(), password).ok());
    const WorksheetPtr sheet = openTemplate(dir_.path(), QStringLiteral("Verimo_certificate.xls"),
                                            QStringLiteral("Verimo Certificate"));
    ASSERT_TRUE(sheet);
    // The sheet arrives protected: writing a cell fails, and a wrong password fails to unprotect
    // it.
    EXPECT_TRUE(sheet->isProtected());
    EXPECT_FALSE(sheet->range(QStringLiteral("D13")).setValue(QStringLiteral("Q3210456")).ok());
    EXPECT_FALSE(sheet->unprotect(QStringLiteral("not-the-password")).ok());
    ASSERT_TRUE(sheet->unprotect(password).ok());

    const char* cells[][2] = {{"C9", "03/03/24"},      {"F9", "09:05:07"},   {"D11", " 6.02"},
                              {"D13", "Q3210456"},     {"D17", "0.42"},      {"D15", "Pass"},
                              {"D19", "71.3"},         {"D23", "J. Field"},  {"D21", "FT-101"},
                              {"D25", "Yearly check"}, {"D38", "2.067  in"}, {"D39", "70.0 °F & 14.70 PSIA"},
                              {"D40", "0 - 500 SCFM"}, {"D41", "1.5 SCFM"},  {"D42", "0.13"},
                              {"D43", "Fail"},         {"D44", "1010.0"},    {"D45", "0.7170"}};
    for (const auto& c : cells) put(sheet, c[0], QString::fromUtf8(c[1]));
    // Columns F and H of rows 38 to 51 are emptied before the gas selection is written into them.
    for (int row = 38; row <= 51; ++row) {
        putAt(sheet, row, 6, QString());
        putAt(sheet, row, 8, QString());
    }
    put(sheet, "F38", QStringLiteral("Gas Select:"));
    put(sheet, "H38", QStringLiteral("Digester Mix"));
    putAt(sheet, 39, 6, QStringLiteral("Methane"));
    putAt(sheet, 39, 8, QStringLiteral("60%"));
    putAt(sheet, 40, 6, QStringLiteral("Carbon Dioxide"));
    putAt(sheet, 40, 8, QStringLiteral("40%"));
    const QString text = exportPdf(sheet, QStringLiteral("A1:H53"), QStringLiteral("Q3210456_Verimo_Cert"));
    // Protection is put back after the export and before the quit. The template file must still
    // match its earlier bytes.
    ASSERT_TRUE(sheet->protect(password).ok());
    expectTexts(text,
                {QStringLiteral("Verification Certificate"), QStringLiteral("Test Date:"),
                 QStringLiteral("03/03/24"), QStringLiteral("09:05:07"), QStringLiteral("Q3210456"),
                 QStringLiteral("Pass"), QStringLiteral("FT-101"), QStringLiteral("Yearly check"),
                 QStringLiteral("70.0 °F & 14.70 PSIA"), QStringLiteral("Gas Select:"),
                 QStringLiteral("Digester Mix"), QStringLiteral("Carbon Dioxide"), QStringLiteral("40%")});
    EXPECT_EQ(SpreadsheetTest::pdfPageCount(pdfPath_), 1);
    quitAndCheckTemplateUntouched();
}

TEST_F(ReportTemplate, EveryTemplateBesideTheProgramHasItsSheet) {
    // Each file is opened in an Application of its own, not the fixture's, so no workbook stays
    // open from one template to the next.
    for (const ReportTemplates::TemplateName& name : ReportTemplates::templateNames()) {
        Application app;
        const Result<WorkbookPtr> book =
            app.workbooks().open(QDir(SpreadsheetTest::programDir()).filePath(name.fileName));
        ASSERT_TRUE(book.ok()) << book.error().toStdString();
        EXPECT_TRUE((*book)->worksheet(name.sheetName).ok()) << name.sheetName.toStdString();
        // Looking up a sheet that is not there must fail, and the error must name it.
        const Result<WorksheetPtr> missing = (*book)->worksheet(QStringLiteral("Sheet9"));
        ASSERT_FALSE(missing.ok());
        EXPECT_TRUE(missing.error().contains(QStringLiteral("Sheet9")));
        // Among the listed templates, only the certificate's active sheet is protected.
        EXPECT_EQ((*book)->activeSheet()->isProtected(),
                  name.fileName == QStringLiteral("Verimo_certificate.xls"));
    }
}

TEST_F(ReportTemplate, AnExportThatCannotBeWrittenIsAnError) {
    const WorksheetPtr sheet = openReport("KD7M_cfg_log.xls", "Cfg_log");
    ASSERT_TRUE(sheet);
    // The folder does not exist, so the export must fail, give the path in its error and open
    // nothing.
    const QString path = dir_.filePath(QStringLiteral("no/such/folder/KD7M_config_log.pdf"));
    const Status exported = sheet->range(QStringLiteral("A1:I39")).exportAsPdf(path, true);
    ASSERT_FALSE(exported.ok());
    EXPECT_TRUE(exported.error().contains(path));
    EXPECT_TRUE(opener_.opened.isEmpty());
    // "A1:" is not a complete range, so the export is refused even with the second argument false.
    EXPECT_FALSE(
        sheet->range(QStringLiteral("A1:")).exportAsPdf(dir_.filePath(QStringLiteral("x.pdf")), false).ok());
}

}  // namespace
