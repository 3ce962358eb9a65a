/*
 * Tests how CertificateContent fills the certificate's cells. The meter emulator answers register
 * reads with the values SetUp gives; log records are written through the program's scrambling to
 * the verification log path; cells() keys ReadCells' output by cell reference. The tests cover
 * which log record is chosen for a serial, how a flag register's reply becomes text, what the
 * cells hold with and without a record or a reply, and how the gas rows follow the gas selection.
 */
#include <QFile>
#include <map>

#include "link/meter_units.h"
#include "tests/verification/verification_fixture.h"
#include "verification/certificate_content.h"
#include "verification/log_scramble.h"
#include "verification/verification_log.h"

namespace {

class CertificateContentTest : public VerificationTest {
  protected:
    void SetUp() override {
        // Fixes the unit names and gives each register these tests read a reply, so a test changes
        // only what it is about.
        VerificationTest::SetUp();
        CurrentUnits& u = Timer_wait::units();
        u.CurrentFlowUnit = "SCFM";
        u.CurrentTempUnit = "Deg F";
        u.CurrentPressureUnit = "Psia";
        u.CurrentSizeUnit = "Inch";
        for (auto [key, value] : {std::pair{"R 23", "Q32x V6.10"},
                                  {"R 266", "-0.35"},
                                  {"R 269", "0"},
                                  {"R 274", "0.125"},
                                  {"R 276", "1"},
                                  {"R 32", "3.068"},
                                  {"R 37", "60"},
                                  {"R 35", "14.73"},
                                  {"R 26", "0"},
                                  {"R 25", "300"},
                                  {"R 29", "1.5"},
                                  {"R 67", "1012.5"},
                                  {"R 43", "0.07614"},
                                  {"R 28", "0"}})
            meter.setValue(key, value);
        // Registers 496 to 515 hold the gas percentages; all start at 0.
        for (int reg = 496; reg <= 515; ++reg) meter.setValue("R " + std::to_string(reg), "0");
    }

    // Replaces any earlier log. Each line gets a CR LF ending and goes through
    // Globals::ScrambleText; if the file cannot be opened the test fails and nothing is written.
    void writeLog(const QStringList& lines) {
        QFile file(Globals::flags().VerificationLogPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& line : lines) file.write(Globals::ScrambleText(line + "\r\n").toUtf8());
    }

    // Keyed by reference; a later cell with the same reference would replace an earlier one.
    std::map<QString, QString> cells(const QString& serial, const std::optional<QString>& line) {
        std::map<QString, QString> byReference;
        for (const auto& cell : CertificateContent::ReadCells(serial, line))
            byReference[cell.reference] = cell.text;
        return byReference;
    }
};

const QString header = VerificationLog::HeaderText().trimmed();
const QString firstRun = "31C-04127\tMarch 02 2026\t09:10:11\t0.20\tVerimo PASS \t 70.1 F\tAnn\tFT-1\tfirst";
const QString laterRun =
    "31C-04127\tMarch 03 2026\t10:11:12\t-0.35\tVerimo PASS \t 71.6 F\tBob\tFT-1\tsecond";
// Records are tab-separated with the serial first. This one's serial contains the other serial and
// its last field is that serial, so a substring match or a match on any field would pick it
// wrongly.
const QString otherMeter =
    "X31C-04127\tMarch 04 2026\t11:12:13\t1.00\tVerimo WARNING \t 70.0 F\tEve\tFT-9\t31C-04127";

}  // namespace

TEST_F(CertificateContentTest, PicksTheLastRecordOfThisMeterBySerialNumberField) {
    // Checked before any log exists: a missing file yields no line.
    EXPECT_FALSE(CertificateContent::FindLogLine(Globals::flags().VerificationLogPath, "31C-04127").line);
    writeLog({header, "", "", firstRun, laterRun, otherMeter});
    const QString path = Globals::flags().VerificationLogPath;
    EXPECT_EQ(CertificateContent::FindLogLine(path, "31C-04127").line, laterRun);
    EXPECT_EQ(CertificateContent::FindLogLine(path, "X31C-04127").line, otherMeter);
    // Only the whole serial field matches: "31C" begins both serials yet finds nothing, and an
    // empty serial finds nothing.
    EXPECT_FALSE(CertificateContent::FindLogLine(path, "31C").line);
    EXPECT_FALSE(CertificateContent::FindLogLine(path, "").line);  // no serial number read
}

TEST_F(CertificateContentTest, FlagShowsPassOnlyForAnAnswerOfZero) {
    // Only an exact "0" gives Pass and "1" gives Fail; "2", "0.5" and a non-number give "----", as
    // does a silent meter.
    for (auto [answer, text] :
         {std::pair{"0", "Pass"}, {"1", "Fail"}, {"2", "----"}, {"0.5", "----"}, {"Nan", "----"}}) {
        meter.setValue("R 269", answer);
        EXPECT_EQ(CertificateContent::FlagText(269), text) << answer;
    }
    meter.setFault(MeterEmulator::Fault::Silent);
    EXPECT_EQ(CertificateContent::FlagText(269), "----");
}

