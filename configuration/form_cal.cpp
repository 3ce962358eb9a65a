/*
 * Shows the meter's K-factor curve in a two-column grid of flow and correction and lets the user
 * rewrite one cell at a time. Form_Load shows the dialog, sets the column widths and header, then
 * calls LoadKFactorTable. That method sends request S 024 with the service access code, reads the
 * unit code, divisor and pipe value into conversion_, and fills rows 1 to PointCount from each
 * point's velocity and correction registers. A grid click goes through editCell, which writes the
 * typed value and then reads the whole table again. loading_ and editing_ keep clicks out while a
 * read or edit runs, and isUnloaded is checked after meter exchanges so that a close mid-read
 * stops the work.
 */
#include "configuration/form_cal.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <utility>

#include "configuration/reply_values.h"
#include "link/app_version_text.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/timer_wait.h"
#include "link/typed_requests.h"
#include "main_window/access_codes.h"
#include "platform/printer.h"
#include "platform/prompts.h"
#include "platform/running_mark.h"
#include "platform/twips.h"

using namespace KFactorCurve;
using Twips::place;

namespace {

const QString DesignCaption = QStringLiteral("K factor curve data");
const QString PrintTitle = QStringLiteral("K Factor Data Curve");
// Dialog size in twips, fixed through Twips::fixSize; all place calls below use twips too.
constexpr int DialogWidth = 4830;
constexpr int DialogHeight = 7740;
constexpr int GridRowTwips = 285;
constexpr int FlowColumnTwips = 2500;
constexpr int CorrectionColumnTwips = 2000;
constexpr int PrintPictureScale = 4;

// Pads register numbers for requests, e.g. 7 gives "007" and 52 gives "052"; a number of four
// digits or more is kept whole, since rightJustified does not truncate by default.
QString threeDigits(int reg) { return QString::number(reg).rightJustified(3, u'0'); }

// Read again on every call, so the curve's first register follows the meter software version
// currently held in the global flags.
int curveBase() { return baseRegister(Globals::flags().MeterSoftwareVersion); }

}  // namespace

Form_cal* Form_cal::current() { return ModelessDialogs::current<Form_cal>(); }

Form_cal::Form_cal(QWidget* owner) : ModelessDialog(owner) {
    setWindowTitle(DesignCaption);
    Twips::fixSize(this, DialogWidth, DialogHeight);
    buildControls();
    // Without a primary screen the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form_cal::buildControls() {
    MSFlexGrid1 = new FlexGrid(this);
    // Row 0 is the fixed header, so a grid row number equals its curve point number, 1 to
    // PointCount.
    MSFlexGrid1->setRows(GridRows);
    MSFlexGrid1->setCols(2);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(Twips::toPixels(GridRowTwips));
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(MSFlexGrid1, 120, 120, 4590, 6060);
    Label1 = new QLabel(
        QStringLiteral(
            "Note:  A zero velocity value is taken as the end of the table except for the first point"),
        this);
    Label1->setWordWrap(true);
    place(Label1, 120, 6240, 4590, 720);
    Command_print = new QPushButton(QStringLiteral("Print Form"), this);
    place(Command_print, 120, 7080, 2175, 495);
    Command_exit = new QPushButton(QStringLiteral("Exit"), this);
    place(Command_exit, 2535, 7080, 2175, 495);

    connect(MSFlexGrid1, &FlexGrid::clicked, this, &Form_cal::MSFlexGrid1_Click);
    connect(Command_print, &QPushButton::clicked, this, &Form_cal::Command_print_Click);
    connect(Command_exit, &QPushButton::clicked, this, &Form_cal::Command_exit_Click);
}

void Form_cal::Form_Load() {
    HandlerScope scope(*this);
    // Shown at once: the grid fills while the meter is read.
    show();
    setWindowTitle(Globals::WindowCaption(DesignCaption));
    MSFlexGrid1->setColWidth(0, FlowColumnTwips);
    MSFlexGrid1->setColWidth(1, CorrectionColumnTwips);
    MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("  Correction [%]"));
    // Runs after the widths and headers are set, so readings land in an already laid-out grid.
    LoadKFactorTable();
}

void Form_cal::LoadKFactorTable() {
    HandlerScope scope(*this);
    // The old flag is saved and restored at the end, so a nested call cannot clear a flag an outer
    // call still relies on.
    const bool wasLoading = std::exchange(loading_, true);
    QString reply;
    // The reply is not examined; the exchange only has to come before the register reads.
    KD7M::SendCommandAndPause(QStringLiteral("S 024 ") + AccessCodes::ServiceAccessCode() + u'\r', reply);
    // If the dialog unloaded during the pause, conversion_ keeps its earlier values and the point
    // loop below stops at once.
    if (!isUnloaded()) readConversion();
    const int base = curveBase();
    MSFlexGrid1->setTextMatrix(0, 0, flowHeader(conversion_.unitCode));
    Timer_wait::WaitMs(10);
    // Each point costs two meter reads, e.g. point 3 reads pointRegister(base, 3, 0) and the
    // register one above it.
    for (int point = 1; point <= PointCount && !isUnloaded(); ++point) {
        readPoint(base, point);
        // A click held while the meter was asked (Exit above all) gets its turn between points.
        Timer_wait::WaitMs(1);
    }
    loading_ = wasLoading;
}

