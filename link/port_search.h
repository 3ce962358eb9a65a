#pragma once

#include "platform/serial_port.h"

namespace Timer_wait {

// The probe that finds the meter: a read of register 59, always with its checksum.
inline const QByteArray MeterProbe = QByteArrayLiteral("R 059\r43");
inline constexpr int ProbeWaitMs = 500;
// The number past the last port; storing it records that no port answered.
inline constexpr int NoPortFound = 256;

// The port number stored under "USBPort" (default 1), rounded half to even;
// 0 when it is not a number or lies outside 0-256.
int StoredPortNumber();

// Probes the ports on `control` for the meter: the stored port first, then 1,
// 2, ... 255. Stores the port that answered under "USBPort" and returns it;
// after a search that found nothing, tells the user, stores "256" and returns 0.
int FindMeterPort(SerialPort& control, int startPort);

}  // namespace Timer_wait
