/*
 * Tests the configuration window's click editors. Each one asks for a value through an input box,
 * checks it, writes it to its register and shows the read-back in its box. The edit helper scripts
 * the input box's answer, clears the request log, runs the editor through a member pointer and
 * keeps the prompts that appeared. Each case can then compare the exact requests sent and the box
 * text afterwards. Cases cover number formatting in writes, regional separators, cancel, block and
 * whole-screen refreshes, channel 2's unit, the pipe id and password formats, refused input and a
 * meter that does not answer.
 */
#include "tests/configuration/config_window_fixture.h"

namespace {

using Click = void (form_unit_select1::*)();

class SettingEditorTest : public ConfigWindowTest {
  protected:
    // Answers the editor's input box with `answer` and runs the editor.
    void edit(Click editor, const QString& prompt, const QString& answer) {
        // The ScriptedPrompts object lives only for this call, so prompts are answered only while
        // the editor runs, and its record is copied into seen before it goes.
        ScriptedPrompts prompts;
        prompts.answerInput(prompt, answer);
        meter.clearRequests();
        (window->*editor)();
        seen = prompts.seen();
    }

    // The prompts shown during the last edit call, replaced on each call.
    std::vector<ScriptedPrompts::Seen> seen;
};

using W = form_unit_select1;

}  // namespace

