/*
 * Drives a QSerialPort member for the SerialPort control. A port number becomes a device path,
 * taken from the settings store or from the sorted list of system devices, and is looked up afresh
 * at each open. Opening checks that the path exists, opens it read-write, then applies the stored
 * line settings and handshaking. Output writes straight to the descriptor when nothing is queued
 * and queues only the remainder. Most failures go through fail, which records an Error with its
 * text and returns false; a device seen as gone is closed, and the next setPortOpen(true) finds it
 * again.
 */
#include "platform/serial_port.h"

#include <unistd.h>

#include <QFile>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/settings_store.h"

namespace {

// A function-local static, so setSystemDeviceLister can replace the lister before or after its
// first use. The default sorts paths as strings, so "/dev/ttyUSB10" comes before "/dev/ttyUSB2",
// and a number names the same device as long as the set of devices stays the same.
std::function<QStringList()>& systemLister() {
    static std::function<QStringList()> lister = [] {
        QStringList devices;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            devices << info.systemLocation();
        std::sort(devices.begin(), devices.end());
        return devices;
    };
    return lister;
}

// These defaults match the default settings text "9600,n,8,1".
struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Needs exactly four comma-separated fields, each trimmed: a positive baud rate, a parity letter
// n/e/o/m/s in either case, 5 to 8 data bits, and stop bits 1, 1.5 or 2. For example, " 115200, E
// ,7, 2" gives 115200 baud, even parity, 7 data bits and two stop bits. `out` may be partly
// written when false comes back, so callers parse into a scratch value.
bool parseSettings(const QString& text, LineSettings& out) {
    const QStringList parts = text.split(',');
    if (parts.size() != 4) return false;
    bool ok = false;
    out.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || out.baud <= 0) return false;
    const QString parity = parts[1].trimmed().toLower();
    if (parity == "n")
        out.parity = QSerialPort::NoParity;
    else if (parity == "e")
        out.parity = QSerialPort::EvenParity;
    else if (parity == "o")
        out.parity = QSerialPort::OddParity;
    else if (parity == "m")
        out.parity = QSerialPort::MarkParity;
    else if (parity == "s")
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) return false;
    // The cast relies on QSerialPort's DataBits enumerators having the values 5 to 8.
    out.dataBits = static_cast<QSerialPort::DataBits>(bits);
    const QString stop = parts[3].trimmed();
    if (stop == "1")
        out.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
    // Any arrival fires onComm while the threshold is positive; the threshold's size is not
    // otherwise consulted.
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        if (rThreshold_ > 0) emit onComm();
    });
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onPortError);
}

void SerialPort::onPortError(QSerialPort::SerialPortError error) {
    // A device that is gone keeps its descriptor readable and writable for
    // ever, and every read of it fails or ends; left open, the port's
    // notifiers would fire without end. The next send opens it again.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    // Only the gone-device errors close the port, and only while it is open, so a later error
    // signal after the close records nothing more; other errors are left to the call that meets
    // them.
    if (gone && port_.isOpen()) closeGoneDevice(port_.errorString());
}

// Clearing the error keeps the old error state from carrying into the next open. Returning fail's
// false lets output return this call's result directly.
bool SerialPort::closeGoneDevice(const QString& text) {
    port_.close();
    port_.clearError();
    return fail(Error::DeviceGone, text);
}

SerialPort::~SerialPort() {
    if (port_.isOpen()) port_.close();
}

// Always returns false, so a failing path reads `return fail(...)`. Success paths reset lastError_
// themselves but leave errorText_ holding the last failure's text.
bool SerialPort::fail(Error error, const QString& text) {
    lastError_ = error;
    errorText_ = text;
    return false;
}

bool SerialPort::setSettings(const QString& settings) {
    LineSettings parsed;
    if (!parseSettings(settings, parsed))
        return fail(Error::InvalidSettings, "Invalid settings: " + settings);
    // The text is stored before it is applied, so if the open port refuses it, settings_ already
    // holds the new text and lastError_ is InvalidSettings.
    settings_ = settings;
    lastError_ = Error::None;
    return !portOpen() || applyLineSettings();
}

bool SerialPort::setCommPort(int number) {
    if (number < LowestPortNumber || number > HighestPortNumber)
        return fail(Error::InvalidPortNumber, QStringLiteral("Invalid port number"));
    if (portOpen()) return fail(Error::PortAlreadyOpen, QStringLiteral("Port already open"));
    // Only the number is stored; its device is resolved at the next open, so a change to the
    // store's Device entries in between takes effect.
    commPort_ = number;
    lastError_ = Error::None;
    return true;
}

QString SerialPort::deviceForPort(int number) {
    const QString stored = SettingsStore::get("Comm Settings", "Device" + QString::number(number), {});
    // A stored entry wins even when that device is absent; the open then fails with NoSuchPort
    // instead of falling back to the system list.
    if (!stored.isEmpty()) return stored;
    const QStringList devices = systemLister()();
    // Numbers count from 1 into the sorted list: with {"/dev/ttyS0", "/dev/ttyUSB0"}, port 2 is
    // "/dev/ttyUSB0", and port 3 gives an empty name.
    return number >= 1 && number <= devices.size() ? devices[number - 1] : QString();
}

void SerialPort::setSystemDeviceLister(std::function<QStringList()> lister) {
    systemLister() = std::move(lister);
}

