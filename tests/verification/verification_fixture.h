#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>

#include "link/globals_state.h"
#include "main_window/report_gases.h"
#include "platform/settings_store.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "tests/support/meter_link_fixture.h"
#include "verification/form_zero_check.h"

// The text of a PDF file as pdftotext lays it out; empty when it fails.
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Stands for the PDF viewer: records what it was asked to show.
class RecordingViewer : public Spreadsheet::PdfOpener {
  public:
    RecordingViewer() { install(this); }
    ~RecordingViewer() override { install(nullptr); }
    bool open(const QString& path) override {
        opened << path;
        return starts;
    }
    bool starts = true;  // false: no viewer program could be started
    QStringList opened;
};

// The verification window against the emulated meter, with its log in a
// temporary folder and meter values that hold still.
class VerificationTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        MeterLinkTest::SetUp();
        ReportGases::rebuild();
        for (auto [key, value] : {std::pair{"R 12", "71.62"}, {"R 106", "0"}, {"R 248", "0"}})
            meter.setValue(key, value);
        useLog(logDir.filePath("Verimo_log.txt"));
    }

    void TearDown() override {
        if (form) {
            form->hide();
            delete form.data();
        }
        MeterLinkTest::TearDown();
    }

    void useLog(const QString& path) {
        SettingsStore::set("Korvo", "Filename", path);
        Globals::flags().VerificationLogPath = path;
    }

    // A fresh window, loaded as the Verimo button loads it.
    Form_Zero_check& openWindow() {
        form = new Form_Zero_check(mainWindow.get());
        form->now = [] { return QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)); };
        form->Form_Load();
        meter.clearRequests();
        return *form;
    }

    // Runs `during` once, from the event loop, as soon as the run's poll has
    // shown its progress, while the run waits for the meter.
    void whilePolling(std::function<void()> during) {
        auto* watch = new QTimer(form);
        QObject::connect(watch, &QTimer::timeout, watch, [this, watch, during = std::move(during)] {
            if (!form || !form->Command_verify->text().startsWith("  Verifying")) return;
            watch->stop();
            watch->deleteLater();
            during();
        });
        watch->start(10);
    }

    // The requests as the meter got them, without carriage return and checksum.
    std::vector<std::string> script() const {
        std::vector<std::string> lines;
        for (const auto& r : meter.requests()) lines.push_back(r.raw.substr(0, r.raw.find('\r')));
        return lines;
    }

    // A decimal text as the window shows it under the running locale.
    static QString shown(QString text) { return text.replace(".", QLocale().decimalPoint()); }

    QTemporaryDir logDir;
    QPointer<Form_Zero_check> form;
};
