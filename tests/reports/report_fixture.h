#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "link/meter_units.h"
#include "link/startup_tables.h"
#include "main_window/report_gases.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/sheet_window.h"
#include "platform/spreadsheet/worksheet.h"
#include "reports/report_engine.h"
#include "tests/support/meter_link_fixture.h"
#include "tests/support/retries.h"
#include "tests/support/scripted_prompts.h"

// Stands for the PDF viewer: records what it was asked to show and keeps the
// sheet that the visible spreadsheet window showed at that moment, so that a
// test can read the report's cells after the run has ended.
class CapturingViewer : public Spreadsheet::PdfOpener {
  public:
    CapturingViewer() { install(this); }
    ~CapturingViewer() override { install(nullptr); }
    bool open(const QString& path) override {
        opened << path;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Spreadsheet::SheetWindow*>(w);
                window && window->isVisible() && !window->isReleased())
                sheet = window->model()->sheet();
        // Styles are the workbook's, which closes with the run: the header's date cell is kept now.
        if (sheet) dateCellStyle = sheet->style(10, 4);
        return starts;
    }
    QString text(const QString& cell) const {
        auto rect = Spreadsheet::parseReference(cell);
        return sheet && rect ? sheet->text(rect->firstRow + 1, rect->firstColumn + 1) : QString();
    }
    bool starts = true;  // false: no viewer program could be started
    QStringList opened;
    Spreadsheet::WorksheetPtr sheet;
    Spreadsheet::CellStyle dateCellStyle;
};

// The main window's link to the emulated meter with the tables and units the
// reports read, a home folder of the test's own (the PDFs land in its
// Documents folder) and polling switched on as the running program has it.
class ReportTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        MeterLinkTest::SetUp();
        Globals::resetTables();
        Globals::InitTables();
        ReportGases::rebuild();
        Timer_wait::resetUnits();
        CurrentUnits& u = Timer_wait::units();
        u.CurrentFlowUnit = "SCFM";
        u.CurrentTotalUnit = "SCF";
        u.CurrentTempUnit = "Deg F";
        u.CurrentPressureUnit = "Psia";
        u.CurrentSizeUnit = "Inch";
        Globals::flags().MeterSoftwareVersion = " Q32x V6.10";
        mainWindow->now = [] { return QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)); };
        link().LivePollingEnabled = true;
    }

    void TearDown() override {
        // The user closes what a failed run left on the screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Spreadsheet::SheetWindow*>(w)) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeterLinkTest::TearDown();
        Reports::SetReportTemplateFolder({});
        qputenv("HOME", oldHome_);
        if (oldConfig_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    QString pdfPath(const QString& baseName) const { return home.filePath("Documents/" + baseName + ".pdf"); }

    static QString pdfText(const QString& path) {
        QProcess process;
        process.start("pdftotext", {"-layout", path, "-"});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The requests that begin with the prefix, as sent (carriage return and checksum cut off).
    std::vector<std::string> requestsStartingWith(const std::string& prefix) const {
        return startingWith(received(), prefix);
    }

    // The same with each retry of the link folded into the sending it repeats.
    std::vector<std::string> sendingsStartingWith(const std::string& prefix) const {
        return startingWith(Retries::folded(received()), prefix);
    }

    // Looks at the polling switch whenever the events run while an exchange holds the link.
    void watchPollingDuringExchanges() {
        QObject::connect(&pollWatch_, &QTimer::timeout, [this] {
            if (!link().CommandBusy) return;
            ++busySeen_;
            if (link().LivePollingEnabled) pollingWhileBusy_ = true;
        });
        pollWatch_.start(1);
    }
    bool pollingWasOnDuringAnExchange() const { return pollingWhileBusy_; }
    int exchangesWatched() const { return busySeen_; }

    QTemporaryDir home;
    CapturingViewer viewer;

  private:
    static std::vector<std::string> startingWith(const std::vector<std::string>& requests,
                                                 const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& raw : requests)
            if (raw.rfind(prefix, 0) == 0) found.push_back(raw.substr(0, raw.find('\r')));
        return found;
    }

    QByteArray oldHome_;
    QByteArray oldConfig_;
    QTimer pollWatch_;
    int busySeen_ = 0;
    bool pollingWhileBusy_ = false;
};
