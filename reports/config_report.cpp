/*
 * Fills the configuration-log spreadsheet template from the meter's registers and exports it as a
 * PDF. Command_config_log_Click stops polling and opens the template's sheet. It then hands the
 * run to a ConfigReport, whose write puts down the header, the login, the unit names in D20 to
 * D22, each row of SettingCells with its suffix, and finally the gas section. The first cell write
 * that fails stops the report, and its error is shown instead of a PDF being made. channel1IsFlow_
 * is state shared inside ConfigReport: writeChannel1 must set it before any Suffix::Channel1 row
 * is formatted.
 */
#include "reports/config_report.h"

#include <array>

#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/register_reads.h"
#include "main_window/form_main.h"
#include "main_window/report_gases.h"
#include "platform/prompts.h"
#include "reports/report_engine.h"

namespace Reports {
namespace {

using Spreadsheet::Status;

const QString TemplateFile = QStringLiteral("KD7M_cfg_log.xls");
const QString SheetName = QStringLiteral("Cfg_log");

// What follows a setting's number.
enum class Suffix { Flow, Temperature, Pressure, Size, Channel1, Fixed };

// One cell of the settings column: the register to read, the NumberFormat pattern, and what
// follows the number. The trailing fields have defaults, so most rows give only four values.
struct SettingCell {
    const char* cell;
    int reg;
    const char* pattern;
    Suffix suffix;
    const char* fixedText = "";  // for Suffix::Fixed
    // When true, a reading of exactly 0 is written as "----" with no suffix; rows D30 to D33
    // (registers 102 to 105) use it.
    bool zeroShowsDashes = false;
    const char* labelCell = nullptr;  // a label written once the register is read
    const char* labelText = nullptr;
};

// D23 to D37 but D34, in the order written.
constexpr std::array<SettingCell, 14> SettingCells{{
    {"D23", 29, "0.000", Suffix::Flow},
    {"D24", 300, "0.0", Suffix::Fixed, " Sec"},
    {"D25", 32, "0.000", Suffix::Size},
    {"D26", 43, "0.000", Suffix::Fixed, " Kg/M3"},
    {"D27", 67, "0.00", Suffix::Fixed, " BTU/Ft3", false, "B27", "Gross Heating Value:"},
    {"D28", 37, "0.0", Suffix::Temperature},
    {"D29", 35, "0.00", Suffix::Pressure},
    {"D30", 102, "0.0", Suffix::Flow, "", true},
    {"D31", 103, "0.0", Suffix::Flow, "", true},
    {"D32", 104, "0.0", Suffix::Temperature, "", true},
    {"D33", 105, "0.0", Suffix::Temperature, "", true},
    {"D35", 25, "0.0", Suffix::Channel1},
    {"D36", 26, "0.0", Suffix::Channel1},
    {"D37", 231, "0.0", Suffix::Fixed, "%"},
}};

constexpr int Channel1Register = 31;
constexpr int GasSelectionRegister = 28;
// Gas names and percents go in rows 21 to 39; row 20 holds the "Gas Mixlane:" heading and the mix
// label.
constexpr int FirstGasRow = 21;
constexpr int LastGasRow = 39;
// A single gas is looked for only among the first 13 entries of ReportGasList.
constexpr int SingleGasCandidates = 13;
constexpr int ColumnF = 6;
constexpr int ColumnH = 8;

class ConfigReport {
  public:
    explicit ConfigReport(ReportRun& run) : run_(run) {}

    Status write(Form_main& form) {
        if (Status s = WriteReportHeader(run_, QStringLiteral("m/d/yy h:mm:ss"), form.now()); !s) return s;
        SendReportLogin();
        if (Status s = writeUnits(); !s) return s;
        // D34 sits between D33 and D35, so it is written when the loop reaches register 25. This
        // also sets channel1IsFlow_ before D35 and D36 take their Channel1 suffix.
        for (const SettingCell& setting : SettingCells) {
            if (setting.reg == 25) {
                if (Status s = writeChannel1(); !s) return s;
            }
            if (Status s = writeSetting(setting); !s) return s;
        }
        return writeGasSection();
    }

  private:
    Status set(const QString& cell, const QString& text) { return run_.cell(cell).setValue(text); }

    Status writeUnits() {
        const CurrentUnits& u = Timer_wait::units();
        if (Status s = set("D20", u.CurrentFlowUnit); !s) return s;
        if (Status s = set("D21", u.CurrentTempUnit); !s) return s;
        return set("D22", u.CurrentPressureUnit);
    }

    Status writeChannel1() {
        // A register value of 0 means flow; any other value means temperature, both for D34's word
        // and for the unit after D35 and D36.
        channel1IsFlow_ = Timer_wait::ReadRegisterValue(Channel1Register) == 0;
        return set("D34", channel1IsFlow_ ? QStringLiteral("Flow") : QStringLiteral("Temp"));
    }