TEST_F(SettingEditorTest, EachEditorWritesTheSignedNumberAndShowsTheReadBack) {
    ASSERT_TRUE(open());
    struct Case {
        Click editor;
        ClickBox* W::*box;
        const char* prompt;
        const char* title;
        QString answer;
        std::vector<std::string> requests;  // the write and the read-back, in order
        QString shownText;
    };
    // Positive numbers are written with a leading space where the sign would go and no zero before
    // the point, so 0.5 goes as " .5" and 12 as " 12", while -3 goes after a single space.
    // Register numbers are padded to three digits, and R 105's read-back carries a trailing space.
    // "2.5abc" sends its leading 2.5. The low flow limit shows its read-back as it came, without a
    // point after 12, and the K factor shows no unit.
    const Case cases[] = {
        {&W::Text_filter_Click,
         &W::Text_filter,
         "filter (0.1-1.0)",
         "KD7M_View",
         "0.5",
         {"S 300  .5\r", "R 300\r"},
         shown("0.5 sec")},
        {&W::Text_lotmplmt_Click,
         &W::Text_lotmplmt,
         "Enter Lo Temp Limit",
         "KD7M_View",
         "-3",
         {"S 105 -3\r", "R 105 \r"},
         shown("-3. Deg F")},
        {&W::Text_cutoff_Click,
         &W::Text_cutoff,
         "Enter Cutoff in selected flow unit",
         "KD7M_View",
         "0",
         {"S 029  0\r", "R 029\r"},
         shown("0. SCFM")},
        {&W::Text_20maFlo_Click,
         &W::Text_20maFlo,
         "Enter 20 ma value for flow",
         "Meradyn",
         "750",
         {"S 025  750\r", "R 025\r"},
         shown("750. SCFM")},
        {&W::Text_loflolmt_Click,
         &W::Text_loflolmt,
         "Enter Lo Flow Alarm",
         "KD7M_View",
         "12",
         {"S 103  12\r", "R 103\r"},
         "12 SCFM"},
        {&W::Text_kfact_Click,
         &W::Text_kfact,
         "Enter K factor",
         "KD7M_View",
         "-1.5",
         {"S 231 -1.5\r", "R 231\r"},
         shown("-1.5")},
        {&W::Text_hitmplmt_Click,
         &W::Text_hitmplmt,
         "Enter Hi Temp Limit",
         "KD7M_View",
         "2.5abc",
         {"S 104  2.5\r", "R 104\r"},
         shown("2.5 Deg F")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        edit(c.editor, c.prompt, c.answer);
        EXPECT_EQ(sent(), c.requests);
        // Each editor shows exactly one prompt, and the 20 mA flow editor uses a title different
        // from the others.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, c.title);
        EXPECT_EQ((window->*c.box)->text(), c.shownText);
    }
}

TEST_F(SettingEditorTest, ANumberTypedWithTheRegionalSeparatorReachesTheMeterWithAPoint) {
    ASSERT_TRUE(open());
    // point() is the regional decimal separator. Typing 1, the separator and 25 must still send
    // 1.25 with a point.
    edit(&W::Text_hiflolmt_Click, "Enter Hi Flow Alarm", "1" + point() + "25");
    EXPECT_EQ(writes(), std::vector<std::string>{"S 102  1.25\r"});
    EXPECT_EQ(window->Text_hiflolmt->text(), shown("1.25 SCFM"));
}

TEST_F(SettingEditorTest, CancelOrAnEmptyAnswerSendsNothingInEveryEditor) {
    ASSERT_TRUE(open());
    // All twenty editors, the password and serial number ones included, must send nothing when the
    // answer is empty.
    const Click editors[] = {
        &W::Text_20maFlo_Click, &W::Text_4maFlo_Click,   &W::Text_ch2_20ma_Click,  &W::Text_ch2_4ma_Click,
        &W::Text_cutoff_Click,  &W::Text_filter_Click,   &W::Text_hiflolmt_Click,  &W::Text_hitmplmt_Click,
        &W::Text_kfact_Click,   &W::Text_loflolmt_Click, &W::Text_lotmplmt_Click,  &W::Text_maxflo_Click,
        &W::Text_maxfreq_Click, &W::Text_pressure_Click, &W::Text_pipe_id_Click,   &W::Text_pswd_Click,
        &W::Text_pu_Click,      &W::Text_ref_temp_Click, &W::Text_serial_nb_Click, &W::Text_up_Click,
    };
    // The cutoff box stands for all boxes, which must keep their text.
    const QString before = window->Text_cutoff->text();
    for (Click editor : editors) edit(editor, "", "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(window->Text_cutoff->text(), before);
}

TEST_F(SettingEditorTest, EditorsThatRefreshABlockShowTheMetersValuesAfterwards) {
    ASSERT_TRUE(open());
    edit(&W::Text_maxfreq_Click, "Enter Max Freq", "500");
    // After the max frequency write, the editor rereads the whole pulse block (R 030, R 044, R 114
    // and R 115) before showing the value.
    EXPECT_EQ(sent(), (std::vector<std::string>{"S 030  500\r", "R 030\r", "R 044\r", "R 114\r", "R 115\r"}));
    EXPECT_EQ(window->Text_maxfreq->text(), shown("Max Freq=500.00 Hz"));

    edit(&W::Text_maxflo_Click, "Maximum flow", "-20");
    EXPECT_EQ(writes(), std::vector<std::string>{"S 044 -20\r"});
    // The max flow box shows the text "Max Flow=-20 SCFM" exactly as written here, without the
    // shown() rendering the other boxes get.
    EXPECT_EQ(window->Text_maxflo->text(), "Max Flow=-20 SCFM");

    edit(&W::Text_ref_temp_Click, "Reference Temperature", "70");
    EXPECT_EQ(writes(), std::vector<std::string>{"S 037  70\r"});
    // The reference temperature editor refreshes the whole screen instead of one block, which
    // shows as a single R 029 read.
    EXPECT_EQ(sendingsStartingWith("R 029"), 1) << "the whole screen was refreshed";
    EXPECT_EQ(window->Text_ref_temp->text(), shown("70. Deg F"));
}

TEST_F(SettingEditorTest, ChannelTwoEditorsTakeTheirUnitFromRegister71) {
    ASSERT_TRUE(open());
    struct Case {
        const char* carries;
        QString shownText;  // "": the box keeps its text
    };
    // R 71 at "0" shows the written value in the flow unit and "1" shows it in the temperature
    // unit. With "2" the write is still sent, but no read-back follows and the box keeps "before".
    const Case cases[] = {{"0", shown("5. SCFM")}, {"1", shown("5. Deg F")}, {"2", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carries);
        meter.setValue("R 71", c.carries);
        window->Text_ch2_20ma->setText("before");
        edit(&W::Text_ch2_20ma_Click, "Enter 20 ma value for CH2", "5");
        EXPECT_EQ(writes(), std::vector<std::string>{"S 074  5\r"});
        EXPECT_EQ(sendingsStartingWith("R 074"), c.shownText.isEmpty() ? 0 : 1);
        EXPECT_EQ(window->Text_ch2_20ma->text(), c.shownText.isEmpty() ? QString("before") : c.shownText);
    }
}

TEST_F(SettingEditorTest, ThePipeIdGoesWithEightDecimalsAPointAndNoGrouping) {
    ASSERT_TRUE(open());
    edit(&W::Text_pipe_id_Click, "Enter Pipe Id in in", "2");
    // The pipe id goes with eight decimals, a point and no leading space, even for a positive
    // number, and 1234.5 is written without a group separator.
    EXPECT_EQ(sent(), std::vector<std::string>{"S 032 2.00000000\r"});
    EXPECT_EQ(window->Text_pipe_id->text(), shown("2. in"));
    edit(&W::Text_pipe_id_Click, "Enter Pipe Id in in", "1234" + point() + "5");
    EXPECT_EQ(sent(), std::vector<std::string>{"S 032 1234.50000000\r"});

    EXPECT_EQ(window->Text_pipe_id->text(), shown("1234.5 in"));

    // FlowUnitIndex 2 switches both the prompt and the box to millimetres.
    Timer_wait::units().FlowUnitIndex = 2;  // NM3/Hr, sized in millimetres
    edit(&W::Text_pipe_id_Click, "Enter Pipe Id in mm", "-1");
    EXPECT_EQ(sent(), std::vector<std::string>{"S 032 -1.00000000\r"});
    EXPECT_EQ(window->Text_pipe_id->text(), shown("-1. mm"));
}

TEST_F(SettingEditorTest, TheMetersPasswordIsTypedMaskedAndShownMasked) {
    ASSERT_TRUE(open());
    edit(&W::Text_pswd_Click, "Enter new password:", "s3cret");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].masked);
    EXPECT_EQ(seen[0].title, "Password setting");
    EXPECT_EQ(sent(), (std::vector<std::string>{"S 042 s3cret\r", "R 042\r"}));
    EXPECT_EQ(window->Text_pswd->text(), "s3cret");
    EXPECT_EQ(window->Text_pswd->echoMode(), QLineEdit::Password);
    // CommTrace holds the link's record of the exchanges. The password must not appear in it,
    // although it was sent and read back into the box.
    for (const QString& line : KD7M::linkState().CommTrace) EXPECT_FALSE(line.contains("s3cret"));
}

