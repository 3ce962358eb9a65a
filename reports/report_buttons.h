#pragma once

class Form_main;

namespace Reports {

// Gives the main window's four log buttons their reports.
void InstallReportOpeners(Form_main& form);

}  // namespace Reports
