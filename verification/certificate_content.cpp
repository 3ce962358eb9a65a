/*
 * Gathers the contents of the verification certificate as a list of cell references and texts,
 * matching the certificate template's layout. FindLogLine picks the last verification-log line for
 * a meter's serial number, and ReadSerialNumber reads that serial from the meter. ReadCells then
 * joins that line's fields with values read over the link: version, verification flags and
 * differences, reference conditions, the 4-20 mA range and the gas composition. Every read is a
 * command sent through KD7M::SendCommand, so the link must be open first.
 */
#include "verification/certificate_content.h"

#include "link/kd7m.h"
#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/register_reads.h"
#include "link/shared_registers.h"
#include "link/text_fields.h"
#include "main_window/report_gases.h"
#include "verification/reply_values.h"
#include "verification/verification_log.h"

namespace CertificateContent {
namespace {

// The count of leading reply characters dropped before the value.
constexpr int EchoLength = 5;
// The gas list starts one row below the gas-selection cell in row 38.
constexpr int FirstGasRow = 39;
constexpr int LastGasRow = 51;
constexpr int SingleGasCandidates = 13;  // rows 0-12 of the gas list
const QString NoDate = QStringLiteral("----");

// Tab-field numbers in a verification-log line. Field 1 holds the serial number, as FindLogLine
// uses it.
enum LogField {
    TestDate = 2,
    TestTime = 3,
    GasTemperature = 6,
    PerformedBy = 7,
    MeterTag = 8,
    CommentText = 9
};

// Values of the gas-code register that select a mix. Any other value is treated as a single gas.
constexpr int NaturalGasMix = 4;
constexpr int DigesterMix = 250;
constexpr int OilGasMix = 251;

// A failed send is not checked, and a reply shorter than the echo gives an empty text.
QString replyText(const QString& request) {
    QString reply;
    KD7M::SendCommand(request, reply);
    return reply.mid(EchoLength);
}

double replyNumber(const QString& request) { return NumberText::leadingNumberValue(replyText(request)); }

QString formatted(double value, const char* pattern) {
    return NumberFormat::format(value, QString::fromLatin1(pattern));
}

QString registerText(int reg, const char* pattern) {
    return formatted(Timer_wait::ReadRegisterValue(reg), pattern);
}

// With no log line, the log fields come out empty.
QString field(const std::optional<QString>& line, LogField n) {
    return line ? Timer_wait::GetTabField(*line, n) : QString();
}

class CellList {
  public:
    void add(const QString& reference, const QString& text) { cells_.push_back({reference, text}); }
    // Builds the reference from column and row: column 'F' with row 39 gives "F39".
    void add(int row, QChar column, const QString& text) { add(column + QString::number(row), text); }
    // Moves the list out, so it is taken once, after all cells are added.
    std::vector<Cell> take() { return std::move(cells_); }

