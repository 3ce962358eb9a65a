/*
 * Tests the certificate button after a verification run: it reads the meter's serial number, finds
 * the meter's last record in the log, fills the report template and exports a PDF beside the log,
 * then hands it to a RecordingViewer. PDF contents are read back with pdftotext, as plain text, in
 * drawing order, or as word boxes for layout checks. The fixture turns on live polling, sets a
 * flow unit and installs the windows; TearDown closes any spreadsheet window the user was offered,
 * flushes deferred deletes and restores the template folder and the current directory. The failure
 * cases each have their message checked through ScriptedPrompts: no serial number, a PDF no
 * program can show, a click during a run, a missing template or a wrong sheet password, a PDF that
 * cannot be replaced, and a failed export.
 */
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "link/meter_units.h"
#include "main_window/report_gases.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/sheet_window.h"
#include "platform/spreadsheet/worksheet.h"
#include "reports/report_engine.h"
#include "tests/support/scripted_prompts.h"
#include "tests/verification/verification_fixture.h"
#include "verification/verification_certificate.h"
#include "verification/verification_windows.h"

namespace {

// A word of a PDF's text and where it is drawn on its page.
struct PdfWord {
    QString text;
    QRectF box;
};

// Runs pdftotext with -bbox, writing its XHTML to standard output, and parses each word element
// into its text and box; y grows down the page, as the below comparisons in the tests assume.
std::vector<PdfWord> pdfWords(const QString& path) {
    QProcess process;
    process.start("pdftotext", {"-bbox", path, "-"});
    // A timeout of 60 s or a failed run gives no words, which the callers treat as a failure by
    // asserting a non-empty list.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (const QRegularExpressionMatch& m :
         word.globalMatch(QString::fromUtf8(process.readAllStandardOutput()))) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        // Only &amp; is undone, which is what a label such as "O&G Mix" needs.
        words.push_back({m.captured(5).replace("&amp;", "&"), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The text of a PDF file in the order its page draws it.
QString pdfDrawnText(const QString& path) {
    QProcess process;
    // -raw keeps the order of the content stream, so a wrapped field's lines follow one another in
    // the text.
    process.start("pdftotext", {"-raw", path, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// SHA-256 of the file's bytes, or empty when it cannot be opened; used to show the template file
// is left unchanged.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The spreadsheet windows left on the screen for the user.
QList<Spreadsheet::SheetWindow*> sheetWindows() {
    QList<Spreadsheet::SheetWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Spreadsheet::SheetWindow*>(w); window && window->isVisible())
            found << window;
    return found;
}

class CertificateTest : public VerificationTest {
  protected:
    void SetUp() override {
        VerificationTest::SetUp();
        Timer_wait::resetUnits();
        // A flow unit is set so that the certificate's settings have one to show.
        Timer_wait::units().CurrentFlowUnit = "SCFM";
        // Polling is turned on here so that a test can check that the certificate leaves it on.
        link().LivePollingEnabled = true;
        VerificationWindows::install(*mainWindow);
    }

    void TearDown() override {
        for (Spreadsheet::SheetWindow* window : sheetWindows()) window->close();
        // Windows that close with a deferred delete are destroyed now, before the next test looks
        // for top-level windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Reports::SetReportTemplateFolder({});
        // Restores the directory that one test changes to, so relative paths in later tests are
        // not affected.
        QDir::setCurrent(startFolder);
        VerificationTest::TearDown();
    }

    // A passing verification recorded in the log, as the window leaves it.
    Form_Zero_check& verified() {
        // One verify step keeps the run short.
        meter.setValue("Verify steps", "1");
        Form_Zero_check& w = openWindow();
        w.Text_performed_by->setText("Ann Lee");
        w.Text_meter_tag->setText("FT-101");
        // Records a passing run in the log, as the window leaves it.
        w.Zero_Check_Verify();
        // Requests made so far are dropped, so script() later holds only what the certificate
        // sent.
        meter.clearRequests();
        return w;
    }

    QString pdfIn(const QString& folder, const QString& serial = "31C-04127") const {
        return QDir(folder).filePath(serial + "_Verimo_Cert.pdf");
    }

    RecordingViewer viewer;
    // Captured when the fixture is built, before any test changes the current directory.
    const QString startFolder = QDir::currentPath();
};

}  // namespace

TEST_F(CertificateTest, ViewCertificateWritesThePdfBesideTheLogAndOpensIt) {
    const QString templatePath = Reports::ReportTemplatePath(VerificationCertificate::TemplateFile);
    // The template's hash is taken before and after, showing the certificate never writes into its
    // template file.
    const QByteArray templateBefore = fileHash(templatePath);
    Form_Zero_check& w = verified();
    w.Command_certificate->click();

    const QString pdf = pdfIn(logDir.path());
    EXPECT_EQ(viewer.opened, QStringList{pdf});
    const QString text = pdfText(pdf);
    // The date is formatted with the current locale, as the certificate prints it.
    const QString date = QLocale().toString(QDate(2026, 3, 2), "MMMM dd yyyy");
    for (const QString& expected : {QString("31C-04127"), date, QString("14:05:09"), QString("Ann Lee"),
                                    QString("FT-101"), QString("Pass"), QString("Gas Select:")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(fileHash(templatePath), templateBefore);
    EXPECT_TRUE(sheetWindows().isEmpty());
    // The certificate leaves polling on and sends no access code.
    EXPECT_TRUE(link().LivePollingEnabled);
    for (const std::string& request : script()) EXPECT_NE(request.substr(0, 4), "S 24") << request;
}

TEST_F(CertificateTest, ANameFromTheSerialNumberStaysInTheLogsFolder) {
    // The slashes in the serial number become underscores, so "../up/31C" gives
    // ".._up_31C_Verimo_Cert.pdf" inside the log's folder instead of a path above it.
    meter.setValue("R 34", "../up/31C");
    VerificationCertificate::Command_validation_log_Click();
    EXPECT_EQ(viewer.opened, QStringList{logDir.filePath(".._up_31C_Verimo_Cert.pdf")});
}

TEST_F(CertificateTest, WithoutASerialNumberNoCertificateIsMade) {
    using Fault = MeterEmulator::Fault;
    Form_Zero_check& w = verified();
    // A serial number that is missing, garbled, empty or only blanks all lead to the same message
    // and no files or windows.
    const std::pair<const char*, std::function<void()>> noSerial[] = {
        {"silent", [this] { meter.setFaultFor("R 34", Fault::Silent); }},
        {"garbled", [this] { meter.setFaultFor("R 34", Fault::BadChecksum); }},
        {"no value", [this] { meter.setFaultFor("R 34", Fault::NoValue); }},
        {"blank", [this] { meter.setValue("R 34", "   "); }},
    };
    for (const auto& [kind, fault] : noSerial) {
        fault();
        ScriptedPrompts prompts;
        prompts.answerMessage(
            "The meter did not give its serial number (register 34), so no certificate was made");
        w.Command_certificate->click();
        EXPECT_TRUE(prompts.allAnswered()) << kind;
        EXPECT_TRUE(viewer.opened.isEmpty()) << kind;
        EXPECT_TRUE(QDir(logDir.path()).entryList({"*.pdf"}).isEmpty()) << kind;
        EXPECT_TRUE(sheetWindows().isEmpty()) << kind;
        // Each pass restores a good serial number so that the next fault is the only one in
        // effect.
        meter.setFaultFor("R 34", Fault::None);
        meter.setValue("R 34", "31C-04127");
    }
    // A serial number that comes late is still the meter's.
    meter.setFaultFor("R 34", Fault::Late);
    w.Command_certificate->click();
    EXPECT_EQ(viewer.opened, QStringList{pdfIn(logDir.path())});
    EXPECT_TRUE(pdfText(pdfIn(logDir.path())).contains("Ann Lee"));
}

TEST_F(CertificateTest, ASerialNumberWithAControlCharacterFindsTheRecordTheRunWrote) {
    // The literal is split because \x01 would otherwise take the digits after it as part of one
    // hex escape.
    for (const char* serial : {"31C\t04127",
                               "31C\x01"
                               "04127"}) {
        meter.setValue("R 34", serial);
        Form_Zero_check& w = verified();
        w.Command_certificate->click();
        ASSERT_EQ(viewer.opened.size(), 1) << serial;
        const QString pdf = viewer.opened.first();
        // Both TAB and \x01 become an underscore in the file name, while the record is still
        // matched by the serial as the run wrote it.
        EXPECT_EQ(pdf, logDir.filePath("31C_04127_Verimo_Cert.pdf"));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains("14:05:09")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ann Lee"));
        viewer.opened.clear();
        delete form.data();
        // The window is deleted and the log removed, so each pass writes and reads a log of its
        // own.
        QFile::remove(Globals::flags().VerificationLogPath);
    }
}

TEST_F(CertificateTest, APdfThatNoProgramCanShowIsNamedToTheUser) {
    Form_Zero_check& w = verified();
    // The viewer reports that nothing could be started; the PDF is still written and the user is
    // told its path.
    viewer.starts = false;
    const QString pdf = pdfIn(logDir.path());
    ScriptedPrompts prompts;
    prompts.answerMessage("The PDF file was written to " + pdf +
                          ", but no program could be started to show it.");
    w.Command_certificate->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(pdfText(pdf).contains("Ann Lee"));
    EXPECT_TRUE(sheetWindows().isEmpty());
}

// The zero-interval timer clicks again each time the first click's handler processes events while
// it waits, and those clicks must be ignored.
TEST_F(CertificateTest, AClickOnViewCertificateWhileTheCertificateIsMadeIsIgnored) {
    Form_Zero_check& w = verified();
    int clicksDuringRun = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        ++clicksDuringRun;
        w.Command_certificate->click();
    });
    again.start(0);
    w.Command_certificate->click();
    again.stop();
    EXPECT_GT(clicksDuringRun, 0);
    EXPECT_EQ(viewer.opened, QStringList{pdfIn(logDir.path())});
    const std::vector<std::string> s = script();
    // Only one serial number request went out, so no second run started inside the first.
    EXPECT_EQ(std::count(s.begin(), s.end(), "R 034"), 1);
    // Once the run ends the button works again and a second PDF is opened.
    w.Command_certificate->click();
    EXPECT_EQ(viewer.opened.size(), 2);
}

TEST_F(CertificateTest, ABareLogFileNamePutsThePdfInTheFolderTheLogIsWrittenTo) {
    // With a bare log name, the relative path resolves against the log folder, and the PDF must be
    // named by its full path there.
    QDir::setCurrent(logDir.path());
    useLog("Verimo_log.txt");
    VerificationCertificate::Command_validation_log_Click();
    EXPECT_EQ(viewer.opened, QStringList{pdfIn(logDir.path())});
    EXPECT_TRUE(QFile::exists(pdfIn(logDir.path())));
}

TEST_F(CertificateTest, AMissingTemplateOrAWrongSheetPasswordIsReported) {
    // An empty template folder leaves no template to find.
    QTemporaryDir empty;
    Reports::SetReportTemplateFolder(empty.path());
    {
        ScriptedPrompts prompts;
        prompts.answerMessage("Error while creating Verimo certificate: ");
        VerificationCertificate::Command_validation_log_Click();
    }
    Reports::SetReportTemplateFolder({});
    // A wrong worksheet password must fail the same way as a missing template.
    SettingsStore::set("Access", "WorksheetPassword", "not the password");
    {
        ScriptedPrompts prompts;
        prompts.answerMessage("Error while creating Verimo certificate: ");
        VerificationCertificate::Command_validation_log_Click();
    }
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(sheetWindows().isEmpty());
}

TEST_F(CertificateTest, AnEarlierPdfThatCannotBeReplacedIsLeftAlone) {
    // A folder in the place of the PDF cannot be removed, as an open file cannot on other systems.
    const QString pdf = pdfIn(logDir.path());
    // A folder with content cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(pdf + "/inside"));
    ScriptedPrompts prompts;
    prompts.answerMessage("Certificate file is currently open, please close to overwrite it.");
    VerificationCertificate::Command_validation_log_Click();
    EXPECT_TRUE(QDir(pdf + "/inside").exists());
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(sheetWindows().isEmpty());
}

TEST_F(CertificateTest, AFailedExportOffersTheFilledCertificate) {
    // The log's folder does not exist, so the export of the PDF beside it fails.
    useLog(logDir.filePath("missing/Verimo_log.txt"));
    {
        ScriptedPrompts prompts;
        // Answering No shows nothing further.
        prompts.answerMessage("Error Detected in trying to created PDF, Do you want to view as Excel?",
                              Prompts::Answer::No);
        VerificationCertificate::Command_validation_log_Click();
        EXPECT_TRUE(sheetWindows().isEmpty());
    }
    ScriptedPrompts prompts;
    // Answering Yes opens the filled sheet in a spreadsheet window.
    prompts.answerMessage("Error Detected in trying to created PDF", Prompts::Answer::Yes);
    VerificationCertificate::Command_validation_log_Click();
    ASSERT_EQ(sheetWindows().size(), 1);
    const Spreadsheet::WorksheetPtr sheet = sheetWindows().first()->model()->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(13, 4), "31C-04127");
    EXPECT_EQ(sheet->text(9, 3), "----");
    // The sheet is left unprotected for the user to view and edit.
    EXPECT_FALSE(sheet->isProtected());
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST_F(CertificateTest, EveryGasAndEverySettingShowsWholeOnALineOfItsOwn) {
    CurrentUnits& u = Timer_wait::units();
    u.CurrentTempUnit = "Deg C";
    u.CurrentPressureUnit = "mmHG";
    u.CurrentSizeUnit = "In";
    u.CurrentFlowUnit = "MMSCFM";
    // Wide values of every sign and size test how the settings column fits its widest text.
    for (auto [key, value] : {std::pair{"R 37", "-9876.5"},
                              {"R 35", "9876.54"},
                              {"R 32", "123.456"},
                              {"R 26", "-9876"},
                              {"R 25", "98765"},
                              {"R 29", "98765.43"}})
        meter.setValue(key, value);
    // Every gas register is set to 100, so every gas in a mix shows "100%".
    for (int reg = 496; reg <= 515; ++reg) meter.setValue("R " + std::to_string(reg), "100");
    const ReportGasTables& gases = ReportGases::tables();
    // Each mix pairs the value written to R 28 with its label and with the rows of the gas list it
    // shows.
    const std::tuple<const char*, const char*, std::vector<int>> mixes[] = {
        {"4", "Natural Gas(Mix)", gases.NaturalGasMixRows},
        {"250", "Digester Mix", gases.DigesterMixRows},
        {"251", "O&G Mix", gases.OilGasMixRows},
    };
    Form_Zero_check& w = verified();
    for (const auto& [selection, label, rows] : mixes) {
        meter.setValue("R 28", selection);
        w.Command_certificate->click();
        const std::vector<PdfWord> words = pdfWords(pdfIn(logDir.path()));
        ASSERT_FALSE(words.empty()) << selection;
        // No two words may overlap in any mix.
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = i + 1; j < words.size(); ++j)
                EXPECT_FALSE(words[i].box.intersects(words[j].box))
                    << selection << ": " << words[i].text.toStdString() << " over "
                    << words[j].text.toStdString();
        // The topmost word of this text below `below`.
        const auto find = [&](const QString& text, double below = -1) {
            const PdfWord* found = nullptr;
            for (const PdfWord& word : words)
                if (word.text == text && word.box.top() > below &&
                    (!found || word.box.top() < found->box.top()))
                    found = &word;
            if (found) return found->box;
            ADD_FAILURE() << selection << ": no " << text.toStdString() << " below " << below;
            return QRectF();
        };
        // Each gas in the list's order on a line below the one before, with its percentage beside it.
        const QRectF select = find("Select:");
        // The slack of 0.01 finds the "Gas" on the same line as "Select:" rather than one below
        // it.
        const QRectF gasSelect = find("Gas", select.top() - 0.01);
        double below = gasSelect.bottom();
        QRectF lastPercent;
        for (int index : rows) {
            // The same slack lets a gas name start exactly at the bottom of the name before it.
            const QRectF name = find(gases.ReportGasList[std::size_t(index)].GasName, below - 0.01);
            const QRectF percent = find("100%", below - 0.01);
            EXPECT_GE(name.top(), below) << selection << " " << index;
            // The percentage must sit on the name's line: the centres are less than half the
            // name's height apart.
            EXPECT_LT(std::abs(percent.center().y() - name.center().y()), name.height() / 2) << index;
            below = name.bottom();
            lastPercent = percent;
        }
        // The settings end before the gas column, the mix's name before the sheet's right edge.
        for (const char* last : {"In", "mmHG", "MMSCFM"})
            for (const PdfWord& word : words) {
                if (word.text == last) {
                    EXPECT_LT(word.box.right(), gasSelect.left()) << selection << " " << last;
                }
            }
        // The last word of each label, for example "Gas(Mix)" for "Natural Gas(Mix)" and "Mix" for
        // "Digester Mix", must not reach past the last percentage's right edge by more than half a
        // point.
        const QString lastOfLabel = QString(label).section(u' ', -1);
        EXPECT_LE(find(lastOfLabel).right(), lastPercent.right() + 0.5) << selection;
    }
}

// What was typed into the window's three free boxes shows whole inside the
// page: wrapped in its field, and smaller when it needs more lines than the
// field has, even without a blank to wrap at.
TEST_F(CertificateTest, TypedTextsOfAnyLengthShowWholeInsideThePage) {
    struct Typed {
        QString performedBy, meterTag, comments;
    };
    // The first case wraps at blanks; the second has no blank to wrap at and is long enough to
    // force smaller text.
    const Typed cases[] = {
        {"Maximilian Alexander Hohenberg-Castellanos, Field Service",
         "FT-1001-NORTH-PLANT-LINE-7-UPSTREAM-HEADER",
         "Sensor cleaned and inspected before the run; flow held at zero for ten minutes, reading steady at "
         "the end."},
        {QString(300, u'N'), QString(300, u'M'), QString(2000, u'W')},
    };
    for (const Typed& typed : cases) {
        Form_Zero_check& w = verified();
        w.Text_performed_by->setText(typed.performedBy);
        w.Text_meter_tag->setText(typed.meterTag);
        w.Text_comments->setText(typed.comments);
        // A second run records the typed texts, so the last record holds them.
        w.Zero_Check_Verify();
        w.Command_certificate->click();
        const QString pdf = pdfIn(logDir.path());
        // In the order drawn, so that a field's lines follow one another.
        const QString text = pdfDrawnText(pdf).remove(QRegularExpression("\\s"));
        for (const QString& field : {typed.performedBy, typed.meterTag, typed.comments})
            EXPECT_TRUE(text.contains(QString(field).remove(u' '))) << field.toStdString();

        const std::vector<PdfWord> words = pdfWords(pdf);
        ASSERT_FALSE(words.empty());
        const auto labelBox = [&](const QString& label) {
            for (const PdfWord& word : words)
                if (word.text == label) return word.box;
            ADD_FAILURE() << "no " << label.toStdString();
            return QRectF();
        };
        // Each field's words lie right of its label, in the band from the
        // label before it to the label after it, inside the page's margins.
        const double pageRight = 595.28 - 36;
        // Each tuple is the typed text, the label above its own, its own label, and the label
        // below it.
        const std::tuple<QString, QString, QString, QString> fields[] = {
            {typed.meterTag, "Temperature:", "Tag:", "Performed"},
            {typed.performedBy, "Tag:", "By:", "Comments:"},
            {typed.comments, "By:", "Comments:", "Settings"},
        };
        for (const auto& [field, before, label, after] : fields) {
            const QRectF band(QPointF(labelBox(label).right(), labelBox(before).bottom()),
                              QPointF(pageRight, labelBox(after).top()));
            for (const PdfWord& word : words) {
                // Words under four characters, or words that are not part of the field, are
                // skipped because they could belong to other text; so are words above the band's
                // top.
                if (word.text.size() < 4 || !field.contains(word.text) || word.box.top() < band.top())
                    continue;
                EXPECT_TRUE(band.contains(word.box)) << word.text.toStdString();
            }
        }
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = i + 1; j < words.size(); ++j)
                EXPECT_FALSE(words[i].box.intersects(words[j].box))
                    << words[i].text.toStdString() << " over " << words[j].text.toStdString();
    }
}