TEST_F(SettingEditorTest, ATypedTextWithAControlCharacterOrTooLongIsRefusedWithAMessage) {
    ASSERT_TRUE(open());
    struct Case {
        Click editor;
        const char* prompt;
        QString answer;
        const char* message;
    };
    // An embedded carriage return would end the request early and start a second one, such as "S
    // 57 2" here, and a tab counts as a control character too. A non-ASCII answer is refused with
    // its first such character quoted, and 24 characters is one more than the password accepts.
    // 1e20 written with eight decimals would be 30 characters long, and the pipe id editor refuses
    // it as too long.
    const Case cases[] = {
        {&W::Text_pswd_Click, "Enter new password:", "ab\rS 57 2", "control character"},
        {&W::Text_serial_nb_Click, "Enter Serial Number", "31C\t1", "control character"},
        {&W::Text_pswd_Click, "Enter new password:", "5\u20ac\u00fc",
         "only plain ASCII characters: \"\u20ac\""},
        {&W::Text_pswd_Click, "Enter new password:", QString(24, 'x'), "at most 23 characters"},
        {&W::Text_pipe_id_Click, "Enter Pipe Id", "1e20", "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedPrompts prompts;
        prompts.answerInput(c.prompt, c.answer).answerMessage(c.message);
        meter.clearRequests();
        (window->*c.editor)();
        EXPECT_TRUE(sent().empty());
    }
    edit(&W::Text_pswd_Click, "Enter new password:", QString(23, 'x'));
    EXPECT_EQ(writes().size(), 1u) << "the longest password that fits is sent";
}

TEST_F(SettingEditorTest, ANumberThatCannotBeSentIsRefusedWithItsReasonAndNothingIsSent) {
    ASSERT_TRUE(open());
    const struct {
        Click editor;
        const char* prompt;
        QString answer;
        const char* message;
    } cases[] = {
        {&W::Text_cutoff_Click, "Enter Cutoff in selected flow unit", "1e999",
         "is out of range: the number is too large"},
        {&W::Text_kfact_Click, "Enter K factor", "-1" + point() + "5e999", "the number is too large"},
        {&W::Text_ch2_20ma_Click, "Enter 20 ma value for CH2", "1e400", "the number is too large"},
        {&W::Text_pipe_id_Click, "Enter Pipe Id", "2e308", "the number is too large"},
        {&W::Text_cutoff_Click, "Enter Cutoff in selected flow unit", "abc",
         "\"abc\" is not a number. Nothing was sent"},
        {&W::Text_pipe_id_Click, "Enter Pipe Id", "nan", "\"nan\" is not a number"},
        {&W::Text_kfact_Click, "Enter K factor", "-", "is not a number"},
        {&W::Text_ch2_4ma_Click, "Enter 4 mA value for CH2", point(), "is not a number"},
        {&W::Text_maxfreq_Click, "Enter Max Freq", "Hz 500", "is not a number"},
        {&W::Text_loflolmt_Click, "Enter Lo Flow Alarm", "5\rS 57 2", "control character"},
    };
    // Both boxes must keep their texts, since nothing was written or read back.
    const QString before = window->Text_cutoff->text();
    const QString pipeBefore = window->Text_pipe_id->text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        ScriptedPrompts prompts;
        prompts.answerInput(c.prompt, c.answer).answerMessage(c.message);
        meter.clearRequests();
        (window->*c.editor)();
        EXPECT_TRUE(sent().empty());
    }
    EXPECT_EQ(window->Text_cutoff->text(), before);
    EXPECT_EQ(window->Text_pipe_id->text(), pipeBefore);
}

