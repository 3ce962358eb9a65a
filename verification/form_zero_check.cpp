/*
 * Runs the meter's verification from this window and records its outcome. A click on the verify
 * button enters runVerification, which sends the start command and stays in pollUntilDone until
 * the meter's remaining count reaches zero, reading status and difference every fourth pass; the
 * final reads feed VerificationJudgement::Judge, and writeRecord appends the record to the log.
 * Handlers run again while a run waits on the meter, so a second click sends the abort, and
 * HandlerScope with unloadRequested_ keeps the window alive until the last handler returns. At
 * most one window is shown at a time, held by shownWindow.
 */
#include "verification/form_zero_check.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QVBoxLayout>

#include "link/app_version_text.h"
#include "link/folder_helpers.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/register_reads.h"
#include "link/shared_registers.h"
#include "link/timer_wait.h"
#include "main_window/form_main.h"
#include "platform/framed.h"
#include "platform/prompts.h"
#include "platform/selector_wheel.h"
#include "verification/form_korvo_log.h"
#include "verification/reply_values.h"
#include "verification/verification_judgement.h"
#include "verification/verification_log.h"

namespace {

// With the default bound of 14400 polls, 500 ms per poll gives at least 7200 s, the two hours of
// RunBounds.
constexpr int PollPauseMs = 500;
constexpr int SensorFailureBit = MeterRegisters::SensorOutOfRangeBit;
const QString PerformCaption = QStringLiteral("Perform Verimo");
const QString LogWriteFailed = QStringLiteral("The Verimo log file could not be written: ");
const QString RunDidNotEnd =
    QStringLiteral("Verimo did not end: the meter stopped reporting its progress. No result was recorded.");
const QString RunAborted = QStringLiteral("Verimo was aborted. No result was recorded.");

// Boxes start holding a single blank rather than empty.
QLineEdit* textBox(QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* box = new QLineEdit(QStringLiteral(" "), parent);
    box->setAlignment(alignment);
    return box;
}

// Only the reply text is kept; callers detect a missing or short reply by its length or by a
// failed parse.
QString exchange(const char* request) {
    QString reply;
    KD7M::SendCommand(QString::fromLatin1(request), reply);
    return reply;
}

// A number in the log file: "." whatever the regional settings.
QString fileNumber(double value, QStringView pattern) {
    // Under a locale whose decimal point is a comma, a value formatted as "1,25" is written as
    // "1.25".
    return NumberFormat::format(value, pattern).replace(QLocale().decimalPoint(), QStringLiteral("."));
}

QString fieldText(QLineEdit* box) {
    // An empty box gets a blank written back into it, so the record's field is never empty.
    if (box->text().isEmpty()) box->setText(QStringLiteral(" "));
    return box->text();
}

// The window that showWindow reuses; the QPointer turns null by itself once the window is deleted.
QPointer<Form_Zero_check>& shownWindow() {
    static QPointer<Form_Zero_check> window;
    return window;
}

}  // namespace

// The values a run keeps, fresh at each run.
struct Form_Zero_check::RunValues {
    double difference = 0;
    // 1, not 0, so the poll loop runs at least once before any count is read.
    int remaining = 1;
    int statusWord = 4096;
    // Nonzero when the status word had the sensor-failure bit set; Judge then treats the sensor as
    // failed.
    int sensorFailure = 0;
    // Counts passes up to four; pollUntilDone resets it when it reads status and difference.
    int passCounter = 0;
};

