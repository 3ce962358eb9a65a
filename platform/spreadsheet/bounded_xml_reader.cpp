#include "platform/spreadsheet/bounded_xml_reader.h"

#include <cstring>

namespace Spreadsheet {
namespace {

using ReadLimits::kMaxAttributes;
using ReadLimits::kMaxDepth;

const char* find(const char* from, const char* end, const char* text) {
    const std::size_t length = std::strlen(text);
    for (const char* at = from; end - at >= qsizetype(length); ++at) {
        at = static_cast<const char*>(std::memchr(at, text[0], std::size_t(end - at)));
        if (!at || end - at < qsizetype(length)) return end;
        if (std::memcmp(at, text, length) == 0) return at + length;
    }
    return end;
}

// Calls visit(name, attributes) for every tag of the XML, with the tag's
// name as it stands ("/x" for an end tag) and the count of its attributes,
// until visit returns false. Every attribute, and every namespace
// declaration, has its "=" outside quotes; comments, character data and
// processing instructions hold no tags. A part that this misreads is not
// well-formed, and the XML reader refuses it.
template <typename Visit>
void forEachTag(const QByteArray& xml, Visit visit) {
    const char* at = xml.constData();
    const char* const end = at + xml.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', std::size_t(end - at))))) {
        const auto startsWith = [&](const char* text) {
            const std::size_t length = std::strlen(text);
            return std::size_t(end - at) >= length && std::memcmp(at, text, length) == 0;
        };
        if (startsWith("<!--")) {
            at = find(at + 4, end, "-->");
        } else if (startsWith("<![CDATA[")) {
            at = find(at + 9, end, "]]>");
        } else if (startsWith("<?")) {
            at = find(at + 2, end, "?>");
        } else {
            const char* const name = ++at;
            while (at < end && !std::strchr(" \t\r\n/><", *at)) ++at;
            const QByteArrayView tagName(name, at - name);
            int equals = 0;
            char quote = 0;
            for (; at < end; ++at) {
                const char c = *at;
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++equals;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
            if (!visit(tagName, equals)) return;
        }
        if (at >= end) break;
    }
}

}  // namespace

BoundedXmlReader::BoundedXmlReader(const QByteArray& xml) : reader_(xml) {
    bool tooMany = false;
    forEachTag(
        xml, [&tooMany](QByteArrayView, int attributes) { return !(tooMany = attributes > kMaxAttributes); });
    if (tooMany)
        reader_.raiseError(QStringLiteral("an element carries more than %1 attributes").arg(kMaxAttributes));
}

qsizetype BoundedXmlReader::countElements(const QByteArray& xml, QByteArrayView localName) {
    qsizetype count = 0;
    forEachTag(xml, [&](QByteArrayView name, int) {
        const qsizetype colon = name.lastIndexOf(QByteArrayView(":"));
        if (name.sliced(colon + 1) == localName && !name.startsWith('/')) ++count;
        return true;
    });
    return count;
}

QXmlStreamReader::TokenType BoundedXmlReader::readNext() {
    const QXmlStreamReader::TokenType token = reader_.readNext();
    // The parts of a workbook may not declare a document type; its entities
    // would turn a few bytes into any number of elements.
    if (token == QXmlStreamReader::DTD)
        reader_.raiseError(QStringLiteral("it declares a document type, which a workbook's part may not"));
    else if (token == QXmlStreamReader::StartElement && ++depth_ > kMaxDepth)
        reader_.raiseError(QStringLiteral("its elements are nested more than %1 deep").arg(kMaxDepth));
    else if (token == QXmlStreamReader::EndElement)
        --depth_;
    return reader_.tokenType();
}

bool BoundedXmlReader::readNextStartElement() {
    while (readNext() != QXmlStreamReader::Invalid) {
        if (reader_.isEndElement() || reader_.isEndDocument()) return false;
        if (reader_.isStartElement()) return true;
    }
    return false;
}

void BoundedXmlReader::skipCurrentElement() {
    for (int depth = 1; depth > 0 && readNext() != QXmlStreamReader::Invalid;) {
        if (reader_.isEndElement()) --depth;
        if (reader_.isStartElement()) ++depth;
    }
}

QString BoundedXmlReader::readElementText() {
    QString text;
    if (!reader_.isStartElement()) return text;
    while (readNext() != QXmlStreamReader::Invalid) {
        if (reader_.isCharacters() || reader_.isEntityReference()) {
            text += reader_.text();
        } else if (reader_.isEndElement()) {
            return text;
        } else if (reader_.isStartElement()) {
            reader_.raiseError(QStringLiteral("an element stands where only text may"));
        }
    }
    return text;
}

}  // namespace Spreadsheet
