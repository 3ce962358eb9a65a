#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <array>

#include "configuration/click_box.h"
#include "configuration/modeless_dialog.h"

// The meter's log of daily totals: on or off, and the contract time of day
// (hour, minute, second) at which each day's total closes.
class Form_24hrs : public ModelessDialog {
    Q_OBJECT
  public:
    static constexpr int TimeFieldCount = 3;

    explicit Form_24hrs(QWidget* parent = nullptr);

    void Form_Load() override;
    void Combo_24hrs_log_Click();
    void Text_hour_Click();
    void Text_minute_Click();
    void Text_second_Click();
    void Command_exit_Click();

    QGroupBox* Frame_log = nullptr;  // "Daily Total on/off"
    QComboBox* Combo_24hrs_log = nullptr;
    QGroupBox* Frame_contract = nullptr;  // "Contract Time"
    QGroupBox* Frame_hour = nullptr;
    ClickBox* Text_hour = nullptr;
    QGroupBox* Frame_minute = nullptr;
    ClickBox* Text_minute = nullptr;
    QGroupBox* Frame_second = nullptr;
    ClickBox* Text_second = nullptr;
    QPushButton* Command_exit = nullptr;

  private:
    struct TimeField;
    static const std::array<TimeField, TimeFieldCount>& timeFields();

    void buildControls();
    void editTimeField(const TimeField& field);
};
