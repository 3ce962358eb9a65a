#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

#include "configuration/config_units.h"
#include "configuration/form_24hrs.h"
#include "configuration/form_cal.h"
#include "configuration/form_display.h"
#include "configuration/form_rs485.h"
#include "configuration/form_set_rtc.h"
#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/startup_tables.h"
#include "main_window/access_codes.h"
#include "tests/configuration/config_dialog_fixture.h"
#include "tests/support/layout_checks.h"

// The configuration window and its dialogs as drawn against the emulated
// meter, with the longest texts that their boxes, lines and frames take. With
// KD7M_SCREENSHOT_DIR set to a folder, each picture is written there (the
// pictures in docs/).
namespace {

class DialogLayoutTest : public ConfigDialogTest {
  protected:
    static void expectLaidOut(QWidget* window) {
        LayoutChecks::expectControlsApart(window);
        LayoutChecks::expectTextsFit(window);
    }

    static void savePicture(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("KD7M_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window->grab().save(QDir(folder).filePath(name)));
    }

    // The unit code of the widest name of `names` in `font`.
    template <class Names>
    static int widestCode(const Names& names, const QFont& font) {
        const QFontMetrics fm(font);
        int widest = 0;
        for (int i = 0; i < int(std::size(names)); ++i)
            if (fm.horizontalAdvance(names[i]) > fm.horizontalAdvance(names[widest])) widest = i;
        return widest;
    }

    // The widest text of the adaptive format in `font`, over values at every
    // magnitude of the boxes' values (up to four digits before the point, two
    // when negative), each with more digits than any of its patterns keeps,
    // so that every place of the pattern shows.
    static QString widestAdaptive(const QFont& font) {
        const QFontMetrics fm(font);
        QString widest;
        for (int exponent = -6; exponent <= 3; ++exponent)
            for (double sign : {1.0, -1.0}) {
                if (sign < 0 && exponent > 1) continue;
                const QString text =
                    Globals::FormatAdaptive(sign * 8.88888888888888 * std::pow(10.0, exponent));
                if (fm.horizontalAdvance(text) > fm.horizontalAdvance(widest)) widest = text;
            }
        return widest;
    }

    // The meter with the widest units and values of the most digits that the
    // boxes' formats show, the gas mix at its largest sum.
    void longestValues() {
        const QFont font = QApplication::font("QLineEdit");
        const StartupTables& t = Globals::tables();
        meter.setValue("R 22",
                       std::to_string(Timer_wait::UnitIndexToCode(widestCode(t.FlowUnitNames, font))));
        meter.setValue("R 36", std::to_string(widestCode(t.TempUnitNames, font)));
        meter.setValue("R 38", std::to_string(widestCode(t.PressureUnitNames, font)));
        for (auto [key, value] :
             {std::pair{"R 29", "12.3456"}, {"R 32", "12.3456"},   {"R 35", "14.6959"},
              {"R 37", "-12.3456"},         {"R 300", "99.9"},     {"R 43", "1.23457"},
              {"R 102", "1234.5"},          {"R 103", "12.3456"},  {"R 104", "-12.3456"},
              {"R 105", "-12.3456"},        {"R 31", "0"},         {"R 25", "1234.5"},
              {"R 26", "12.3456"},          {"R 71", "1"},         {"R 74", "-12.3456"},
              {"R 75", "-12.3456"},         {"R 243", "1"},        {"R 30", "1234.5"},
              {"R 44", "1234.5"},           {"R 114", "0.12345"},  {"R 115", "0.12345"},
              {"R 231", "-12.3456"},        {"R 234", "12.34567"}, {"R 21", "123456.7"},
              {"R 0", "1234.567"},          {"R 7", "1234.56"},    {"R 20", "123456789.1"},
              {"R 12", "-123.45"},          {"R 67", "1234.5"}})
            meter.setValue(key, value);
        // The boxes that show a value in the adaptive format, and the pulse
        // boxes, whose general form shows as many digits as the meter holds:
        // each at the adaptive format's widest text.
        const QString widest = widestAdaptive(font);
        for (const char* key : {"R 29", "R 32", "R 35", "R 37", "R 43", "R 102", "R 103", "R 104", "R 105",
                                "R 25", "R 26", "R 74", "R 75", "R 231", "R 30", "R 44", "R 114", "R 115"})
            meter.setValue(key, QString(widest).replace(QLocale().decimalPoint(), ".").toStdString());
        // Serial numbers of twelve characters, each the widest of those a
        // serial number is written in.
        const QFontMetrics fm(font);
        QChar widestCharacter = u'0';
        for (QChar c : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-"))
            if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widestCharacter)) widestCharacter = c;
        const std::string serial = QString(12, widestCharacter).toStdString();
        for (const char* key : {"R 34", "R 391", "R 392", "R 393"}) meter.setValue(key, serial);
        // Digester mix, every member at 99.9.
        meter.setValue("R 28", "250");
        for (int reg = 496; reg <= 515; ++reg) meter.setValue("R " + std::to_string(reg), "99.9");
    }
};

}  // namespace

