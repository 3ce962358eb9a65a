#include "link/kd7m.h"

#include <QPalette>
#include <chrono>
#include <optional>

#include "link/comm_trace.h"
#include "link/frame_checks.h"
#include "link/link_state.h"
#include "link/timer_wait.h"
#include "platform/event_wait.h"
#include "platform/wait_deadline.h"

namespace KD7M {
namespace {

constexpr int ReplyTimeoutMs = 100;
constexpr int Attempts = 4;
constexpr int RetryPauseMs = 10;
constexpr long BusyGuardYields = 200000;
// The yields of the busy guard block until an event comes, so the count alone
// could stand still; the guard also ends after this much wall time.
constexpr int BusyGuardMs = 2000;

LinkControls& boundControls() {
    static LinkControls bound;
    return bound;
}

int exchangesWaiting = 0;
bool linkClosed = false;

// Stale input is what the meter sends that no wait took as its reply: the
// rest of a late or broken answer, characters after a reply. A send drops it
// first, but only where it can be: right after a reply came whole and sound
// nothing can be waiting (the read that completed it took all there was, and
// what came with it would have failed the checksum), so that send skips the
// two system calls of the flush.
struct InputState {
    bool lastWaitClean = false;  // the last wait ended with a sound reply
    bool strayInput = false;     // characters came while no reply was awaited
    bool replyExpected = false;  // a request is out and its reply not complete yet
    int portOpenings = -1;       // the port's open count at the last send
    std::optional<std::chrono::steady_clock::time_point> lastFailedWait;
};
InputState input;

// After a failed wait every send flushes for a while: the late answer to the
// failed request may come right after the reply of the next one, in the gap
// before the following send where no receive event runs.
constexpr std::chrono::milliseconds LateAnswerWindow{1000};

bool lateAnswerPossible() {
    if (!input.lastFailedWait) return false;
    if (std::chrono::steady_clock::now() - *input.lastFailedWait < LateAnswerWindow) return true;
    input.lastFailedWait.reset();
    return false;
}

bool staleInputPossible(const SerialPort& port) {
    return !input.lastWaitClean || input.strayInput || port.openCount() != input.portOpenings ||
           port.inBufferCount() > 0 || lateAnswerPossible();
}

// One exchange's wait: what the user does meanwhile is held until it ends,
// and timer handlers can tell that the link is busy.
class ExchangeScope {
  public:
    ExchangeScope() { ++exchangesWaiting; }
    ~ExchangeScope() { --exchangesWaiting; }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

