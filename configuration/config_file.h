#pragma once

#include <QList>
#include <QString>
#include <optional>

// The configuration file: one line per register of the register list, each
// the meter's reply to its read ("R 22 15"), lines ended by CR LF. Saving
// reads the registers in list order; recalling writes each line back as a
// write of the same register and checks the meter's read-back.
namespace ConfigFile {

// The registers of the file, in file order, three digits each.
inline constexpr const char* RegisterList =
    "022,025,026,027,028,029,030,031,032,035,036,037,038,039,044,052,053,054,055,056,061,070,071,074,075,102,"
    "103,104,105,107,121,122,125,142,143,144,153,158,159,160,161,162,163,231,243,248,249,250,263,280,281,282,"
    "283,300,496,497,498,499,500,501,502,503,504,505,506,507,508,509,510,511,512,513,514,515,537,538,539,540,"
    "541,542,543,544,545,546,547,548,549,550,551,552,553,554,555,556";

// A saved file is 94 lines of one short reply each, a few kilobytes. A larger
// file than this is no configuration file and is not read.
inline constexpr qint64 MaxFileBytes = 1 << 20;

inline const QString SettingsSection = QStringLiteral("Configuration");
inline const QString FileNameKey = QStringLiteral("Filename");

// The register numbers of a comma-separated list.
QList<int> registers(const QString& list);

// The file last saved, or the default in the user's documents folder.
QString storedFileName();
void storeFileName(const QString& path);

// One line of a file, checked before anything of it goes to the meter.
struct RecallLine {
    QString write;     // "S 22 15": the line with its letter replaced, no carriage return
    QString readBack;  // "R 22"
    int valueAt = 0;   // position (from 1) of the blank before the value, in both request and reply
};

// A line in the shape the save writes: "R", a blank, a register of `allowed`
// without leading zeros, a blank and a value of plain characters that fits
// one request. Anything else (another letter, a register not in the list, an
// action, a line break or control character in the value) gives nothing.
std::optional<RecallLine> parseLine(const QString& line, const QList<int>& allowed);

// Whether the meter's read-back holds the file's value: exactly 0 for a 0 (a
// text value counts as 0), otherwise within 1 % of the file's value.
bool readBackMatches(double fileValue, double meterValue);

}  // namespace ConfigFile
