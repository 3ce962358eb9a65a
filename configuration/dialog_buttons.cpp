/*
 * Connects the three dialog buttons so that each opens its dialog on the configuration window's
 * parent rather than on the window itself.
 */
#include "configuration/dialog_buttons.h"

#include "configuration/form_24hrs.h"
#include "configuration/form_display.h"
#include "configuration/form_set_rtc.h"
#include "configuration/form_unit_select1.h"

namespace DialogButtons {

void connect(form_unit_select1& window) {
    // The dialogs outlive the window, as separate windows of the program do.
    QWidget* owner = window.parentWidget();
    QObject::connect(window.Command_display, &QPushButton::clicked, &window,
                     [owner] { Form_display::open(owner); });
    QObject::connect(window.Command_set_rtc, &QPushButton::clicked, &window,
                     [owner] { Form_set_rtc::open(owner); });
    QObject::connect(window.Command_24_hrs, &QPushButton::clicked, &window,
                     [owner] { Form_24hrs::open(owner); });
}

}  // namespace DialogButtons
