#include "logger/form_log_recorder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>

#include "link/app_version_text.h"
#include "link/folder_helpers.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/number_format.h"
#include "link/register_reads.h"
#include "link/startup_tables.h"
#include "logger/log_recorder_state.h"
#include "logger/log_texts.h"
#include "logger/log_workbook.h"
#include "logger/logger_keys.h"
#include "logger/sample_time.h"
#include "main_window/form_main.h"
#include "platform/event_wait.h"
#include "platform/program_exit.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "platform/twips.h"

namespace {

constexpr int GridWidthTwips = 3480;
constexpr std::array<int, 3> GridColumnTwips{500, 1400, 1500};
constexpr int SecondMs = 1000;
constexpr int SaveEveryMs = 30000;
constexpr int ShownLines = 8;
constexpr int RetellMs = 100;

const QString StartCaption = QStringLiteral("St&art Data Logging");
const QString StopCaption = QStringLiteral("St&op Data Logging");

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

QString notSavedText(const QString& path) {
    return path + QStringLiteral(
                      " was not saved.\r\rPossible cause is insufficient permission or file is read-only.\r"
                      "Please try changing folder or file name.");
}

QPointer<Form_log_recorder>& current() {
    static QPointer<Form_log_recorder> window;
    return window;
}

}  // namespace

