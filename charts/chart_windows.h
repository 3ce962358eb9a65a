#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <vector>

class Form_Chart;
class Form_main;

// The two chart windows of the main window: the "Charts" button loads
// whichever is not loaded and places both at the top of the screen, and the
// polling loop's update of each goes to its open window.
class ChartWindows : public QObject {
    Q_OBJECT
  public:
    explicit ChartWindows(Form_main& mainWindow);
    ~ChartWindows() override;

    // Makes the main window's "Charts" button and its polling loop use these windows.
    void install();

    void Command_chart_Click();

    // The open window of index i; nullptr when it is not loaded or is closing.
    Form_Chart* window(int chartIndex) const;

  private:
    Form_Chart* loaded(int chartIndex);
    void update(int chartIndex);

    Form_main& main_;
    std::array<QPointer<Form_Chart>, 2> windows_;
    std::vector<QPointer<Form_Chart>> made_;  // every window made, closing ones included
};
