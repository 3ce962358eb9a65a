// Saving the meter's configuration to a file and recalling it from one.

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "configuration/config_file.h"
#include "configuration/form_unit_select1.h"
#include "configuration/reply_values.h"
#include "link/folder_helpers.h"
#include "link/kd7m.h"
#include "link/meter_units.h"
#include "link/timer_wait.h"
#include "platform/prompts.h"
#include "platform/regular_file.h"
#include "platform/running_mark.h"

namespace {

const QString QuestionTitle = QStringLiteral("KD7M_View");
const QString FileFilter = QStringLiteral("Text files (*.txt);;All files (*)");
// Pause after each register read during a save.
constexpr int SavePaceMs = 55;
// Wait between a recall write and its read-back.
constexpr int ReadBackDelayMs = 200;
// Each line is written up to this many times before the user is asked.
constexpr int RecallAttempts = 3;
// A line longer than this is cut at this length, and its remainder is read as the following line.
constexpr qint64 LongestLine = 1024;

QString chooseFile() { return Prompts::chooseFileName(QString(), ConfigFile::storedFileName(), FileFilter); }

bool confirmed(const QString& question) {
    return Prompts::message(question, Prompts::Buttons::OkCancel, Prompts::Icon::None, QuestionTitle) ==
           Prompts::Answer::Ok;
}

// The file's folder exists, or the user had it created.
bool folderReady(const QString& path) {
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (QFileInfo(folder).isDir()) return true;
    if (Prompts::message(QStringLiteral("Directory Does Dot Exist, Create a new one?"),
                         Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return false;
    const int result = Timer_wait::CreateFolderPath(folder);
    // The error number is padded to four digits. A folder path shorter than three characters is
    // treated as a failure even when creation reports it ready.
    if (result != Timer_wait::FolderReady || folder.size() < 3) {
        Prompts::message("Error in Creating Folder, Err =" + QString::number(result).rightJustified(4, u'0'));
        return false;
    }
    return true;
}

// Problems other than the two named here show the error text that RegularFile reported.
QString whyUnread(const RegularFile::Outcome& outcome) {
    switch (outcome.problem) {
        case RegularFile::Problem::NotRegular:
            return QStringLiteral("it is not a regular file.");
        case RegularFile::Problem::TooLarge:
            return QStringLiteral("it is larger than %1 MB, more than a configuration file holds.")
                .arg(ConfigFile::MaxFileBytes >> 20);
        default:
            return outcome.error;
    }
}

// The next line of the file without its line end.
QString nextLine(QIODevice& file) {
    // Bytes are taken as Latin-1; chopping LF and then CR handles both CR LF and bare LF endings.
    QString line = QString::fromLatin1(file.readLine(LongestLine));
    if (line.endsWith(u'\n')) line.chop(1);
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
}

}  // namespace

void form_unit_select1::Command_save_cfg_Click() {
    // A save or recall already running makes a second click do nothing; RunningMark holds the flag
    // for the rest of the handler.
    if (fileWorkRunning_) return;
    HandlerScope scope(*this);
    RunningMark running(fileWorkRunning_);
    // Page updates stop so their meter reads do not mix with the save's reads.
    Timer_page_update.stop();
    const QString path = chooseFile();
    // The conditions short-circuit in order, so an empty path, a cancel or a refused folder skips
    // the save. The page timer restarts in every case.
    if (!path.isEmpty() && confirmed("Saving configuration to " + path + " ?") && folderReady(path)) {
        setCursor(Qt::WaitCursor);
        lblParmProgress->setVisible(true);
        saveRegisters(path);
        lblParmProgress->setVisible(false);
        unsetCursor();
    }
    Timer_page_update.start();
}

// The old file is replaced only once every register has been read.
bool form_unit_select1::saveRegisters(const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so
    // cancelWriting after a failed read leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompts::message("The configuration cannot be saved to " + path + ": " + file.errorString(),
                         Prompts::Buttons::Ok, Prompts::Icon::Warning);
        return false;
    }
    for (int reg : ConfigFile::registers(ConfigRegisterList)) {
        // Requests pad the register to three digits ("R 022"). The reply is written exactly as
        // returned, and recall parses it later.
        const QString digits = QString::number(reg).rightJustified(3, u'0');
        lblParmProgress->setText("Saving parm " + digits + " ....");
        QString reply;
        if (!KD7M::SendCommand("R " + digits + "\r", reply)) {
            file.cancelWriting();
            // When the link is closed, no message is shown here.
            if (!KD7M::LinkClosed())
                Prompts::message("The meter did not answer the read of register " + digits +
                                     ": the configuration was not saved and " + path + " was left as it was.",
                                 Prompts::Buttons::Ok, Prompts::Icon::Warning);
            return false;
        }
        // Each reply becomes one line ended by CR LF, written as Latin-1.
        file.write((reply + "\r\n").toLatin1());
        Timer_wait::WaitMs(SavePaceMs);
    }
    if (!file.commit()) {
        Prompts::message("The configuration cannot be saved to " + path + ": " + file.errorString(),
                         Prompts::Buttons::Ok, Prompts::Icon::Warning);
        return false;
    }
    // The path is remembered only after a successful commit.
    ConfigFile::storeFileName(path);
    return true;
}