TEST_F(DialogLayoutTest, TheConfigurationWindowShowsItsLongestTextsWhole) {
    longestValues();
    Timer_wait::ReadMeterUnits();
    // The service code shows the K factor too.
    SettingsStore::set(AccessCodes::Section, AccessCodes::ServiceAccessCodeKey, "7777");
    ASSERT_TRUE(open("7777"));
    ASSERT_TRUE(window->Text_kfact->isVisible());
    // The widest adaptive text has a sign and eleven digits.
    const QString widest = widestAdaptive(QApplication::font("QLineEdit"));
    EXPECT_EQ(widest.size(), 13) << widest.toStdString();
    EXPECT_EQ(window->Text_loflolmt->text().trimmed(), widest + " " + ConfigUnits::flow());
    EXPECT_EQ(window->Text_maxflo->text(), "Max Flow=" + widest + " " + ConfigUnits::flow());
    EXPECT_TRUE(window->Frame_gas_select->title().startsWith("Mixora: Mix is not 100%, currently at "));
    expectLaidOut(window);

    // Every alarm text, six at a time, with channel 2 on temperature.
    for (const char* word : {"63", "4032", "61440"}) {
        meter.setValue("R 106", word);
        window->updateAlarms();
        LayoutChecks::expectTextsFit(window->Frame11);
        if (word == std::string("4032")) {
            EXPECT_EQ(window->lblAlarms[5]->text(), "4-20 mA temperature out of range");
        }
    }
}

// The window as the README shows it: the emulated meter's own values, two alarms.
TEST_F(DialogLayoutTest, ConfigurationWindowScreenshot) {
    if (qEnvironmentVariable("KD7M_SCREENSHOT_DIR").isEmpty())
        GTEST_SKIP() << "KD7M_SCREENSHOT_DIR is not set";
    meter.setValue("R 106", "3");
    Timer_wait::ReadMeterUnits();
    ASSERT_TRUE(open());
    savePicture(window, "configuration-window.png");
}

TEST_F(DialogLayoutTest, TheHiddenConfigurationFileButtonsFitTheirCaptions) {
    ASSERT_TRUE(open());
    EXPECT_EQ(window->Command_save_cfg->text(), "Save Config to File");
    EXPECT_EQ(window->Command_recall_cfg->text(), "Recall Config from file");
    // The window hides their frame before it is first drawn; shown, it fits them.
    window->frmLevel2Password->setVisible(true);
    LayoutChecks::expectControlsApart(window->frmLevel2Password);
    LayoutChecks::expectTextsFit(window->frmLevel2Password);
}

TEST_F(DialogLayoutTest, TheDialogsKeepTheirControlsApart) {
    meter.setValue("R 133", "1");
    Form_display* display = openDialog<Form_display>(&form_unit_select1::Command_display);
    ASSERT_TRUE(display);
    expectLaidOut(display);
    savePicture(display, "display-dialog.png");

    Form_set_rtc* clockDialog = openDialog<Form_set_rtc>(&form_unit_select1::Command_set_rtc);
    ASSERT_TRUE(clockDialog);
    clockDialog->Timer_time_update.stop();
    meter.setClock({2026, 3, 2, 10, 0, 12});
    meter.setClockRunning(false);
    clockDialog->Timer_time_update_Timer();
    EXPECT_FALSE(clockDialog->Text_rtc_time->text().isEmpty());
    expectLaidOut(clockDialog);
    savePicture(clockDialog, "clock-dialog.png");

    Form_24hrs* dailyTotal = openDialog<Form_24hrs>(&form_unit_select1::Command_24_hrs);
    ASSERT_TRUE(dailyTotal);
    expectLaidOut(dailyTotal);
    savePicture(dailyTotal, "daily-total-dialog.png");

    meter.setValue("R 278", "1");
    meter.setValue("R 279", "1");
    Form_rs485* serialBus = openDialog<Form_rs485>(&form_unit_select1::Command_rs485);
    ASSERT_TRUE(serialBus);
    serialBus->Timer1_Timer();
    expectLaidOut(serialBus);
}

TEST_F(DialogLayoutTest, TheKFactorDialogKeepsItsControlsApart) {
    Globals::flags().KFactorTableAllowed = true;
    ASSERT_TRUE(open());
    window->Command_kfactor_table->click();
    Form_cal* curve = Form_cal::current();
    ASSERT_TRUE(curve);
    expectLaidOut(curve);
}
