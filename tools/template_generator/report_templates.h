#pragma once

#include <QString>
#include <vector>

#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/sheet_data.h"

namespace ReportTemplates {

// The file and sheet names of the templates that lie beside the program.
struct TemplateName {
    QString fileName;
    QString sheetName;
};
const std::vector<TemplateName>& templateNames();

// The workbook of one template; the certificate's sheet is protected with the
// worksheet password.
Spreadsheet::WorkbookSnapshot buildTemplate(const QString& fileName, const QString& worksheetPassword);

// Writes every template into the folder.
Spreadsheet::Status writeTemplates(const QString& folder, const QString& worksheetPassword);

}  // namespace ReportTemplates