void form_unit_select1::Command_recall_cfg_Click() {
    if (fileWorkRunning_) return;
    HandlerScope scope(*this);
    RunningMark running(fileWorkRunning_);
    const QString path = chooseFile();
    if (path.isEmpty()) return;
    if (!confirmed("Recall configuration from " + path +
                   " ?  **Current configuration data will be overwritten**"))
        return;
    // The whole file is read at once, and only up to MaxFileBytes.
    RegularFile::Contents contents = RegularFile::read(path, ConfigFile::MaxFileBytes);
    if (contents.outcome.problem == RegularFile::Problem::Missing) {
        Prompts::message(QStringLiteral("File Not Found"));
        return;
    }
    // A missing file gets the short message above; any other problem leaves `bytes` empty and is
    // explained by whyUnread.
    if (!contents.bytes) {
        Prompts::message("The file " + path + " cannot be read: " + whyUnread(contents.outcome),
                         Prompts::Buttons::Ok, Prompts::Icon::Warning);
        return;
    }
    // The buffer reads from the bytes held in `contents`, which live until the handler returns.
    QBuffer file(&*contents.bytes);
    file.open(QIODevice::ReadOnly);
    setCursor(Qt::WaitCursor);
    EnableWaitFlashMessage(1000, 500);
    lblParmProgress->setVisible(true);
    Timer_page_update.stop();
    while (!file.atEnd() && recallLine(nextLine(file))) Timer_wait::WaitMs(1);
    file.close();
    lblParmProgress->setVisible(false);
    DisableWaitFlashMessage();
    // Units are reread and the screen refreshed whether the recall finished or stopped early, so
    // the window shows what the meter now holds.
    Timer_wait::ReadMeterUnits();
    UpdateCfgScreen();
    unsetCursor();
    Timer_page_update.start();
}

// Writes one line of the file and checks the meter's read-back; false stops the recall.
bool form_unit_select1::recallLine(const QString& line) {
    lblParmProgress->setText("Downloading parm: " + line);
    const std::optional<ConfigFile::RecallLine> parsed =
        ConfigFile::parseLine(line, ConfigFile::registers(ConfigRegisterList));
    // A malformed line stops the whole recall before anything of that line is sent.
    if (!parsed) {
        Prompts::message(QStringLiteral("Error detected while reading the file"));
        timer_msg_flash.stop();
        lbl_wait_msg->setVisible(false);
        return false;
    }
    // The file value is read from the write text at valueAt, the same position used for the
    // read-back reply.
    const double fileValue = ReplyValues::valueFrom(parsed->write, parsed->valueAt);
    QString reply;
    // Each attempt writes the line, waits, then reads it back; a match returns at once. The
    // write's own reply is not checked.
    for (int attempt = 0; attempt < RecallAttempts; ++attempt) {
        QString writeReply;
        KD7M::SendCommandAndPause(parsed->write + "\r", writeReply);
        Timer_wait::WaitMs(ReadBackDelayMs);
        const bool ok = KD7M::SendCommand(parsed->readBack + "\r", reply);
        // A closed link stops the recall without asking the user.
        if (KD7M::LinkClosed()) return false;
        if (ok && ConfigFile::readBackMatches(fileValue, ReplyValues::valueFrom(reply, parsed->valueAt)))
            return true;
    }
    // After every attempt fails, the user sees the file line and the last reply. Ok goes on with
    // the next line, and Cancel stops the recall.
    return Prompts::message("Error in setting data into KD7M.\r\nFile=" + line + "     KD7M=" + reply,
                            Prompts::Buttons::OkCancel) == Prompts::Answer::Ok;
}
