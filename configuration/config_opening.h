#pragma once

class Form_main;
class form_unit_select1;

// The main window's Configure button, behind its access gate: the model
// check, then the configuration window, with the K-factor box for the service
// and the report codes.
namespace ConfigWindow {

void open(Form_main& main);

// The loaded window, or nullptr when none is loaded.
form_unit_select1* current();

// Installs `open` as the main window's configuration opener.
void install(Form_main& main);

}  // namespace ConfigWindow
