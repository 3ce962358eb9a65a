#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <string>
#include <vector>

#include "configuration/config_opening.h"
#include "configuration/form_unit_select1.h"
#include "link/gas_table.h"
#include "link/link_state.h"
#include "platform/event_wait.h"
#include "platform/prompts.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/unexpected_prompts.h"

// The main window against the emulated meter with its Configure button wired
// to the configuration window, logged in with an ordinary password. Values
// that hold still replace the emulator's swinging ones.
class ConfigWindowTest : public MainWindowTest {
  protected:
    // On a busy machine every attempt of the model check's read can miss its
    // time-out, and the program says that the meter is of another model. A
    // person closes the message and clicks Configure again. A test that
    // scripts its own prompts gets the message as it comes.
    class ModelCheckMissed : public PromptsInFront {
      public:
        bool closed = false;

        Prompts::Answer message(const Prompts::Message& m) override {
            if (!testScriptsPrompts() && m.text.startsWith("Meter is not model") &&
                KD7M::linkState().CommErrorCount > failedWaits_) {
                closed = true;
                return Prompts::Answer::Ok;
            }
            return next().message(m);
        }

      private:
        int failedWaits_ = KD7M::linkState().CommErrorCount;
    };

    static constexpr const char* OrdinaryPassword = "4321";

    void SetUp() override {
        MainWindowTest::SetUp();
        lastGasEntry() = {};
        KD7M::resetGasTable();
        for (auto [key, value] : {std::pair{"R 17", "2"},
                                  {"R 7", "212.6"},
                                  {"R 67", "1012.3"},
                                  {"R 234", "1.5"},
                                  {"R 496", "60.0"},
                                  {"R 497", "40.0"},
                                  {"R 498", "0"}})
            meter.setValue(key, value);
        load();
        holdPolling();
        ConfigWindow::install(*form);
    }

    void TearDown() override {
        window.clear();
        MainWindowTest::TearDown();
    }

    // Clicks Configure with `password` already entered; the page timer is
    // then stopped so that the test alone decides what is read.
    form_unit_select1* open(const QString& password = OrdinaryPassword) {
        Globals::flags().EnteredPassword = password;
        for (int click = 0; click < 3; ++click) {
            ModelCheckMissed missed;
            form->Command_cfg->click();
            if (!missed.closed) break;
        }
        window = ConfigWindow::current();
        if (window) window->Timer_page_update.stop();
        meter.clearRequests();
        return window;
    }

    // The requests since the last clearRequests(), cut at their carriage
    // return, with each retry of the link folded into the sending it repeats.
    std::vector<std::string> sent() const {
        std::vector<std::string> lines;
        for (const auto& r : meter.requests()) lines.push_back(r.raw.substr(0, r.raw.find('\r') + 1));
        return Retries::folded(lines);
    }

    std::vector<std::string> writes() const {
        std::vector<std::string> lines;
        for (const std::string& line : sent())
            if (line.rfind("S ", 0) == 0) lines.push_back(line);
        return lines;
    }

    // Yields until the window has gone, for at most a few seconds.
    bool waitUntilUnloaded() {
        QPointer<form_unit_select1> watched = window;
        EventWait::yieldWhile([&watched] { return watched && !watched->isUnloaded(); }, 1000000, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }

    static QString point() { return QLocale().decimalPoint(); }
    // A number text as the window shows it: "12.5" with the regional separator.
    static QString shown(const QString& text) { return QString(text).replace(".", point()); }

    QPointer<form_unit_select1> window;
};