// Counts a handler that may wait while it is on the stack, so that the window
// is never deleted under it.
class Form_log_recorder::Waiting {
  public:
    explicit Waiting(Form_log_recorder& form) : form_(form) { ++form_.waiting_; }
    ~Waiting() { --form_.waiting_; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

  private:
    Form_log_recorder& form_;
};

Form_log_recorder::Form_log_recorder(Form_main& main, QWidget* parent) : QWidget(parent), main_(main) {
    buildControls();
    tmrUpdateGrid.setInterval(SecondMs);
    tmrShutDown.setInterval(SecondMs);
    connect(&tmrUpdateGrid, &QTimer::timeout, this, &Form_log_recorder::tmrUpdateGrid_Timer);
    connect(&tmrShutDown, &QTimer::timeout, this, &Form_log_recorder::tmrShutDown_Timer);
    // Exit clicked while the grid refresh waits for the meter stops the
    // refresh after its current parameter; the rest of Exit follows it.
    EventWait::setStopAction(Command_exit, [this] { StopRequested = true; });
    // Stop alike, while a run is on; a click that Start or Stop itself would
    // ignore asks for nothing.
    EventWait::setStopAction(btnDataLogEnable, [this] {
        if (LogRecorder::state().LoggingOn && !starting_ && !closingRun_) RunStopRequested = true;
    });
    connect(&Timer_log, &QTimer::timeout, this, &Form_log_recorder::Timer_log_Timer);
    connect(&Timer_save_to_file, &QTimer::timeout, this, &Form_log_recorder::Timer_save_to_file_Timer);
    // The program may end with a run still on: its rows are saved first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Form_log_recorder::endRunNow);
}

Form_log_recorder::~Form_log_recorder() = default;

void Form_log_recorder::buildControls() {
    txtDataLogFilename = new QLineEdit(this);
    txtDataLogFilename->setEnabled(false);
    Command_excel_file_select = new QPushButton(QStringLiteral("Select"), this);
    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setCols(3);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setColumnsFitTexts(true);
    lstParms = new QListWidget(this);
    lstParms->setSelectionMode(QAbstractItemView::MultiSelection);
    Combo_hr = new QComboBox(this);
    Combo_min = new QComboBox(this);
    Combo_sec = new QComboBox(this);
    btnDataLogEnable = new QPushButton(StartCaption, this);
    lblStatus = new QLabel(QStringLiteral("Logging: Off"), this);
    Text_log = new QPlainTextEdit(this);
    Text_log->setReadOnly(true);
    Text_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    Command_exit = new QPushButton(QStringLiteral("E&xit"), this);

    auto* file = new QHBoxLayout;
    file->addWidget(txtDataLogFilename, 1);
    file->addWidget(Command_excel_file_select);

    auto* sampleFrame = new QGroupBox(QStringLiteral("Sample Time"), this);
    auto* sample = new QGridLayout(sampleFrame);
    int column = 0;
    for (auto [caption, list] :
         {std::pair{"Hrs", Combo_hr}, std::pair{"Min", Combo_min}, std::pair{"Sec", Combo_sec}}) {
        sample->addWidget(new QLabel(QString::fromLatin1(caption), sampleFrame), 0, column);
        sample->addWidget(list, 1, column++);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(lstParms, 1);
    side->addWidget(sampleFrame);
    side->addWidget(btnDataLogEnable);
    side->addWidget(lblStatus);

    auto* middle = new QHBoxLayout;
    middle->addWidget(MSFlexGrid1, 1);
    middle->addLayout(side);

    auto* logFrame = new QGroupBox(QStringLiteral("Data logged"), this);
    auto* logLayout = new QVBoxLayout(logFrame);
    logLayout->addWidget(Text_log);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(middle, 1);
    layout->addWidget(logFrame);
    layout->addLayout(buttons);
    resize(640, 520);

    connect(lstParms, &QListWidget::itemSelectionChanged, this, &Form_log_recorder::lstParms_Click);
    connect(Combo_hr, &QComboBox::activated, this, &Form_log_recorder::Combo_hr_Click);
    connect(Combo_min, &QComboBox::activated, this, &Form_log_recorder::Combo_min_Click);
    connect(Combo_sec, &QComboBox::activated, this, &Form_log_recorder::Combo_sec_Click);
    connect(Command_excel_file_select, &QPushButton::clicked, this,
            &Form_log_recorder::Command_excel_file_select_Click);
    connect(btnDataLogEnable, &QPushButton::clicked, this, &Form_log_recorder::btnDataLogEnable_Click);
    connect(Command_exit, &QPushButton::clicked, this, &Form_log_recorder::Command_exit_Click);
}

void Form_log_recorder::Form_Load() {
    LogRecorderState& log = LogRecorder::state();
    setWindowTitle(Globals::WindowCaption(QStringLiteral("Data Logger")));
    LogFormLoading = true;

    log.LogFilePath =
        SettingsStore::get(LoggerKeys::FileSection, LoggerKeys::Filename, LoggerKeys::defaultFilename());
    (void)Globals::CanWriteToFolder(log.LogFilePath);  // Start tells the user what is wrong
    txtDataLogFilename->setText(log.LogFilePath);

    MSFlexGrid1->clearCells();
    MSFlexGrid1->setRows(1);
    for (int c = 0; c < int(GridColumnTwips.size()); ++c) MSFlexGrid1->setColWidth(c, GridColumnTwips[c]);
    MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("Index"));
    MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("Name"));
    MSFlexGrid1->setTextMatrix(0, 2, QStringLiteral("Value"));

    showLoggingState(log.LoggingOn);

    lstParms->clear();
    const RegisterTableRows& registers = Globals::tables().RegisterTable;
    for (std::int16_t reg : Globals::tables().DefaultLogRegisters) {
        auto* entry = new QListWidgetItem(registers[std::size_t(reg)].RegisterName, lstParms);
        entry->setData(Qt::UserRole, int(reg));
    }
    lstParms->setMinimumHeight(lstParms->sizeHintForRow(0) * lstParms->count() + 2 * lstParms->frameWidth());
    // The columns fit the longest number and name that a choice can bring, so
    // that the grid keeps its width whatever is chosen.
    QStringList numbers, names;
    for (std::int16_t reg : Globals::tables().DefaultLogRegisters) {
        numbers << QString::number(reg);
        names << LogRecorder::displayName(reg);
    }
    MSFlexGrid1->fitColumn(0, numbers);
    MSFlexGrid1->fitColumn(1, names);
    fitGridWidth();
    for (int i = 0; i < log.LogParamCount; ++i)
        for (int row = 0; row < lstParms->count(); ++row)
            if (lstParms->item(row)->data(Qt::UserRole).toInt() == log.LogParamRegisters[std::size_t(i)]) {
                lstParms->item(row)->setSelected(true);
                break;
            }

