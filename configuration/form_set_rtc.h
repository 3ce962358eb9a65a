#pragma once

#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <functional>

#include "configuration/click_box.h"
#include "configuration/modeless_dialog.h"

// The meter's real-time clock: shows it once a second and sets it in two
// stages. The six date and time fields are first staged in the meter, typed
// one by one or taken from the PC's clock, and then committed together.
class Form_set_rtc : public ModelessDialog {
    Q_OBJECT
  public:
    static constexpr int FieldCount = 6;
    static constexpr int PollMs = 1000;
    static constexpr int PollAttempts = 3;

    explicit Form_set_rtc(QWidget* parent = nullptr);

    void Form_Load() override;
    void Command_pc_time_Click();
    void Command_set_time_Click();
    void Command_exit_Click();
    void Timer_time_update_Timer();
    void Text_year_Click();
    void Text_month_Click();
    void Text_day_Click();
    void Text_hour_Click();
    void Text_minute_Click();
    void Text_second_Click();

    // The PC's present date and time: the main window's clock when the main window owns the dialog.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QGroupBox* Frame_date = nullptr;
    ClickBox* Text_month = nullptr;
    ClickBox* Text_day = nullptr;
    ClickBox* Text_year = nullptr;
    QGroupBox* Frame_time = nullptr;
    ClickBox* Text_hour = nullptr;
    ClickBox* Text_minute = nullptr;
    ClickBox* Text_second = nullptr;
    QPushButton* Command_pc_time = nullptr;
    QPushButton* Command_set_time = nullptr;
    QPushButton* Command_exit = nullptr;
    QGroupBox* Frame_rtc = nullptr;  // "RTC Date/Time"
    QLineEdit* Text_rtc_time = nullptr;
    QTimer Timer_time_update;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Field;
    static const std::array<Field, FieldCount>& fields();

    void buildControls();
    void showPcTime(const QDateTime& time);
    void editField(const Field& field);
};
