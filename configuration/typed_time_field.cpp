#include "configuration/typed_time_field.h"

#include "link/number_format.h"
#include "link/number_text.h"

namespace TypedTimeField {

std::optional<int> value(const QString& answer, int lowest, int highest) {
    if (!NumberFormat::isNumericText(answer) || !NumberFormat::typedNumberRefusal(answer).isEmpty())
        return std::nullopt;
    const double whole = NumberText::roundHalfEven(NumberFormat::shownNumberValue(answer));
    if (!(whole >= lowest && whole <= highest)) return std::nullopt;
    return static_cast<int>(whole);
}

QString rangeMessage(const QString& field, int lowest, int highest) {
    return field + " can only be from " + NumberFormat::format(lowest, u"00") + " to " +
           NumberFormat::format(highest, u"00");
}

}  // namespace TypedTimeField
