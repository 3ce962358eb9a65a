/*
 * Lets a person change meter settings by clicking their boxes. connectEditors ties each ClickBox
 * to its handler. Most handlers pass a row of the EditorRow table to runEditor, which asks for a
 * number, writes it with an "S" request, reads the register back, shows the result and then
 * refreshes the screen or the pulse values as the row says. Channel 2's spans, the pipe size, the
 * password and the serial number have their own handlers because their writes or displays differ.
 * answered() stops any path at an empty reply, and every path opens a HandlerScope before its
 * prompt.
 */
#include <optional>

#include "configuration/config_units.h"
#include "configuration/form_unit_select1.h"
#include "configuration/reply_values.h"
#include "link/number_format.h"
#include "link/register_reads.h"
#include "link/shared_registers.h"
#include "link/typed_requests.h"
#include "platform/prompts.h"

namespace {

// The input box title for rows without a title of their own and for the separate handlers.
const QString EditorTitle = QStringLiteral("KD7M_View");
// The pipe size is written with eight fixed decimals, so 2.5 goes out as "2.50000000".
constexpr int PipeIdDecimals = 8;

// Shown picks the read-back text. Adaptive uses FormatAdaptive, Signed uses shownSignedText,
// MaxFlow puts "Max Flow=" before the signed text, and Nothing leaves the box alone.
enum class Shown { Adaptive, Signed, MaxFlow, Nothing };
enum class Unit { Flow, Temperature, Pressure, Seconds, None };
// Then picks what runs after a written and answered value: UpdateCfgScreen for Screen,
// UpdateFreqValues for Pulse.
enum class Then { Nothing, Screen, Pulse };

// The unit with a leading blank, ready to append after a number; None adds nothing.
QString unitText(Unit unit) {
    switch (unit) {
        case Unit::Flow:
            return " " + ConfigUnits::flow();
        case Unit::Temperature:
            return " " + ConfigUnits::temperature();
        case Unit::Pressure:
            return " " + ConfigUnits::pressure();
        case Unit::Seconds:
            return QStringLiteral(" sec");
        case Unit::None:
            break;
    }
    return {};
}

// Whether an exchange got its reply. One that did not says nothing of what the
// meter holds: the box keeps its text and the person is told.
bool answered(const QString& reply) {
    // Any non-empty reply counts as answered, whatever its text says.
    if (!reply.isEmpty()) return true;
    if (!KD7M::LinkClosed()) Prompts::message(QString::fromLatin1(MeterActions::NoResponseMessage));
    return false;
}

}  // namespace

// One click-to-edit box: its input box, the write, the read-back and what it shows.
struct form_unit_select1::EditorRow {
    // A pointer to a member, so the constant rows below serve every window; runEditor reaches the
    // box through this->*row.box.
    ClickBox* form_unit_select1::*box;
    const char* prompt;
    const char* title;     // nullptr: the editors' own title
    const char* write;     // the request text before the value
    const char* readBack;  // nullptr: no read-back
    bool tenCharacters;    // the value from the reply's characters 6 to 15 only
    Shown shown;
    Unit unit;
    Then then;
};

