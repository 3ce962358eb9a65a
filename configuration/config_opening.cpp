/*
 * Opens the configuration window from the main window, keeping at most one loaded at a time. open
 * checks the meter model, then matches the entered password against the service and report codes.
 * It reuses the loaded window or creates and loads a new one, then shows and activates it. The
 * K-factor controls are revealed only for either code. A static QPointer tracks the window and
 * becomes null once the window is destroyed.
 */
#include "configuration/config_opening.h"

#include <QPointer>

#include "configuration/form_unit_select1.h"
#include "link/globals_state.h"
#include "link/software_version.h"
#include "main_window/access_codes.h"
#include "main_window/form_main.h"
#include "platform/prompts.h"

namespace ConfigWindow {
namespace {

QPointer<form_unit_select1>& loaded() {
    static QPointer<form_unit_select1> window;
    return window;
}

bool meterModelServed() {
    // Each look reads the version register once, as the model check has always done.
    const bool q32x = KD7M::MeterVersionContains(QStringLiteral("Q32x"));
    const bool q31x = KD7M::MeterVersionContains(QStringLiteral("Q31x"));
    return q32x || q31x;
}

}  // namespace

form_unit_select1* current() {
    form_unit_select1* window = loaded();
    // A window that still exists but is marked unloaded counts as none, so open builds a fresh
    // one.
    return window && !window->isUnloaded() ? window : nullptr;
}

void open(Form_main& main) {
    if (!meterModelServed()) {
        Prompts::message(QStringLiteral("Meter is not model ") + "Q31x/Q32x" +
                             ". Please visit the Tamrik website to download the correct Meradyn software.",
                         Prompts::Buttons::Ok, Prompts::Icon::Critical);
        return;
    }
    const QString& entered = Globals::flags().EnteredPassword;
    const bool service = AccessCodes::matches(entered, AccessCodes::ServiceAccessCode());
    const bool report = AccessCodes::matches(entered, AccessCodes::ReportAccessCode());
    // Only the service code changes the button caption.
    if (service) main.Command_cfg->setText(QStringLiteral("Please Wait"));

    QPointer<form_unit_select1> window = current();
    if (!window) {
        window = new form_unit_select1(&main);
        loaded() = window;
        window->Form_Load();
    }
    // These QPointer checks catch a window deleted during Form_Load, show or Form_Activate.
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
    if (window) window->Form_Activate();
    if (window && (service || report)) {
        window->Label_kfact->setVisible(true);
        window->Text_kfact->setVisible(true);
    }
}

void install(Form_main& main) {
    // The lambda holds `main` by reference, so the main window must outlive its opener.
    main.openers.configuration = [&main] { open(main); };
}

}  // namespace ConfigWindow
