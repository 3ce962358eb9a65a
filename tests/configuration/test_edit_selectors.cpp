#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTest>
#include <functional>

#include "tests/configuration/config_window_fixture.h"

// The edit selectors driven as a person drives them: keys typed into the
// field, the drop-down list clicked, the focus moved away, the window closed.
namespace {

class EditSelectorTest : public ConfigWindowTest {
  protected:
    struct Ending {
        const char* name;
        std::function<void(form_unit_select1&, QComboBox&)> end;
    };

    // The ways an editing ends while the window stays open.
    static std::vector<Ending> endings() {
        return {
            {"Enter", [](form_unit_select1&, QComboBox& s) { QTest::keyClick(&s, Qt::Key_Return); }},
            {"Tab", [](form_unit_select1&, QComboBox& s) { QTest::keyClick(&s, Qt::Key_Tab); }},
            {"a click elsewhere",
             [](form_unit_select1& w, QComboBox&) { w.cmbFrequencyOutput->setFocus(Qt::MouseFocusReason); }},
            {"the completer's own choice",
             [](form_unit_select1&, QComboBox& s) {
                 QCompleter* completer = s.completer();
                 ASSERT_TRUE(completer);
                 completer->setCompletionPrefix(s.currentText());
                 emit completer->activated(completer->currentIndex());
             }},
            {"another window to the front",
             [](form_unit_select1&, QComboBox& s) {
                 QWidget other;
                 other.show();
                 other.activateWindow();
                 QApplication::processEvents();
                 ASSERT_FALSE(s.hasFocus() && s.window()->isActiveWindow());
             }},
        };
    }

    void focusOn(QComboBox& selector) {
        window->activateWindow();
        QApplication::processEvents();
        selector.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // Replaces the field's text; the entry shown stays.
    void typeOver(QComboBox& selector, const QString& text) {
        focusOn(selector);
        selector.clearEditText();
        QTest::keyClicks(&selector, text);
    }

    // With no entry shown, every text that names or starts an entry differs
    // from the one shown, so the field would take any of them for a choice.
    void type(QComboBox& selector, const QString& text) {
        selector.setCurrentIndex(-1);
        typeOver(selector, text);
    }

    // Types each text, whole or the start of an entry that the field
    // completes, and ends the editing in each way: nothing reaches the meter.
    void expectTypingSendsNothing(QComboBox* form_unit_select1::*selector, const QStringList& texts) {
        QComboBox& s = *(window->*selector);
        for (const QString& text : texts) {
            for (const Ending& ending : endings()) {
                SCOPED_TRACE(text.toStdString() + ", then " + ending.name);
                meter.clearRequests();
                type(s, text);
                ending.end(*window, s);
                QApplication::processEvents();
                EXPECT_TRUE(sent().empty());
            }
        }
    }

    // Types the text and closes the window with its close box: nothing goes
    // to the meter, before or after the window is hidden.
    void expectClosingSendsNothing(QComboBox* form_unit_select1::*selector, const QString& text) {
        type(*(window->*selector), text);
        window->close();
        EXPECT_TRUE(waitUntilUnloaded());
        EXPECT_TRUE(sent().empty());
    }

    void choose(QComboBox& selector, const QString& entry) {
        selector.showPopup();
        QAbstractItemView* list = selector.view();
        const QRect place = list->visualRect(list->model()->index(selector.findText(entry), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }
};

}  // namespace

TEST_F(EditSelectorTest, TypingInTheGasSelectorWritesNothing) {
    ASSERT_TRUE(open());
    expectTypingSendsNothing(&form_unit_select1::Combo_gas_select, {"Digester Mix", "Air", "a", "d"});
    expectClosingSendsNothing(&form_unit_select1::Combo_gas_select, "Digester Mix");
}

TEST_F(EditSelectorTest, TypingInTheChannelDataSelectorWritesNothing) {
    ASSERT_TRUE(open());
    expectTypingSendsNothing(&form_unit_select1::Combo_420_ch2_data_select, {"Temp", "Flow", "t"});
    expectClosingSendsNothing(&form_unit_select1::Combo_420_ch2_data_select, "Temp");
}

TEST_F(EditSelectorTest, TypingInTheNamurSelectorsWritesNothing) {
    ASSERT_TRUE(open());
    for (auto selector : {&form_unit_select1::Combo_namur, &form_unit_select1::Combo_ch2_namur})
        expectTypingSendsNothing(selector, {"21 mA", "3.6 mA", "2"});
    expectClosingSendsNothing(&form_unit_select1::Combo_ch2_namur, "21 mA");
}

TEST_F(EditSelectorTest, TypingInTheDigitalInputSelectorWritesNothing) {
    ASSERT_TRUE(open());
    expectTypingSendsNothing(&form_unit_select1::Combo_input_select, {"None", "Reset Total", "r"});
    expectClosingSendsNothing(&form_unit_select1::Combo_input_select, "Reset Total");
}

TEST_F(EditSelectorTest, TheNextRefreshShowsTheMetersValuesInsteadOfTypedText) {
    meter.setValue("R 28", "250");
    meter.setValue("R 107", "0");
    meter.setValue("R 250", "1");
    ASSERT_TRUE(open());
    typeOver(*window->Combo_gas_select, "Air");
    typeOver(*window->Combo_input_select, "Reset Total");
    typeOver(*window->Combo_ch2_namur, "x");
    QTest::keyClick(window->Combo_ch2_namur, Qt::Key_Tab);
    meter.setValue("R 250", "7");  // no entry: the one shown stays
    window->UpdateCfgScreen();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(window->Combo_gas_select->currentText(), "Digester Mix");
    EXPECT_EQ(window->Combo_input_select->currentText(), "None");
    EXPECT_EQ(window->Combo_ch2_namur->currentText(), "3.6 mA");
}

// The list's own ways still choose, also after text was typed.
TEST_F(EditSelectorTest, AClickOnAnEntryOrAnArrowKeyChooses) {
    meter.setValue("R 107", "0");
    ASSERT_TRUE(open());
    type(*window->Combo_gas_select, "Methane");
    choose(*window->Combo_gas_select, "Digester Mix");
    EXPECT_EQ(writes(), std::vector<std::string>{"S 28 250\r"});

    meter.clearRequests();
    focusOn(*window->Combo_input_select);
    QTest::keyClick(window->Combo_input_select, Qt::Key_Down);
    EXPECT_EQ(writes(), std::vector<std::string>{"S 107 1\r"});
    EXPECT_EQ(window->Combo_input_select->currentText(), "Reset Total");
}
