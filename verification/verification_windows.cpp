/*
 * Fills the main window's opener slots. The verification opener holds a guarded pointer and does
 * nothing once the main window is gone.
 */
#include "verification/verification_windows.h"

#include <QPointer>

#include "main_window/form_main.h"
#include "verification/form_zero_check.h"
#include "verification/verification_certificate.h"

namespace VerificationWindows {

void install(Form_main& mainWindow) {
    QPointer<Form_main> main(&mainWindow);
    mainWindow.openers.verification = [main] {
        if (main) Form_Zero_check::showWindow(main);
    };
    mainWindow.openers.certificate = [] { VerificationCertificate::Command_validation_log_Click(); };
}

}  // namespace VerificationWindows
