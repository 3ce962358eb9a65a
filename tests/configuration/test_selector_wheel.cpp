#include <QApplication>
#include <QTest>

#include "configuration/form_display.h"
#include "tests/configuration/config_dialog_fixture.h"
#include "tests/support/wheel.h"

// The mouse wheel over the selectors of the configuration window and its
// dialogs, with the pointer over a selector and the focus elsewhere or on it.
namespace {

class SelectorWheelTest : public ConfigDialogTest {
  protected:
    static void focusOn(QWidget& widget) {
        widget.window()->activateWindow();
        QApplication::processEvents();
        widget.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(widget.hasFocus());
    }

    // A turn over a selector without the focus: no request, the entry and the
    // field's text stay, and the focus stays where it was.
    void expectTurnSendsNothing(QComboBox& selector) {
        SCOPED_TRACE(selector.currentText().toStdString());
        QWidget* focused = QApplication::focusWidget();
        const int shown = selector.currentIndex();
        const QString text = selector.currentText();
        meter.clearRequests();
        turnWheelOver(selector);
        QApplication::processEvents();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(selector.currentIndex(), shown);
        EXPECT_EQ(selector.currentText(), text);
        EXPECT_EQ(QApplication::focusWidget(), focused);
    }

    // A turn over the selector that has the focus: the next entry is chosen and written.
    void expectTurnWrites(QComboBox& selector, const std::string& write) {
        focusOn(selector);
        meter.clearRequests();
        turnWheelOver(selector);
        EXPECT_EQ(writes(), std::vector<std::string>{write});
    }
};

}  // namespace

TEST_F(SelectorWheelTest, AListSelectorChoosesByWheelOnlyWithTheFocus) {
    meter.setValue("R 22", "0");
    ASSERT_TRUE(open());
    focusOn(*window->Combo_temp_unit);
    expectTurnSendsNothing(*window->Combo_flo_unit);
    expectTurnSendsNothing(*window->cmbOutputSelect);
    expectTurnWrites(*window->Combo_flo_unit, "S 22 1\r");
    EXPECT_EQ(window->Combo_flo_unit->currentText(), "SCFH");
}

TEST_F(SelectorWheelTest, AnEditSelectorChoosesByWheelOnlyWithTheFocus) {
    meter.setValue("R 107", "0");
    ASSERT_TRUE(open());
    QComboBox& gas = *window->Combo_gas_select;
    QComboBox& input = *window->Combo_input_select;
    focusOn(gas);
    gas.clearEditText();
    QTest::keyClicks(&gas, "Air");
    expectTurnSendsNothing(input);
    focusOn(input);  // a click elsewhere after the typing
    expectTurnSendsNothing(gas);
    expectTurnWrites(input, "S 107 1\r");
    EXPECT_EQ(input.currentText(), "Reset Total");
}

TEST_F(SelectorWheelTest, ADialogSelectorChoosesByWheelOnlyWithTheFocus) {
    meter.setValue("R 52", "0");
    Form_display* dialog = openDialog<Form_display>(&form_unit_select1::Command_display);
    ASSERT_TRUE(dialog);
    focusOn(*dialog->Combo_dsp2l1);
    expectTurnSendsNothing(*dialog->Combo_dsp1l1);
    expectTurnWrites(*dialog->Combo_dsp1l1, "S 52 1\r");
}
