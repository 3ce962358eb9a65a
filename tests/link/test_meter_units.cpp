/*
 * Checks how the link turns the meter's unit registers into unit names, and how it reads the
 * software version register. A free test pins the two-way mapping between meter flow-unit codes
 * and list indices. The fixture drives an emulated meter: it stores register values and faults,
 * calls ReadMeterUnits, then inspects the shared unit record that the call fills. SetUp rebuilds
 * the startup tables before resetting the units so that every test starts from the listed names,
 * and TearDown resets the units again so that none carry over into the next test.
 */
#include <gtest/gtest.h>

#include "link/meter_units.h"
#include "link/software_version.h"
#include "link/startup_tables.h"
#include "tests/support/meter_link_fixture.h"
#include "tests/support/retries.h"

namespace {

using Fault = MeterEmulator::Fault;

// Codes 0 to 11 keep their value, 12 to 14 fall to index 0, and 15 to 27 shift down three (27
// gives 24). Any other code, negative ones included, gives 0. Going back, index 12 gives code 15,
// and any index past 24 gives 0.
TEST(FlowUnitCodes, MapBetweenMeterCodesAndListIndices) {
    struct Case {
        int code;
        int index;
    } codeToIndex[] = {{0, 0},   {11, 11}, {12, 0}, {13, 0}, {14, 0}, {15, 12},
                       {16, 13}, {27, 24}, {28, 0}, {99, 0}, {-1, 0}};
    for (const Case& c : codeToIndex) EXPECT_EQ(Timer_wait::UnitCodeToIndex(c.code), c.index) << c.code;
    struct Back {
        int index;
        int code;
    } indexToCode[] = {{0, 0}, {11, 11}, {12, 15}, {24, 27}, {25, 0}, {-1, 0}};
    for (const Back& c : indexToCode) EXPECT_EQ(Timer_wait::UnitIndexToCode(c.index), c.code) << c.index;
    // The round trip holds for every index because no index maps into the 12 to 14 gap.
    for (int index = 0; index < FlowUnitCount; ++index) {
        EXPECT_EQ(Timer_wait::UnitCodeToIndex(Timer_wait::UnitIndexToCode(index)), index);
    }
}

class MeterUnitsTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        MeterLinkTest::SetUp();
        Globals::resetTables();
        Globals::InitTables();
        Timer_wait::resetUnits();
    }
    void TearDown() override {
        Timer_wait::resetUnits();
        MeterLinkTest::TearDown();
    }
    // Stores the three codes under flow register 22, temperature register 38 and pressure register
    // 36. The link's own requests pad these numbers to three digits, as the last check of the next
    // test shows.
    void setUnits(const char* flow, const char* temp, const char* pressure) {
        meter.setValue("R 22", flow);
        meter.setValue("R 38", temp);
        meter.setValue("R 36", pressure);
    }
    CurrentUnits& u = Timer_wait::units();
};

TEST_F(MeterUnitsTest, UnitsComeFromRegisters22And38And36) {
    struct Case {
        const char* flowCode;
        int index;
        const char* flow;
        const char* total;
        const char* velocity;
        const char* size;
    } cases[] = {
        {"0", 0, "SCFM", "SCF", "SFT/Min", "In"},
        {"13", 0, "SCFM", "SCF", "SFT/Min", "In"},  // names no unit of the lists
        {"15", 12, "MMSCFD", "MMSCF", "MMSFPD", "In"},
        {"27", 24, "SM3/D", "SM3", "SMPD", "mm"},
        {"41", 0, "SCFM", "SCF", "SFT/Min", "In"},  // beyond the codes: kept inside the lists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flowCode);
        // Temperature "1" and pressure "2" pick "Deg C" and "Bara" from their short lists in every
        // case, so only the flow-derived names vary.
        setUnits(c.flowCode, "1", "2");
        Timer_wait::ReadMeterUnits();
        EXPECT_EQ(u.FlowUnitIndex, c.index);
        EXPECT_EQ(u.CurrentFlowUnit, c.flow);
        EXPECT_EQ(u.CurrentTotalUnit, c.total);
        EXPECT_EQ(u.CurrentVelocityUnit, c.velocity);
        EXPECT_EQ(u.CurrentSizeUnit, c.size);
        EXPECT_EQ(u.TempUnitIndex, 1);
        EXPECT_EQ(u.CurrentTempUnit, "Deg C");
        EXPECT_EQ(u.PressureUnitIndex, 2);
        EXPECT_EQ(u.CurrentPressureUnit, "Bara");
    }
    // One read sends exactly three requests in the order flow, temperature, pressure. Retries are
    // folded together and everything from '\r' on is cut off.
    meter.clearRequests();
    Timer_wait::ReadMeterUnits();
    std::vector<std::string> lines;
    for (const std::string& raw : Retries::folded(received())) lines.push_back(raw.substr(0, raw.find('\r')));
    EXPECT_EQ(lines, (std::vector<std::string>{"R 022", "R 038", "R 036"}));
}

