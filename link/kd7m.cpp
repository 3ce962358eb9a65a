#include "link/kd7m.h"

#include <QPalette>

#include "link/comm_trace.h"
#include "link/frame_checks.h"
#include "link/link_state.h"
#include "link/timer_wait.h"
#include "platform/event_wait.h"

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

QByteArray bytesOf(const QString& text) { return text.toLatin1(); }
QString textOf(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

void showCommError(const QString& text) {
    QLineEdit* box = boundControls().commErrorText;
    if (!box) return;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
    box->setText(text);
}

void waitUntilLinkFree() {
    LinkState& link = linkState();
    EventWait::yieldWhile([&link] { return link.CommandBusy; }, BusyGuardYields, BusyGuardMs);
}

bool attemptExchange(const QString& command, QString& reply) {
    int reg = 0;
    if (!FrameChecks::IsRequestShapeValid(command, reg)) return false;
    linkState().RxBuffer.clear();
    TransmitCommand(command);
    return WaitForReply(reply) && FrameChecks::IsEchoOf(reply, command[0], reg);
}

}  // namespace

void bindControls(const LinkControls& controls) {
    boundControls() = controls;
    linkClosed = false;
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
    unsigned x = 0;
    for (QChar c : text) {
        x ^= c.unicode() & 0xff;
        if (c == u'\r') break;
    }
    static const char digits[] = "0123456789ABCDEF";
    return QString(QChar(digits[(x / 16) & 0xf])) + QChar(digits[x % 16]);
}

bool IsReplyChecksumValid(const QString& reply) {
    if (reply.size() < 5) return false;
    return reply.right(2) == ComputeChecksum(reply);
}

void TransmitCommand(const QString& command) {
    LinkControls& c = boundControls();
    if (c.replyTimer) {
        c.replyTimer->stop();
        c.replyTimer->setInterval(ReplyTimeoutMs);
        c.replyTimer->start();
    }
    LinkState& link = linkState();
    link.ReplyComplete = false;
    link.RxBuffer.clear();
    link.LastReply.clear();
    SerialPort* port = c.mainPort;
    if (!port || linkClosed) return;
    if (!port->portOpen()) port->setPortOpen(true);
    port->input();
    port->setInBufferCount(0);
    // A text with a line break or another control character inside would
    // reach the meter as more than one request; it is not written.
    if (!FrameChecks::IsSingleRequestText(command)) return;
    Timer_wait::NoteSentRequest(command);
    if (link.ChecksumDisabled) {
        port->output(bytesOf(command));
        return;
    }
    const QString framed = command + ComputeChecksum(command);
    port->output(bytesOf(framed));
    Timer_wait::AddCommTrace(Timer_wait::TraceRequest, framed);
}

bool WaitForReply(QString& reply) {
    LinkState& link = linkState();
    link.ReplyText.clear();
    QPointer<QTimer> timer = boundControls().replyTimer;
    {
        ExchangeScope scope;
        while (!link.ReplyComplete && timer && timer->isActive() && !linkClosed) EventWait::yieldOnce();
    }
    if (!link.ChecksumDisabled && !IsReplyChecksumValid(link.LastReply)) link.ReplyComplete = false;
    if (timer) timer->stop();
    bool received = link.ReplyComplete;
    if (received) {
        Timer_wait::AddCommTrace(Timer_wait::TraceResponse, link.LastReply);
        reply = link.LastReply;
        Timer_wait::TrimAtCR(reply);
    } else {
        Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, link.LastReply);
        ++link.CommErrorCount;
        showCommError(QString::number(link.CommErrorCount) + ": No Response Detected");
    }
    link.ReplyComplete = false;
    return received;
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
    link.RxBuffer += textOf(port.input());
    if (!FrameChecks::IsReplyComplete(link.RxBuffer, link.ChecksumDisabled)) return;
    link.LastReply = link.RxBuffer;
    link.ReplyComplete = true;
    link.RxBuffer.clear();
    port.setInBufferCount(0);
}

void OnReplyTimeout() {
    if (QTimer* timer = boundControls().replyTimer) timer->stop();
}

}  // namespace KD7M
