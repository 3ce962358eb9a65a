#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/spreadsheet/pdf_opener.h"

namespace SpreadsheetTest {

// Records what would have been shown in a PDF viewer.
class RecordingOpener : public Spreadsheet::PdfOpener {
  public:
    RecordingOpener() { install(this); }
    ~RecordingOpener() override { install(nullptr); }
    bool open(const QString& path) override {
        opened << path;
        return true;
    }
    QStringList opened;
};

// The text of a PDF file as pdftotext lays it out; empty when it fails.
QString pdfText(const QString& path);
int pdfPageCount(const QString& path);
QByteArray fileBytes(const QString& path);
// The folder of the program and its templates.
QString programDir();

}  // namespace SpreadsheetTest