    StopRequested = false;
    tmrUpdateGrid.start();

    const int saved = SampleTime::fromSaved(
        SettingsStore::get(LoggerKeys::SampleSection, LoggerKeys::SampleTime, LoggerKeys::DefaultSampleTime));
    for (auto [list, last] :
         {std::pair{Combo_hr, SampleTime::MaxHours}, std::pair{Combo_min, SampleTime::MaxMinutes},
          std::pair{Combo_sec, SampleTime::MaxSeconds}}) {
        list->clear();
        for (int n = 0; n <= last; ++n) list->addItem(twoDigits(n));
        list->setCurrentIndex(-1);
    }
    const SampleTime::Selection shown = SampleTime::split(saved);
    Combo_hr->setCurrentIndex(shown.hours);
    Combo_hr_Click();
    Combo_min->setCurrentIndex(shown.minutes);
    Combo_min_Click();
    Combo_sec->setCurrentIndex(shown.seconds);
    Combo_sec_Click();

    LogFormLoading = false;
}

void Form_log_recorder::showLoggingState(bool on) {
    btnDataLogEnable->setText(on ? StopCaption : StartCaption);
    lblStatus->setText(on ? QStringLiteral("Logging: On") : QStringLiteral("Logging: Off"));
}

void Form_log_recorder::lstParms_Click() {
    if (LogFormLoading) return;
    LogRecorderState& log = LogRecorder::state();
    int count = 0;
    for (int row = 0; row < lstParms->count(); ++row) {
        if (!lstParms->item(row)->isSelected()) continue;
        const int reg = lstParms->item(row)->data(Qt::UserRole).toInt();
        // A slot that now holds another parameter has no value of it yet.
        if (count >= log.LogParamCount || log.LogParamRegisters[std::size_t(count)] != reg)
            log.LogParamValues[std::size_t(count)].reset();
        log.LogParamRegisters[std::size_t(count++)] = reg;
    }
    log.LogParamCount = count;
    SelectionChanged = true;
}

void Form_log_recorder::sampleTimeClicked() {
    SampleSeconds =
        SampleTime::total({Combo_hr->currentIndex(), Combo_min->currentIndex(), Combo_sec->currentIndex()});
}

void Form_log_recorder::Combo_hr_Click() { sampleTimeClicked(); }

void Form_log_recorder::Combo_min_Click() { sampleTimeClicked(); }

void Form_log_recorder::Combo_sec_Click() {
    sampleTimeClicked();
    if (SampleSeconds == 0) {
        Combo_sec->setCurrentIndex(1);
        Combo_sec_Click();
    }
}

void Form_log_recorder::Command_excel_file_select_Click() {
    LogRecorderState& log = LogRecorder::state();
    const QString chosen = Prompts::chooseFileName(QString(), log.LogFilePath,
                                                   QStringLiteral("Workbooks (*.xl*);;All files (*)"));
    if (chosen.isEmpty()) return;
    if (!chosen.contains(QStringLiteral(".xl"))) {
        Prompts::message(QStringLiteral("Log Filename needs to be an Excel type"));
        return;
    }
    log.LogFilePath = chosen;
    txtDataLogFilename->setText(chosen);
    SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, chosen);
}

void Form_log_recorder::tmrUpdateGrid_Timer() {
    const EventWait::TimerTurn turn;
    if (!turn.runs()) return;
    if (StopRequested) {
        tmrUpdateGrid.stop();
        return;
    }
    // Inside another exchange's wait (or the last refresh's own) this turn is skipped.
    if (GridRefreshBusy || KD7M::LinkBusy()) return;
    Waiting waiting(*this);
    GridRefreshBusy = true;
    UpdateParameterGrid();
    GridRefreshBusy = false;
    if (StopRequested) tmrUpdateGrid.stop();
}

