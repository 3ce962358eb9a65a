#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include "platform/spreadsheet/read_limits.h"

namespace Spreadsheet {

// The XML reader of one workbook part, with bounds on the nesting of its
// elements and on the attributes of each: the reader keeps every open
// element, so a part of a few megabytes of unclosed tags would take a
// gigabyte, and it compares each attribute of an element with all those
// before it, so one element of a hundred thousand attributes would take
// minutes. Past a bound it stops with an error, as at any other fault of the
// XML; the attributes are counted in the raw bytes before the reader sees
// them. The operations are those of QXmlStreamReader.
class BoundedXmlReader {
  public:
    explicit BoundedXmlReader(const QByteArray& xml);

    // The elements of that local name in the XML, counted in its raw bytes
    // as the attributes are: a count that costs a fraction of reading them.
    static qsizetype countElements(const QByteArray& xml, QByteArrayView localName);

    QXmlStreamReader::TokenType readNext();
    // The next start element inside the current one; false at its end.
    bool readNextStartElement();
    void skipCurrentElement();
    // The text of the current element, which must hold no elements.
    QString readElementText();
    void raiseError(const QString& message) { reader_.raiseError(message); }

    bool atEnd() const { return reader_.atEnd(); }
    bool hasError() const { return reader_.hasError(); }
    QString errorString() const { return reader_.errorString(); }
    QStringView name() const { return reader_.name(); }
    QXmlStreamAttributes attributes() const { return reader_.attributes(); }

  private:
    QXmlStreamReader reader_;
    int depth_ = 0;
};

}  // namespace Spreadsheet
