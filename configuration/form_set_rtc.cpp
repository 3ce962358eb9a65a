/*
 * Stages the meter's real-time clock field by field, commits it and shows the clock as the meter
 * reports it. Six Field entries tie each date or time box to a register from 158 to 163, a prompt
 * and a function taking the matching part of a QDateTime. The PC-time button writes all six from
 * now(), a click on one box writes just that field, and the Set button sends the SetClock action
 * that commits the staged values. Timer_time_update polls the clock with a raw "T" request while
 * the dialog is shown, skipping turns when the link is busy. Exit hides the dialog rather than
 * unloading it.
 */
#include "configuration/form_set_rtc.h"

#include <QLabel>

#include "configuration/reply_values.h"
#include "configuration/typed_time_field.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/shared_registers.h"
#include "link/typed_requests.h"
#include "main_window/form_main.h"
#include "platform/event_wait.h"
#include "platform/prompts.h"
#include "platform/twips.h"

using Twips::place;

namespace {

constexpr int DialogWidth = 7590;
constexpr int DialogHeight = 3615;
constexpr int BoxHeight = 315;
// A poll reply shorter than this counts as failed and is tried again.
constexpr int MinimumReplyLength = 5;
constexpr int HalfWidth = 3615;  // each of the two frames and buttons side by side
constexpr int FieldsLeft = 540;  // the three fields' offset inside their frame

// Format pattern "00", e.g. 7 shows as "07".
QString twoDigits(double value) { return NumberFormat::format(value, u"00"); }

// Registers go out without padding, e.g. "S 161 ".
QString registerText(int reg) { return QString::number(reg); }

// Offsets are from FieldsLeft, e.g. left 1020 puts the box at 1560 twips in its frame.
ClickBox* fieldBox(QWidget* parent, int left) {
    auto* box = new ClickBox(parent);
    box->setAlignment(Qt::AlignCenter);
    place(box, FieldsLeft + left, 360, 495, BoxHeight);
    return box;
}

void separator(const QString& text, QWidget* parent, int left) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    place(label, FieldsLeft + left, 360, 180, BoxHeight);
}

}  // namespace

// One staged field of the clock: its box, its register and its editor.
struct Form_set_rtc::Field {
    // A member pointer, so the static table can name the boxes of whichever dialog uses it.
    ClickBox* Form_set_rtc::*box;
    int reg;
    const char* prompt;
    // A plain function pointer; the captureless lambdas in the table convert to it.
    int (*fromTime)(const QDateTime&);
};

// Order is year to second, which the Text_..._Click methods index by, though the date boxes are
// laid out month, day, year.
const std::array<Form_set_rtc::Field, Form_set_rtc::FieldCount>& Form_set_rtc::fields() {
    using W = Form_set_rtc;
    // clang-format off
    static const std::array<Field, FieldCount> table{{
        {&W::Text_year,   158, "Enter Year",    [](const QDateTime& t) { return t.date().year() % 100; }},
        {&W::Text_month,  159, "Enter Month",   [](const QDateTime& t) { return t.date().month(); }},
        {&W::Text_day,    160, "Enter Day",     [](const QDateTime& t) { return t.date().day(); }},
        {&W::Text_hour,   161, "Enter Hour",    [](const QDateTime& t) { return t.time().hour(); }},
        {&W::Text_minute, 162, "Enter Minute",  [](const QDateTime& t) { return t.time().minute(); }},
        {&W::Text_second, 163, "Enter Seccond", [](const QDateTime& t) { return t.time().second(); }},
    }};
    // clang-format on
    return table;
}

