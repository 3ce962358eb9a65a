#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "link/meter_units.h"
#include "logger/form_log_recorder.h"
#include "logger/log_recorder_state.h"
#include "logger/logger_keys.h"
#include "platform/settings_store.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/scripted_prompts.h"

// The data logger opened from the main window against the emulated meter,
// with its workbook in a temporary folder. The window's own timers are
// stopped after each step that starts them, so that the test ticks the run on
// the main window's clock itself.
class LoggerTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        LogRecorder::resetState();
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("run.xlsx");
        SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, path);
    }

    void TearDown() override {
        if (logger) {
            logger->Timer_log.stop();
            logger->Timer_save_to_file.stop();
            LogRecorder::state().LoggingOn = false;
            delete logger.data();
        }
        MainWindowTest::TearDown();
    }

    // Exit, and the window gone, so that the next open loads it afresh.
    void closeWindow() {
        if (!logger) return;
        logger->Command_exit_Click();
        delete logger.data();
    }

    // Loads the main window and opens the logger with `registers` selected.
    void open(std::initializer_list<int> registers = {}) {
        if (!form) {
            load();
            holdPolling();
            Timer_wait::ReadMeterUnits();
        }
        logger = LogRecorder::showWindow(*form);
        stopTimers();
        if (registers.size() > 0) select(registers);
    }

    void select(std::initializer_list<int> registers) {
        for (int row = 0; row < logger->lstParms->count(); ++row) {
            QListWidgetItem* entry = logger->lstParms->item(row);
            const int reg = entry->data(Qt::UserRole).toInt();
            entry->setSelected(std::find(registers.begin(), registers.end(), reg) != registers.end());
        }
    }

    void setSampleTime(int hours, int minutes, int seconds) {
        logger->Combo_hr->setCurrentIndex(hours);
        logger->Combo_hr_Click();
        logger->Combo_min->setCurrentIndex(minutes);
        logger->Combo_min_Click();
        logger->Combo_sec->setCurrentIndex(seconds);
        logger->Combo_sec_Click();
    }

    void stopTimers() {
        logger->tmrUpdateGrid.stop();
        logger->Timer_log.stop();
        logger->Timer_save_to_file.stop();
    }

    void refreshGrid() { logger->tmrUpdateGrid_Timer(); }

    // Start (or Stop): the button's click, then the timers it started stopped.
    void clickStartStop() {
        logger->btnDataLogEnable_Click();
        if (logger) stopTimers();
    }

    // One second of the run: the clock moves on and the log timer ticks.
    void second(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock = clock.addSecs(1);
            logger->Timer_log_Timer();
        }
    }

    // One turn of the save timer, and the message that a failed save then shows.
    void saveTurn() {
        logger->Timer_save_to_file_Timer();
        QCoreApplication::sendPostedEvents(logger, QEvent::MetaCall);
    }

    // The workbook as openpyxl reads it.
    QJsonObject readBack(const QString& file) const {
        QProcess python;
        // The system's interpreter, which has the packages that set-up installs.
        const QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        python.start(interpreter, {QStringLiteral(KD7M_LOG_READER_SCRIPT), file});
        EXPECT_TRUE(python.waitForFinished(120000));
        const QByteArray out = python.readAllStandardOutput();
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out).object();
    }

    // Every prompt of a test is scripted here; one nobody expected fails the test.
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    QString path;
    QPointer<Form_log_recorder> logger;
};
