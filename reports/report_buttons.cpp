#include "reports/report_buttons.h"

#include <memory>

#include "main_window/form_main.h"
#include "platform/running_mark.h"
#include "reports/config_report.h"
#include "reports/log_reports.h"

namespace Reports {
namespace {

// A click on the button while its report runs (in a wait for the meter or for
// the PDF) is ignored: a second report would replace the first one's PDF.
std::function<void()> oneRunAtATime(std::function<void()> report) {
    auto running = std::make_shared<bool>(false);
    return [running, report = std::move(report)] {
        if (*running) return;
        RunningMark run(*running);
        report();
    };
}

}  // namespace

void InstallReportOpeners(Form_main& form) {
    Form_main* window = &form;
    form.openers.configLog = oneRunAtATime([window] { Command_config_log_Click(*window); });
    form.openers.eventLog = oneRunAtATime([window] { Display_event_log(*window); });
    form.openers.hxlLog = oneRunAtATime([window] { Display_HXL_log(*window); });
    form.openers.tot24Log = oneRunAtATime([window] { Display_24hrs_log(*window); });
}

}  // namespace Reports
