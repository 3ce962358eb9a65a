#include "link/register_reads.h"

#include <QLineEdit>
#include <QPalette>

#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/shared_registers.h"
#include "link/startup_tables.h"
#include "link/text_fields.h"
#include "link/timer_wait.h"
#include "platform/prompts.h"

namespace Timer_wait {
namespace {

// The meter marks a value that is not a number with either spelling; the
// question and the count each look for their own, case and all.
constexpr char QuestionMark[] = "NaN";
constexpr char CountedMark[] = "Nan";

bool exchange(const QString& request, QString& reply) {
    const bool answered = KD7M::SendCommand(request, reply);
    KD7M::linkState().LastReply = reply;
    return answered;
}

// The register row numbered like the item, not the item's register, gives the
// own unit text: the Elapsed Time item (14) thus gets row 14's empty text.
QString unitSuffix(int item, const DisplayItem& display) {
    return UnitSuffix(display.UnitKind, Globals::tables().RegisterTable[item].UnitText);
}

void showNanCount() {
    LinkState& link = KD7M::linkState();
    ++link.CommErrorCount;
    QLineEdit* box = KD7M::controls().commErrorText;
    if (!box) return;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
    box->setText(QString::number(link.CommErrorCount) + ": Nan");
}

bool isTextRegister(int reg) {
    const StartupTables& t = Globals::tables();
    return reg >= 0 && reg < int(t.RegisterTable.size()) && t.RegisterTable[reg].ValueFormat == u"%s";
}

QString formattedValue(const QString& value, int item) {
    const StartupTables& t = Globals::tables();
    // An item outside the table shows the plain number without a unit.
    if (item < 0 || item >= int(t.DisplayItems.size())) {
        return NumberFormat::generalText(NumberText::leadingNumberValue(value));
    }
    const DisplayItem& display = t.DisplayItems[item];
    return NumberFormat::format(NumberText::leadingNumberValue(value), display.DisplayFormat) +
           unitSuffix(item, display);
}

const char* autoPattern(double v) {
    static constexpr NumberFormat::MagnitudeStep steps[] = {
        {10000, "0"}, {1000, "0.#"}, {100, "0.##"}, {10, "0.###"}, {1, "0.####"},
    };
    return NumberFormat::patternAbove(v, steps, "0.00000");
}

}  // namespace

void AskNanQuestion(int reg, const QString& reply) {
    LinkState& link = KD7M::linkState();
    if (link.NanDetectDisabled || !reply.contains(QLatin1String(QuestionMark))) return;
    const QString text = "Invalid value detected (NaN), Index =" + QString::number(reg) +
                         "     Do you want to disable Nan Detect ?";
    if (Prompts::message(text, Prompts::Buttons::YesNo) == Prompts::Answer::Yes)
        link.NanDetectDisabled = true;
}

// The reply from its second blank on, the blank included; empty without one.
QString valueFromSecondBlank(const QString& reply) {
    const int at = InStrNth(u" ", 2, reply);
    return at > 0 ? reply.mid(at - 1) : QString();
}

// The reply from its second blank on, the blank included; empty without one.
QString ValueFromSecondBlank(const QString& reply) {
    const int at = InStrNth(u" ", 2, reply);
    return at > 0 ? reply.mid(at - 1) : QString();
}

QString UnitSuffix(int unitKind, const QString& ownText) {
    const CurrentUnits& u = units();
    switch (unitKind) {
        case UnitFlow:
            return " " + u.CurrentFlowUnit;
        case UnitTotal:
            return " " + u.CurrentTotalUnit;
        case UnitTemperature:
            return " " + u.CurrentTempUnit;
        case UnitVelocity:
            return " " + u.CurrentVelocityUnit;
        case UnitPipeSize:
            return " " + u.CurrentSizeUnit;
        case UnitOwnText:
            return " " + ownText;
        case UnitPressure:
            return " " + u.CurrentPressureUnit;
        default:
            return {};
    }
}

double ReadRegisterValue(int reg) {
    LinkState& link = KD7M::linkState();
    link.RxBuffer.clear();
    link.LastReply.clear();
    QString reply;
    if (!exchange(MeterRegisters::readRequest(reg), reply)) return NoValueNumber;
    AskNanQuestion(reg, reply);
    const QString value = ValueFromSecondBlank(reply).mid(1);
    const double result = value.isEmpty() ? NoValueNumber : NumberText::leadingNumberValue(value);
    ResetInputLen();
    return result;
}

QString ReadRegisterText(int reg, int item) {
    KD7M::linkState().LastReply.clear();
    QString reply;
    if (!exchange(MeterRegisters::readRequestPadded(reg), reply)) return "no_resp/" + reply;
    AskNanQuestion(reg, reply);
    const QString value = ValueFromSecondBlank(reply);
    QString result;
    if (value.isEmpty()) {
        result = "????";
    } else if (isTextRegister(reg)) {
        result = value;
    } else {
        result = formattedValue(value, item);
        if (reply.contains(QLatin1String(CountedMark))) {
            result = "NaN";
            showNanCount();
        }
    }
    ResetInputLen();
    return result;
}

std::optional<int> ReadWholeNumber(const QString& request) {
    QString reply;
    if (!KD7M::SendCommand(request, reply)) return std::nullopt;
    return NumberText::wholeValueAs<int>(QStringView(reply).mid(5));
}

QString ReadRegisterAutoFormat(int reg, int item) {
    // The text carries the regional decimal separator, so it is read back with it.
    const double v = NumberFormat::shownNumberValue(ReadRegisterText(reg, item));
    return NumberFormat::format(v, QString::fromLatin1(autoPattern(v)));
}

}  // namespace Timer_wait