void Form_log_recorder::rebuildGrid() {
    MSFlexGrid1->clearCells();
    MSFlexGrid1->setRows(LogRecorder::state().LogParamCount + 1);
    MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("Index"));
    MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("Name"));
    MSFlexGrid1->setTextMatrix(0, 2, QStringLiteral("Value"));
    fitGridWidth();
}

void Form_log_recorder::fitGridWidth() {
    // At least the grid's own width, and wide enough for its columns.
    const int width = std::max(Twips::toPixels(GridWidthTwips), MSFlexGrid1->widthForColumns());
    if (MSFlexGrid1->minimumWidth() != width || MSFlexGrid1->maximumWidth() != width)
        MSFlexGrid1->setFixedWidth(width);
}

void Form_log_recorder::UpdateParameterGrid() {
    LogRecorderState& log = LogRecorder::state();
    if (MSFlexGrid1->rows() != log.LogParamCount + 1) rebuildGrid();
    for (int i = 1; i <= log.LogParamCount && !StopRequested && !RunStopRequested; ++i) {
        const std::size_t slot = std::size_t(i - 1);
        const int reg = log.LogParamRegisters[slot];
        MSFlexGrid1->setTextMatrix(i, 0, QString::number(reg));
        MSFlexGrid1->setTextMatrix(i, 1, LogRecorder::displayName(reg));
        const double value = Timer_wait::ReadRegisterValue(reg);
        // The selection can change while the read waits: a value is kept only
        // for the parameter it was read for.
        if (i > log.LogParamCount || log.LogParamRegisters[slot] != reg) break;
        log.LogParamValues[slot] = value;
        if (value == Timer_wait::NoValueNumber) continue;
        const double shown = Timer_wait::ReadRegisterValue(reg);
        if (i > log.LogParamCount || log.LogParamRegisters[slot] != reg) break;
        if (shown != Timer_wait::NoValueNumber)
            MSFlexGrid1->setTextMatrix(i, 2, NumberFormat::generalText(shown));
    }
    // A value wider than any before widened its column.
    fitGridWidth();
}

void Form_log_recorder::btnDataLogEnable_Click() {
    // A click that comes while Start or Stop still runs is ignored.
    if (starting_ || closingRun_) return;
    LogRecorderState& log = LogRecorder::state();
    log.LoggingOn = !log.LoggingOn;
    if (log.LoggingOn) {
        Waiting waiting(*this);
        const QScopedValueRollback starting(starting_, true);
        if (!startChecks()) {
            log.LoggingOn = false;
            return;
        }
        startRun();
    } else {
        showLoggingState(false);
        closeRun();
    }
}

bool Form_log_recorder::startChecks() {
    LogRecorderState& log = LogRecorder::state();
    if (log.LogParamCount == 0) {
        Prompts::message(QStringLiteral("Please choose at least one parameter to log"), Prompts::Buttons::Ok,
                         Prompts::Icon::Warning, QStringLiteral("Note"));
        return false;
    }
    sampleTimeClicked();
    if (SampleSeconds == 0) {
        Prompts::message(QStringLiteral("Sample Time Interval is zero, select it and try again"),
                         Prompts::Buttons::OkCancel);
        return false;
    }
    log.LogFilePath = txtDataLogFilename->text();
    const QString folder = folderOf(log.LogFilePath);
    if (!QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).isDir()) {
        const Prompts::Answer create = Prompts::message(QStringLiteral("Directory :") + folder +
                                                            QStringLiteral(" does not exist.?\r"
                                                                           "Do you wish to create it?"),
                                                        Prompts::Buttons::YesNo);
        if (create != Prompts::Answer::Yes) {
            showLoggingState(false);
            Timer_log.stop();
            Timer_save_to_file.stop();
            return false;
        }
        const int result = Timer_wait::CreateFolderPath(folder);
        if (result != Timer_wait::FolderReady) {
            Prompts::message(QStringLiteral("Error creating folder, Err = ") +
                             QString::number(result).rightJustified(4, u'0'));
            return false;
        }
    }
    if (!probeFolder(folder)) {
        Prompts::message(QStringLiteral("Error creating test file in folder:") + folder +
                             QStringLiteral(".\r Please change filename or folder."),
                         Prompts::Buttons::Ok, Prompts::Icon::Critical, QStringLiteral("Error"));
        return false;
    }
    return true;
}