void Form_cal::readConversion() {
    // A reply whose text is not a whole number gives unit code 0.
    conversion_.unitCode =
        NumberText::wholeValueAs<int>(ReplyValues::textFrom(ReplyValues::ask("R 22"), 5)).value_or(0);
    conversion_.divisor = ReplyValues::valueFrom(ReplyValues::ask("R 41"), 5);
    const double pipe = ReplyValues::valueFrom(ReplyValues::ask("R 32"), 5);
    // conversion_ now holds unit code, divisor and area, which flowCell and velocityOf use for
    // every point.
    conversion_.area = pipeArea(pipe, conversion_.unitCode);
}

void Form_cal::readPoint(int base, int point) {
    const int reg = pointRegister(base, point, 0);
    const QString velocityReply = ReplyValues::ask(QStringLiteral("R ") + threeDigits(reg));
    // Checked after each exchange, so no cell is written once the dialog has unloaded.
    if (isUnloaded()) return;
    MSFlexGrid1->setTextMatrix(point, 0, flowCell(point, velocityReply, conversion_));
    const QString correctionReply = ReplyValues::ask(QStringLiteral("R ") + threeDigits(reg + 1));
    if (isUnloaded()) return;
    bool nanValue = false;
    const QString cell = correctionCell(point, correctionReply, nanValue);
    // On a NaN correction the flow cell is already written; the correction cell keeps its old text
    // and the user is told.
    if (nanValue) {
        Prompts::message(nanMessage(point));
        return;
    }
    MSFlexGrid1->setTextMatrix(point, 1, cell);
}

Velocity Form_cal::FlowToVelocity(double flow) const { return velocityOf(conversion_, flow); }

void Form_cal::MSFlexGrid1_Click() {
    // A click while the curve is being read or written is not taken: the
    // grid is about to show the meter's values anew.
    if (loading_ || editing_ || isUnloaded()) return;
    const int row = MSFlexGrid1->row();
    const int col = MSFlexGrid1->col();
    // Clicks on the header row or outside the point rows and the two columns are ignored.
    if (row < 1 || row > PointCount || col < 0 || col > 1) return;
    HandlerScope scope(*this);
    editing_ = true;
    editCell(row, col);
    editing_ = false;
}

void Form_cal::editCell(int row, int col) {
    const int reg = pointRegister(curveBase(), row, col);
    const bool flowColumn = col == 0;
    const QString answer =
        flowColumn ? Prompts::input(QStringLiteral("Enter flow value:"), QStringLiteral("Enter flow value"))
                   : Prompts::input(QStringLiteral("Enter correction value:"),
                                    QStringLiteral("Enter correction[%] value"));
    // An empty answer (blank or cancelled) sends nothing.
    if (answer.isEmpty()) return;
    QString value;
    if (flowColumn) {
        // A velocity of 0 ends the curve at this point: a typing slip must not send one.
        if (!NumberFormat::isNumericText(answer)) {
            Prompts::message(
                QStringLiteral("\"%1\" is not a flow. Nothing was sent to the meter.").arg(answer),
                Prompts::Buttons::Ok, Prompts::Icon::Warning);
            return;
        }
        if (const QString reason = NumberFormat::typedNumberRefusal(answer); !reason.isEmpty()) {
            Prompts::message(reason, Prompts::Buttons::Ok, Prompts::Icon::Warning);
            return;
        }
        const Velocity velocity = FlowToVelocity(NumberFormat::shownNumberValue(answer));
        // No velocity means the flow cannot be sent; refusal holds the reason shown to the user.
        if (!velocity.value) {
            Prompts::message(velocity.refusal, Prompts::Buttons::Ok, Prompts::Icon::Warning);
            return;
        }
        value = velocityText(*velocity.value);
    } else {
        // The correction is not checked here; withMeterPoint only reshapes the typed text before
        // it is written.
        value = NumberFormat::withMeterPoint(answer);
    }
    QString reply;
    // A failed write leaves the grid as it was, with no reload.
    if (!TypedRequests::write(QStringLiteral("S ") + threeDigits(reg) + u' ', value, reply)) return;
    // The reload reads every point again, so the grid shows what the meter stored, not what was
    // typed.
    if (!isUnloaded()) LoadKFactorTable();
}

void Form_cal::Command_print_Click() {
    // A click while printing_ is set is dropped.
    if (printing_) return;
    HandlerScope scope(*this);
    RunningMark running(printing_);
    Printer::Printout page(PrintTitle);
    // Ten blank lines move the title down the page; 45 more after the picture follow it.
    for (int i = 0; i < 10; ++i) page.print(QStringLiteral(" "));
    page.print(PrintTitle, 20);
    Timer_wait::WaitMs(500);
    // The grid is printed as a picture at scale 4.
    page.paintPicture(MSFlexGrid1->picture(PrintPictureScale), 1000, 5000);
    for (int i = 0; i < 45; ++i) page.print(QStringLiteral(" "));
    Printer::print(page, QStringLiteral("K factor curve.pdf"));
}

void Form_cal::Command_exit_Click() { unload(); }
