#include "verification/verification_windows.h"

#include <QPointer>

#include "main_window/form_main.h"
#include "verification/form_zero_check.h"

namespace VerificationWindows {

void install(Form_main& mainWindow) {
    QPointer<Form_main> main(&mainWindow);
    mainWindow.openers.verification = [main] {
        if (main) Form_Zero_check::showWindow(main);
    };
}

}  // namespace VerificationWindows
