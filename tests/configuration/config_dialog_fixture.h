#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "configuration/modeless_dialog.h"
#include "tests/configuration/config_window_fixture.h"
#include "tests/support/retries.h"

// The configuration window open against the emulated meter, with one of its
// dialogs shown from its button.
class ConfigDialogTest : public ConfigWindowTest {
  protected:
    // Clicks the window's button and returns the dialog it shows; the
    // requests are cleared after it. The window's page timer is held from
    // then on, so that the dialog's requests come alone.
    template <class Dialog>
    Dialog* openDialog(QPushButton* form_unit_select1::*button) {
        if (!window && !open()) return nullptr;
        otherWindowsTimers.hold(&window->Timer_page_update);
        (window->*button)->click();
        meter.clearRequests();
        return ModelessDialogs::current<Dialog>();
    }

    // The user's choice of an entry, as the drop-down list delivers it.
    static void choose(QComboBox* selector, int index) {
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }

    // The requests since the last clearRequests(), with repeats after a
    // counted failure folded into the sending they repeat.
    std::vector<std::string> sendings() const { return Retries::folded(sent()); }

    // Puts the meter behind a fixed device name, as a meter's own device name
    // is, so that after an unplug the link's reopening cannot reach another
    // test's pseudo-terminal that took the freed device number.
    void meterBehindFixedName() {
        const std::string path = linkFolder_.filePath("meter").toStdString();
        ASSERT_TRUE(meter.setLinkPath(path));
        settings.mapPort(1, QString::fromStdString(path));
        form->MSComm1.setPortOpen(false);
        ASSERT_TRUE(form->MSComm1.setCommPort(1));
        ASSERT_TRUE(form->MSComm1.setPortOpen(true));
    }

    // Runs the deletions that a closed dialog asked for.
    static void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  private:
    QTemporaryDir linkFolder_;
};