// Counts the handlers on the stack; the last to return carries out an unload
// that was asked for while they waited.
class Form_Zero_check::HandlerScope {
  public:
    explicit HandlerScope(Form_Zero_check& form) : form_(form) { ++form_.handlersRunning_; }
    ~HandlerScope() {
        // deleteLater defers the deletion until control is back in the event loop, after the
        // outermost handler has returned.
        if (--form_.handlersRunning_ == 0 && form_.unloadRequested_) form_.deleteLater();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

  private:
    Form_Zero_check& form_;
};

Form_Zero_check::Form_Zero_check(Form_main* mainWindow) : QWidget(nullptr, Qt::Window), main_(mainWindow) {
    buildControls();
    connectControls();
}

Form_Zero_check* Form_Zero_check::showWindow(Form_main* mainWindow) {
    QPointer<Form_Zero_check>& window = shownWindow();
    if (!window) {
        window = new Form_Zero_check(mainWindow);
        QPointer<Form_Zero_check> loading = window;
        // Form_Load exchanges with the meter; if the window is destroyed meanwhile, nothing is
        // shown and null is returned.
        loading->Form_Load();
        if (!loading) return nullptr;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void Form_Zero_check::buildControls() {
    Text_performed_by = textBox(this, Qt::AlignCenter);
    Text_meter_tag = textBox(this, Qt::AlignCenter);
    Text_comments = textBox(this);
    Command_verify = new QPushButton(PerformCaption, this);
    Command_verify->setMinimumHeight(48);
    Label_result = new QLabel(QStringLiteral("Verimo Warning"), this);
    QFont large = Label_result->font();
    large.setPointSize(16);
    large.setBold(true);
    Label_result->setFont(large);
    Label_result->setAlignment(Qt::AlignCenter);
    Label_result->setMinimumSize(420, 40);
    Combo_flow_option = new QComboBox(this);
    Combo_flow_option->addItems(
        {QStringLiteral("Flow goes to zero"), QStringLiteral("Hold last flow value")});
    SelectorWheel::chooseOnlyWithFocus(*Combo_flow_option);
    Command_filename = new QPushButton(QStringLiteral("Change"), this);
    Text_log_filename = textBox(this);
    QPalette greyed = Text_log_filename->palette();
    greyed.setColor(QPalette::Base, greyed.color(QPalette::Window));
    Text_log_filename->setPalette(greyed);
    Text_log_filename->setMinimumWidth(360);
    Command_log = new QPushButton(QStringLiteral("View Verimo Log on PC"), this);
    Command_certificate = new QPushButton(QStringLiteral("View Certificate"), this);
    Command_exit = new QPushButton(QStringLiteral("Exit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(framed(QStringLiteral("Performed By:"), Text_performed_by, this), 0, 0);
    grid->addWidget(framed(QStringLiteral("Meter TAG"), Text_meter_tag, this), 0, 1);
    grid->addWidget(framed(QStringLiteral("Comments"), Text_comments, this), 1, 0, 1, 2);
    grid->addWidget(Command_verify, 2, 0, 1, 2);
    grid->addWidget(Label_result, 3, 0, 1, 2);
    grid->addWidget(Combo_flow_option, 4, 0, 1, 2);
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(Text_log_filename);
    fileLayout->addWidget(Command_filename);
    grid->addWidget(framed(QStringLiteral("Log Filename"), fileRow, this), 5, 0, 1, 2);
    grid->addWidget(Command_log, 6, 0);
    grid->addWidget(Command_certificate, 6, 1);
    grid->addWidget(Command_exit, 7, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void Form_Zero_check::connectControls() {
    connect(Command_verify, &QPushButton::clicked, this, &Form_Zero_check::Zero_Check_Verify);
    connect(Combo_flow_option, &QComboBox::activated, this, &Form_Zero_check::Combo_flow_option_Click);
    connect(Command_filename, &QPushButton::clicked, this, &Form_Zero_check::Command_filename_Click);
    connect(Text_log_filename, &QLineEdit::textChanged, this, &Form_Zero_check::Text_log_filename_Change);
    connect(Command_exit, &QPushButton::clicked, this, &Form_Zero_check::Command_exit_Click);
    connect(Command_log, &QPushButton::clicked, this, &Form_Zero_check::Command_log_Click);
    connect(Command_certificate, &QPushButton::clicked, this, &Form_Zero_check::Command_certificate_Click);
}

void Form_Zero_check::Form_Load() {
    HandlerScope scope(*this);
    setWindowTitle(Globals::WindowCaption(QStringLiteral("Verimo Menu")));
    Label_result->clear();
    Text_log_filename->setText(VerificationLog::ReadStoredPath());
    // setText emits textChanged only when the text differs, so the handler is called directly to
    // store the path in every case.
    Text_log_filename_Change();
    // Showing what the meter holds chooses nothing: the combo's handler runs on user choices only.
    const QString option = exchange("R 248\r").mid(6, 1);
    // The reply's seventh character gives the option; only 0 or 1 selects an entry, any other
    // value leaves the combo with no choice (-1).
    const int index = static_cast<int>(NumberText::leadingNumberValue(option));
    Combo_flow_option->setCurrentIndex(index == 0 || index == 1 ? index : -1);
}

void Form_Zero_check::Combo_flow_option_Click() {
    HandlerScope scope(*this);
    const int chosen = Combo_flow_option->currentIndex();
    if (chosen < 0) return;
    // The meter's value is rounded half to even and compared, so choosing what the meter already
    // holds, say 1 against 1, sends nothing.
    const double held =
        NumberText::roundHalfEven(Timer_wait::ReadRegisterValue(MeterRegisters::verify_flow_opt));
    if (held == chosen) return;
    QString reply;
    KD7M::SendCommandAndPause(QStringLiteral("S 248 %1\r").arg(chosen), reply);
}

void Form_Zero_check::Command_filename_Click() {
    HandlerScope scope(*this);
    const QString chosen =
        Prompts::chooseFileName(QString(), Globals::flags().VerificationLogPath, QString());
    if (chosen.isEmpty()) return;  // cancelled
    // A path with no file name part, such as one ending in a separator, is refused before anything
    // is stored.
    if (QFileInfo(chosen).fileName().isEmpty()) {
        Prompts::message(QStringLiteral("Invalid or Write Protected Path Selected, Try Again"));
        return;
    }
    Text_log_filename->setText(chosen);
    // The folder is the path up to and including its last '/'; setting the box above has already
    // stored the path.
    const QString folder = chosen.left(chosen.lastIndexOf(u'/') + 1);
    if (QFileInfo(folder).isDir()) return;
    if (Prompts::message(QStringLiteral("Directory Does Dot Exist, Create a new one?"),
                         Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;
    const int result = Timer_wait::CreateFolderPath(folder);
    // The code is zero-padded to four digits: a result of 5 shows as "Err =0005".
    if (chosen.size() < 3 || result != Timer_wait::FolderReady)
        Prompts::message(QStringLiteral("Error in Creating Folder, Err =") +
                         QString::number(result).rightJustified(4, u'0'));
}

void Form_Zero_check::Text_log_filename_Change() {
    // Runs on every edit, so the global path and the stored path follow each keystroke.
    Globals::flags().VerificationLogPath = Text_log_filename->text();
    VerificationLog::StorePath(Text_log_filename->text());
}

void Form_Zero_check::Command_exit_Click() {
    VerificationLog::StorePath(Globals::flags().VerificationLogPath);
    hide();
    unload();
}

void Form_Zero_check::closeEvent(QCloseEvent* event) {
    // The title bar's close box is the Exit button, and like it is refused during a run.
    if (runInProgress()) {
        event->ignore();
        return;
    }
    // The event is accepted, then the window goes the way of Exit: path stored, hidden, unloaded.
    QWidget::closeEvent(event);
    Command_exit_Click();
}

void Form_Zero_check::unload() {
    // Clearing the pointer first makes a later showWindow build a fresh window instead of
    // reshowing this one while it waits to be deleted.
    if (shownWindow() == this) shownWindow() = nullptr;
    unloadRequested_ = true;
    // With handlers on the stack, the last HandlerScope to end deletes the window instead.
    if (handlersRunning_ == 0) deleteLater();
}

void Form_Zero_check::Command_log_Click() {
    HandlerScope scope(*this);
    // A parentless viewer opens as its own window and frees itself on close; one whose load was
    // refused was never shown, so it is deleted here.
    auto* viewer = new Form_Korvo_log;
    if (!viewer->Form_Load()) {
        delete viewer;
        return;
    }
    viewer->show();
}

void Form_Zero_check::Command_certificate_Click() {
    HandlerScope scope(*this);
    // The main window may be gone or its opener unset; either way nothing opens.
    if (main_ && main_->openers.certificate) main_->openers.certificate();
}

void Form_Zero_check::setIdleButtonsEnabled(bool enabled) {
    // The verify button is left out so it can abort a run; Exit's state is what runInProgress
    // reads.
    for (QPushButton* button : {Command_log, Command_certificate, Command_exit}) button->setEnabled(enabled);
}

void Form_Zero_check::Zero_Check_Verify() {
    HandlerScope scope(*this);
    // This click arrives while runVerification waits inside pollUntilDone: it sends the abort and
    // re-enables the buttons, so runInProgress turns false while polling_ stays true.
    if (runInProgress()) {
        QString reply;
        abortSent_ = true;
        KD7M::SendCommandAndPause(MeterActions::command(MeterActions::AbortVerification), reply);
        setIdleButtonsEnabled(true);
        return;
    }
    // After an abort the run polls on until the meter's count ends; a second
    // run does not start inside it.
    if (polling_) return;
    runVerification();
}

void Form_Zero_check::runVerification() {
    // The record goes to the file whose folder was checked, whatever is typed meanwhile.
    const QString logPath = Globals::flags().VerificationLogPath;
    // A log folder that cannot be written stops the run before anything is sent to the meter.
    if (!Timer_wait::CheckFolderWritable(logPath)) return;
    Label_result->clear();
    // Disabling Exit is what marks the run as in progress.
    setIdleButtonsEnabled(false);
    polling_ = true;
    abortSent_ = false;
    QString reply;
    KD7M::SendCommandAndPause(MeterActions::command(MeterActions::StartVerification), reply);
    RunValues run;
    const bool ended = pollUntilDone(run);
    Command_verify->setText(QStringLiteral(" Perform Verimo "));
    if (!ended) {
        // A poll that hit a bound still sends the abort, and no record is written.
        KD7M::SendCommandAndPause(MeterActions::command(MeterActions::AbortVerification), reply);
        setIdleButtonsEnabled(true);
        polling_ = false;
        Prompts::message(RunDidNotEnd);
        return;
    }
    // The last values read belong to a verification the meter did not finish.
    if (abortSent_) {
        polling_ = false;
        // No message when Exit was used while the aborted run wound down, since the window is
        // going away.
        if (!unloadRequested_) Prompts::message(RunAborted);
        return;
    }
    // The verdict stands on the meter's final values: the poll reads the
    // difference only every fourth pass, so it may be some passes old, or
    // never read at all when the count ended early.
    readStatus(run);
    readDifference(run);
    // The fail limit is the R 270 reply read from its sixth character on.
    const double failLimit = NumberText::leadingNumberValue(QStringView(exchange("R 270\r")).mid(5));
    const VerificationVerdict verdict =
        VerificationJudgement::Judge(run.difference, run.sensorFailure != 0, failLimit);
    Label_result->setText(verdict.caption);
    // writeRecord re-enables the buttons, ending the run in progress; polling_ clears only after
    // it.
    writeRecord(run, verdict, logPath);
    polling_ = false;
}

bool Form_Zero_check::pollUntilDone(RunValues& run) {
    int withoutCount = 0;
    for (int polls = 1; run.remaining > 0; ++polls) {
        // A reply without a count leaves remaining as it was and counts toward the bound on polls
        // in a row without one.
        const std::optional<int> count = VerificationReplies::WholeValueAfterEcho(exchange("R 268\r"));
        if (count) run.remaining = *count;
        withoutCount = count ? 0 : withoutCount + 1;
        Command_verify->setText(QStringLiteral("  Verifying   ") +
                                NumberFormat::format(run.difference, u"0.##") + QStringLiteral("     ") +
                                NumberFormat::format(run.remaining, u"000"));
        // passCounter goes 1, 2, 3, 4; on the fourth pass it resets and status and difference are
        // read.
        if (++run.passCounter > 3) {
            run.passCounter = 0;
            readStatus(run);
            readDifference(run);
        }
        Timer_wait::WaitMs(PollPauseMs);
        // The bounds apply only while the count is above zero: 20 polls in a row without a count,
        // or 14400 polls in all, end the poll as unfinished.
        if (run.remaining > 0 && (withoutCount >= bounds.pollsWithoutCount || polls >= bounds.polls))
            return false;
    }
    return true;
}

void Form_Zero_check::readStatus(RunValues& run) {
    const QString reply = exchange("R 106\r");
    // "None" is the meter's word for no alarm: its leading-number value, 0, is the word.
    if (reply.size() <= 6) return;
    // Parsed from the sixth character on; a reply that does not parse keeps the previous word and
    // sensor state.
    const std::optional<int> word = NumberText::wholeValueAs<int>(QStringView(reply).mid(5));
    if (!word) return;
    run.statusWord = *word;
    run.sensorFailure = run.statusWord & SensorFailureBit;
}

void Form_Zero_check::readDifference(RunValues& run) {
    // An unparsable reply keeps the previous difference, 0 until one is read.
    if (const std::optional<double> value = VerificationReplies::ValueAfterEcho(exchange("R 266\r")))
        run.difference = *value;
}

void Form_Zero_check::writeRecord(const RunValues& run, const VerificationVerdict& verdict,
                                  const QString& logPath) {
    VerificationLogRecord record;
    record.SerialNumber = exchange("R 034\r").mid(5);
    // Five characters from the fifth, then the unit: " C" when the R 038 reply's sixth character
    // is 1, otherwise " F", which includes no reply.
    record.GasTemperature = exchange("R 012\r").mid(4, 5);
    record.GasTemperature +=
        exchange("R 038\r").mid(5, 1) == u"1" ? QStringLiteral(" C") : QStringLiteral(" F");
    record.PerformedBy = fieldText(Text_performed_by);
    record.MeterTag = fieldText(Text_meter_tag);
    record.CommentText = fieldText(Text_comments);
    // The moment comes from `now`, which can be replaced to fix the record's date and time.
    const QDateTime at = now();
    // The date uses the locale's month name; the time uses the 24-hour clock.
    record.TestDate = QLocale().toString(at.date(), QStringLiteral("MMMM dd yyyy"));
    record.TestTime = at.time().toString(QStringLiteral("hh:mm:ss"));
    record.VerifyDifference = fileNumber(run.difference, u"0.00");
    record.ResultText = verdict.resultText;
    const bool written = VerificationLog::Append(logPath, record);
    // Buttons are re-enabled before any failure message, whether or not the record was written.
    setIdleButtonsEnabled(true);
    if (!written) Prompts::message(LogWriteFailed + logPath);
}