bool SerialPort::applyLineSettings() {
    LineSettings s;
    // settings_ only ever holds text that parseSettings accepted (the default or text stored by
    // setSettings), so the result is not checked here.
    parseSettings(settings_, s);
    // The && chain stops at the first setter the port refuses, so the error text is that setter's,
    // and the setters before it stay applied.
    const bool ok = port_.setBaudRate(s.baud) && port_.setParity(s.parity) && port_.setDataBits(s.dataBits) &&
                    port_.setStopBits(s.stopBits);
    return ok || fail(Error::InvalidSettings, port_.errorString());
}

bool SerialPort::setPortOpen(bool open) {
    // Closing succeeds whether or not the port was open.
    if (!open) {
        if (port_.isOpen()) port_.close();
        lastError_ = Error::None;
        return true;
    }
    if (port_.isOpen()) return fail(Error::PortAlreadyOpen, QStringLiteral("Port already open"));
    const QString device = deviceForPort(commPort_);
    if (device.isEmpty())
        return fail(Error::NoSuchPort, QStringLiteral("No device for port %1").arg(commPort_));
    // Opening takes a lock file first, which costs far more than asking
    // whether the device is there: a meter that is unplugged is tried at
    // every send.
    if (::access(QFile::encodeName(device).constData(), F_OK) != 0)
        return fail(Error::NoSuchPort, QStringLiteral("No device %1").arg(device));
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) return fail(Error::OpenFailed, port_.errorString());
    // If the device refuses the settings or the flow control, the port is closed again rather than
    // left half configured, and lastError_ keeps what those calls recorded; openCount_ is not
    // raised.
    if (!applyLineSettings() || !setHandshaking(handshaking_)) {
        port_.close();
        return false;
    }
    ++openCount_;
    lastError_ = Error::None;
    return true;
}

bool SerialPort::portOpen() const { return port_.isOpen(); }

bool SerialPort::output(const QByteArray& bytes) {
    if (!port_.isOpen()) return fail(Error::PortNotOpen, QStringLiteral("Port is not open"));
    // A request is a few dozen bytes: written straight to the device it goes
    // out now, and the event loop has no write notification to serve. Only
    // what a busy device cannot take at once goes through the port's buffer.
    qsizetype done = 0;
    // The descriptor is written directly only when the port's own buffer is empty; writing around
    // queued bytes would send them out of order.
    if (port_.bytesToWrite() == 0) {
        const int fd = static_cast<int>(port_.handle());
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            // EINTR retries the write, and EAGAIN stops the loop with the rest left for the port's
            // buffer. A write of zero bytes is treated as EIO.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            const int cause = n < 0 ? errno : EIO;
            const QString text = QString::fromLocal8Bit(std::strerror(cause));
            // These errors mean the device has gone, so the port is closed; any other error leaves
            // the port open and reports WriteFailed.
            if (cause == EIO || cause == ENXIO || cause == ENODEV || cause == EBADF)
                return closeGoneDevice(text);
            return fail(Error::WriteFailed, text);
        }
    }
    // For example, if a 40-byte request had 16 bytes taken before EAGAIN, the other 24 go through
    // port_.write.
    if (done == bytes.size()) return true;
    const QByteArray rest = bytes.mid(done);
    if (port_.write(rest) != rest.size()) return fail(Error::WriteFailed, port_.errorString());
    // If flushing hits a gone device, the error handler may close the port during this call, and
    // the isOpen check below then reports DeviceGone.
    port_.flush();
    return port_.isOpen() || fail(Error::DeviceGone, QStringLiteral("Device is gone"));
}

QByteArray SerialPort::input() {
    // A closed port gives an empty array and leaves lastError_ untouched.
    if (!port_.isOpen()) return {};
    // What the port has read from the device is all there is: readAll would
    // grow its result in steps for a device of unknown size.
    return port_.read(inputLen_ > 0 ? inputLen_ : port_.bytesAvailable());
}

int SerialPort::inBufferCount() const {
    // The waiting count is narrowed to int.
    return port_.isOpen() ? static_cast<int>(port_.bytesAvailable()) : 0;
}

void SerialPort::setInBufferCount(int count) {
    // Only 0 has an effect; any other count is ignored. readAll empties the port's own buffer, and
    // clear(Input) then discards what the driver still holds.
    if (count == 0 && port_.isOpen()) {
        port_.readAll();
        port_.clear(QSerialPort::Input);
    }
}

bool SerialPort::setHandshaking(Handshaking handshaking) {
    // The choice is kept while the port is closed, and setPortOpen applies it at the next open.
    // None, or any value other than XonXoff and RtsCts, means no flow control.
    handshaking_ = handshaking;
    if (!port_.isOpen()) return true;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (handshaking == Handshaking::XonXoff) flow = QSerialPort::SoftwareControl;
    if (handshaking == Handshaking::RtsCts) flow = QSerialPort::HardwareControl;
    return port_.setFlowControl(flow) || fail(Error::InvalidSettings, port_.errorString());
}

bool SerialPort::setRTSEnable(bool enable) {
    // On a closed port this reports success, and the RTS state is not remembered for a later open.
    if (!port_.isOpen()) return true;
    // A pseudo-terminal has no modem lines; the request then has nothing to
    // switch and is not an error of the port.
    if (!port_.setRequestToSend(enable) && port_.error() != QSerialPort::UnsupportedOperationError) {
        const QString text = port_.errorString();
        port_.clearError();
        return fail(Error::InvalidSettings, text);
    }
    // The unsupported-operation error is cleared as well, so it does not linger in port_.error()
    // for later checks.
    port_.clearError();
    return true;
}