// Flow code 3 is accepted and gives "NM3/Min". Temperature 7 lies past the two-entry list and
// pressure -1 lies below the three-entry list, so both keep what the first read set, unlike flow
// codes, which fall to index 0.
TEST_F(MeterUnitsTest, CodesOutsideTheShortListsLeaveTheirUnitAsItWas) {
    setUnits("2", "1", "1");
    Timer_wait::ReadMeterUnits();
    setUnits("3", "7", "-1");
    Timer_wait::ReadMeterUnits();
    EXPECT_EQ(u.CurrentFlowUnit, "NM3/Min");
    EXPECT_EQ(u.TempUnitIndex, 1);
    EXPECT_EQ(u.CurrentTempUnit, "Deg C");
    EXPECT_EQ(u.PressureUnitIndex, 1);
    EXPECT_EQ(u.CurrentPressureUnit, "Psia");
}

// The first read sets "KG/Min" from code 5. Once the flow request goes unanswered, the read stops:
// only "R 022" requests reach the meter, so the temperature and pressure registers are never
// asked.
TEST_F(MeterUnitsTest, NoReplyToTheFlowUnitChangesNothing) {
    setUnits("5", "1", "2");
    Timer_wait::ReadMeterUnits();
    setUnits("7", "0", "0");
    meter.clearRequests();
    meter.setFault(Fault::Silent);
    Timer_wait::ReadMeterUnits();
    EXPECT_EQ(u.CurrentFlowUnit, "KG/Min");
    EXPECT_EQ(u.CurrentTempUnit, "Deg C");
    EXPECT_EQ(u.CurrentPressureUnit, "Bara");
    for (const std::string& raw : received()) EXPECT_EQ(raw.substr(0, 5), "R 022");  // retries only
}

// The number after "V" or "v" is rounded to a whole number, so 6.10, 5.9 and 6.5 all give 6, and
// 7.5 gives 8. Text after the number, a missing "V", no digits after it, or "99999" all give 0.
TEST_F(MeterUnitsTest, VersionTextAndNumber) {
    struct Case {
        const char* stored;
        int number;
    } cases[] = {
        {"Q32x V6.10", 6},      {"Q31x v5.9", 6}, {"Q32x V6.5", 6},  // halves to even
        {"Q32x V7.5", 8},       {"Q32x 6.10", 0},                    // no "V"
        {"Q32x V6.10 beta", 0}, {"Q32x V", 0},    {"Q32x V99999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        meter.setValue("R 23", c.stored);
        EXPECT_EQ(KD7M::ReadSoftwareVersion(), c.stored);
        EXPECT_EQ(KD7M::GetSoftwareVersionNumber(), c.number);
    }
    meter.setValue("R 23", "Q32x V6.10");
    // MeterVersionContains compares case-sensitively.
    EXPECT_TRUE(KD7M::MeterVersionContains("Q32x"));
    EXPECT_FALSE(KD7M::MeterVersionContains("q32x"));
    // With no reply, the text is empty, the number is 0 and nothing is contained.
    meter.setFault(Fault::Silent);
    EXPECT_EQ(KD7M::ReadSoftwareVersion(), "");
    EXPECT_EQ(KD7M::GetSoftwareVersionNumber(), 0);
    EXPECT_FALSE(KD7M::MeterVersionContains("Q32x"));
}

}  // namespace