namespace {

using W = form_unit_select1;
using Row = W::EditorRow;

// clang-format off
const Row Text20maFlo   {&W::Text_20maFlo,  "Enter 20 ma value for flow",         "Meradyn", "S 025 ", "R 025",  false, Shown::Adaptive, Unit::Flow,        Then::Nothing};
const Row Text4maFlo    {&W::Text_4maFlo,   "Enter 4 ma value for flow",          nullptr,   "S 026 ", "R 026",  false, Shown::Adaptive, Unit::Flow,        Then::Nothing};
const Row TextCutoff    {&W::Text_cutoff,   "Enter Cutoff in selected flow unit", nullptr,   "S 029 ", "R 029",  false, Shown::Adaptive, Unit::Flow,        Then::Nothing};
const Row TextFilter    {&W::Text_filter,   "filter (0.1-1.0)",                   nullptr,   "S 300 ", "R 300",  false, Shown::Adaptive, Unit::Seconds,     Then::Nothing};
const Row TextHiFloLmt  {&W::Text_hiflolmt, "Enter Hi Flow Alarm",                nullptr,   "S 102 ", "R 102",  false, Shown::Adaptive, Unit::Flow,        Then::Nothing};
// The low flow limit and the reference values use the signed display, so a sign typed with the
// value shows in the box.
const Row TextLoFloLmt  {&W::Text_loflolmt, "Enter Lo Flow Alarm",                nullptr,   "S 103 ", "R 103",  false, Shown::Signed,   Unit::Flow,        Then::Nothing};
const Row TextHiTmpLmt  {&W::Text_hitmplmt, "Enter Hi Temp Limit",                nullptr,   "S 104 ", "R 104",  false, Shown::Adaptive, Unit::Temperature, Then::Nothing};
const Row TextLoTmpLmt  {&W::Text_lotmplmt, "Enter Lo Temp Limit",                nullptr,   "S 105 ", "R 105 ", false, Shown::Adaptive, Unit::Temperature, Then::Nothing};
const Row TextKfact     {&W::Text_kfact,    "Enter K factor",                     nullptr,   "S 231 ", "R 231",  false, Shown::Adaptive, Unit::None,        Then::Nothing};
// Pressure and reference temperature rerun the whole screen after their write, so every value read
// there is shown again.
const Row TextPressure  {&W::Text_pressure, "Enter reference pressure",           nullptr,   "S 035 ", "R 035",  false, Shown::Signed,   Unit::Pressure,    Then::Screen};
// Ten characters match the way UpdateCfgScreen reads the reference temperature, so both show the
// same number.
const Row TextRefTemp   {&W::Text_ref_temp, "Reference Temperature",              nullptr,   "S 037 ", "R 037",  true,  Shown::Signed,   Unit::Temperature, Then::Screen};
// Max flow keeps the "Max Flow=" label that UpdateFreqValues writes into the same box.
const Row TextMaxFlo    {&W::Text_maxflo,   "Maximum flow",                       nullptr,   "S 044 ", "R 044",  false, Shown::MaxFlow,  Unit::Flow,        Then::Pulse};
// Rows without a read-back only write. The Pulse refresh that follows rereads and shows these
// registers.
const Row TextMaxFreq   {&W::Text_maxfreq,  "Enter Max Freq",                     nullptr,   "S 030 ", nullptr,  false, Shown::Nothing,  Unit::None,        Then::Pulse};
const Row TextPu        {&W::Text_pu,       "Enter pulse per unit of flow",       nullptr,   "S 114 ", nullptr,  false, Shown::Nothing,  Unit::None,        Then::Pulse};
const Row TextUp        {&W::Text_up,       "Enter unit per pulse of total",      nullptr,   "S 115 ", nullptr,  false, Shown::Nothing,  Unit::None,        Then::Pulse};
// clang-format on

}  // namespace

void form_unit_select1::connectEditors() {
    // Each box's clicked signal calls its handler. The handler is copied into the lambda by an
    // init-capture because C++17 cannot capture a structured binding.
    const std::pair<ClickBox*, void (form_unit_select1::*)()> editors[] = {
        {Text_20maFlo, &W::Text_20maFlo_Click},
        {Text_4maFlo, &W::Text_4maFlo_Click},
        {Text_ch2_20ma, &W::Text_ch2_20ma_Click},
        {Text_ch2_4ma, &W::Text_ch2_4ma_Click},
        {Text_cutoff, &W::Text_cutoff_Click},
        {Text_filter, &W::Text_filter_Click},
        {Text_hiflolmt, &W::Text_hiflolmt_Click},
        {Text_hitmplmt, &W::Text_hitmplmt_Click},
        {Text_kfact, &W::Text_kfact_Click},
        {Text_loflolmt, &W::Text_loflolmt_Click},
        {Text_lotmplmt, &W::Text_lotmplmt_Click},
        {Text_maxflo, &W::Text_maxflo_Click},
        {Text_maxfreq, &W::Text_maxfreq_Click},
        {Text_pressure, &W::Text_pressure_Click},
        {Text_pipe_id, &W::Text_pipe_id_Click},
        {Text_pswd, &W::Text_pswd_Click},
        {Text_pu, &W::Text_pu_Click},
        {Text_ref_temp, &W::Text_ref_temp_Click},
        {Text_serial_nb, &W::Text_serial_nb_Click},
        {Text_up, &W::Text_up_Click},
    };
    for (const auto& [box, handler] : editors)
        connect(box, &ClickBox::clicked, this, [this, handler = handler] { (this->*handler)(); });
}