TEST_F(CertificateContentTest, CellsHoldTheRecordAndTheMetersSettings) {
    // The record's fields fill C9, F9, D13 to D25; the rest come from the SetUp replies: 60 and
    // 14.73 join with their units in D39, 60 gaining one decimal; 0 and 300 form the range "0 -
    // 300 SCFM"; 0.125 shows as "0.13" and 0.07614 as "0.0761".
    const auto c = cells("31C-04127", laterRun);
    const std::vector<std::pair<const char*, QString>> expected = {
        {"C9", "March 03 2026"}, {"F9", "10:11:12"},       {"D11", "Q32x V6.10"},
        {"D13", "31C-04127"},    {"D17", shown("-0.35")},  {"D15", "Pass"},
        {"D19", " 71.6 F"},      {"D23", "Bob"},           {"D21", "FT-1"},
        {"D25", "second"},       {"D38", "3.068  Inch"},   {"D39", shown("60.0 Deg F & 14.73 Psia")},
        {"D40", "0 - 300 SCFM"}, {"D41", "1.5 SCFM"},      {"D42", shown("0.13")},
        {"D43", "Fail"},         {"D44", shown("1012.5")}, {"D45", shown("0.0761")},
        {"F38", "Gas Select:"},  {"H38", "Single Gas"},    {"F51", ""},
    };
    // at() makes a missing reference fail the test instead of comparing an empty text.
    for (const auto& [reference, text] : expected) EXPECT_EQ(c.at(reference), text) << reference;
}

TEST_F(CertificateContentTest, WithoutARecordOrReplyNothingIsClaimed) {
    // With no record the date and time cells show "----" and the other record cells stay empty.
    auto c = cells("31C-04127", std::nullopt);
    EXPECT_EQ(c.at("C9"), "----");
    EXPECT_EQ(c.at("F9"), "----");
    for (const char* reference : {"D19", "D21", "D23", "D25"}) EXPECT_EQ(c.at(reference), "") << reference;

    meter.setFault(MeterEmulator::Fault::Silent);
    // With a silent meter and no serial, the flag cells show "----" and D17 shows a fixed number
    // instead.
    c = cells("", std::nullopt);
    EXPECT_EQ(c.at("D15"), "----");
    EXPECT_EQ(c.at("D43"), "----");
    EXPECT_EQ(c.at("D17"), shown("-1000000000.00"));
}

TEST_F(CertificateContentTest, GasRowsFollowTheSelection) {
    struct GasCase {
        const char* selection;
        std::vector<std::pair<std::string, const char*>> percents;
        const char* label;
        std::vector<std::pair<int, std::pair<QString, QString>>> rows;  // every other row 39-51 stays empty
    };
    // Natural gas rounds 95.6 to 96% and 4.4 to 4%; the digester mix skips its two 0 % gases and
    // fills rows 39 to 41 in turn; the oil-and-gas mix lands on rows 39, 41 and 46; with R 515, R
    // 501 and R 502 all at 100 a single gas still shows one row, and R 515 alone shows none.
    const GasCase cases[] = {
        // Natural gas prints all five, 0 % included.
        {"4",
         {{"R 496", "95.6"}, {"R 507", "4.4"}},
         "Natural Gas(Mix)",
         {{39, {"Methane", "96%"}},
          {40, {"Ethane", "4%"}},
          {41, {"Propane", "0%"}},
          {42, {"CO2", "0%"}},
          {43, {"Nitrogen", "0%"}}}},
        // The digester mix prints its gases above 0 % on rows that follow one another.
        {"250",
         {{"R 502", "0"}, {"R 500", "0"}, {"R 497", "39"}, {"R 496", "60"}, {"R 498", "1"}},
         "Digester Mix",
         {{39, {"CO2", "39%"}}, {40, {"Methane", "60%"}}, {41, {"Nitrogen", "1%"}}}},
        // The oil-and-gas mix keeps each gas on its own row and leaves the rows of 0 % empty.
        {"251",
         {{"R 496", "80"}, {"R 503", "15"}, {"R 497", "5"}},
         "O&G Mix",
         {{39, {"Methane", "80%"}}, {41, {"Propane", "15%"}}, {46, {"CO2", "5%"}}}},
        // A single gas is the first above 0 % of the first thirteen of the list.
        {"7",
         {{"R 515", "100"}, {"R 501", "100"}, {"R 502", "100"}},
         "Single Gas",
         {{39, {"Hydrogen", "100%"}}}},
        {"7", {{"R 515", "100"}}, "Single Gas", {}},
    };
    for (const GasCase& g : cases) {
        meter.setValue("R 28", g.selection);
        // Every percentage register goes back to 0 first, so one case's values never reach the
        // next.
        for (int reg = 496; reg <= 515; ++reg) meter.setValue("R " + std::to_string(reg), "0");
        for (const auto& [reg, value] : g.percents) meter.setValue(reg, value);
        const auto c = cells("31C-04127", std::nullopt);
        EXPECT_EQ(c.at("H38"), g.label) << g.selection;
        // Every row from 39 to 51 is checked; a row the case does not list expects two empty
        // texts, since want stays default-constructed.
        for (int row = 39; row <= 51; ++row) {
            std::pair<QString, QString> want;
            for (const auto& [r, texts] : g.rows)
                if (r == row) want = texts;
            EXPECT_EQ(c.at("F" + QString::number(row)), want.first) << g.selection << " row " << row;
            EXPECT_EQ(c.at("H" + QString::number(row)), want.second) << g.selection << " row " << row;
        }
    }
}
