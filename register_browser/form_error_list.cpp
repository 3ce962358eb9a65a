/*
 * Shows the meter's error codes in a fixed-size dialog. The constructor fills a plain-text box
 * from ErrorCodes and adds an Exit button, and Exit only hides the window. ErrorCodeListText turns
 * the table into text in table order.
 */
#include "register_browser/form_error_list.h"

#include "link/app_version_text.h"
#include "platform/twips.h"

namespace {

struct ErrorCode {
    int code;
    const char* meaning;
};

// The meter's own texts, spelling and blanks included.
constexpr ErrorCode ErrorCodes[] = {
    {12, "Power up initialization"},
    {13, "Flow rate above high limit"},
    {14, "Flow rate below low limit"},
    {15, "Temperature above  high limit"},
    {16, "Temperature below low limit"},
    {22, "Sensor out of range"},
    {23, "Velocity out of calibration range"},
    {24, "Illegal settings"},
    {25, "Simulatio mode"},
    {26, "Frequency output over range"},
    {32, "Flow 4-20 out of range"},
    {33, "Temperature 4-20 out of range"},
    {34, "Busy"},
    {35, "Bridge shutdown"},
    {36, "CRC error"},
    {37, "Invalid Total"},
};

}  // namespace

Form_error_list::Form_error_list(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Error code list");
    Twips::fixSize(this, 4680, 4410);
    Text_error_list = new QTextEdit(this);
    Text_error_list->setAcceptRichText(false);
    Text_error_list->setPlainText(ErrorCodeListText());
    Twips::place(Text_error_list, 600, 360, 3495, 3375);
    Command_exit = new QPushButton("Exit", this);
    Twips::place(Command_exit, 3240, 3840, 855, 495);
    connect(Command_exit, &QPushButton::clicked, this, &Form_error_list::Command_exit_Click);
    Form_Load();
}

QString Form_error_list::ErrorCodeListText() {
    QString text;
    // One line per entry, code first: the first line is "12 = Power up initialization" followed by
    // CR LF.
    for (const ErrorCode& e : ErrorCodes) text += QString::number(e.code) + " = " + e.meaning + "\r\n";
    return text;
}

// Runs after the constructor has set its plain title, so the caption from Globals::WindowCaption
// is the one that stays.
void Form_error_list::Form_Load() { setWindowTitle(Globals::WindowCaption("Error code list")); }

void Form_error_list::Command_exit_Click() { hide(); }
