#pragma once

class Form_main;

namespace Reports {

// The "Config Log" button: the meter's settings and gas mix into the
// configuration report and its PDF.
void Command_config_log_Click(Form_main& form);

}  // namespace Reports
