/*
 * Pure tests of request and reply texts. A request must be one printable ASCII line with a letter,
 * a blank and a short register field. A reply must echo that letter and register and arrive
 * complete.
 */
#include "link/frame_checks.h"

#include "link/number_text.h"

namespace FrameChecks {

double RegisterField(const QString& text, qsizetype fieldEnd) {
    // For "R 24" followed by a carriage return the field end is 5, so characters 2 to 4 are read
    // and give 24.
    return NumberText::wholeValue(QStringView(text).mid(2, fieldEnd - 2));
}

bool IsSingleRequestText(const QString& request) {
    for (qsizetype i = 0; i < request.size(); ++i) {
        const QChar c = request[i];
        const bool closingCr = c == u'\r' && i == request.size() - 1;
        if ((c.unicode() < 0x20 || c.unicode() == 0x7f) && !closingCr) return false;
        if (c.unicode() > 0x7f) return false;
    }
    return true;
}

bool IsRequestShapeValid(const QString& request, int& registerNumber) {
    if (request.size() > MaxFrameLength || !IsSingleRequestText(request)) return false;
    if (request.indexOf(u' ') != 1) return false;
    const qsizetype secondBlank = request.indexOf(u' ', 2);
    // Positions here are 0-based: the field must end by the sixth character.
    const qsizetype fieldEnd = secondBlank >= 0 ? secondBlank : request.size() - 1;
    if (fieldEnd > 5) return false;
    const double reg = RegisterField(request, fieldEnd + 1);
    if (reg > HighestRegister) return false;
    registerNumber = static_cast<int>(reg);
    return true;
}

bool IsEchoOf(const QString& reply, QChar requestLetter, int registerNumber) {
    if (reply.isEmpty() || reply.size() > MaxFrameLength || reply[0] != requestLetter) return false;
    if (reply.indexOf(u' ') != 1) return false;
    const qsizetype secondBlank = reply.indexOf(u' ', 2);
    // A second blank at position 3 to 5 means a register field of one to three characters.
    if (secondBlank < 3 || secondBlank > 5) return false;
    return RegisterField(reply, secondBlank + 1) == registerNumber;
}

bool BeginsLikeReply(const QString& frame) {
    if (frame.size() < 3 || frame[0] < u'A' || frame[0] > u'Z' || frame[1] != u' ') return false;
    return frame[2] == u'-' || (frame[2] >= u'0' && frame[2] <= u'9');
}

bool IsReplyComplete(const QString& received, bool checksumDisabled) {
    const qsizetype cr = received.indexOf(u'\r');
    if (cr < 0) return false;
    // Two checksum characters must follow the carriage return: with a carriage return at position
    // 6, the text needs at least 9 characters.
    return checksumDisabled || received.size() >= cr + 3;
}

}  // namespace FrameChecks
