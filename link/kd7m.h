#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/serial_port.h"

// The meter command protocol: the checked exchange and the raw send and wait.
namespace KD7M {

// The controls of the main window that the link works through.
struct LinkControls {
    QPointer<SerialPort> mainPort;      // Form_main.MSComm1
    QPointer<QTimer> replyTimer;        // Form_main.Timer1, the 100 ms reply time-out
    QPointer<QTimer> delayTimer;        // Form_main.Timer_wait, the delay of every pause
    QPointer<QLineEdit> commErrorText;  // Form_main.Text_comm_error
};

// Binding the controls opens the link for a run (again, after CloseLink).
void bindControls(const LinkControls& controls);
const LinkControls& controls();

// True while an exchange waits for the meter (a checked exchange from its busy
// guard to its end, or a raw WaitForReply). A handler run by a timer that
// finds the link busy runs inside that wait: it skips its turn (and catches its
// due times up next time) instead of starting an exchange of its own. Clicks
// and keys need no such test: they are held until the exchange ends.
bool LinkBusy();

// The main window's unload: closes the meter's port for the rest of the run.
// A handler still waiting on the stack then ends at once: nothing is written,
// the port is never reopened, exchanges fail and pauses return.
void CloseLink();
bool LinkClosed();

// The checked exchange: one at a time, up to four attempts, the reply must echo
// the request's letter and register. `command` ends in a carriage return and
// carries no checksum. True with the reply cut before its carriage return;
// false with the reply "".
bool SendCommand(const QString& command, QString& reply);
// SendCommand followed by two 100 ms pauses: the call for writes and actions.
bool SendCommandAndPause(const QString& command, QString& reply);

// The raw pair: no busy guard, no echo test, no retries.
void TransmitCommand(const QString& command);
bool WaitForReply(QString& reply);
// One more WaitForReply on the request already sent, after the reply that ended
// the last wait was not the one awaited (a late answer the meter still owed):
// the reply timer starts anew and what the port holds is kept.
bool WaitForAnotherReply(QString& reply);

bool IsReplyChecksumValid(const QString& reply);
QString ComputeChecksum(const QString& text);

// The receive event of a serial-port control: collects characters into the
// link state until a reply is complete.
void CollectReply(SerialPort& port);

// The reply time-out's tick.
void OnReplyTimeout();

}  // namespace KD7M
