/*
 * Logs in to the meter with a typed or remembered password and keeps the granted access level.
 * passes lets a guarded button go on at once while a password is stored. Otherwise it asks for
 * one, swaps the unlock code for the service code, checks that the login request fits one frame,
 * sends it and reads the access level. Any failure stores the "-" marker so the next press asks
 * again, and an exception becomes a message box.
 */
#include "main_window/access_gate.h"

#include <exception>

#include "link/app_version_text.h"
#include "link/frame_checks.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/register_reads.h"
#include "link/shared_registers.h"
#include "main_window/access_codes.h"
#include "platform/prompts.h"

namespace AccessGate {
namespace {

const QString NoPassword = QStringLiteral("-");
const QString LoginPrefix = QStringLiteral("S 024 ");

// A level the meter cannot have (no reply, or beyond an int) is no grant.
int readAccessLevel() {
    return Timer_wait::ReadWholeNumber(MeterRegisters::readRequestPadded(MeterRegisters::AccessLevel))
        .value_or(0);
}

// The login must reach the meter as one request of the frame's length, so a
// password with a control character, a character outside ASCII or too many
// characters is refused before anything is sent.
bool sendable(const QString& request) {
    int reg = 0;
    return FrameChecks::IsRequestShapeValid(request, reg);
}

QString unsendableMessage() {
    // The frame length less the six prefix characters and the closing carriage return; with a
    // frame length of 40 this allows 33 characters.
    const int longest = FrameChecks::MaxFrameLength - int(LoginPrefix.size()) - 1;
    return QStringLiteral(
               "This password cannot be sent to the meter. A password holds at most %1 "
               "characters, printable ASCII only (no accented letters, tabs or line breaks).")
        .arg(longest);
}

bool login() {
    WindowFlags& flags = Globals::flags();
    // A password kept from an earlier granted login is sent again without asking.
    if (noPasswordStored())
        flags.EnteredPassword = Prompts::maskedInput("Enter Password:", "Meradyn Password Entry");
    if (flags.EnteredPassword.isEmpty()) return false;
    // The unlock code itself is never sent: it allows the K-factor table, and the service code
    // goes to the meter in its place.
    if (AccessCodes::matches(flags.EnteredPassword, AccessCodes::KFactorUnlockCode())) {
        flags.KFactorTableAllowed = true;
        flags.EnteredPassword = AccessCodes::ServiceAccessCode();
    }
    const QString request = LoginPrefix + flags.EnteredPassword + QStringLiteral("\r");
    if (!sendable(request)) {
        Prompts::message(unsendableMessage());
        // The marker makes noPasswordStored true again, so the next guarded press asks anew.
        flags.EnteredPassword = NoPassword;
        return false;
    }
    QString reply;
    KD7M::SendCommandAndPause(request, reply);
    if (reply.isEmpty()) {
        Prompts::message("No Answer Detected");
        flags.EnteredPassword = NoPassword;
        return false;
    }
    // The level is kept for later reads through LoginAccessLevel; 0, or no reply to the read,
    // means the meter refused.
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

// A stored password skips the login entirely; the meter is asked only when none is stored.
bool passes() { return !noPasswordStored() || EnterAndCheckPassword(); }

}  // namespace AccessGate
