#pragma once

#include <QString>

// The pause that all waiting in the program uses, and small helpers of the link.
namespace Timer_wait {

// Waits the given time on the main window's shared delay timer, yielding. A
// pause begun while another waits restarts the timer with its own interval;
// both end at its next tick.
void WaitMs(int milliseconds);

// Makes a read of the meter's port return every waiting character.
void ResetInputLen();

// Cuts the text before its first carriage return; a text without one stays.
void TrimAtCR(QString& text);

// The delay timer's tick.
void OnDelayTimer();

}  // namespace Timer_wait
