#pragma once

#include <QString>
#include <algorithm>

// The meter registers that several windows read or write, named as in the
// register table where it has them.
namespace MeterRegisters {

inline constexpr int Flow = 0;
inline constexpr int Gas_temp = 12;
inline constexpr int AccessLevel = 17;  // 0: wrong password
inline constexpr int Total = 20;
inline constexpr int ElapsedTimeHrs = 21;
inline constexpr int FlowUnitCode = 22;  // 0-27; 12-14 name no unit
inline constexpr int SoftVersion = 23;   // model text, a blank, "V" and the version number
inline constexpr int AccessPswd = 24;    // login; "S 24 ?" logs out
inline constexpr int mflo_20ma = 25;
inline constexpr int mflo_4ma = 26;
inline constexpr int gas_code = 28;
inline constexpr int zro_cutoff = 29;
inline constexpr int ch1_data_sel = 31;
inline constexpr int pipe_id = 32;
inline constexpr int serial_nb = 34;
inline constexpr int ref_press = 35;
inline constexpr int press_unit = 36;  // 0 "mmHG", 1 "Psia", 2 "Bara"
inline constexpr int ref_temp = 37;
inline constexpr int ref_temp_unit = 38;  // 0 "Deg F", 1 "Deg C"
inline constexpr int password = 42;       // the meter's own password
inline constexpr int gas_dns1 = 43;
inline constexpr int control = 57;  // the action register, see MeterActions
inline constexpr int gross_heat_val = 67;
inline constexpr int HiFloLmt = 102;
inline constexpr int LoFloLmt = 103;
inline constexpr int HiTempLmt = 104;
inline constexpr int LoTempLmt = 105;
inline constexpr int Status = 106;        // alarm word; "R 106 0" or "None": no alarm
inline constexpr int RST_Tot_dsbl = 124;  // 1: the meter's total reset is disabled
inline constexpr int rtc_option = 132;    // 0: no clock and log option
inline constexpr int Kfactor = 231;       // percent
inline constexpr int verify_flow_opt = 248;
inline constexpr int out_filter = 300;       // seconds
inline constexpr int FirstGasPercent = 496;  // one register per gas up to LastGasPercent
inline constexpr int LastGasPercent = 515;

// Alarm bit of Status that also marks a sensor failure for the verification.
inline constexpr int SensorOutOfRangeBit = 32;

// "R " + the register with at least `width` digits + a carriage return, made
// in one string: the register browser builds one per row.
inline QString readRequestOfWidth(int reg, qsizetype width) {
    const QString number = QString::number(reg);
    QString request;
    request.reserve(3 + std::max(width, number.size()));
    request.append(u"R ");
    for (qsizetype i = number.size(); i < width; ++i) request.append(u'0');
    return request.append(number).append(u'\r');
}
// "R " + the register in plain digits ("R 0", "R 23").
inline QString readRequest(int reg) { return readRequestOfWidth(reg, 0); }
// "R " + the register with at least three digits ("R 022").
inline QString readRequestPadded(int reg) { return readRequestOfWidth(reg, 3); }

}  // namespace MeterRegisters

// The actions of the control register: "S 57 " + code.
namespace MeterActions {

inline constexpr int ResetTotal = 2;        // the total and the elapsed time
inline constexpr int StartSimulation = 3;   // after "S 100 " with the simulation flags
inline constexpr int EndSimulation = 4;     // back to normal running
inline constexpr int RecalculateCrc = 159;  // of the meter's critical data
inline constexpr int StartVerification = 173;
inline constexpr int AbortVerification = 174;
inline constexpr int ClearDailyTotals = 180;
inline constexpr int SetClock = 185;  // copies the staged date and time into the clock

inline constexpr const char* RecalculateCrcQuestion =
    "You are about to re-calculate and set the CRC for critical data.  OK to proceed ?";
inline constexpr const char* ClearDailyTotalsQuestion = "Do you want to clear the 24 Hrs Total log?";
// Shown by the senders that test the reply when it is empty.
inline constexpr const char* NoResponseMessage = "No response detected";

inline QString command(int code) { return "S 57 " + QString::number(code) + "\r"; }

}  // namespace MeterActions