  private:
    EventWait::InputHold hold_;
};

unsigned checksumOf(QStringView text) {
    unsigned x = 0;
    for (QChar c : text) {
        x ^= c.unicode() & 0xff;
        if (c == u'\r') break;
    }
    return x;
}

QChar highDigit(unsigned sum) { return QLatin1Char("0123456789ABCDEF"[(sum / 16) & 0xf]); }
QChar lowDigit(unsigned sum) { return QLatin1Char("0123456789ABCDEF"[sum % 16]); }

QByteArray bytesOf(const QString& text) { return text.toLatin1(); }

// reply = the received text before its first carriage return, written into
// the caller's own buffer where it has one (no allocation per exchange).
void setTextBeforeCR(QString& reply, const QString& received) {
    const QString source = received;  // the caller may pass the received text itself
    const qsizetype cr = source.indexOf(u'\r');
    reply.resize(0);
    reply.append(QStringView(source).left(cr < 0 ? source.size() : cr));
}

void showCommError(const QString& text) {
    QLineEdit* box = boundControls().commErrorText;
    if (!box) return;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
    box->setText(text);
}

// A frame that fails its checksum and does not even begin as an answer: what
// came of a meter that was still writing an earlier answer when a send
// dropped the waiting input. A busy program reacts late, and the start of the
// answer after a failed wait is then dropped by the send that follows it.
bool isLeftOverTail(const LinkState& link) {
    return !link.ChecksumDisabled && !IsReplyChecksumValid(link.LastReply) &&
           !FrameChecks::BeginsLikeReply(link.LastReply);
}

void waitUntilLinkFree() {
    LinkState& link = linkState();
    EventWait::yieldWhile([&link] { return link.CommandBusy; }, BusyGuardYields, BusyGuardMs);
}

WaitDeadline replyDeadline;

void startReplyTimer() {
    if (QTimer* timer = boundControls().replyTimer) replyDeadline.start(*timer, ReplyTimeoutMs);
}

bool attemptExchange(const QString& command, QString& reply) {
    int reg = 0;
    if (!FrameChecks::IsRequestShapeValid(command, reg)) return false;
    linkState().RxBuffer.clear();
    TransmitCommand(command);
    if (!WaitForReply(reply)) return false;
    if (FrameChecks::IsEchoOf(reply, command[0], reg)) return true;
    // A sound reply to another request: the answer to this one may follow.
    input.lastWaitClean = false;
    return false;
}

}  // namespace

void bindControls(const LinkControls& controls) {
    boundControls() = controls;
    linkClosed = false;
    input = InputState();
}
const LinkControls& controls() { return boundControls(); }

bool LinkBusy() { return exchangesWaiting > 0; }

void CloseLink() {
    linkClosed = true;
    if (QTimer* timer = boundControls().replyTimer) timer->stop();
    if (SerialPort* port = boundControls().mainPort) port->setPortOpen(false);
}

bool LinkClosed() { return linkClosed; }

QString ComputeChecksum(const QString& text) {
    const unsigned x = checksumOf(text);
    const QChar digits[] = {highDigit(x), lowDigit(x)};
    return QString(digits, 2);
}

bool IsReplyChecksumValid(const QString& reply) {
    const qsizetype n = reply.size();
    if (n < 5) return false;
    const unsigned x = checksumOf(reply);
    return reply[n - 2] == highDigit(x) && reply[n - 1] == lowDigit(x);
}

void TransmitCommand(const QString& command) {
    LinkControls& c = boundControls();
    startReplyTimer();
    LinkState& link = linkState();
    link.ReplyComplete = false;
    link.RxBuffer.clear();
    link.LastReply.clear();
    SerialPort* port = c.mainPort;
    if (!port || linkClosed) return;
    if (!port->portOpen()) port->setPortOpen(true);
    if (link.ChecksumDisabled || staleInputPossible(*port)) {
        port->input();
        port->setInBufferCount(0);
        input.strayInput = false;
    }
    input.portOpenings = port->openCount();
    input.lastWaitClean = false;
    input.replyExpected = true;
    // A text with a line break or another control character inside would
    // reach the meter as more than one request; it is not written.
    if (!FrameChecks::IsSingleRequestText(command)) return;
    Timer_wait::NoteSentRequest(command);
    if (link.ChecksumDisabled) {
        port->output(bytesOf(command));
        return;
    }
    const unsigned sum = checksumOf(command);
    QString framed;
    framed.reserve(command.size() + 2);
    framed.append(command).append(highDigit(sum)).append(lowDigit(sum));
    port->output(bytesOf(framed));
    Timer_wait::AddCommTrace(Timer_wait::TraceRequest, framed);
}

bool WaitForReply(QString& reply) {
    LinkState& link = linkState();
    link.ReplyText.clear();
    QPointer<QTimer> timer = boundControls().replyTimer;
    {
        ExchangeScope scope;
        while (timer && timer->isActive() && !linkClosed) {
            if (link.ReplyComplete) {
                if (!isLeftOverTail(link)) break;
                // No reply: the one awaited may still come in its time.
                link.ReplyComplete = false;
                input.replyExpected = true;
            }
            EventWait::yieldOnce();
        }
    }
    if (!link.ChecksumDisabled && !IsReplyChecksumValid(link.LastReply)) link.ReplyComplete = false;
    if (timer) timer->stop();
    bool received = link.ReplyComplete;
    input.replyExpected = false;
    // Without the checksum a reply is complete at its carriage return, and
    // digits a meter sends after it may still be on their way.
    input.lastWaitClean = received && !link.ChecksumDisabled;
    if (!received) input.lastFailedWait = std::chrono::steady_clock::now();
    if (received) {
        Timer_wait::AddCommTrace(Timer_wait::TraceResponse, link.LastReply);
        setTextBeforeCR(reply, link.LastReply);
    } else {
        Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, link.LastReply);
        ++link.CommErrorCount;
        showCommError(QString::number(link.CommErrorCount) + ": No Response Detected");
    }
    link.ReplyComplete = false;
    return received;
}

bool WaitForAnotherReply(QString& reply) {
    startReplyTimer();
    linkState().ReplyComplete = false;
    input.lastWaitClean = false;
    input.replyExpected = true;
    return WaitForReply(reply);
}

bool SendCommand(const QString& command, QString& reply) {
    LinkState& link = linkState();
    ExchangeScope scope;
    waitUntilLinkFree();
    link.CommandBusy = true;
    for (int attempt = 0; attempt < Attempts && !linkClosed; ++attempt) {
        if (attemptExchange(command, reply)) {
            link.CommandBusy = false;
            return true;
        }
        Timer_wait::WaitMs(RetryPauseMs);
    }
    reply.clear();
    link.CommandBusy = false;
    return false;
}

bool SendCommandAndPause(const QString& command, QString& reply) {
    const bool result = SendCommand(command, reply);
    Timer_wait::WaitMs(100);
    Timer_wait::WaitMs(100);
    return result;
}

void CollectReply(SerialPort& port) {
    if (port.inBufferCount() <= 0) return;
    LinkState& link = linkState();
    if (!input.replyExpected) input.strayInput = true;
    link.RxBuffer += QString::fromLatin1(port.input());
    if (!FrameChecks::IsReplyComplete(link.RxBuffer, link.ChecksumDisabled)) return;
    link.LastReply = link.RxBuffer;
    link.ReplyComplete = true;
    link.RxBuffer.clear();
    // What comes after a complete reply is dropped by the next send.
    input.replyExpected = false;
}

void OnReplyTimeout() {
    if (QTimer* timer = boundControls().replyTimer) replyDeadline.tick(*timer);
}

}  // namespace KD7M
