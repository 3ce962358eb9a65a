/*
 * Runs the configuration log report through Reports::Command_config_log_Click on the ReportTest
 * fixture. The results are read from the sheet the capturing viewer kept and from the PDF's text.
 * The emulated meter's register values decide the cells; the gas cases set the selection in
 * register 28 and the percentages in registers 496 to 515. Further tests cover a silent meter, a
 * missing template and a PDF path that cannot be written. They also check that polling is off
 * during exchanges and back as it was after the run.
 */
#include <QLocale>

#include "reports/config_report.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/retries.h"

namespace {

// A number as the report shows it: the regional decimal separator.
QString shown(QString text) { return text.replace('.', QLocale().decimalPoint()); }

class ConfigReportTest : public ReportTest {
  protected:
    // The tests read the results as soon as run returns, so the whole report, including opening
    // the PDF, must finish within this call.
    void run() { Reports::Command_config_log_Click(*mainWindow); }
};

TEST_F(ConfigReportTest, WritesEverySettingAndTheMixAndOpensThePdf) {
    ScriptedPrompts prompts;
    watchPollingDuringExchanges();
    run();

    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_config_log")});
    ASSERT_TRUE(viewer.sheet);
    // The date cell holds the fixture's fixed clock as a date value rather than text, with a date
    // number format and left alignment.
    EXPECT_EQ(std::get<QDateTime>(viewer.sheet->value(10, 4)), mainWindow->now());
    EXPECT_EQ(viewer.dateCellStyle.numberFormat, "m/d/yy h:mm:ss");
    EXPECT_EQ(viewer.dateCellStyle.horizontal, Spreadsheet::HorizontalAlignment::Left);
    const std::vector<std::pair<const char*, QString>> cells = {
        {"D12", " Q32x V6.10"},
        {"D14", "31C-04127"},
        {"D20", "SCFM"},
        {"D21", "Deg F"},
        {"D22", "Psia"},
        {"D23", shown("1.500 SCFM")},
        {"D24", shown("2.0 Sec")},
        {"D25", shown("3.068 Inch")},
        {"D26", shown("1.103 Kg/M3")},
        {"B27", "Gross Heating Value:"},
        {"D27", shown("1012.50 BTU/Ft3")},
        {"D28", shown("60.0 Deg F")},
        {"D29", shown("14.73 Psia")},
        {"D30", shown("350.0 SCFM")},
        {"D31", "----"},
        {"D32", shown("120.0 Deg F")},
        {"D33", "----"},
        {"D34", "Flow"},
        {"D35", shown("300.0 SCFM")},
        {"D36", shown("0.0 SCFM")},
        {"D37", shown("100.0%")},
        {"F20", "Gas Mixlane:"},
        {"H20", "Mix Gas"},
        {"F21", "CO2"},
        {"H21", "39%"},
        {"F22", "Methane"},
        {"H22", "61%"},
        {"F23", "Nitrogen"},
        {"H23", "1%"},
        {"F24", ""},
    };
    // Numbers are compared through shown, so the expected texts hold regardless of the regional
    // decimal separator.
    for (const auto& [cell, text] : cells) EXPECT_EQ(viewer.text(cell), text) << cell;

    const QString pdf = pdfText(pdfPath("KD7M_config_log"));
    for (const char* text : {"31C-04127", "Mix Gas", "Methane", "Gross Heating Value:"})
        EXPECT_TRUE(pdf.contains(text)) << text;

    // The serial number comes with the header, the login right after it.
    const auto sent = Retries::folded(received());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].substr(0, 6), "R 034\r");
    EXPECT_EQ(sent[1].substr(0, 6), "S 024 ");
    // The watcher must have seen the link busy at least once; otherwise the check that polling
    // stayed off would prove nothing.
    EXPECT_GT(exchangesWatched(), 0);
    EXPECT_FALSE(pollingWasOnDuringAnExchange());
    EXPECT_TRUE(link().LivePollingEnabled);
}

// With polling off before the run, the report leaves it off instead of switching it on.
TEST_F(ConfigReportTest, LeavesPollingAsItFoundIt) {
    link().LivePollingEnabled = false;
    ScriptedPrompts prompts;
    run();
    EXPECT_FALSE(link().LivePollingEnabled);
}

// selection is the answer to R 28, and percents are single register answers. label is expected in
// H20, and rows are the gas names and percentages expected in columns F and H from row 21 on.
struct GasCase {
    const char* name;
    const char* selection;
    std::vector<std::pair<std::string, std::string>> percents;
    QString label;
    std::vector<std::pair<QString, QString>> rows;  // from row 21 on; the next row stays empty
};

class ConfigReportGasTest : public ConfigReportTest, public ::testing::WithParamInterface<GasCase> {};

