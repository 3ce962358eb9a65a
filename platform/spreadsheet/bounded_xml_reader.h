#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace Spreadsheet {

// The XML reader of one workbook part, with a bound on the nesting of its
// elements: the reader keeps every open element, so a part of a few
// megabytes of unclosed tags would take a gigabyte. Past the bound it stops
// with an error, as at any other fault of the XML. The operations are those
// of QXmlStreamReader.
class BoundedXmlReader {
  public:
    // Deeper than any workbook part nests its elements.
    static constexpr int kMaxDepth = 256;

    explicit BoundedXmlReader(const QByteArray& xml) : reader_(xml) {}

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