  private:
    std::vector<Cell> cells_;
};

void addGas(CellList& cells, int row, const ReportGas& gas, double percent) {
    cells.add(row, u'F', gas.GasName);
    cells.add(row, u'H', formatted(percent, "0") + QStringLiteral("%"));
}

double percentOf(const ReportGas& gas) { return Timer_wait::ReadRegisterValue(gas.PercentRegister); }

// Writes the mix name into H38 and one gas per row from row 39, with its name in F and its
// percentage in H.
void addGasRows(CellList& cells) {
    const ReportGasTables& t = ReportGases::tables();
    const double selection = Timer_wait::ReadRegisterValue(MeterRegisters::gas_code);
    if (selection == NaturalGasMix) {
        cells.add(QStringLiteral("H38"), QStringLiteral("Natural Gas(Mix)"));
        int row = FirstGasRow;
        for (int index : t.NaturalGasMixRows) {
            const ReportGas& gas = t.ReportGasList[index];
            // Natural gas lists every gas of its mix, even at 0%.
            addGas(cells, row++, gas, percentOf(gas));
        }
    } else if (selection == DigesterMix) {
        cells.add(QStringLiteral("H38"), QStringLiteral("Digester Mix"));
        int row = FirstGasRow;
        for (int index : t.DigesterMixRows) {
            const ReportGas& gas = t.ReportGasList[index];
            const double percent = percentOf(gas);
            // Digester mix skips gases at 0% and packs the rest into consecutive rows.
            if (percent > 0) addGas(cells, row++, gas, percent);
        }
    } else if (selection == OilGasMix) {
        cells.add(QStringLiteral("H38"), QStringLiteral("O&G Mix"));
        for (std::size_t k = 0; k < t.OilGasMixRows.size(); ++k) {
            const ReportGas& gas = t.ReportGasList[t.OilGasMixRows[k]];
            const double percent = percentOf(gas);
            // The oil and gas mix also skips gases at 0%, but each gas keeps its own row. If the
            // second of three gases is 0%, rows 39 and 41 are filled and row 40 stays blank.
            if (percent > 0) addGas(cells, FirstGasRow + int(k), gas, percent);
        }
    } else {
        cells.add(QStringLiteral("H38"), QStringLiteral("Single Gas"));
        // For a single gas, the first of the first 13 gases with a percentage above 0 fills row
        // 39. If there is none, only H38 is written.
        for (int index = 0; index < SingleGasCandidates; ++index) {
            const ReportGas& gas = t.ReportGasList[index];
            const double percent = percentOf(gas);
            if (percent > 0) {
                addGas(cells, FirstGasRow, gas, percent);
                break;
            }
        }
    }
}

}  // namespace

LogLookup FindLogLine(const QString& logPath, const QString& serial) {
    // An empty serial gives no line and no refusal, without reading the log.
    if (serial.isEmpty()) return {};
    const VerificationLog::ReadResult read = VerificationLog::ReadLines(logPath);
    // A log that cannot be read passes its refusal through, with no line.
    if (!read.lines) return {std::nullopt, read.refusal};
    // The serial is cleaned the same way a logged field is, so the two can match.
    const QString logged = VerificationLog::CleanField(serial);
    std::optional<QStringView> last;
    read.lines->forEach([&](QStringView line) {
        // Each matching line replaces the one before, so the last entry for the serial wins.
        if (Timer_wait::TabFieldView(line, 1) == logged) last = line;
    });
    // The view points into the lines that were read, so it is copied before they go away.
    return {last ? std::optional<QString>(last->toString()) : std::nullopt, QString()};
}

std::optional<QString> ReadSerialNumber() {
    QString reply;
    if (!KD7M::SendCommand(QStringLiteral("R 034\r"), reply)) return std::nullopt;
    const QString serial = reply.mid(EchoLength);
    // A failed send or a blank serial gives nothing. Otherwise the untrimmed text is returned.
    if (serial.trimmed().isEmpty()) return std::nullopt;
    return serial;
}

QString FlagText(int reg) {
    QString reply;
    KD7M::SendCommand(MeterRegisters::readRequest(reg), reply);
    const std::optional<double> flag = VerificationReplies::ValueAfterEcho(reply);
    // A reply value of 1 reads "Fail" and 0 reads "Pass". Any other value, or a reply with no
    // value, reads "----".
    if (flag == 1.0) return QStringLiteral("Fail");
    if (flag == 0.0) return QStringLiteral("Pass");
    return QStringLiteral("----");
}

std::vector<Cell> ReadCells(const QString& serial, const std::optional<QString>& line) {
    const CurrentUnits& u = Timer_wait::units();
    CellList cells;
    // Without a log line, the test date and time show "----", while the other log fields stay
    // empty.
    cells.add(QStringLiteral("C9"), line ? field(line, TestDate) : NoDate);
    cells.add(QStringLiteral("F9"), line ? field(line, TestTime) : NoDate);
    cells.add(QStringLiteral("D11"), replyText(QStringLiteral("R 23\r")));
    cells.add(QStringLiteral("D13"), serial);
    // Each add sends its read in the order written, so the meter is asked for register 266 before
    // the flag in 269.
    cells.add(QStringLiteral("D17"), registerText(266, "0.00"));
    cells.add(QStringLiteral("D15"), FlagText(269));
    cells.add(QStringLiteral("D19"), field(line, GasTemperature));
    cells.add(QStringLiteral("D23"), field(line, PerformedBy));
    cells.add(QStringLiteral("D21"), field(line, MeterTag));
    cells.add(QStringLiteral("D25"), field(line, CommentText));
    cells.add(QStringLiteral("D38"),
              replyText(QStringLiteral("R 032\r")) + QStringLiteral("  ") + u.CurrentSizeUnit);
    const double refTemp = replyNumber(QStringLiteral("R 37\r"));
    const double refPressure = replyNumber(QStringLiteral("R 35\r"));
    cells.add(QStringLiteral("D39"), formatted(refTemp, "0.0") + QStringLiteral(" ") + u.CurrentTempUnit +
                                         QStringLiteral(" & ") + formatted(refPressure, "0.00") +
                                         QStringLiteral(" ") + u.CurrentPressureUnit);
    const double at4mA = replyNumber(QStringLiteral("R 26\r"));
    const double at20mA = replyNumber(QStringLiteral("R 25\r"));
    // The 4 mA value comes first, then the 20 mA value, then the flow unit.
    cells.add(QStringLiteral("D40"), formatted(at4mA, "0") + QStringLiteral(" - ") + formatted(at20mA, "0") +
                                         QStringLiteral(" ") + u.CurrentFlowUnit);
    cells.add(QStringLiteral("D41"),
              replyText(QStringLiteral("R 29\r")) + QStringLiteral(" ") + u.CurrentFlowUnit);
    cells.add(QStringLiteral("D42"), registerText(274, "0.00"));
    cells.add(QStringLiteral("D43"), FlagText(276));
    cells.add(QStringLiteral("D44"), registerText(MeterRegisters::gross_heat_val, "0.0"));
    cells.add(QStringLiteral("D45"), registerText(MeterRegisters::gas_dns1, "0.0000"));
    // Every gas row from 38 to LastGasRow first gets blank F and H cells. The gas cells are added
    // after them, with the same references.
    for (int row = 38; row <= LastGasRow; ++row) {
        cells.add(row, u'F', QString());
        cells.add(row, u'H', QString());
    }
    // F38 is blanked by the loop above, so its label is added again after the loop.
    cells.add(QStringLiteral("F38"), QStringLiteral("Gas Select:"));
    addGasRows(cells);
    return cells.take();
}

}  // namespace CertificateContent
