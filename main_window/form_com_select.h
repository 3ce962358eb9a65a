#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The port dialog: finds the meter's port, offers it, and on OK opens the
// meter's port on the main window's control.
class Form_com_select : public QWidget {
    Q_OBJECT
  public:
    explicit Form_com_select(QWidget* parent = nullptr);

    // Shows the dialog; the first time, its load (with the port search) runs first.
    void showAndLoad();
    void Form_Load();
    // The load, with its port search, has run to its end.
    bool loaded() const { return loadDone_; }

    QLabel* Label1;
    QComboBox* Combo_com_select;
    QCheckBox* Check_USB_checksum_disabled;
    QPushButton* Command_cancel;
    QPushButton* Command_OK;

    void Command_OK_Click();
    void Command_cancel_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void offerPort(int port);
    bool openMainPort(int port);

    bool loaded_ = false;
    bool loadDone_ = false;
};
