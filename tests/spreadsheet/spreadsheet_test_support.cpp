/*
 * Runs the pdftotext and pdfinfo command-line tools and reads whole files for the spreadsheet
 * tests. Each helper turns any failure into an empty result: an empty string, zero pages or empty
 * bytes.
 */
#include "spreadsheet_test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace SpreadsheetTest {
namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A tool that does not finish within 60 seconds, or that exits non-zero, yields an empty
    // string. pdfPageCount then finds no "Pages:" line and returns 0.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString pdfText(const QString& path) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

int pdfPageCount(const QString& path) {
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString programDir() { return QStringLiteral(KD7M_PROGRAM_DIR); }

}  // namespace SpreadsheetTest
