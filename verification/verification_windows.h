#pragma once

class Form_main;

namespace VerificationWindows {

// Puts the verification window behind the main window's Verimo button (which
// runs the access gate first) and the certificate behind its hidden
// certificate button, which the verification window presses.
void install(Form_main& mainWindow);

}  // namespace VerificationWindows
