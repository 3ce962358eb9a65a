#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include "configuration/click_box.h"
#include "configuration/modeless_dialog.h"

// The serial bus dialog: which field bus the meter speaks (none, Modbus or
// HART, as far as the meter has these options) and, for Modbus, its baud
// rate, parity and address, for HART its address. Every choice is written at
// once and the dialog shows what the meter reads back.
class Form_rs485 : public ModelessDialog {
    Q_OBJECT
  public:
    // Bus type codes of register 125.
    static constexpr int BusNone = 0;
    static constexpr int BusModbus = 1;
    static constexpr int BusHart = 4;

    explicit Form_rs485(QWidget* parent = nullptr);

    void Form_Load() override;
    void Combo_bus_type_Click();
    void Combo_baud_Click();
    void Combo_parity_Click();
    void Text_ID_Click();
    void Timer1_Timer();
    void Command_exit_Click();

    // The position of the bus-list entry with this code, or 0 when none has it.
    int GetListIndex(int busCode) const;
    int busType() const { return busType_; }

    QGroupBox* frameBusType = nullptr;
    QComboBox* Combo_bus_type = nullptr;
    QGroupBox* frameBaud = nullptr;
    QComboBox* Combo_baud = nullptr;
    QGroupBox* frameParity = nullptr;
    QComboBox* Combo_parity = nullptr;
    QGroupBox* frameAddress = nullptr;
    ClickBox* Text_ID = nullptr;
    QPushButton* Command_exit = nullptr;
    // The click guard: on for the first second after opening.
    QTimer Timer1;

  private:
    void buildBusList(int modbusOption, int hartOption);
    void selectBusEntry(int code);
    void selectBaudEntry(int code);
    void selectParityEntry(int code);
    void showFieldsForBusType();
    void readAddress();

    int busType_ = BusNone;
};
