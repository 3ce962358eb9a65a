#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <functional>

// The serial-port control of the windows: a port chosen by number, a settings
// text such as "115200,n,8,1", open and close, output, input of everything
// waiting, and a receive event. Port number N is the device stored under
// "Comm Settings"/"Device<N>" when there is one, otherwise the N-th serial
// device of the system (sorted by path).
class SerialPort : public QObject {
    Q_OBJECT
  public:
    enum class Error {
        None,
        InvalidPortNumber,
        InvalidSettings,
        PortAlreadyOpen,
        NoSuchPort,
        OpenFailed,
        PortNotOpen,
        WriteFailed,
        DeviceGone  // the device went away (unplugged); the port was closed
    };
    enum class Handshaking { None, XonXoff, RtsCts };

    static constexpr int LowestPortNumber = 1;
    static constexpr int HighestPortNumber = 255;

    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    bool setSettings(const QString& settings);
    QString settings() const { return settings_; }

    // Refused with InvalidPortNumber outside 1-255 and with PortAlreadyOpen while open.
    bool setCommPort(int number);
    int commPort() const { return commPort_; }

    bool setPortOpen(bool open);
    bool portOpen() const;
    // Counts the successful opens, so that a user of the port can tell that it
    // was opened anew (and may hold what the device sent before).
    int openCount() const { return openCount_; }

    // A write the device refuses fails at once and is not queued; a device
    // that went away closes the port, which the next open finds again.
    bool output(const QByteArray& bytes);
    // Every waiting character (or at most the read length, when one is set).
    QByteArray input();
    int inBufferCount() const;
    // 0 drops everything waiting.
    void setInBufferCount(int count);
    void setInputLen(int length) { inputLen_ = length; }
    int inputLen() const { return inputLen_; }

    bool setHandshaking(Handshaking handshaking);
    bool setRTSEnable(bool enable);
    // 0 switches the receive event off; otherwise it fires when characters arrive.
    void setRThreshold(int threshold) { rThreshold_ = threshold; }

    Error lastError() const { return lastError_; }
    QString errorText() const { return errorText_; }
    QString deviceName() const { return port_.portName(); }

    // The device that a port number stands for; empty when there is none.
    static QString deviceForPort(int number);
    // Replaces the list of the system's serial devices (tests keep real ports out).
    static void setSystemDeviceLister(std::function<QStringList()> lister);

  signals:
    // The receive event: characters are waiting.
    void onComm();

  private:
    bool fail(Error error, const QString& text);
    void onPortError(QSerialPort::SerialPortError error);
    bool closeGoneDevice(const QString& text);
    bool applyLineSettings();

    QSerialPort port_;
    QString settings_ = QStringLiteral("9600,n,8,1");
    int commPort_ = 1;
    int openCount_ = 0;
    int inputLen_ = 0;
    int rThreshold_ = 1;
    Handshaking handshaking_ = Handshaking::None;
    Error lastError_ = Error::None;
    QString errorText_;
};
