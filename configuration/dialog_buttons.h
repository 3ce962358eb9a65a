#pragma once

class form_unit_select1;

// The configuration window's buttons that show its display, clock and daily
// total dialogs, modeless, beside the window: on the window's own owner.
namespace DialogButtons {

void connect(form_unit_select1& window);

}  // namespace DialogButtons