// Writes, finds and deletes a small file in the folder. A file already there
// under the probe's name is the user's: the probe then takes a fresh name.
bool Form_log_recorder::probeFolder(const QString& folder) {
    const QByteArray content("Write Data\n");
    QFile probe(folder + QStringLiteral("junk.txt"));
    QString written;
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool ok = probe.write(content) == content.size();
        probe.close();
        if (!ok) {
            probe.remove();
            return false;
        }
        written = probe.fileName();
    } else {
        if (!probe.exists()) return false;
        QTemporaryFile fresh(folder + QStringLiteral("junk.XXXXXX.txt"));
        fresh.setAutoRemove(false);
        if (!fresh.open()) return false;
        const bool ok = fresh.write(content) == content.size();
        fresh.close();
        if (!ok) {
            fresh.remove();
            return false;
        }
        written = fresh.fileName();
    }
    return QFileInfo::exists(written) && QFile::remove(written);
}

void Form_log_recorder::startRun() {
    RunStopRequested = false;
    showLoggingState(true);
    Timer_log.start(SecondMs);
    Timer_save_to_file.start(SaveEveryMs);
    WorkbookReady = false;
    Command_exit->setEnabled(false);
    // The run's file stays the one its start checked.
    Command_excel_file_select->setEnabled(false);
    Timer_log_Timer();
}

void Form_log_recorder::Timer_log_Timer() {
    const EventWait::TimerTurn turn;
    if (!turn.runs()) return;
    LogRecorderState& log = LogRecorder::state();
    if (log.LogParamCount <= 0 || !log.LoggingOn || RunStopRequested) return;
    if (!WorkbookReady) {
        ForceSample = true;
        const QFileInfo existing(log.LogFilePath);
        if (existing.exists()) {
            Waiting waiting(*this);
            Timer_log.stop();
            const Prompts::Answer overwrite =
                Prompts::message(QStringLiteral("File ") + log.LogFilePath +
                                     QStringLiteral(" already exists. Do you want to overwrite it?"),
                                 Prompts::Buttons::OkCancel);
            if (!log.LoggingOn) return;  // the run ended while the question was open
            Timer_log.start(SecondMs);
            if (overwrite != Prompts::Answer::Ok) {
                showLoggingState(false);
                log.LoggingOn = false;
                Timer_log.stop();
                Timer_save_to_file.stop();
                Command_exit->setEnabled(true);
                Command_excel_file_select->setEnabled(true);
                return;
            }
            // The old file stays until the first save has written its replacement.
        }
        prepareWorkbook();
        if (!WorkbookReady) return;  // no workbook to be had: the next tick tries again
    } else if (SelectionChanged) {
        if (!workbook_->hasRoomForBlock()) return sheetFull();
        workbook_->startBlock([&] {
            QStringList names;
            for (int i = 0; i < log.LogParamCount; ++i)
                names << LogRecorder::displayName(log.LogParamRegisters[std::size_t(i)]);
            return names;
        }());
        NextLogRow = workbook_->nextRow();
    }
    SelectionChanged = false;

    // A run's first row comes at once; each row then starts the count to the next.
    if (!ForceSample && --SampleCountdown > 0) return;
    if (!workbook_->hasRoomForRow()) return sheetFull();
    writeRow();
    scrollLines();
    ForceSample = false;
}