Form_set_rtc::Form_set_rtc(QWidget* parent) : ModelessDialog(parent) {
    setWindowTitle(QStringLiteral("Set Real Time Clock"));
    Twips::fixSize(this, DialogWidth, DialogHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // now is bound to the main window's clock only when the parent is a Form_main.
    if (auto* main = qobject_cast<Form_main*>(parent)) now = [main] { return main->now(); };
    buildControls();
    Timer_time_update.setInterval(PollMs);
    connect(&Timer_time_update, &QTimer::timeout, this, &Form_set_rtc::Timer_time_update_Timer);
    connect(Command_pc_time, &QPushButton::clicked, this, &Form_set_rtc::Command_pc_time_Click);
    connect(Command_set_time, &QPushButton::clicked, this, &Form_set_rtc::Command_set_time_Click);
    connect(Command_exit, &QPushButton::clicked, this, &Form_set_rtc::Command_exit_Click);
    // &field refers to the static table, so the captured reference stays valid.
    for (const Field& field : fields())
        connect(this->*field.box, &ClickBox::clicked, this, [this, &field] { editField(field); });
}

void Form_set_rtc::buildControls() {
    Frame_date = new QGroupBox(QStringLiteral("Date"), this);
    place(Frame_date, 120, 120, HalfWidth, 855);
    Text_month = fieldBox(Frame_date, 240);
    separator(QStringLiteral("/"), Frame_date, 780);
    Text_day = fieldBox(Frame_date, 1020);
    separator(QStringLiteral("/"), Frame_date, 1560);
    Text_year = fieldBox(Frame_date, 1800);

    Frame_time = new QGroupBox(QStringLiteral("Time"), this);
    place(Frame_time, 3855, 120, HalfWidth, 855);
    Text_hour = fieldBox(Frame_time, 240);
    separator(QStringLiteral(":"), Frame_time, 780);
    Text_minute = fieldBox(Frame_time, 1020);
    separator(QStringLiteral(":"), Frame_time, 1560);
    Text_second = fieldBox(Frame_time, 1800);

    Command_pc_time = new QPushButton(QStringLiteral("Load currrent date/time from PC"), this);
    place(Command_pc_time, 120, 1140, HalfWidth, 495);
    Command_set_time = new QPushButton(QStringLiteral("Set Date/Time to Meter"), this);
    place(Command_set_time, 3855, 1140, HalfWidth, 495);

    Frame_rtc = new QGroupBox(QStringLiteral("RTC Date/Time"), this);
    place(Frame_rtc, 120, 1800, 7350, 855);
    Text_rtc_time = new QLineEdit(Frame_rtc);
    Text_rtc_time->setReadOnly(true);
    Text_rtc_time->setAlignment(Qt::AlignCenter);
    place(Text_rtc_time, 240, 360, 6870, BoxHeight);

    Command_exit = new QPushButton(QStringLiteral("Exit"), this);
    place(Command_exit, 6255, 2880, 1215, 495);
}

void Form_set_rtc::Form_Load() {
    HandlerScope scope(*this);
    ModelessDialogs::centreOnScreen(this);
    // Only the boxes are filled; nothing is sent to the meter until a button or box is clicked.
    showPcTime(now());
}

void Form_set_rtc::showPcTime(const QDateTime& time) {
    for (const Field& field : fields()) (this->*field.box)->setText(twoDigits(field.fromTime(time)));
}

void Form_set_rtc::Command_pc_time_Click() {
    HandlerScope scope(*this);
    // A commit in the middle of the staging would set the clock from old and new fields mixed.
    Command_pc_time->setEnabled(false);
    Command_set_time->setEnabled(false);
    // Read once, so all six fields come from the same instant.
    const QDateTime time = now();
    for (const Field& field : fields()) {
        const QString text = twoDigits(field.fromTime(time));
        (this->*field.box)->setText(text);
        QString reply;
        // Each field goes out as its two-digit text, e.g. hour 9 sends "S 161 09\r"; the reply is
        // not checked.
        KD7M::SendCommandAndPause("S " + registerText(field.reg) + " " + text + "\r", reply);
    }
    Command_pc_time->setEnabled(true);
    Command_set_time->setEnabled(true);
}

void Form_set_rtc::Command_set_time_Click() {
    HandlerScope scope(*this);
    QString reply;
    // The commit of the staged fields; its reply is not checked.
    KD7M::SendCommandAndPause(MeterActions::command(MeterActions::SetClock), reply);
}

void Form_set_rtc::editField(const Field& field) {
    HandlerScope scope(*this);
    const QString answer = Prompts::input(QString::fromLatin1(field.prompt));
    // An empty answer sends nothing.
    if (answer.isEmpty()) return;
    // Any whole number goes: the meter judges the staged date and time when they are committed.
    const std::optional<double> value = TypedTimeField::value(answer);
    // Text that TypedTimeField does not accept sends nothing.
    if (!value) return;
    QString reply;
    // Written with pattern "0", e.g. 5 becomes "5", not "05".
    if (!TypedRequests::write("S " + registerText(field.reg) + " ", NumberFormat::format(*value, u"0"),
                              reply))
        return;
    // Read back so the box shows what the meter stored, as a whole number from position 6 in two
    // digits.
    reply = ReplyValues::ask("R " + registerText(field.reg));
    (this->*field.box)->setText(twoDigits(ReplyValues::wholeFrom(reply, 6)));
}

// Index 0 is the year, though its box is the rightmost of the date.
void Form_set_rtc::Text_year_Click() { editField(fields()[0]); }
void Form_set_rtc::Text_month_Click() { editField(fields()[1]); }
void Form_set_rtc::Text_day_Click() { editField(fields()[2]); }
void Form_set_rtc::Text_hour_Click() { editField(fields()[3]); }
void Form_set_rtc::Text_minute_Click() { editField(fields()[4]); }
void Form_set_rtc::Text_second_Click() { editField(fields()[5]); }

void Form_set_rtc::Timer_time_update_Timer() {
    const EventWait::TimerTurn turn;
    if (!turn.runs()) return;
    // The raw pair has no guard of its own: inside another exchange's wait it
    // would take that exchange's reply, so the poll skips its turn then.
    if (KD7M::LinkBusy() || isUnloaded()) return;
    HandlerScope scope(*this);
    QString reply;
    // Up to PollAttempts tries, stopping at the first reply that holds a T and is at least five
    // characters long.
    for (int attempt = 0; attempt < PollAttempts && !isUnloaded(); ++attempt) {
        KD7M::TransmitCommand(QStringLiteral("T\r"));
        if (KD7M::WaitForReply(reply) && reply.contains(u'T') && reply.size() >= MinimumReplyLength) break;
    }
    // The reply's first character is dropped before it is shown.
    Text_rtc_time->setText(reply.mid(1));
}

// Exit only hides: the next click on the window's button shows the same dialog as it stands.
void Form_set_rtc::Command_exit_Click() { hide(); }

// The poll runs only while the dialog is shown: hidden, nobody reads the clock;
// unloaded, it never starts again.
void Form_set_rtc::showEvent(QShowEvent* event) {
    // The base handler runs first; the poll starts only if the dialog is still loaded.
    ModelessDialog::showEvent(event);
    if (!isUnloaded()) Timer_time_update.start();
}

void Form_set_rtc::hideEvent(QHideEvent* event) {
    // Stopped before the base handler runs, so no poll fires while the dialog is hidden.
    Timer_time_update.stop();
    ModelessDialog::hideEvent(event);
}
