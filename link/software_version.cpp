/*
 * Reads the meter's software version text over the link and derives two things from it: a check
 * for a piece of text, and a whole version number. Each call to ReadSoftwareVersion starts its own
 * exchange with the meter, so GetSoftwareVersionNumber costs two exchanges.
 */
#include "link/software_version.h"

#include <limits>

#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/shared_registers.h"

namespace KD7M {

QString ReadSoftwareVersion() {
    QString reply;
    if (!SendCommand(MeterRegisters::readRequest(MeterRegisters::SoftVersion), reply)) return {};
    // The reply's first five characters are dropped. A failed send, or a reply of five characters
    // or fewer, gives an empty text.
    return reply.mid(5);
}

bool MeterVersionContains(const QString& text) {
    return ReadSoftwareVersion().contains(text, Qt::CaseSensitive);
}

qint16 GetSoftwareVersionNumber() {
    const QString first = ReadSoftwareVersion();
    const QString second = ReadSoftwareVersion();
    const qsizetype upper = second.indexOf(u'V');
    const qsizetype lower = second.indexOf(u'v');
    // When both letters occur, the earlier one wins; an indexOf result of -1 means that letter is
    // absent.
    const qsizetype at = upper < 0 ? lower : (lower < 0 ? upper : std::min(upper, lower));
    if (at < 0) return 0;
    // The position found in the second reading cuts the first one.
    const QString number = first.mid(at + 1);
    if (!NumberFormat::isNumericText(number)) return 0;
    const double whole = NumberText::wholeValue(number);
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max()) return 0;
    return qint16(whole);
}

}  // namespace KD7M