void form_unit_select1::runEditor(const EditorRow& row) {
    HandlerScope scope(*this);
    const QString answer = Prompts::input(row.prompt, row.title ? row.title : EditorTitle);
    // A cancelled or blank answer writes nothing.
    if (answer.isEmpty()) return;
    const std::optional<double> number = TypedRequests::typedNumber(answer);
    // Text that typedNumber cannot turn into a number stops here, before any write.
    if (!number) return;
    QString reply;
    // The number goes out as signedNumberText. A refused write or an empty reply returns before
    // any read-back or refresh.
    if (!TypedRequests::write(row.write, NumberFormat::signedNumberText(*number), reply) || !answered(reply))
        return;
    // Rows without a read-back skip straight to the refresh.
    if (row.readBack) {
        reply = ReplyValues::ask(QString::fromLatin1(row.readBack));
        if (!answered(reply)) return;
        const double value =
            row.tenCharacters ? ReplyValues::valueBetween(reply, 6, 15) : ReplyValues::valueFrom(reply, 6);
        ClickBox* box = this->*row.box;
        switch (row.shown) {
            case Shown::Adaptive:
                box->setText(Globals::FormatAdaptive(value) + unitText(row.unit));
                break;
            case Shown::Signed:
                box->setText(NumberFormat::shownSignedText(value) + unitText(row.unit));
                break;
            case Shown::MaxFlow:
                box->setText("Max Flow=" + NumberFormat::shownSignedText(value) + unitText(row.unit));
                break;
            case Shown::Nothing:
                break;
        }
        // A read-back longer than the box shows its number, not just its unit.
        box->setCursorPosition(0);
    }
    // Runs only after the write was answered; every failure returns earlier.
    if (row.then == Then::Screen) UpdateCfgScreen();
    if (row.then == Then::Pulse) UpdateFreqValues();
}

void form_unit_select1::runChannel2Editor(ClickBox* box, const QString& prompt, int reg) {
    HandlerScope scope(*this);
    const QString answer = Prompts::input(prompt, EditorTitle);
    if (answer.isEmpty()) return;
    const std::optional<double> number = TypedRequests::typedNumber(answer);
    if (!number) return;
    // The register is padded to three digits, so 74 gives "S 074 " and "R 074".
    const QString digits = QString::number(reg).rightJustified(3, u'0');
    QString reply;
    if (!TypedRequests::write("S " + digits + " ", NumberFormat::signedNumberText(*number), reply) ||
        !answered(reply))
        return;
    // Channel 2's kind is read from register 71 and rounded half to even. Only 0 or 1 go on, and
    // any other kind leaves the box unchanged even though the write went out.
    const double kind = NumberText::roundHalfEven(Timer_wait::ReadRegisterValue(71));
    if (kind != 0 && kind != 1) return;
    reply = ReplyValues::ask("R " + digits);
    if (!answered(reply)) return;
    // The box's unit follows the channel's kind, as in refreshLimitsAndChannels.
    box->setText(Globals::FormatAdaptive(ReplyValues::valueFrom(reply, 6)) + " " +
                 ConfigUnits::ofChannel(int(kind)));
}

