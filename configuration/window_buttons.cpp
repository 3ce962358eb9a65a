// The configuration window's action buttons, the buttons that show its
// dialogs, Exit, and the flashing wait label.

#include "configuration/form_24hrs.h"
#include "configuration/form_cal.h"
#include "configuration/form_display.h"
#include "configuration/form_rs485.h"
#include "configuration/form_set_rtc.h"
#include "configuration/form_unit_select1.h"
#include "configuration/modeless_dialog.h"
#include "link/kd7m.h"
#include "link/shared_registers.h"
#include "platform/event_wait.h"
#include "platform/printer.h"
#include "platform/prompts.h"

void form_unit_select1::connectButtons() {
    const std::pair<QPushButton*, void (form_unit_select1::*)()> buttons[] = {
        {Command_save_cfg, &form_unit_select1::Command_save_cfg_Click},
        {Command_recall_cfg, &form_unit_select1::Command_recall_cfg_Click},
        {Command_reset_total, &form_unit_select1::Command_reset_total_Click},
        {Command_Set_Database_CRC, &form_unit_select1::Command_Set_Database_CRC_Click},
        {Command_clear_24hrs_total, &form_unit_select1::Command_clear_24hrs_total_Click},
        {Command_24_hrs, &form_unit_select1::Command_24_hrs_Click},
        {Command_display, &form_unit_select1::Command_display_Click},
        {Command_kfactor_table, &form_unit_select1::Command_kfactor_table_Click},
        {Command_rs485, &form_unit_select1::Command_rs485_Click},
        {Command_set_rtc, &form_unit_select1::Command_set_rtc_Click},
        {Command_exit, &form_unit_select1::Command_exit_Click},
        {Command_print, &form_unit_select1::Command_print_Click},
    };
    // A dialog's load waits for the meter inside its button's handler: the
    // window must not unload under any of them.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            HandlerScope scope(*this);
            (this->*handler)();
        });
    // Exit clicked while the page tick waits for the meter asks for the close
    // at once, as the close box does, so that this tick is the last one.
    EventWait::setStopAction(Command_exit, [this] {
        if (!unloaded_) requestShutdown();
    });
}

void form_unit_select1::sendAction(int code) {
    HandlerScope scope(*this);
    QString reply;
    KD7M::SendCommandAndPause(MeterActions::command(code), reply);
    if (reply.isEmpty() && !KD7M::LinkClosed()) Prompts::message(MeterActions::NoResponseMessage);
}

void form_unit_select1::Command_reset_total_Click() { sendAction(MeterActions::ResetTotal); }

void form_unit_select1::Command_Set_Database_CRC_Click() {
    HandlerScope scope(*this);
    if (Prompts::message(MeterActions::RecalculateCrcQuestion, Prompts::Buttons::OkCancel) !=
        Prompts::Answer::Ok)
        return;
    sendAction(MeterActions::RecalculateCrc);
}

void form_unit_select1::Command_clear_24hrs_total_Click() {
    HandlerScope scope(*this);
    if (Prompts::message(MeterActions::ClearDailyTotalsQuestion, Prompts::Buttons::YesNo) !=
        Prompts::Answer::Yes)
        return;
    sendAction(MeterActions::ClearDailyTotals);
}

// Each dialog button shows its dialog with ModelessDialogs::show<Form_...>(this).

void form_unit_select1::Command_24_hrs_Click() { ModelessDialogs::show<Form_24hrs>(this); }

void form_unit_select1::Command_display_Click() { ModelessDialogs::show<Form_display>(this); }

void form_unit_select1::Command_kfactor_table_Click() { ModelessDialogs::show<Form_cal>(this); }

void form_unit_select1::Command_rs485_Click() { ModelessDialogs::show<Form_rs485>(this); }

void form_unit_select1::Command_set_rtc_Click() { ModelessDialogs::show<Form_set_rtc>(this); }

void form_unit_select1::Command_exit_Click() { requestShutdown(); }

void form_unit_select1::Command_print_Click() {
    HandlerScope scope(*this);
    Printer::printWindow(*this, QStringLiteral("Configuration window.pdf"));
}

void form_unit_select1::EnableWaitFlashMessage(qint32 onMs, qint32 offMs) {
    lbl_wait_msg->setVisible(true);
    FlashOnMs = onMs;
    FlashOffMs = offMs;
    // The interval stays as it is: the first change comes after it.
    timer_msg_flash.start();
}

void form_unit_select1::timer_msg_flash_Timer() {
    const bool shown = lbl_wait_msg->isHidden();
    lbl_wait_msg->setVisible(shown);
    timer_msg_flash.setInterval(shown ? FlashOnMs : FlashOffMs);
}

void form_unit_select1::DisableWaitFlashMessage() {
    timer_msg_flash.stop();
    lbl_wait_msg->setVisible(false);
    lbl_wait_msg->setText(QStringLiteral("Please Wait..."));
}
