/*
 * Checks the KD7M gas table, which InitGasTable fills and resetGasTable empties, and its two
 * lookups between gas codes and gas names. Codes and names match only exactly. Rows are numbered
 * from 1 with row 0 left empty, and a table that was never filled names no gas.
 */
#include <gtest/gtest.h>

#include <set>

#include "link/gas_table.h"

namespace {

class GasTableTest : public ::testing::Test {
  protected:
    // The table is filled before and emptied after each test, so no test sees another's state.
    void SetUp() override { KD7M::InitGasTable(); }
    void TearDown() override { KD7M::resetGasTable(); }
};

TEST_F(GasTableTest, LooksUpNamesByCode) {
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"250", "Digester Mix"}, {"4", "Natural Gas(Mix)"}, {"251", "O&G Mix"},
                 {"0", "Methane"},        {"20", "Propylene"},       {"99", "UNKOWN GAS"},
                 {"04", "UNKOWN GAS"},    {"", "UNKOWN GAS"}};
    // "04" fails though it equals 4 as a number, because codes are compared as text; unknown
    // codes, the empty one included, give "UNKOWN GAS".
    for (const Case& c : cases) EXPECT_EQ(KD7M::GasNameFromCode(c.code), c.name) << c.code;
}

TEST_F(GasTableTest, LooksUpCodesByExactName) {
    struct Case {
        const char* name;
        const char* code;
    } cases[] = {{"Air", "3"}, {"Nitrogen", "2"}, {"O&G Mix", "251"}, {"air", "0"}, {"Krypton", "0"}};
    // Names match case-sensitively, and a miss gives "0", which is also Methane's code.
    for (const Case& c : cases) EXPECT_EQ(KD7M::GasCodeFromName(c.name), c.code) << c.name;
}

TEST_F(GasTableTest, RowsAreNumberedOneToTwentyTwoWithUniqueNamesAndCodes) {
    const KD7M::GasTableRows& rows = KD7M::GasTable();
    // Row 0 is left unused.
    EXPECT_TRUE(rows[0].GasName.isEmpty());
    EXPECT_EQ(rows[1].GasName, "Methane");
    EXPECT_EQ(rows[4].PercentRegister, "515");
    EXPECT_EQ(rows[19].GasName, "I-Butane");
    EXPECT_EQ(rows[22].MixGroup, KD7M::MixGroupMix);
    std::set<QString> names, codes, registers;
    for (int i = 1; i <= KD7M::GasTableRowCount; ++i) {
        names.insert(rows[i].GasName);
        codes.insert(rows[i].GasCode);
        // Mix-group rows are left out of the register check; the other rows' percent registers are
        // 19 distinct values, none of them 505.
        if (rows[i].MixGroup != KD7M::MixGroupMix) registers.insert(rows[i].PercentRegister);
    }
    EXPECT_EQ(names.size(), 22u);
    EXPECT_EQ(codes.size(), 22u);
    EXPECT_EQ(registers.size(), 19u);
    EXPECT_EQ(registers.count("505"), 0u);
}

TEST(GasTableEmpty, NamesNoGasBeforeItIsFilled) {
    // The reset comes first so the lookup sees an empty table, whatever ran before.
    KD7M::resetGasTable();
    EXPECT_EQ(KD7M::GasNameFromCode("0"), "UNKOWN GAS");
}

}  // namespace
