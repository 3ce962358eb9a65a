/*
 * Reads and writes the meter's five display settings, registers 52 to 56, through one combo box
 * each. The Line table ties each selector member to its caption, register and entry list;
 * buildControls lays out one row per entry and connects activated to writeChoice. Form_Load reads
 * each register into its selector, and each Combo_..._Click calls writeChoice for a fixed table
 * index. Table order therefore sets both the row order on screen and the index each Click method
 * uses.
 */
#include "configuration/form_display.h"

#include <QLabel>

#include "configuration/reply_values.h"
#include "link/kd7m.h"
#include "platform/selector_wheel.h"
#include "platform/twips.h"

using Twips::place;

namespace {

constexpr int DialogWidth = 5520;
constexpr int DialogHeight = 3180;
constexpr int FirstTop = 360;
constexpr int RowSpacing = 480;
constexpr int SelectorHeight = 315;

// An entry's list position is the value read and written, e.g. Flow is 0 and Alarm is 4.
const QStringList LineEntries{"Flow", "Total", "Elapsed Time", "Temperature", "Alarm"};
const QStringList AlternateEntries{"Alternate = Off", "Alternate = On"};

}  // namespace

// One selector of the frame and the register it shows and sets.
struct Form_display::Line {
    // A member pointer, so one static table can name the selector of whichever dialog uses it.
    QComboBox* Form_display::*selector;
    const char* caption;
    int reg;
    bool alternate;  // the alternate-display entries, not the line entries
};

const std::array<Form_display::Line, Form_display::SelectorCount>& Form_display::lines() {
    // Function-local static, built on first call and kept for the program's life, so the &line
    // captured in the lambdas stays valid.
    static const std::array<Line, SelectorCount> table{{
        {&Form_display::Combo_dsp1l1, "Display 1 Line 1:", 52, false},
        {&Form_display::Combo_dsp1l2, "Display 1 Line 2:", 53, false},
        {&Form_display::Combo_dsp2l1, "Display 2 Line 1:", 54, false},
        {&Form_display::Combo_dsp2l2, "Display 2 Line 2:", 55, false},
        {&Form_display::Combo_dsp_alt, "Alternate Display:", 56, true},
    }};
    return table;
}

Form_display::Form_display(QWidget* parent) : ModelessDialog(parent) {
    setWindowTitle(QStringLiteral("Set Display "));
    Twips::fixSize(this, DialogWidth, DialogHeight);
    buildControls();
}

void Form_display::buildControls() {
    Frame1 = new QGroupBox(QStringLiteral("Flow Meter Display Screens"), this);
    place(Frame1, 120, 120, DialogWidth - 240, DialogHeight - 240);
    int row = 0;
    for (const Line& line : lines()) {
        // Rows step by RowSpacing, e.g. the fifth row (row 4) sits at 360 + 4 × 480 = 2280 twips.
        const int top = FirstTop + RowSpacing * row++;
        auto* caption = new QLabel(QString::fromLatin1(line.caption), Frame1);
        place(caption, 240, top, 1800, SelectorHeight);
        auto* selector = new QComboBox(Frame1);
        selector->addItems(line.alternate ? AlternateEntries : LineEntries);
        // No entry shows until Form_Load puts in the meter's value.
        selector->setCurrentIndex(-1);
        SelectorWheel::chooseOnlyWithFocus(*selector);
        place(selector, 2160, top, 2880, SelectorHeight);
        this->*line.selector = selector;
        // activated() is the user's choice alone: showing the meter's value sends nothing.
        connect(selector, &QComboBox::activated, this, [this, &line] { writeChoice(line); });
    }
}

void Form_display::Form_Load() {
    HandlerScope scope(*this);
    ModelessDialogs::centreOnScreen(this);
    for (const Line& line : lines()) {
        const QString reply = ReplyValues::ask("R " + QString::number(line.reg).rightJustified(3, u'0'));
        QComboBox* selector = this->*line.selector;
        // The value is the reply's sixth character alone; a failed read shows the first entry.
        const int entry = int(ReplyValues::valueBetween(reply, 6, 6));
        // A value past the last entry, e.g. 7 with five entries, leaves the selector blank.
        selector->setCurrentIndex(entry < selector->count() ? entry : -1);
    }
}

void Form_display::writeChoice(const Line& line) {
    HandlerScope scope(*this);
    QComboBox* selector = this->*line.selector;
    const int entry = selector->currentIndex();
    // With nothing selected nothing is sent.
    if (entry < 0) return;
    // Disabled until its write and pauses are over, so that it cannot start a second write of its own.
    selector->setEnabled(false);
    QString reply;
    KD7M::SendCommandAndPause("S " + QString::number(line.reg) + " " + QString::number(entry) + "\r", reply);
    selector->setEnabled(true);
}

// These give the same write path as the activated connection, for a fixed table entry.
void Form_display::Combo_dsp1l1_Click() { writeChoice(lines()[0]); }
void Form_display::Combo_dsp1l2_Click() { writeChoice(lines()[1]); }
void Form_display::Combo_dsp2l1_Click() { writeChoice(lines()[2]); }
void Form_display::Combo_dsp2l2_Click() { writeChoice(lines()[3]); }
void Form_display::Combo_dsp_alt_Click() { writeChoice(lines()[4]); }