void form_unit_select1::Text_20maFlo_Click() { runEditor(Text20maFlo); }
void form_unit_select1::Text_4maFlo_Click() { runEditor(Text4maFlo); }
void form_unit_select1::Text_cutoff_Click() { runEditor(TextCutoff); }
void form_unit_select1::Text_filter_Click() { runEditor(TextFilter); }
void form_unit_select1::Text_hiflolmt_Click() { runEditor(TextHiFloLmt); }
void form_unit_select1::Text_loflolmt_Click() { runEditor(TextLoFloLmt); }
void form_unit_select1::Text_hitmplmt_Click() { runEditor(TextHiTmpLmt); }
void form_unit_select1::Text_lotmplmt_Click() { runEditor(TextLoTmpLmt); }
void form_unit_select1::Text_kfact_Click() { runEditor(TextKfact); }
void form_unit_select1::Text_pressure_Click() { runEditor(TextPressure); }
void form_unit_select1::Text_ref_temp_Click() { runEditor(TextRefTemp); }
void form_unit_select1::Text_maxflo_Click() { runEditor(TextMaxFlo); }
void form_unit_select1::Text_maxfreq_Click() { runEditor(TextMaxFreq); }
void form_unit_select1::Text_pu_Click() { runEditor(TextPu); }
void form_unit_select1::Text_up_Click() { runEditor(TextUp); }

void form_unit_select1::Text_ch2_20ma_Click() {
    runChannel2Editor(Text_ch2_20ma, "Enter 20 ma value for CH2", 74);
}
void form_unit_select1::Text_ch2_4ma_Click() {
    runChannel2Editor(Text_ch2_4ma, "Enter 4 mA value for CH2", 75);
}

void form_unit_select1::Text_pipe_id_Click() {
    HandlerScope scope(*this);
    // A size unit of "In" gives "in"; any other unit gives "mm".
    const QString sizeWord = ConfigUnits::size() == QStringLiteral("In") ? "in" : "mm";
    const QString answer = Prompts::input("Enter Pipe Id in " + sizeWord, EditorTitle);
    if (answer.isEmpty()) return;
    const std::optional<double> number = TypedRequests::typedNumber(answer);
    if (!number) return;
    // The meter takes "." and no digit grouping, whatever the regional settings.
    const QString value = QString::number(*number, 'f', PipeIdDecimals);
    // The length and characters are checked before the box changes, so a refused value leaves the
    // box as it was.
    if (!TypedRequests::fits("S 032 ", value)) return;
    const QString before = Text_pipe_id->text();
    // The typed text shows while the write waits. The old text comes back if no reply arrives.
    Text_pipe_id->setText(answer + " " + sizeWord);
    QString reply;
    TypedRequests::write("S 032 ", value, reply);
    if (!answered(reply)) {
        Text_pipe_id->setText(before);
        return;
    }
    // The pipe size is shown from the write's own reply, with no separate read-back.
    Text_pipe_id->setText(Globals::FormatAdaptive(ReplyValues::valueFrom(reply, 6)) + " " + sizeWord);
}

void form_unit_select1::Text_pswd_Click() {
    HandlerScope scope(*this);
    // The password is typed in a masked box and sent as text, not as a number.
    const QString answer = Prompts::maskedInput("Enter new password:", "Password setting");
    if (answer.isEmpty()) return;
    QString reply;
    if (!TypedRequests::write("S 042 ", answer, reply) || !answered(reply)) return;
    reply = ReplyValues::ask("R 042");
    if (answered(reply)) Text_pswd->setText(ReplyValues::textFrom(reply, 6));
}

void form_unit_select1::Text_serial_nb_Click() {
    HandlerScope scope(*this);
    const QString answer = Prompts::input("Enter Serial Number", EditorTitle);
    if (answer.isEmpty()) return;
    QString reply;
    if (!TypedRequests::write("S 034 ", answer, reply) || !answered(reply)) return;
    // The serial number is shown from the write's reply, characters 6 to 15, with no read-back.
    Text_serial_nb->setText(reply.mid(5, 10));
}
