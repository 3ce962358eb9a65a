#pragma once

#include <QLabel>
#include <QPushButton>

#include "configuration/kfactor_curve.h"
#include "configuration/modeless_dialog.h"
#include "platform/flex_grid.h"

// The K-factor curve dialog: the meter's 20 curve points as flows in the
// meter's flow unit and corrections in percent. A click on a cell asks for
// the point's new flow or correction, writes it and reads the whole curve
// again; Print Form prints the grid. Modeless; it unloads on Exit or the close
// box, and is deleted once no handler of it waits any more.
class Form_cal : public ModelessDialog {
    Q_OBJECT
  public:
    static constexpr int GridRows = KFactorCurve::PointCount + 1;

    // The loaded dialog, or nullptr.
    static Form_cal* current();

    explicit Form_cal(QWidget* owner = nullptr);

    void Form_Load() override;
    void MSFlexGrid1_Click();
    void Command_print_Click();
    void Command_exit_Click();

    // What the conversions use, as the last reading of the meter left it.
    const KFactorCurve::Conversion& conversion() const { return conversion_; }

    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command_print = nullptr;
    QPushButton* Command_exit = nullptr;
    QLabel* Label1 = nullptr;

  private:
    void buildControls();
    void LoadKFactorTable();
    void readConversion();
    void readPoint(int base, int point);
    // Why the flow cannot be sent, or the velocity text the meter takes.
    KFactorCurve::Velocity FlowToVelocity(double flow) const;
    void editCell(int row, int col);

    KFactorCurve::Conversion conversion_;
    bool loading_ = false;  // a reading of the curve (also after an edit) is under way
    bool editing_ = false;
    bool printing_ = false;
};