TEST_P(ConfigReportGasTest, PrintsTheGasRowsOfTheSelection) {
    const GasCase& c = GetParam();
    meter.setValue("R 28", c.selection);
    // All twenty gas registers are set to "0" first, so only the case's own overrides, set next,
    // are above zero.
    for (int reg = 496; reg <= 515; ++reg) meter.setValue("R " + std::to_string(reg), "0");
    for (const auto& [reg, value] : c.percents) meter.setValue(reg, value);
    ScriptedPrompts prompts;
    run();
    ASSERT_TRUE(viewer.sheet);
    EXPECT_EQ(viewer.text("H20"), c.label);
    int row = 21;
    for (const auto& [gas, percent] : c.rows) {
        EXPECT_EQ(viewer.sheet->text(row, 6), gas) << row;
        EXPECT_EQ(viewer.sheet->text(row, 8), percent) << row;
        ++row;
    }
    // The row after the last expected gas must be empty, so no extra gas is printed.
    EXPECT_EQ(viewer.sheet->text(row, 6), "") << row;
}

std::vector<std::pair<std::string, std::string>> everyGasAt(const char* value) {
    std::vector<std::pair<std::string, std::string>> all;
    for (int reg = 496; reg <= 515; ++reg) all.push_back({"R " + std::to_string(reg), value});
    return all;
}

// Percentages show as whole numbers, so 99.6 appears as 100% and 0.4 as 0%. In the mix case, the
// only register answered is -1000000000, the number a silent meter yields, and no gas row is
// printed. The single gas cases print only the first gas above zero, so a value in register 509,
// the fourteenth, lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Selections, ConfigReportGasTest,
    ::testing::Values(GasCase{"NaturalGas",
                              "4",
                              {{"R 496", "99.6"}, {"R 507", "0.4"}},
                              "Natural Gas(Mix)",
                              {{"Methane", "100%"}, {"Ethane", "0%"}}},
                      GasCase{"OilAndGasOfFourteen",
                              "251",
                              everyGasAt("5"),
                              "O&G Mix",
                              {{"Methane", "5%"},
                               {"Ethane", "5%"},
                               {"Propane", "5%"},
                               {"I-Butane", "5%"},
                               {"N-Butane", "5%"},
                               {"Pentanes", "5%"},
                               {"Hexanes", "5%"},
                               {"CO2", "5%"},
                               {"Nitrogen", "5%"},
                               {"Heptanes", "5%"},
                               {"Octanes", "5%"},
                               {"Nonanes+", "5%"},
                               {"Ethylene", "5%"},
                               {"Propylene", "5%"}}},
                      GasCase{"MixWithoutAnsweredGases", "250", {{"R 497", "-1000000000"}}, "Mix Gas", {}},
                      GasCase{"SingleGasTakesTheFirstAboveZero",
                              "7",
                              {{"R 498", "45"}, {"R 499", "30"}},
                              "Single Gas",
                              {{"Nitrogen", "45%"}}},
                      GasCase{
                          "SingleGasLooksAtTheFirstThirteenOnly", "12", {{"R 509", "50"}}, "Single Gas", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A silent meter leaves the serial empty and each reading at -1000000000, printed with its field's
// decimals, as in "-1000000000.000 SCFM". Polling is on again afterwards.
TEST_F(ConfigReportTest, SilentMeterShowsTheNoValueNumberAndAnEmptySerial) {
    meter.setFault(MeterEmulator::Fault::Silent);
    ScriptedPrompts prompts;
    run();
    ASSERT_TRUE(viewer.sheet);
    EXPECT_EQ(viewer.text("D14"), "");
    EXPECT_EQ(viewer.text("D23"), shown("-1000000000.000 SCFM"));
    EXPECT_EQ(viewer.text("D31"), shown("-1000000000.0 SCFM"));  // no reply is no zero limit
    EXPECT_EQ(viewer.text("D34"), "Temp");
    EXPECT_EQ(viewer.text("H20"), "Single Gas");
    EXPECT_EQ(viewer.text("F21"), "");
    EXPECT_TRUE(link().LivePollingEnabled);
}

// The template is looked for before any exchange. With an empty template folder, the message
// appears, nothing is sent and no PDF opens, while polling stays on and the wait text is hidden
// again.
TEST_F(ConfigReportTest, MissingTemplateIsReportedBeforeAnyExchange) {
    QTemporaryDir empty;
    Reports::SetReportTemplateFolder(empty.path());
    ScriptedPrompts prompts;
    prompts.answerMessage("Error while creating config file: ");
    run();
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(link().LivePollingEnabled);
    EXPECT_TRUE(mainWindow->Text_please_wait->isHidden());
}

TEST_F(ConfigReportTest, PdfThatCannotBeWrittenIsReported) {
    // mkpath makes a folder with the PDF's name, so writing the file fails and the report shows
    // its PDF message under the program's title.
    ASSERT_TRUE(QDir().mkpath(pdfPath("KD7M_config_log")));  // a folder where the file would go
    ScriptedPrompts prompts;
    prompts.answerMessage("Error detected in creating the PDF for Configuration Log");
    run();
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(link().LivePollingEnabled);
    ASSERT_FALSE(prompts.seen().empty());
    EXPECT_EQ(prompts.seen().back().title, Prompts::programTitle());
}

}  // namespace
