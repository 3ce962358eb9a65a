#include "reports/report_buttons.h"

#include "main_window/form_main.h"
#include "reports/config_report.h"
#include "reports/log_reports.h"

namespace Reports {

void InstallReportOpeners(Form_main& form) {
    Form_main* window = &form;
    form.openers.configLog = [window] { Command_config_log_Click(*window); };
    form.openers.eventLog = [window] { Display_event_log(*window); };
    form.openers.hxlLog = [window] { Display_HXL_log(*window); };
    form.openers.tot24Log = [window] { Display_24hrs_log(*window); };
}

}  // namespace Reports
