/*
 * Turns a typed date or time field into a whole number and writes the message for a field out of
 * range.
 */
#include "configuration/typed_time_field.h"

#include "link/number_format.h"
#include "link/number_text.h"
#include "link/typed_requests.h"

namespace TypedTimeField {

std::optional<double> value(const QString& answer) {
    const std::optional<double> number = TypedRequests::typedNumber(answer);
    if (!number) return std::nullopt;
    // Halves go to the even neighbour: 2.5 gives 2, and 3.5 gives 4.
    return NumberText::roundHalfEven(*number);
}

QString rangeMessage(const QString& field, int lowest, int highest) {
    return field + " can only be from " + NumberFormat::format(lowest, u"00") + " to " +
           NumberFormat::format(highest, u"00");
}

}  // namespace TypedTimeField
