/*
 * Checks the wheel rule that SelectorWheel::chooseOnlyWithFocus puts on a combo box inside a
 * scroll area. The fixture builds a page 2000 pixels tall in a viewport 250 pixels tall, so the
 * page can scroll. Each test sets the focus with focusOn, records activated signals, turns the
 * wheel over the selector, and then compares the selected index and the scroll bar position.
 * Without the focus, the turn must pass to the page. With the focus, it must choose the next item
 * and leave the page where it is.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "platform/selector_wheel.h"
#include "tests/support/wheel.h"

namespace {

// A selector in a page that scrolls, and a text box that can hold the focus instead.
class SelectorWheelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* page = new QWidget;
        page->setMinimumSize(280, 2000);
        other = new QLineEdit(page);
        other->move(10, 10);
        selector = new QComboBox(page);
        selector->addItems({"first", "second", "third"});
        selector->move(10, 150);
        // The rule is put on before the page goes into the area and is shown, so it is in force
        // from the first event of every test.
        SelectorWheel::chooseOnlyWithFocus(*selector);
        area.setWidget(page);
        area.resize(300, 250);
        area.show();
        area.activateWindow();
        // Lets the show and activation requests take effect before a test moves the focus.
        QApplication::processEvents();
    }

    void focusOn(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
    }

    // The scroll bar value is 0 at the top, so any value above 0 means the wheel moved the page.
    int scrolled() const { return area.verticalScrollBar()->value(); }

    QScrollArea area;
    QLineEdit* other = nullptr;
    QComboBox* selector = nullptr;
};

TEST_F(SelectorWheelTest, WithoutTheFocusATurnChoosesNothingAndScrollsThePage) {
    focusOn(other);
    QSignalSpy chosen(selector, &QComboBox::activated);
    turnWheelOver(*selector);
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(other->hasFocus()) << "the turn takes no focus";
    EXPECT_GT(scrolled(), 0);
}

TEST_F(SelectorWheelTest, WithTheFocusATurnStepsAsTheDownKeyDoes) {
    focusOn(selector);
    QSignalSpy chosen(selector, &QComboBox::activated);
    turnWheelOver(*selector);
    EXPECT_EQ(selector->currentIndex(), 1);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 1);
    EXPECT_EQ(scrolled(), 0);
}

}  // namespace
