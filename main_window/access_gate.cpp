#include "main_window/access_gate.h"

#include <exception>

#include "link/app_version_text.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/number_text.h"
#include "main_window/access_codes.h"
#include "platform/prompts.h"

namespace AccessGate {
namespace {

const QString NoPassword = QStringLiteral("-");

int readAccessLevel() {
    QString reply;
    KD7M::SendCommand(QStringLiteral("R 017\r"), reply);
    return static_cast<int>(NumberText::wholeValue(QStringView(reply).mid(5)));
}

bool login() {
    WindowFlags& flags = Globals::flags();
    if (noPasswordStored())
        flags.EnteredPassword = Prompts::maskedInput("Enter Password:", "Meradyn Password Entry");
    if (flags.EnteredPassword.isEmpty()) return false;
    if (AccessCodes::matches(flags.EnteredPassword, AccessCodes::KFactorUnlockCode())) {
        flags.KFactorTableAllowed = true;
        flags.EnteredPassword = AccessCodes::ServiceAccessCode();
    }
    QString reply;
    KD7M::SendCommandAndPause(QStringLiteral("S 024 ") + flags.EnteredPassword + QStringLiteral("\r"), reply);
    if (reply.isEmpty()) {
        Prompts::message("No Answer Detected");
        flags.EnteredPassword = NoPassword;
        return false;
    }
    LoginAccessLevel() = readAccessLevel();
    if (LoginAccessLevel() != 0) return true;
    Prompts::message("Wrong password");
    flags.EnteredPassword = NoPassword;
    return false;
}

}  // namespace

int& LoginAccessLevel() {
    static int level = 0;
    return level;
}

bool noPasswordStored() {
    const QString& entered = Globals::flags().EnteredPassword;
    return entered.isEmpty() || entered == NoPassword;
}

bool EnterAndCheckPassword() {
    try {
        return login();
    } catch (const std::exception& error) {
        Prompts::message(Globals::GetAppVersionText() + QStringLiteral(" has encountered an error: ") +
                         QString::fromLocal8Bit(error.what()));
        return false;
    }
}

bool passes() { return !noPasswordStored() || EnterAndCheckPassword(); }

}  // namespace AccessGate