    QString suffixOf(const SettingCell& setting) const {
        const CurrentUnits& u = Timer_wait::units();
        const QString blank = QStringLiteral(" ");
        switch (setting.suffix) {
            case Suffix::Flow:
                return blank + u.CurrentFlowUnit;
            case Suffix::Temperature:
                return blank + u.CurrentTempUnit;
            case Suffix::Pressure:
                return blank + u.CurrentPressureUnit;
            case Suffix::Size:
                return blank + u.CurrentSizeUnit;
            case Suffix::Channel1:
                return blank + (channel1IsFlow_ ? u.CurrentFlowUnit : u.CurrentTempUnit);
            case Suffix::Fixed:
                break;
        }
        // No blank is added here: the row's fixedText carries its own, so D24 ends in " Sec" while
        // D37 ends directly in "%".
        return QString::fromLatin1(setting.fixedText);
    }

    Status writeSetting(const SettingCell& setting) {
        const double value = Timer_wait::ReadRegisterValue(setting.reg);
        if (setting.labelCell) {
            if (Status s = set(setting.labelCell, setting.labelText); !s) return s;
        }
        // For example, register 102 reading 0 gives "----", while 150 gives "150.0" followed by a
        // blank and the current flow unit.
        const QString text =
            setting.zeroShowsDashes && value == 0
                ? QStringLiteral("----")
                : NumberFormat::format(value, QString::fromLatin1(setting.pattern)) + suffixOf(setting);
        return set(setting.cell, text);
    }

    Status writeGasRow(int row, const ReportGas& gas, double percent) {
        if (Status s = run_.cell(row, ColumnF).setValue(gas.GasName); !s) return s;
        return run_.cell(row, ColumnH).setValue(NumberFormat::format(percent, u"0") + QStringLiteral("%"));
    }

    Status writeGasSection() {
        // Both columns are blanked from row 20 to row 39 first, so no template text stays beside a
        // shorter list.
        for (int row = 20; row <= LastGasRow; ++row) {
            if (Status s = run_.cell(row, ColumnF).setValue(QString()); !s) return s;
            if (Status s = run_.cell(row, ColumnH).setValue(QString()); !s) return s;
        }
        if (Status s = set("F20", QStringLiteral("Gas Mixlane:")); !s) return s;
        const double selection = Timer_wait::ReadRegisterValue(GasSelectionRegister);
        const ReportGasTables& gases = ReportGases::tables();
        const std::vector<int>* rows = nullptr;
        QString label = QStringLiteral("Single Gas");
        // Only codes 4, 250 and 251 pick a mix table; any other register value is reported as a
        // single gas.
        if (selection == 4) {
            label = QStringLiteral("Natural Gas(Mix)");
            rows = &gases.NaturalGasMixRows;
        } else if (selection == 250) {
            label = QStringLiteral("Mix Gas");
            rows = &gases.DigesterMixRows;
        } else if (selection == 251) {
            label = QStringLiteral("O&G Mix");
            rows = &gases.OilGasMixRows;
        }
        if (Status s = set("H20", label); !s) return s;
        return rows ? writeMix(*rows) : writeSingleGas();
    }

    Status writeMix(const std::vector<int>& entries) {
        const ReportGasTables& gases = ReportGases::tables();
        int row = FirstGasRow;
        for (int entry : entries) {
            // An entry outside the gas list, or a gas whose percent is not positive, takes no row.
            // The written gases therefore fill consecutive rows from 21.
            if (entry < 0 || entry >= ReportGasTables::GasCount) continue;
            const ReportGas& gas = gases.ReportGasList[std::size_t(entry)];
            const double percent = Timer_wait::ReadRegisterValue(gas.PercentRegister);
            if (percent <= 0) continue;
            if (Status s = writeGasRow(row, gas, percent); !s) return s;
            ++row;
        }
        return {};
    }

    Status writeSingleGas() {
        const ReportGasTables& gases = ReportGases::tables();
        // Only the first of these gases with a positive percent is written, in row 21. If none has
        // one, the section holds just its label.
        for (int i = 0; i < SingleGasCandidates; ++i) {
            const ReportGas& gas = gases.ReportGasList[std::size_t(i)];
            const double percent = Timer_wait::ReadRegisterValue(gas.PercentRegister);
            if (percent > 0) return writeGasRow(FirstGasRow, gas, percent);
        }
        return {};
    }

    ReportRun& run_;
    bool channel1IsFlow_ = true;
};

}  // namespace

void Command_config_log_Click(Form_main& form) {
    ReportRun run;
    StopPollingForReport(run);
    Status written = OpenReportTemplate(run, TemplateFile, SheetName);
    // A failed open skips writing; its error then takes the same path as a failed write.
    if (written) written = ConfigReport(run).write(form);
    if (!written) {
        Prompts::message(QStringLiteral("Error while creating config file: ") + written.error(),
                         Prompts::Buttons::Ok);
        FinishReport(form, run);
        return;
    }
    // Only the success path reaches the export, over A1:I39, which covers every cell this report
    // writes.
    ExportReportPdf(form, run, QStringLiteral("A1:I39"), QStringLiteral("KD7M_config_log"),
                    QStringLiteral("Error detected in creating the PDF for Configuration Log"), TemplateFile);
}

}  // namespace Reports
