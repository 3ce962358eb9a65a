#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <variant>

namespace Spreadsheet {

// A cell's value as callers see it: nothing, text, a number or a date-time.
using Value = std::variant<std::monostate, QString, double, QDateTime>;

class Application;
class Workbook;
class Worksheet;
using WorkbookPtr = std::shared_ptr<Workbook>;
using WorksheetPtr = std::shared_ptr<Worksheet>;

}  // namespace Spreadsheet