void Form_log_recorder::prepareWorkbook() {
    LogRecorderState& log = LogRecorder::state();
    QStringList names;
    for (int i = 0; i < log.LogParamCount; ++i)
        names << LogRecorder::displayName(log.LogParamRegisters[std::size_t(i)]);
    auto made = LogWorkbook::create(names);
    if (!made) return;
    workbook_ = *made;
    NextLogRow = workbook_->nextRow();
    ElapsedLogSeconds = 0;
    WorkbookReady = true;
}

void Form_log_recorder::writeRow() {
    LogRecorderState& log = LogRecorder::state();
    const QDateTime now = main_.now();
    const std::span values(log.LogParamValues.data(), std::size_t(log.LogParamCount));
    log.LoggedLines[std::size_t(log.LoggedLineCount)] = LogRecorder::screenLine(now, values);
    workbook_->writeRow(now, ElapsedLogSeconds, values);
    // The interval to the next row is the one its time column adds; a sample
    // time changed meanwhile counts from the row after.
    const int interval = std::max(SampleSeconds, 1);
    SampleCountdown = interval;
    ElapsedLogSeconds += interval;
    NextLogRow = workbook_->nextRow();
}

void Form_log_recorder::scrollLines() {
    LogRecorderState& log = LogRecorder::state();
    if (++log.LoggedLineCount > ShownLines) {
        std::move(log.LoggedLines.begin() + 1, log.LoggedLines.end(), log.LoggedLines.begin());
        log.LoggedLineCount = ShownLines;
    }
    log.LoggedLines[ShownLines].clear();
    QString shown;
    for (const QString& line : log.LoggedLines) shown += line;
    Text_log->setPlainText(shown);
}

void Form_log_recorder::sheetFull() {
    Waiting waiting(*this);
    Timer_log.stop();
    Prompts::message(QStringLiteral("The worksheet is full: logging stops after row %1.").arg(NextLogRow - 1),
                     Prompts::Buttons::Ok, Prompts::Icon::Warning);
    if (!LogRecorder::state().LoggingOn || closingRun_) return;
    LogRecorder::state().LoggingOn = false;
    showLoggingState(false);
    closeRun();
}

void Form_log_recorder::Timer_save_to_file_Timer() {
    const EventWait::TimerTurn turn;
    if (!turn.runs()) return;
    // While another save is written this turn is skipped: the next one saves the rows.
    if (!LogRecorder::state().LoggingOn || !workbook_ || saving_) return;
    const QString path = LogRecorder::state().LogFilePath;
    if (!writeWorkbook(path)) tellNotSavedSoon(path);
}

// Writes the run's workbook whole.
bool Form_log_recorder::writeWorkbook(const QString& path) {
    Waiting waiting(*this);
    const QScopedValueRollback saving(saving_, true);
    const std::shared_ptr<LogWorkbook> book = workbook_;  // kept while the save waits
    return bool(book->save(path));
}

// The failure of a timed save is told from the event loop, not from inside
// the save timer's own handler, so that the timer goes on saving every 30 s
// behind the box. One box at a time: failures while it is due or open add none.
void Form_log_recorder::tellNotSavedSoon(const QString& path) {
    if (notSavedPending_) return;
    notSavedPending_ = true;
    notSavedPath_ = path;
    QMetaObject::invokeMethod(this, &Form_log_recorder::tellNotSaved, Qt::QueuedConnection);
}

void Form_log_recorder::tellNotSaved() {
    // The end of the run tells its own save's failure.
    if (!LogRecorder::state().LoggingOn || closingRun_) {
        notSavedPending_ = false;
        return;
    }
    // Not inside another handler's wait (an exchange or a timer's turn, which
    // the box would keep from ending), nor inside a save's own wait.
    if (EventWait::inputHeld() || saving_) {
        QTimer::singleShot(RetellMs, this, &Form_log_recorder::tellNotSaved);
        return;
    }
    Waiting waiting(*this);
    Prompts::message(notSavedText(notSavedPath_));
    notSavedPending_ = false;
}

