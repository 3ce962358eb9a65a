#include "platform/spreadsheet/bounded_xml_reader.h"

namespace Spreadsheet {

QXmlStreamReader::TokenType BoundedXmlReader::readNext() {
    const QXmlStreamReader::TokenType token = reader_.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth_ > kMaxDepth)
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
