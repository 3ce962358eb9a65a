#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "configuration/kfactor_curve.h"
#include "platform/flex_grid.h"

// The K-factor curve dialog: the meter's 20 curve points as flows in the
// meter's flow unit and corrections in percent. A click on a cell asks for
// the point's new flow or correction, writes it and reads the whole curve
// again; Print Form prints the grid. Modeless; it unloads on Exit or the close
// box, and is deleted once no handler of it waits any more.
class Form_cal : public QWidget {
    Q_OBJECT
  public:
    static constexpr int GridRows = KFactorCurve::PointCount + 1;

    // Shows the dialog: loads it when none is loaded, otherwise brings the
    // loaded one to the front. `owner` (the main window) outlives it.
    static Form_cal* showWindow(QWidget* owner);
    // The loaded dialog, or nullptr.
    static Form_cal* current();

    explicit Form_cal(QWidget* owner = nullptr);
    ~Form_cal() override;

    void Form_Load();
    void MSFlexGrid1_Click();
    void Command_print_Click();
    void Command_exit_Click();

    bool isUnloaded() const { return unloadRequested_; }
    // True while a handler of this dialog waits on the stack.
    bool handlerRunning() const { return handlersRunning_ > 0; }
    // What the conversions use, as the last reading of the meter left it.
    const KFactorCurve::Conversion& conversion() const { return conversion_; }

    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command_print = nullptr;
    QPushButton* Command_exit = nullptr;
    QLabel* Label1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    class HandlerScope;

    void buildControls();
    void LoadKFactorTable();
    void readConversion();
    void readPoint(int base, int point);
    // Why the flow cannot be sent, or the velocity text the meter takes.
    KFactorCurve::Velocity FlowToVelocity(double flow) const;
    void editCell(int row, int col);
    void unload();

    KFactorCurve::Conversion conversion_;
    int handlersRunning_ = 0;
    bool loading_ = false;  // a reading of the curve (also after an edit) is under way
    bool editing_ = false;
    bool printing_ = false;
    bool unloadRequested_ = false;
};