// The last save of a run. After a failure the user may save under another
// name, until a save works or they decline. Stop can come while a timed save
// is written: this one goes ahead anyway, after it.
bool Form_log_recorder::saveAtStop() {
    if (!workbook_) return false;
    QString path = LogRecorder::state().LogFilePath;
    bool saved = writeWorkbook(path);
    while (!saved) {
        Prompts::message(notSavedText(path));
        const Prompts::Answer other = Prompts::message(
            QStringLiteral("The logged data are not in a file yet. Do you want to save them under another "
                           "file name?"),
            Prompts::Buttons::YesNo, Prompts::Icon::Question);
        if (other != Prompts::Answer::Yes) break;
        const QString chosen =
            Prompts::chooseFileName(QString(), path, QStringLiteral("Workbooks (*.xl*);;All files (*)"));
        if (chosen.isEmpty()) break;
        path = chosen;
        saved = writeWorkbook(path);
    }
    return saved;
}

void Form_log_recorder::closeRun() {
    Waiting waiting(*this);
    closingRun_ = true;
    RunStopRequested = false;
    btnDataLogEnable->setEnabled(false);
    Timer_log.stop();
    Timer_save_to_file.stop();
    LogRecorderState& log = LogRecorder::state();
    if (workbook_) {
        log.LoggingOn = true;
        (void)saveAtStop();
        log.LoggingOn = false;
        workbook_->quit();
        workbook_.reset();
    }
    log.LoggingOn = false;
    WorkbookReady = false;
    Command_exit->setEnabled(true);
    Command_excel_file_select->setEnabled(true);
    btnDataLogEnable->setEnabled(true);
    closingRun_ = false;
}

void Form_log_recorder::endRunNow() {
    if (!LogRecorder::state().LoggingOn || closingRun_) return;
    LogRecorder::state().LoggingOn = false;
    showLoggingState(false);
    closeRun();
}

void Form_log_recorder::Command_exit_Click() {
    // A report reads the meter with polling off; it switches polling on itself when it ends.
    if (!Globals::flags().ReportRunning) KD7M::linkState().LivePollingEnabled = true;
    StopRequested = true;
    if (GridRefreshBusy || waiting_ > 0) {
        tmrShutDown.start();
        return;
    }
    tmrUpdateGrid.stop();
    saveSampleTime();
    unload();
}

void Form_log_recorder::tmrShutDown_Timer() {
    if (tmrUpdateGrid.isActive() || GridRefreshBusy || waiting_ > 0) return;
    tmrShutDown.stop();
    saveSampleTime();
    unload();
}

void Form_log_recorder::saveSampleTime() {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, QString::number(SampleSeconds));
}

void Form_log_recorder::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    hide();
    emit unloaded();
    deleteLater();
}

void Form_log_recorder::closeEvent(QCloseEvent* event) {
    // The close box ends the window as Exit does; a run on is first ended as Stop ends it.
    event->ignore();
    if (unloaded_ || closingRun_) return;
    endRunNow();
    Command_exit_Click();
}

namespace LogRecorder {

Form_log_recorder* showWindow(Form_main& main) {
    // The main window's Exit ends the program at once: a run still on is saved first.
    static const bool savesBeforeExit = [] {
        ProgramExit::addBeforeExit([] {
            if (Form_log_recorder* open = openWindow()) open->endRunNow();
        });
        return true;
    }();
    (void)savesBeforeExit;
    QPointer<Form_log_recorder>& window = current();
    if (!window || window->isUnloaded()) {
        window = new Form_log_recorder(main);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->Form_Load();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

Form_log_recorder* openWindow() {
    Form_log_recorder* window = current();
    return window && !window->isUnloaded() ? window : nullptr;
}

}  // namespace LogRecorder
