#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <array>

#include "configuration/modeless_dialog.h"

// The meter's local display: what each line of its two screens shows and
// whether it alternates between them. Reads the five settings when it loads
// and writes one each time the user picks another entry.
class Form_display : public ModelessDialog {
    Q_OBJECT
  public:
    static constexpr int SelectorCount = 5;

    explicit Form_display(QWidget* parent = nullptr);

    void Form_Load() override;
    void Combo_dsp1l1_Click();
    void Combo_dsp1l2_Click();
    void Combo_dsp2l1_Click();
    void Combo_dsp2l2_Click();
    void Combo_dsp_alt_Click();

    QGroupBox* Frame1 = nullptr;  // "Flow Meter Display Screens"
    QComboBox* Combo_dsp1l1 = nullptr;
    QComboBox* Combo_dsp1l2 = nullptr;
    QComboBox* Combo_dsp2l1 = nullptr;
    QComboBox* Combo_dsp2l2 = nullptr;
    QComboBox* Combo_dsp_alt = nullptr;

  private:
    struct Line;
    static const std::array<Line, SelectorCount>& lines();

    void buildControls();
    void writeChoice(const Line& line);
};
