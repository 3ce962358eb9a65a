/*
 * Checks that Reports::DecodeEventText turns the register-and-value text of an event record into
 * the sentence the event report prints, one case per register it knows plus the fallbacks. The
 * expected numbers go through Globals::FormatAdaptive, and the expected unit names come from the
 * startup tables, so each expectation follows the same formatter and tables the decoder uses
 * rather than fixed text. SetUp rebuilds those tables and empties the gas table before every test,
 * so a gas lookup has to fill that table from inside the decoder.
 */
#include <gtest/gtest.h>

#include "link/gas_table.h"
#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/startup_tables.h"
#include "reports/event_decoder.h"

namespace {

// Formats an expected value exactly as the decoder formats it, so the cases do not depend on how
// many digits FormatAdaptive keeps.
QString fa(double value) { return Globals::FormatAdaptive(value); }

struct DecoderCase {
    QString eventText;
    QString sentence;
};

class EventDecoderTest : public ::testing::Test {
  protected:
    // The reset comes before InitTables so that the tables hold only what the init puts there,
    // whatever an earlier test left behind.
    void SetUp() override {
        Globals::resetTables();
        Globals::InitTables();
        KD7M::resetGasTable();  // the decoder fills it when it needs it
    }
    // Maps a unit code through UnitCodeToIndex into FlowUnitNames, the same lookup that yields the
    // expected name for a code that has a unit.
    static QString flowUnit(int code) {
        return Globals::tables().FlowUnitNames[std::size_t(Timer_wait::UnitCodeToIndex(code))];
    }
};

TEST_F(EventDecoderTest, DecodesEveryRegisterOfTheLog) {
    const StartupTables& t = Globals::tables();
    // Leading blanks are ignored, and a code without a name comes back as the bare value ("22 13",
    // "36 3", "36 -1", "38 2"). For register 31 any value other than 1 gives the Flow sentence,
    // registers 32 and 128 give the same sentence, and 505 and 999 give empty text.
    const std::vector<DecoderCase> cases = {
        {"  22 15", "Flow Unit set to " + flowUnit(15)},
        {"22 3", "Flow Unit set to " + flowUnit(3)},
        {"22 13", "Flow Unit set to 13"},  // no unit has code 13
        {"25 300", "CH1 20 mA set to " + fa(300)},
        {"26 4.5", "CH1 4 mA set to " + fa(4.5)},
        {"28 250", "Gas set to Mix"},
        {"28 251", "Gas set to O&G"},
        {"28 4", "Gas set to Natural Gas(Mix)"},  // the gas table, filled when first needed
        {"28 99", "Gas set to UNKOWN GAS"},
        {"29 0.5", "Cutoff set to " + fa(0.5)},
        {"30 1000", "Max freq set to " + fa(1000)},
        {"31 1", "CH1 data set to Temp"},
        {"31 0", "CH1 dataset to Flow"},
        {"31 2", "CH1 dataset to Flow"},
        {"31 -1", "CH1 dataset to Flow"},
        {"32 3.068", "Pipe ID set to " + fa(3.068)},
        {"128 4.026", "Pipe ID set to " + fa(4.026)},
        {"35 14.73", "Ref pressure set to" + fa(14.73)},
        {"36 2", "Prs.unit set to " + t.PressureUnitNames[2]},
        {"36 3", "Prs.unit set to 3"},
        {"36 -1", "Prs.unit set to -1"},
        {"37 60", "Ref temp set to " + fa(60)},
        {"38 1", "Ref.temp set to" + t.TempUnitNames[1]},
        {"38 2", "Ref.temp set to2"},
        {"39 7", "Com Add set to" + fa(7)},
        {"44 500", "Feq. Maxflo set to " + fa(500)},
        {"71 1", "CH2 data set to Temp"},
        {"71 2", "CH2 data set to Flow"},
        {"74 250", "CH2 20 mA set to " + fa(250)},
        {"75 0", "CH2 4 mA set to " + fa(0)},
        {"102 1500", "Hi Flow Limit set to " + fa(1500)},
        {"103 10", "Lo Flow Limit set to " + fa(10)},
        {"104 120", "Hi Temp Limit set to " + fa(120)},
        {"105 -20", "Lo Temp Limit set to " + fa(-20)},
        {"107 1", "Inp select set to Tot Reset"},
        {"107 0", "Inp select set to Not used"},
        {"124 1", "Tot Reset set to Disabled"},
        {"124 3", "Tot Reset set to Enabled"},
        {"133 1", "24 Hour Tot set to Enabled"},
        {"133 0", "24 Hour Tot set to Disabled"},
        {"231 99.2", "Kfact set to " + fa(99.2)},
        {"300 2", "Output filter set to " + fa(2) + " sec"},
        {"496 60.5", "Pct CH4 set to " + fa(60.5) + "%"},
        {"497 1", "Pct CO2 set to " + fa(1) + "%"},
        {"498 1", "Pct N2 set to " + fa(1) + "%"},
        {"499 1", "Pct HE set to " + fa(1) + "%"},
        {"500 1", "Pct AR set to " + fa(1) + "%"},
        {"501 1", "Pct H2 set to " + fa(1) + "%"},
        {"502 1", "Pct Air set to " + fa(1) + "%"},
        {"503 1", "Pct Propane set to " + fa(1) + "%"},
        {"504 1", "Pct Butane set to " + fa(1) + "%"},
        {"505 1", ""},
        {"506 1", "PCT O2 set to " + fa(1) + "%"},
        {"507 2", "Pct Ethane=" + fa(2) + "%"},
        {"508 2", "Pct I-Butane=" + fa(2) + "%"},
        {"509 2", "Pct Pentane=" + fa(2) + "%"},
        {"510 2", "Pct Hexane=" + fa(2) + "%"},
        {"511 2", "Pct Heptane=" + fa(2) + "%"},
        {"512 2", "Pct Octane=" + fa(2) + "%"},
        {"513 2", "Pct Nonanes+=" + fa(2) + "%"},
        {"514 2", "Pct Ethylene=" + fa(2) + "%"},
        {"515 2", "Pct Propylene=" + fa(2) + "%"},
        {"999 1", ""},
        {"  00 4", "00 4"},  // no register number: the text as it stands
        {" Power Up", "Power Up"},
        {"29", ""},  // no blank: no register
        {"", ""},
    };
    // Streaming the input text names the failing case, since one test runs them all.
    for (const DecoderCase& c : cases)
        EXPECT_EQ(Reports::DecodeEventText(c.eventText), c.sentence) << c.eventText.toStdString();
}

}  // namespace
