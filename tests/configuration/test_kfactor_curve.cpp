/*
 * Unit-tests the pure K-factor curve functions without a window or a meter. flowOf and velocityOf
 * convert between a point's velocity and a flow for a Conversion of unit code, register 41 value
 * and pipe area, and pipeArea turns the pipe size into that area. baseRegister and pointRegister
 * find a point's register from the meter's version text. The cell and header functions format
 * meter replies for the grid, and velocityText formats a velocity for a request.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

#include "configuration/kfactor_curve.h"
#include "tests/support/qt_printers.h"

using namespace KFactorCurve;

namespace {

// A 100 mm pipe: the unit codes that take millimetres need no conversion of the diameter.
const double Area100mm = 0.1 * 0.1 * 3.14159 / 4;

// Expected texts are written with '.', and this swaps it for the locale's decimal separator; "0."
// becomes "0," in a comma locale.
QString shown(QString text) { return text.replace(".", QLocale().decimalPoint()); }

}  // namespace

TEST(KFactorCurve, FlowsFollowTheUnitsKindFactorAndPipe) {
    struct Case {
        const char* what;
        Conversion conversion;
        double velocity;
        double flow;
    };
    // The expected flows are velocity × area × 3600, which volume units divide by register 41 and
    // multiply by their unit factor. NLPH uses 1000 with register 41 at 2, and SCFM 0.588577791
    // with 1.293. Mass units ignore register 41: KG/HR uses factor 1 and LBS/HR uses 2.204622622.
    const Case cases[] = {
        {"NLPH: a thousand times the cubic metres per hour",
         {10, 2, Area100mm},
         1,
         1000 * (Area100mm * 3600 / 2)},
        {"KG/HR, a mass unit: register 41 plays no part", {4, 0, Area100mm}, 2, 2 * Area100mm * 3600},
        {"LBS/HR", {7, 5, Area100mm}, 1, Area100mm * 3600 * 2.204622622},
        {"SCFM", {0, 1.293, Area100mm}, 0.5, 0.5 * Area100mm * 3600 / 1.293 * 0.588577791},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto flow = flowOf(c.conversion, c.velocity);
        ASSERT_TRUE(flow);
        EXPECT_NEAR(*flow, c.flow, 1e-12 * c.flow);
        // The flow is converted back and must give the starting velocity within 1e-12, so the two
        // functions invert each other.
        const Velocity back = velocityOf(c.conversion, *flow);
        ASSERT_TRUE(back.value) << back.refusal.toStdString();
        EXPECT_NEAR(*back.value, c.velocity, 1e-12);
    }
}

TEST(KFactorCurve, ThePipeIsInInchesOnlyForTheUnitsThatSaySo) {
    // Unit codes 0 and 7 take the size in inches: 2 in is 0.0508 m, and its area is 0.0508² ×
    // 3.14159 / 4. Codes 4 and 40 take millimetres, and so does a code outside the table.
    EXPECT_NEAR(pipeArea(2, 0), 0.0508 * 0.0508 * 3.14159 / 4, 1e-15) << "SCFM: 2 in is a 50.8 mm pipe";
    EXPECT_NEAR(pipeArea(2, 7), 0.0508 * 0.0508 * 3.14159 / 4, 1e-15) << "LBS/HR";
    EXPECT_NEAR(pipeArea(100, 4), Area100mm, 1e-15) << "KG/HR";
    EXPECT_NEAR(pipeArea(100, 40), Area100mm, 1e-15) << "an unknown code: millimetres";
}

TEST(KFactorCurve, AFlowThatCannotBeComputedIsNeitherShownNorSent) {
    struct Case {
        const char* what;
        Conversion conversion;
        double flow;
        bool shown;  // the flow of a velocity can still be shown
        const char* refusal;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // shown tells whether flowOf(conversion, 1) still yields a flow. A zero factor, a zero pipe
    // and the two non-finite cases can still display one. A zero register 41 for a volume unit and
    // a code outside 0..27 cannot.
    const Case cases[] = {
        {"unit code 12 has factor 0", {12, 1, Area100mm}, 5, true, "no conversion factor"},
        {"a pipe of size 0", {0, 1, 0}, 5, true, "register 32"},
        {"register 41 at 0 for a volume unit", {2, 0, Area100mm}, 5, false, "Register 41 reads 0"},
        {"a unit code beyond the table", {28, 1, Area100mm}, 5, false, "unit code 28"},
        {"a negative unit code", {-1, 1, Area100mm}, 5, false, "unit code -1"},
        {"a flow that is not finite", {4, 1, Area100mm}, infinity, true, "not a finite number"},
        {"a velocity beyond a double", {4, 1, 1e-300}, 1e300, true, "no finite velocity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Velocity v = velocityOf(c.conversion, c.flow);
        EXPECT_FALSE(v.value);
        EXPECT_TRUE(v.refusal.contains(c.refusal, Qt::CaseInsensitive)) << v.refusal.toStdString();
        EXPECT_TRUE(v.refusal.contains("Nothing was sent")) << v.refusal.toStdString();
        EXPECT_EQ(flowOf(c.conversion, 1).has_value(), c.shown);
    }
    EXPECT_EQ(flowCell(3, "R 420 2", {2, 0, Area100mm}), "Flow 3 = ????");
    // 1e300 × 1e300 × 3600 overflows to infinity, which flowOf refuses.
    EXPECT_FALSE(flowOf({4, 1, 1e300}, 1e300)) << "an infinite flow";
}

TEST(KFactorCurve, TheVersionTextPicksTheBlock) {
    struct Case {
        const char* version;
        int base;
    };
    // These cases read the number from the seventh character onward. From 3.50 up it gives 436,
    // and anything lower or unreadable, empty text included, gives 416. " Q32x V6.10" has its V in
    // that place, so it falls to 416.
    const Case cases[] = {
        {" Q32x V6.10", 416},  // the seventh character is the "V"
        {" Q32 V3.60", 436},  {" Q32 V3.49", 416}, {" Q32 V3.50", 436},
        {" Q32 V10.1", 436},  {" Q32 Vx.yz", 416}, {"", 416},
    };
    for (const Case& c : cases) EXPECT_EQ(baseRegister(c.version), c.base) << c.version;
    // Each point takes two registers, flow then correction: 416 + 2 × (3 − 1) + 1 = 421, and 436 +
    // 2 × 19 + 1 = 475.
    EXPECT_EQ(pointRegister(416, 3, 1), 421);
    EXPECT_EQ(pointRegister(436, 20, 1), 475);
}

TEST(KFactorCurve, CellsShowTheRepliesAsTheMeterGaveThem) {
    const Conversion mass{4, 0, Area100mm};
    // nan is an out flag, left false by numeric replies and set by a NaN correction.
    bool nan = false;
    // A KG/HR velocity of 1 in the 100 mm pipe is 0.00785397 × 3600 = 28.2743.
    EXPECT_EQ(flowCell(1, "R 416 1", mass), "Flow 1 = " + shown("28.2743"));
    EXPECT_EQ(flowCell(12, "", mass), "Flow 12 = -----") << "no reply";
    EXPECT_EQ(flowCell(1, "R 416 nan", mass), "Flow 1 nan");
    EXPECT_EQ(flowCell(2, "R 418 Nan", mass), "Flow 2 Nan") << "the meter's other spelling";
    EXPECT_EQ(correctionCell(1, "R 417 1.23456", nan), "Corr 1 = " + shown("1.2346"));
    EXPECT_FALSE(nan);
    EXPECT_EQ(correctionCell(2, "R 419 0", nan), "Corr 2 = " + shown("0."));
    EXPECT_EQ(correctionCell(3, "", nan), "Corr 3 = -----");
    // A NaN correction in any spelling leaves an empty cell and sets the flag. A NaN flow instead
    // keeps the meter's own spelling in its cell.
    for (const char* reply : {"R 417 NaN", "R 417 Nan", "R 417 nan"}) {
        EXPECT_EQ(correctionCell(1, reply, nan), "") << reply;
        EXPECT_TRUE(nan) << reply;
    }
    EXPECT_EQ(nanMessage(4), " value is set to NaN for point: 4");
    EXPECT_EQ(flowHeader(10), "  Flow [NLPH]");
    EXPECT_EQ(flowHeader(13), "  Flow [----]");
    EXPECT_EQ(flowHeader(31), "  Flow [unit code 31]");
}

TEST(KFactorCurve, ValuesReachTheMeterWithAPoint) {
    struct Case {
        double velocity;
        const char* text;
    };
    // Velocities go out with at most three decimals and a point whatever the locale. Zero is
    // written "0." and trailing zeros are dropped, as in -2.5.
    const Case cases[] = {
        {3.5367795, "3.537"},          {0.0004, "0."}, {0.0005, "0.001"}, {-2.5, "-2.5"},
        {1234567.8915, "1234567.892"},
    };
    for (const Case& c : cases) EXPECT_EQ(velocityText(c.velocity), c.text) << c.velocity;
}
