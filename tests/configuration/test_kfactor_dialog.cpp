/*
 * Tests the K-factor curve dialog, opened from the configuration window's button and run against
 * the emulated meter. SetUp allows the K-factor table and opens the configuration window, and
 * openDialog clicks the button and keeps the dialog in a QPointer that turns null once it is
 * deleted. Tests compare the meter's requests, with retries folded, to a loading of one login,
 * three reads and forty point reads. Edits are made by mouse clicks on cells answered by scripted
 * prompts. whenReady injects Exit, cell clicks and unplugging in the middle of a reading, and the
 * printing tests run against fake printers.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "configuration/form_cal.h"
#include "main_window/access_codes.h"
#include "tests/configuration/config_window_fixture.h"
#include "tests/support/fake_printers.h"
#include "tests/support/retries.h"

namespace {

// The configuration window open with the K-factor table allowed, and the
// K-factor dialog opened from its button.
class KFactorDialogTest : public ConfigWindowTest {
  protected:
    void SetUp() override {
        ConfigWindowTest::SetUp();
        Globals::flags().KFactorTableAllowed = true;
        ASSERT_TRUE(open());
    }

    void TearDown() override {
        dialog.clear();
        ConfigWindowTest::TearDown();
    }

    Form_cal* openDialog() {
        // Clearing first leaves in sendings() only what this opening sent. The dialog comes from
        // Form_cal::current() and is null if none opened.
        meter.clearRequests();
        window->Command_kfactor_table->click();
        dialog = Form_cal::current();
        return dialog;
    }

    // The requests since the last clearRequests(), each retry folded into its sending.
    std::vector<std::string> sendings() const {
        std::vector<std::string> raw;
        // Each request is cut after its first carriage return. A request without one becomes
        // empty, since npos + 1 wraps to 0.
        for (const auto& r : meter.requests()) raw.push_back(r.raw.substr(0, r.raw.find('\r') + 1));
        return Retries::folded(raw);
    }

    // The login and the reads of one loading of the curve from `base`.
    static std::vector<std::string> loading(int base = 416) {
        // Registers 22, 41 and 32 give the conversion, and the forty reads are the flow and
        // correction of each of the 20 points from `base`.
        std::vector<std::string> lines{("S 024 " + AccessCodes::ServiceAccessCode() + "\r").toStdString(),
                                       "R 22\r", "R 41\r", "R 32\r"};
        for (int r = base; r < base + 40; ++r) lines.push_back("R " + std::to_string(r) + "\r");
        return lines;
    }

    // Row 0 holds the headers, column 0 the flows and column 1 the corrections.
    QString cell(int row, int col) const { return dialog->MSFlexGrid1->textMatrix(row, col); }

    // A click on a cell as the person makes it, with the mouse.
    void clickCell(int row, int col) {
        FlexGrid* grid = dialog->MSFlexGrid1;
        // The click lands on the centre of the cell in the viewport, so the grid's own mouse
        // handling chooses the cell.
        const QRect r = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Runs `action` once, from the event loop, as soon as `ready` holds.
    void whenReady(std::function<bool()> ready, std::function<void()> action) {
        // A zero-interval timer polls `ready` on each pass of the event loop, also inside nested
        // loops the dialog runs while it reads. Parenting it to the form deletes it with the form
        // if it never fires.
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
            if (!ready()) return;
            // The timer stops before `action` runs, so a nested event loop inside `action` cannot
            // fire it a second time.
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start(0);
    }

    // Being static, it can be called from a lambda that captures nothing, as in
    // ExitWhileAnEditWrites…
    static void clickExit() { QTest::mouseClick(Form_cal::current()->Command_exit, Qt::LeftButton); }

    bool traceHoldsServiceCode() const {
        const LinkState& link = KD7M::linkState();
        for (int i = 0; i < link.CommTraceIndex; ++i)
            if (link.CommTrace[i].contains(AccessCodes::ServiceAccessCode())) return true;
        return false;
    }

    // rfind with position 0 only matches at the start, so this is a prefix test.
    bool requested(const std::string& start) const {
        for (const auto& r : meter.requests())
            if (r.raw.rfind(start, 0) == 0) return true;
        return false;
    }

    // Yields while a handler of the dialog still waits (for at most a few
    // seconds), then runs the deletions that are due.
    bool waitUntilDeleted() {
        EventWait::yieldWhile([this] { return dialog && dialog->handlerRunning(); }, 1000000, 5000);
        // Deferred deletions are delivered here, so the QPointer is null by the time it is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    QPointer<Form_cal> dialog;
};

}  // namespace

TEST_F(KFactorDialogTest, TheButtonOpensTheCurveAsFlowsOfTheEmulatedMeter) {
    ASSERT_TRUE(openDialog());
    // Both the login and the point reads must go out, and in exactly this order.
    EXPECT_EQ(sendings(), loading(416)) << "the meter's version text \" Q32x V6.10\" picks the block at 416";
    EXPECT_EQ(dialog->windowTitle(), "Meradyn Q31x/Q32x 3.1.0 K factor curve data");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(cell(0, 0), "  Flow [SCFM]");
    EXPECT_EQ(cell(0, 1), "  Correction [%]");
    // SCFM, a 3.068 in pipe and register 41 at 1.293: velocity 0.5 is 3.90792 SCFM.
    EXPECT_EQ(cell(1, 0), "Flow 1 = " + shown("3.90792"));
    EXPECT_EQ(cell(1, 1), "Corr 1 = " + shown("2.15"));
    EXPECT_EQ(cell(3, 0), "Flow 3 = " + shown("15.6317"));
    EXPECT_EQ(cell(14, 0), "Flow 14 = " + shown("586.19"));
    EXPECT_EQ(cell(14, 1), "Corr 14 = " + shown("-0.41"));
    EXPECT_EQ(cell(20, 0), "Flow 20 = " + shown("0."));
    // The service access code sent at login must never appear in the communication trace.
    EXPECT_FALSE(traceHoldsServiceCode());

    meter.clearRequests();
    window->Command_kfactor_table->click();
    EXPECT_EQ(Form_cal::current(), dialog.data()) << "a loaded dialog is brought to the front";
    // The second click reuses the loaded dialog and sends nothing.
    EXPECT_TRUE(sendings().empty());

    dialog->Command_exit->click();
    EXPECT_TRUE(waitUntilDeleted());
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(sendings(), loading(416)) << "after Exit it is loaded afresh";
}

TEST_F(KFactorDialogTest, ANewerVersionTextReadsTheBlockAt436) {
    Globals::flags().MeterSoftwareVersion = " Q32 V3.60";
    meter.setValue("R 436", "2");
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(sendings(), loading(436));
    // A velocity of 2 is four times the 0.5 of point 1 in the first test: 4 × 3.90792 = 15.6317.
    EXPECT_EQ(cell(1, 0), "Flow 1 = " + shown("15.6317"));
}

TEST_F(KFactorDialogTest, AnEditWritesThePointAndReadsTheWholeCurveAgain) {
    // A mass unit in a 100 mm pipe: 100 KG/HR is a velocity of 3.5368.
    for (auto [key, value] : {std::pair{"R 22", "4"}, {"R 32", "100"}, {"R 41", "0"}})
        meter.setValue(key, value);
    struct Case {
        const char* what;
        int row, col;
        QString answer;
        std::string write;
        QString shownAfter;
    };
    // Rows map to registers through pointRegister(416, row, col): row 3 correction is 421, row 4
    // correction 423, row 2 flow 418 and row 5 flow 424. 100 / 28.2743 = 3.5368 goes out as 3.537.
    // 0.01 / 28.2743 = 0.00035 goes out as "0.".
    const Case cases[] = {
        {"a correction of row 3", 3, 1, "1.5", "S 421 1.5\r", "Corr 3 = " + shown("1.5")},
        {"a correction typed with the regional separator", 4, 1, "-0" + point() + "75", "S 423 -0.75\r",
         "Corr 4 = " + shown("-0.75")},
        {"a flow, sent as a velocity with three decimals", 2, 0, "100", "S 418 3.537\r",
         "Flow 2 = " + shown("100.01")},
        {"a tiny flow", 5, 0, "0" + point() + "01", "S 424 0.\r", "Flow 5 = " + shown("0.")},
    };
    ASSERT_TRUE(openDialog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        prompts.answerInput(c.col == 0 ? "Enter flow value:" : "Enter correction value:", c.answer);
        meter.clearRequests();
        clickCell(c.row, c.col);
        std::vector<std::string> expected{c.write};
        // After every write the whole curve is loaded again, login included.
        for (const std::string& line : loading()) expected.push_back(line);
        EXPECT_EQ(sendings(), expected);
        EXPECT_EQ(cell(c.row, c.col), c.shownAfter);
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.seen()[0].title, c.col == 0 ? "Enter flow value" : "Enter correction[%] value");
        EXPECT_EQ(prompts.seen()[0].defaultText, "");
    }
}

TEST_F(KFactorDialogTest, AnEditThatCannotBeSentSendsNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> meterValues;
        int col;
        QString answer;
        const char* message;
    };
    const Case cases[] = {
        {"unit code 12 has no factor", {{"R 22", "12"}}, 0, "5", "no conversion factor"},
        {"a pipe of size 0", {{"R 32", "0"}}, 0, "5", "register 32"},
        {"register 41 at 0 for a volume unit", {{"R 41", "0"}}, 0, "5", "Register 41 reads 0"},
        {"an unknown unit code", {{"R 22", "31"}}, 0, "5", "unit code 31"},
        {"a flow that is no number", {}, 0, "abc", "is not a flow"},
        {"a flow too large for a number", {}, 0, "1e999", "is out of range"},
        {"a correction with a line break", {}, 1, "1.5\rS 57 2", "no line break"},
        {"a correction too long for a request", {}, 1, "123456789012345678901234567", "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [key, value] : c.meterValues) meter.setValue(key, value);
        ASSERT_TRUE(openDialog());
        ScriptedPrompts prompts;
        // The empty title lets any input box take the answer, and the message must contain the
        // given reason.
        prompts.answerInput("", c.answer).answerMessage(c.message);
        meter.clearRequests();
        clickCell(2, c.col);
        EXPECT_TRUE(sendings().empty());
        EXPECT_TRUE(prompts.allAnswered());
        dialog->Command_exit->click();
        ASSERT_TRUE(waitUntilDeleted());
        // The meter is put back to its standard answers so the next case changes only its own
        // registers.
        for (auto [key, value] : c.meterValues) meter.setValue(key, MeterData::standard().answers.at(key));
    }
}

TEST_F(KFactorDialogTest, CancelSendsNothing) {
    ASSERT_TRUE(openDialog());
    for (int col : {0, 1}) {
        ScriptedPrompts prompts;
        // An empty answer is taken as Cancel for both the flow and the correction column.
        prompts.answerInput("", "");
        meter.clearRequests();
        clickCell(1, col);
        EXPECT_TRUE(sendings().empty());
    }
}

TEST_F(KFactorDialogTest, SilentRegistersAndNaNRepliesShowWhatTheMeterSaid) {
    // Register 420 is the flow of point 3 and 423 the correction of point 4, so both cells show
    // -----. 424 is the flow of point 5, and 427 the correction of point 6.
    meter.setSilent("R 420");
    meter.setSilent("R 423");
    meter.setValue("R 424", "Nan");
    meter.setValue("R 427", "NaN");
    // The NaN message appears during the loading, so it is scripted before openDialog.
    ScriptedPrompts prompts;
    prompts.answerMessage(" value is set to NaN for point: 6");
    ASSERT_TRUE(openDialog());
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(cell(3, 0), "Flow 3 = -----");
    EXPECT_EQ(cell(3, 1), "Corr 3 = " + shown("0.85"));
    EXPECT_EQ(cell(4, 1), "Corr 4 = -----");
    EXPECT_EQ(cell(5, 0), "Flow 5 Nan");
    EXPECT_EQ(cell(6, 1), "") << "the NaN correction leaves its cell as it was";
    EXPECT_EQ(cell(7, 0), "Flow 7 = " + shown("78.1584"));
}

TEST_F(KFactorDialogTest, AnUnpluggedMeterEndsTheLoadingAndIsServedWhenBack) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("meter").toStdString();
    ASSERT_TRUE(meter.setLinkPath(path));
    settings.mapPort(1, QString::fromStdString(path));
    // The port is closed, switched to port 1 and reopened, so the link goes through the mapped
    // path where the meter listens.
    form->MSComm1.setPortOpen(false);
    ASSERT_TRUE(form->MSComm1.setCommPort(1));
    ASSERT_TRUE(form->MSComm1.setPortOpen(true));
    // Register 450 is the flow of point 18. The meter is unplugged once it is asked for, so the
    // reads of point 20 get no reply while point 1 keeps its value.
    whenReady([this] { return requested("R 450"); }, [this] { meter.unplug(); });
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(cell(20, 0), "Flow 20 = -----");
    EXPECT_EQ(cell(20, 1), "Corr 20 = -----");
    EXPECT_EQ(cell(1, 0), "Flow 1 = " + shown("3.90792"));

    ASSERT_TRUE(meter.start());
    ScriptedPrompts prompts;
    prompts.answerInput("", "1.5");
    meter.clearRequests();
    clickCell(20, 1);
    ASSERT_FALSE(sendings().empty());
    EXPECT_EQ(sendings()[0], "S 455 1.5\r");
    EXPECT_EQ(cell(20, 1), "Corr 20 = " + shown("1.5"));
    EXPECT_EQ(cell(1, 0), "Flow 1 = " + shown("3.90792"));
}

TEST_F(KFactorDialogTest, AClickOnACellWhileTheCurveIsReadIsNotTaken) {
    ScriptedPrompts prompts;  // an input box would fail the test
    whenReady([this] { return Form_cal::current() && requested("R 426"); },
              [this] {
                  dialog = Form_cal::current();
                  clickCell(2, 1);
              });
    window->Command_kfactor_table->click();
    dialog = Form_cal::current();
    ASSERT_TRUE(dialog);
    // The row moved to 2, so the click reached the grid. It opened no input box and wrote nothing
    // beyond the login.
    EXPECT_EQ(dialog->MSFlexGrid1->row(), 2) << "the click came";
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_TRUE(writes().size() == 1) << "the login only";
}

TEST_F(KFactorDialogTest, ExitWhileTheCurveIsReadStopsReadingAndDeletesTheDialogOnceIdle) {
    whenReady([this] { return requested("R 426"); },
              [this] {
                  dialog = Form_cal::current();
                  clickExit();
              });
    window->Command_kfactor_table->click();
    // Exit takes the dialog away at once, although it is deleted only after its waiting handler
    // returns.
    EXPECT_FALSE(Form_cal::current());
    EXPECT_FALSE(requested("R 440")) << "the reading stopped";
    EXPECT_TRUE(waitUntilDeleted());
    meter.clearRequests();
    ASSERT_TRUE(openDialog()) << "the next click loads it afresh";
    // After the stopped reading, a new open sends the complete loading again.
    EXPECT_EQ(sendings(), loading());
}

TEST_F(KFactorDialogTest, ExitWhileAnEditWritesSkipsTheReloadingAndDeletesTheDialog) {
    ASSERT_TRUE(openDialog());
    ScriptedPrompts prompts;
    prompts.answerInput("", "1.5");
    // Exit arrives while the write is still waiting, so only the write goes out and the dialog is
    // deleted without reloading.
    whenReady([this] { return requested("S 421"); }, [] { clickExit(); });
    meter.clearRequests();
    clickCell(3, 1);
    EXPECT_EQ(sendings(), std::vector<std::string>{"S 421 1.5\r"});
    EXPECT_TRUE(waitUntilDeleted());
}

TEST_F(KFactorDialogTest, PrintFormPrintsTheTitleAndTheGridsPicture) {
    FakePrinters printers;
    ASSERT_TRUE(openDialog());
    dialog->Command_print->click();
    ASSERT_EQ(printers.printed.size(), 1u);
    const Printer::Printout& page = printers.printed[0];
    ASSERT_EQ(page.texts().size(), 1u);
    EXPECT_EQ(page.texts()[0].line, 10);
    EXPECT_EQ(page.texts()[0].column, 20);
    EXPECT_EQ(page.texts()[0].text, "K Factor Data Curve");
    EXPECT_EQ(page.lineCount(), 56);
    ASSERT_EQ(page.pictures().size(), 1u);
    EXPECT_EQ(page.pictures()[0].leftTwips, 1000);
    EXPECT_EQ(page.pictures()[0].topTwips, 5000);
    EXPECT_EQ(page.pictures()[0].image, dialog->MSFlexGrid1->picture(4));
}

TEST_F(KFactorDialogTest, AClickOnPrintFormWhileItPrintsIsIgnored) {
    FakePrinters printers;
    ASSERT_TRUE(openDialog());
    bool clicked = false;
    // The zero-delay timer fires in the pause inside the first print, and the second click it
    // makes must not start another printout.
    QTimer::singleShot(0, dialog, [&] {
        clicked = true;
        QTest::mouseClick(dialog->Command_print, Qt::LeftButton);
    });
    dialog->Command_print->click();
    EXPECT_TRUE(clicked) << "the second click came during the print's pause";
    EXPECT_EQ(printers.printed.size(), 1u);
}

TEST_F(KFactorDialogTest, WithoutAPrinterThePrintoutCanBeKeptAsPdf) {
    // An empty printer name stands for no printer being set up. The message is answered Yes and
    // the file prompt receives the path.
    FakePrinters printers(QString{});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("curve.pdf");
    ASSERT_TRUE(openDialog());
    ScriptedPrompts prompts;
    prompts.answerMessage("No printer is set up", Prompts::Answer::Yes).answerFile(pdf);
    dialog->Command_print->click();
    EXPECT_TRUE(prompts.allAnswered());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(KFactorDialogTest, TheConfigurationWindowsPrintButtonPrintsItsImage) {
    FakePrinters printers;
    window->Command_print->click();
    ASSERT_EQ(printers.printed.size(), 1u);
    ASSERT_EQ(printers.printed[0].pictures().size(), 1u);
    const Printer::PrintedPicture& picture = printers.printed[0].pictures()[0];
    // The picture is the window at its own size, and it is scaled to fit the page.
    EXPECT_EQ(picture.image.deviceIndependentSize().toSize(), window->size());
    EXPECT_TRUE(picture.fitToPage);
}
