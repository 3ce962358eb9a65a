/*
 * Dialog for the daily total log switch and its contract time. Loading reads register 133 for the
 * switch and registers 142 to 144 for hour, minute and second. Choosing from the selector writes
 * register 133. Clicking a time box prompts for a value, checks its upper bound, writes it as two
 * digits, then reads it back and shows the meter's value. One TimeField table, through pointers to
 * members, drives building, connecting and editing the three boxes.
 */
#include "configuration/form_24hrs.h"

#include "configuration/reply_values.h"
#include "configuration/typed_time_field.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/shared_registers.h"
#include "link/typed_requests.h"
#include "platform/prompts.h"
#include "platform/selector_wheel.h"
#include "platform/twips.h"

using Twips::place;

namespace {

// Sizes and positions are in twips.
constexpr int DialogWidth = 6015;
constexpr int DialogHeight = 2055;
constexpr int BoxHeight = 315;
constexpr int LogRegister = 133;
const QString EditorTitle = QStringLiteral("Meradyn");

QString twoDigits(double value) { return NumberFormat::format(value, u"00"); }

}  // namespace

// One part of the contract time: its box and frame, its register and its editor.
struct Form_24hrs::TimeField {
    // Pointers to members let one static table entry serve any dialog instance; buildControls
    // fills these members in.
    ClickBox* Form_24hrs::*box;
    QGroupBox* Form_24hrs::*frame;
    const char* caption;
    int reg;
    const char* prompt;
    // The largest value accepted for this part of the time.
    int highest;
};

const std::array<Form_24hrs::TimeField, Form_24hrs::TimeFieldCount>& Form_24hrs::timeFields() {
    using W = Form_24hrs;
    // The table is static, so the references to its entries captured by the constructor's lambdas
    // stay valid.
    static const std::array<TimeField, TimeFieldCount> table{{
        {&W::Text_hour, &W::Frame_hour, "Hour", 142, "Enter Hour contract time", 23},
        {&W::Text_minute, &W::Frame_minute, "Minute", 143, "Enter Minute contract time", 59},
        {&W::Text_second, &W::Frame_second, "Second", 144, "Enter Second contract time", 59},
    }};
    return table;
}

Form_24hrs::Form_24hrs(QWidget* parent) : ModelessDialog(parent) {
    setWindowTitle(QStringLiteral("Daily Total On/Off"));
    Twips::fixSize(this, DialogWidth, DialogHeight);
    buildControls();
    // Connected to `activated`, not index changes, so setting the index in Form_Load writes
    // nothing to the meter.
    connect(Combo_24hrs_log, &QComboBox::activated, this, &Form_24hrs::Combo_24hrs_log_Click);
    connect(Command_exit, &QPushButton::clicked, this, &Form_24hrs::Command_exit_Click);
    for (const TimeField& field : timeFields())
        connect(this->*field.box, &ClickBox::clicked, this, [this, &field] { editTimeField(field); });
}

void Form_24hrs::buildControls() {
    Frame_log = new QGroupBox(QStringLiteral("Daily Total on/off"), this);
    place(Frame_log, 120, 120, 2295, 1095);
    Combo_24hrs_log = new QComboBox(Frame_log);
    Combo_24hrs_log->addItem(QStringLiteral("OFF"), 0);
    Combo_24hrs_log->addItem(QStringLiteral("ON"), 1);
    Combo_24hrs_log->setPlaceholderText(QStringLiteral("24 Hrs Log"));
    // No entry is chosen until Form_Load runs, so the placeholder shows.
    Combo_24hrs_log->setCurrentIndex(-1);
    SelectorWheel::chooseOnlyWithFocus(*Combo_24hrs_log);
    place(Combo_24hrs_log, 240, 480, 1815, BoxHeight);

    Frame_contract = new QGroupBox(QStringLiteral("Contract Time"), this);
    place(Frame_contract, 2640, 120, 3255, 1095);
    int left = 120;
    for (const TimeField& field : timeFields()) {
        auto* frame = new QGroupBox(QString::fromLatin1(field.caption), Frame_contract);
        place(frame, left, 300, 975, 675);
        auto* box = new ClickBox(frame);
        box->setAlignment(Qt::AlignCenter);
        place(box, 120, 300, 735, BoxHeight);
        this->*field.frame = frame;
        this->*field.box = box;
        // The three frames sit side by side at 120, 1155 and 2190.
        left += 1035;
    }

    Command_exit = new QPushButton(QStringLiteral("Exit"), this);
    place(Command_exit, 4560, 1380, 1335, 495);
}

void Form_24hrs::Form_Load() {
    HandlerScope scope(*this);
    // The log's state is the reply's seventh character alone; a failed read shows "OFF".
    const int state = int(ReplyValues::valueBetween(ReplyValues::ask("R 133"), 7, 7));
    // A state of 0 or 1 selects OFF or ON; a larger value clears the selection.
    Combo_24hrs_log->setCurrentIndex(state < Combo_24hrs_log->count() ? state : -1);
    for (const TimeField& field : timeFields()) {
        const QString reply = ReplyValues::ask("R " + QString::number(field.reg));
        (this->*field.box)
            ->setText(twoDigits(NumberText::roundHalfEven(ReplyValues::valueBetween(reply, 7, 8))));
    }
}

void Form_24hrs::Combo_24hrs_log_Click() {
    HandlerScope scope(*this);
    const QVariant state = Combo_24hrs_log->currentData();
    // No valid data means no entry is chosen, so nothing is written.
    if (!state.isValid()) return;
    QString reply;
    KD7M::SendCommandAndPause(
        "S " + QString::number(LogRegister) + " " + QString::number(state.toInt()) + "\r", reply);
    // An empty reply is taken as no answer from the meter.
    if (reply.isEmpty()) Prompts::message(QString::fromLatin1(MeterActions::NoResponseMessage));
}

void Form_24hrs::editTimeField(const TimeField& field) {
    HandlerScope scope(*this);
    const QString answer = Prompts::input(QString::fromLatin1(field.prompt), EditorTitle);
    // An empty answer, as from cancelling the prompt, leaves the box as it was.
    if (answer.isEmpty()) return;
    const std::optional<double> value = TypedTimeField::value(answer);
    if (!value) return;
    // Only the upper bound is the program's: a negative time goes as typed, for the meter to judge.
    if (*value > field.highest) {
        Prompts::message(TypedTimeField::rangeMessage(QString::fromLatin1(field.caption), 0, field.highest));
        return;
    }
    const QString reg = QString::number(field.reg);
    QString reply;
    // A failed write returns early, leaving the box showing the old value.
    if (!TypedRequests::write("S " + reg + " ", twoDigits(*value), reply)) return;
    reply = ReplyValues::ask("R " + reg);
    (this->*field.box)->setText(twoDigits(ReplyValues::wholeFrom(reply, 6)));
}

// These handlers pick their field by its index in table order.
void Form_24hrs::Text_hour_Click() { editTimeField(timeFields()[0]); }
void Form_24hrs::Text_minute_Click() { editTimeField(timeFields()[1]); }
void Form_24hrs::Text_second_Click() { editTimeField(timeFields()[2]); }

void Form_24hrs::Command_exit_Click() { unload(); }
