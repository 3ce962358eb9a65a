#include "main_window/meter_readouts.h"

#include <QLocale>
#include <array>
#include <cmath>

#include "link/kd7m.h"
#include "link/number_text.h"
#include "main_window/strip_chart.h"

// Stand-in reads until the shared register reads and unit tables are in place.
namespace MeterReadouts {
namespace {

constexpr std::array<const char*, 25> FlowUnits{
    "SCFM",  "SCFH",  "NM3/Hr", "NM3/Min", "KG/Hr",  "KG/Min", "KG/Sec", "LB/Hr",  "LB/Min",
    "LB/Sec", "NLPH", "NLPM",   "MMSCFD",  "LBS/D",  "SLPM",   "NLPS",   "MSCFD",  "SM3/Hr",
    "MT/Hr", "NM3/D", "MMSCFM", "SCFD",    "MCFD",   "SM3/M",  "SM3/D"};
constexpr std::array<const char*, 25> TotalUnits{
    "SCF", "SCF", "NM3", "NM3", "KG", "KG",  "KG",    "LB",  "LB",  "LB",  "NLP", "NLP", "MMSCF",
    "LB",  "SL",  "NL",  "MSCF", "SM3", "MT", "NM3", "MMSCF", "SCF", "MCF", "SM3", "SM3"};
constexpr std::array<const char*, 2> TempUnits{"Deg F", "Deg C"};

int flowIndex = 0;
int tempIndex = 0;

double leadingFrom(const QString& text, int position) {
    return NumberText::leadingNumberValue(QStringView(text).mid(position));
}

// The text from the reply's second blank on; empty when it has none.
QString valueField(const QString& reply) {
    const int first = reply.indexOf(' ');
    const int second = first < 0 ? -1 : reply.indexOf(' ', first + 1);
    return second < 0 ? QString() : reply.mid(second);
}

QString byMagnitude(double v) {
    int decimals = 5;
    if (v > 10000) decimals = 0;
    else if (v > 1000) decimals = 1;
    else if (v > 100) decimals = 2;
    else if (v > 10) decimals = 3;
    else if (v > 1) decimals = 4;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(v, 'f', decimals);
    if (v > 1 && decimals > 0) {
        while (text.endsWith('0')) text.chop(1);
    }
    return text;
}

QString autoFormat(int registerNumber) {
    QString reply;
    const QString request = QStringLiteral("R %1\r").arg(registerNumber, 3, 10, QChar('0'));
    if (!KD7M::SendCommand(request, reply)) return byMagnitude(0.0);
    return byMagnitude(NumberText::leadingNumberValue(valueField(reply)));
}

int codeToIndex(int code) {
    if (code >= 0 && code <= 11) return code;
    if (code >= 15 && code <= 27) return code - 3;
    return 0;
}

}  // namespace

void readUnits() {
    QString reply;
    if (!KD7M::SendCommand(QStringLiteral("R 022\r"), reply)) return;
    flowIndex = codeToIndex(static_cast<int>(NumberText::roundHalfEven(leadingFrom(reply.mid(0, 7), 5))));
    KD7M::SendCommand(QStringLiteral("R 038\r"), reply);
    const int temp = static_cast<int>(NumberText::roundHalfEven(leadingFrom(reply.mid(0, 7), 5)));
    if (temp == 0 || temp == 1) tempIndex = temp;
}

QString flowText() { return autoFormat(0) + " " + FlowUnits[flowIndex]; }
QString temperatureText() { return autoFormat(12) + " " + TempUnits[tempIndex]; }
QString totalText() { return autoFormat(20) + " " + TotalUnits[flowIndex]; }

QString elapsedTimeText() {
    QString reply;
    if (!KD7M::SendCommand(QStringLiteral("R 021\r"), reply)) return QStringLiteral("no_resp/ Hr");
    const QString field = valueField(reply);
    if (field.isEmpty()) return QStringLiteral("???? Hr");
    const double v = NumberText::leadingNumberValue(field);
    return QLocale().toString(std::round(v * 10) / 10, 'f', 1) + QStringLiteral("  Hr");
}

double value(int registerNumber) {
    QString reply;
    if (!KD7M::SendCommand(QStringLiteral("R %1\r").arg(registerNumber), reply)) return StripChart::NoValue;
    const QString field = valueField(reply);
    if (field.trimmed().isEmpty()) return StripChart::NoValue;
    return NumberText::leadingNumberValue(field);
}

void initTables() {}

}  // namespace MeterReadouts
