#pragma once

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/result.h"

// The workbook of one logging run, in a hidden spreadsheet application of its
// own: header blocks and rows on the active sheet, saved whole to one file.
class LogWorkbook {
  public:
    static constexpr int FirstHeaderRow = 9;
    static constexpr int FirstDataRow = 10;

    // A new application and workbook with the header row for `names` at row 9
    // and the column widths set.
    static Spreadsheet::Result<std::shared_ptr<LogWorkbook>> create(const QStringList& names);
    ~LogWorkbook();
    // For tests: workbooks created from now on write their first data row at
    // `row` (0 goes back to the usual row), so the sheet's end can be reached.
    static void setFirstDataRowForTesting(int row);

    // The sheet row of the next data row.
    int nextRow() const { return nextRow_; }
    // Whether one more data row, or a new block with its header and one row, still fits the sheet.
    bool hasRoomForRow() const;
    bool hasRoomForBlock() const;

    // After one empty row, a new header row for `names`; the rows follow it.
    void startBlock(const QStringList& names);
    // Writes a data row and moves on; a value that is nothing leaves its cell empty.
    void writeRow(const QDateTime& time, double elapsedSeconds,
                  std::span<const std::optional<double>> values);

    // Writes the whole workbook to path, replacing the file there only once
    // the new one is complete. The first save (or one to another path) is a
    // save-as; later ones save the workbook's own file.
    Spreadsheet::Status save(const QString& path);
    // Whether rows were written after the snapshot of the last successful save.
    bool hasUnsavedChanges() const { return revision_ != savedRevision_; }
    QString savedPath() const;

    // Closes the workbook unsaved and quits the application.
    void quit();

  private:
    LogWorkbook() = default;
    void writeHeader(int row, const QStringList& names);

    std::unique_ptr<Spreadsheet::Application> application_;
    Spreadsheet::WorkbookPtr book_;
    Spreadsheet::WorksheetPtr sheet_;
    int nextRow_ = FirstDataRow;
    long long revision_ = 0;
    long long savedRevision_ = -1;
};
