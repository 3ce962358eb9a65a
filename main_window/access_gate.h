#pragma once

#include <QString>

// The password login of the guarded buttons: asked once per run, the first
// time a guarded button is pressed, and remembered after a granted login.
namespace AccessGate {

// The access level read after the last login.
int& LoginAccessLevel();

// Asks for the password when none is stored, logs in with it and reads the
// access level. True when the meter grants a level above 0.
bool EnterAndCheckPassword();

// The gate at the start of every guarded button: true to go on.
bool passes();

// True while no password is stored ("" at start, "-" after a failed login).
bool noPasswordStored();

}  // namespace AccessGate
