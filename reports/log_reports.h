#pragma once

class Form_main;

// The reports of the meter's numbered logs, each into its own workbook and PDF.
namespace Reports {

// The "Event Log" button: a range of event records, each with its decoded event.
void Display_event_log(Form_main& form);
// The "HXL Log" button: a range of HXL records with their flow, temperature and total difference.
void Display_HXL_log(Form_main& form);
// The "24 Hour Log" button: the daily totals of days 1 to 40.
void Display_24hrs_log(Form_main& form);

}  // namespace Reports
