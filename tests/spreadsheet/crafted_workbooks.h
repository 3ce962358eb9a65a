#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <string>
#include <vector>

// Workbooks made by hand to cost a reader as much as a small file can: the
// damaged-workbook tests read each one, and the spreadsheet bench measures
// what each one costs.
namespace CraftedWorkbooks {

// A workbook of our own making: the parts the reader needs, the sheets given
// as the XML inside <worksheet>. Every sheet entry may point at one part.
class CraftedWorkbook {
  public:
    explicit CraftedWorkbook(const QString& path) : path_(path) {}

    // The sheets are named "Sheet0", "Sheet1" and so on unless named here.
    CraftedWorkbook& sheet(const QByteArray& inside, const QByteArray& name = {});
    // A part beside the sheets, such as "xl/sharedStrings.xml".
    CraftedWorkbook& part(const std::string& name, const QByteArray& data);
    // Further entries for the last sheet's part.
    CraftedWorkbook& sameSheetAgain(int times);

    bool write();

  private:
    QString path_;
    QByteArray sheetEntries_;
    QByteArray relations_;
    std::map<std::string, QByteArray> parts_;
};

extern const QByteArray kMainNamespace;
QByteArray sharedStrings(const QByteArray& items);
QByteArray numberFormats(const QByteArray& numFmts);

// One file of the list: its name, and how it is written to a path.
struct Crafted {
    const char* name;
    bool (*write)(const QString& path);
};

// The costly files, each a few kilobytes to a few megabytes on disk.
const std::vector<Crafted>& costlyFiles();

// Templates that the reader takes, shaped to cost the window that shows a
// report being filled: each holds the configuration report's sheet,
// "Cfg_log". `scale` (up to 1) makes them smaller by as much, for the tests;
// at 1 they hold as much as the reader takes.
struct CraftedTemplate {
    const char* name;
    bool (*write)(const QString& path, double scale);
};
const std::vector<CraftedTemplate>& costlyTemplates();

// A template whose one merged area is given bottom right first,
// "D1048576:G14", over the styled cell D14.
bool reversedTallMerge(const QString& path);

}  // namespace CraftedWorkbooks