TEST_F(SettingEditorTest, LowFlowLimitShowsItsReadBackWhollyWithTheRegionalSeparator) {
    ASSERT_TRUE(open());
    edit(&W::Text_loflolmt_Click, "Enter Lo Flow Alarm", "-0" + point() + "5");
    // -0.5 typed with the regional separator goes as "-.5", and the box shows the read-back text
    // whole with the regional separator.
    EXPECT_EQ(writes(), std::vector<std::string>{"S 103 -.5\r"});
    EXPECT_EQ(window->Text_loflolmt->text(), shown("-.5 SCFM"));

    Timer_wait::units().FlowUnitIndex = 20;  // MMSCFM
    edit(&W::Text_loflolmt_Click, "Enter Lo Flow Alarm", "9876.543");
    // The read-back 9876.543 is shown with every digit rather than shortened.
    EXPECT_EQ(window->Text_loflolmt->text(), shown("9876.543 MMSCFM"));
    EXPECT_EQ(window->Text_loflolmt->cursorPosition(), 0) << "the box shows its text from the start";
}

TEST_F(SettingEditorTest, TheSerialNumberShowsTheWritesEcho) {
    ASSERT_TRUE(open());
    edit(&W::Text_serial_nb_Click, "Enter Serial Number", "31C-0412799");
    // All eleven typed characters are written, and the box shows the ten that the write's reply
    // echoes rather than the typed text.
    EXPECT_EQ(sent(), std::vector<std::string>{"S 034 31C-0412799\r"});
    EXPECT_EQ(window->Text_serial_nb->text(), "31C-041279");
}

TEST_F(SettingEditorTest, AWriteOrReadBackWithoutReplyLeavesTheBoxAndSaysTheMeterDidNotAnswer) {
    ASSERT_TRUE(open());
    struct Case {
        Click editor;
        ClickBox* W::*box;
        const char* prompt;
        const char* answer;
        const char* silent;  // "": the meter answers nothing at all
    };
    // The first three cases silence the whole meter. The others silence only the read-back
    // register, so the write goes through, yet the box still keeps "before".
    const Case cases[] = {
        {&W::Text_cutoff_Click, &W::Text_cutoff, "Enter Cutoff in selected flow unit", "0.8", ""},
        {&W::Text_pipe_id_Click, &W::Text_pipe_id, "Enter Pipe Id", "3", ""},
        {&W::Text_ch2_20ma_Click, &W::Text_ch2_20ma, "Enter 20 ma value for CH2", "5", ""},
        {&W::Text_hiflolmt_Click, &W::Text_hiflolmt, "Enter Hi Flow Alarm", "400", "R 102"},
        {&W::Text_ch2_4ma_Click, &W::Text_ch2_4ma, "Enter 4 mA value for CH2", "5", "R 75"},
        {&W::Text_pswd_Click, &W::Text_pswd, "Enter new password:", "abc", "R 42"},
    };
    // The cutoff register's value before the cases, to show that a write sent to a silent meter
    // changed nothing.
    const std::string cutoff = meter.value("R 29");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        ClickBox* box = window->*c.box;
        box->setText("before");
        if (*c.silent)
            meter.setSilent(c.silent);
        else
            meter.setFault(MeterEmulator::Fault::Silent);
        ScriptedPrompts prompts;
        prompts.answerInput(c.prompt, c.answer).answerMessage("No response detected");
        (window->*c.editor)();
        // Both faults are lifted after each case so that the next one starts with an answering
        // meter.
        meter.setFault(MeterEmulator::Fault::None);
        if (*c.silent) meter.setSilent(c.silent, false);
        EXPECT_EQ(box->text(), "before");
    }
    EXPECT_EQ(meter.value("R 29"), cutoff) << "the silent meter kept its cut-off";
}
