// The event report over 1,000 records against the emulated meter, beside the
// same exchanges made bare, in paired rounds of one run.
//
// Both sides go the same path: the report's login (an exchange and its two
// pauses), then the 1,000 records "W 0" to "W 999" through the raw exchange
// that the report reads them with, every record at its full length. The bare
// side only leaves out what the report does around the exchanges (the
// template, the cells, the PDF).
//  - The record loop is timed on both sides from the meter's clock: from the
//    arrival of the first record request to that of the last.
//  - The whole run is timed on both sides less its pauses, each measured as it
//    ran: from the request before the pause (or the pause before it) to the
//    delay timer's tick that ends it.
// A round counts only when both sides sent every record request once, in
// order, and got a record back for each, and the report showed no message and
// handed its PDF, written, to the viewer; a round that did not is left out and
// counted.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/paired_rounds.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/raw_exchange.h"
#include "link/startup_tables.h"
#include "main_window/form_main.h"
#include "main_window/report_gases.h"
#include "platform/prompts.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "reports/log_records.h"
#include "reports/log_reports.h"
#include "reports/report_engine.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using PairedRounds::Clock;
constexpr int Records = 1000;
constexpr double RatioGoal = 1.2;

// Answers the two record prompts; any message is the report telling of a
// failure, and counted.
class RangeAnswers : public Prompts::Responder {
  public:
    int messages = 0;
    Prompts::Answer message(const Prompts::Message& m) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        ++messages;
        return Prompts::Answer::Ok;
    }
    QString input(const Prompts::Input& in) override {
        return in.prompt.startsWith("Enter number") ? QString::number(Records) : QStringLiteral("1");
    }
    QString file(const Prompts::FileDialog&) override { return {}; }
};

// Takes the PDFs that the report would show, and keeps their paths.
class NoViewer : public Spreadsheet::PdfOpener {
  public:
    QStringList shown;
    bool open(const QString& path) override {
        shown << path;
        return true;
    }
};

// The meter's log: the standard meter's event records over and over, each as
// long as it is there.
void fillEventLog(MeterEmulator& meter) {
    std::vector<std::string> texts;
    for (const auto& [key, text] : MeterData::standard().answers)
        if (key.rfind("W ", 0) == 0) texts.push_back(text);
    for (int n = 0; n < Records; ++n)
        meter.setValue("W " + std::to_string(n), texts[std::size_t(n) % texts.size()]);
}

QString recordRequest(int n) { return QStringLiteral("W %1\r").arg(n); }

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The delay timer's ticks, each of which ends a pause.
struct DelayTicks : QObject {
    std::vector<Clock::time_point> at;
    explicit DelayTicks(QTimer& timer) {
        QObject::connect(&timer, &QTimer::timeout, this, [this] { at.push_back(Clock::now()); });
    }
};

// The pauses of one run: each from the request before it, or the tick before
// it when that came later, to its tick.
double pauseSeconds(const std::vector<MeterEmulator::Request>& requests,
                    const std::vector<Clock::time_point>& ticks) {
    double total = 0;
    Clock::time_point previousTick{};
    for (const Clock::time_point tick : ticks) {
        Clock::time_point from = previousTick;
        for (const MeterEmulator::Request& r : requests)
            if (r.at < tick && r.at > from) from = r.at;
        if (from != Clock::time_point{}) total += seconds(from, tick);
        previousTick = tick;
    }
    return total;
}

// One side's run as the meter and the delay timer saw it.
struct RunFigures {
    double recordLoop = -1;  // per record, first record request to last
    double whole = -1;       // per record, the whole run less its pauses
    double pauses = 0;       // the pauses, in all
    double spacing = -1;     // the median time from one record request to the next
};

// The figures of a run, or none when the record requests were not each of
// 0 to 999 once and in order.
RunFigures figuresOf(const MeterEmulator& meter, const DelayTicks& ticks, Clock::time_point start,
                     Clock::time_point end) {
    const std::vector<MeterEmulator::Request> requests = meter.requests();
    std::vector<Clock::time_point> records;
    for (const MeterEmulator::Request& r : requests) {
        if (r.raw.rfind("W ", 0) != 0) continue;
        if (records.size() >= Records ||
            QString::fromStdString(r.raw).left(r.raw.find('\r') + 1) != recordRequest(int(records.size())))
            return {};
        records.push_back(r.at);
    }
    if (records.size() != Records) return {};
    RunFigures f;
    f.recordLoop = seconds(records.front(), records.back()) / (Records - 1);
    std::vector<double> spacings;
    for (std::size_t i = 1; i < records.size(); ++i) spacings.push_back(seconds(records[i - 1], records[i]));
    f.spacing = PairedRounds::median(spacings);
    f.pauses = pauseSeconds(requests, ticks.at);
    f.whole = (seconds(start, end) - f.pauses) / Records;
    return f;
}

// Every run of one side, the failed ones too, in the order of the rounds.
struct Side {
    std::vector<RunFigures> runs;

    // One figure of the rounds that counted.
    std::vector<double> of(double RunFigures::*figure, const std::vector<int>& rounds) const {
        std::vector<double> values;
        for (const int round : rounds) values.push_back(runs[std::size_t(round)].*figure);
        return values;
    }
};

// Whether the report ended as it should: no message shown, and one PDF,
// written anew, handed to the viewer.
bool reportWhole(const RangeAnswers& answers, int messagesBefore, const NoViewer& viewer) {
    if (answers.messages != messagesBefore || viewer.shown.size() != 1) return false;
    const QFileInfo pdf(viewer.shown.front());
    return pdf.isFile() && pdf.size() > 0;
}

struct EventReport {
    Form_main& window;
    MeterEmulator& meter;
    DelayTicks& ticks;
    RangeAnswers& answers;
    NoViewer& viewer;
    Side side;
    int failedReports = 0;

    double operator()() {
        meter.clearRequests();
        ticks.at.clear();
        viewer.shown.clear();
        QFile::remove(Reports::ReportPdfPath(QStringLiteral("KD7M_events_log")));
        const int messagesBefore = answers.messages;
        const auto start = Clock::now();
        Reports::Display_event_log(window);
        const auto end = Clock::now();
        const bool whole = reportWhole(answers, messagesBefore, viewer);
        failedReports += !whole;
        side.runs.push_back(whole ? figuresOf(meter, ticks, start, end) : RunFigures{});
        return side.runs.back().recordLoop;
    }
};

struct BareExchanges {
    MeterEmulator& meter;
    DelayTicks& ticks;
    Side side;

    double operator()() {
        std::vector<QString> replies(Records);
        meter.clearRequests();
        ticks.at.clear();
        const auto start = Clock::now();
        Reports::SendReportLogin();
        for (int n = 0; n < Records; ++n) KD7M::RawExchange(recordRequest(n), replies[std::size_t(n)]);
        const auto end = Clock::now();
        const bool recordsBack = std::all_of(replies.begin(), replies.end(), [](const QString& reply) {
            return reply.size() >= 5 && Reports::LogRecordDateText(reply);
        });
        side.runs.push_back(recordsBack ? figuresOf(meter, ticks, start, end) : RunFigures{});
        return side.runs.back().recordLoop;
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    QApplication app(argc, argv);
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    fillEventLog(meter);
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Globals::InitTables();
    ReportGases::rebuild();
    RangeAnswers answers;
    Prompts::setResponder(&answers);
    NoViewer viewer;
    Spreadsheet::PdfOpener::install(&viewer);

    Form_main window;
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    if (!window.MSComm1.setPortOpen(true)) return 1;
    DelayTicks ticks(window.Timer_wait);
    EventReport report{window, meter, ticks, answers, viewer, {}};
    BareExchanges bare{meter, ticks, {}};

    const int rounds = 61, maxRounds = 3 * rounds;
    const PairedRounds::Result result =
        PairedRounds::run(rounds, maxRounds, std::ref(bare), std::ref(report));
    Prompts::setResponder(nullptr);
    Spreadsheet::PdfOpener::install(nullptr);
    if (result.empty()) {
        std::printf("no valid round: every round missed a record or its report failed (%d reports)\n",
                    report.failedReports);
        return 1;
    }
    using PairedRounds::median;
    const bool ratioMet = result.medianRatio() <= RatioGoal;
    const std::vector<int>& valid = result.validRounds;
    const std::vector<double> bareWholes = bare.side.of(&RunFigures::whole, valid),
                              reportWholes = report.side.of(&RunFigures::whole, valid);
    std::vector<double> wholeRatios;
    for (std::size_t i = 0; i < valid.size(); ++i) wholeRatios.push_back(reportWholes[i] / bareWholes[i]);
    const auto [wholeLow, wholeHigh] = std::minmax_element(wholeRatios.begin(), wholeRatios.end());
    std::printf(
        "event report of %d records: %zu valid paired rounds (%d invalid rounds left out; in %d of them the "
        "report failed)\n",
        Records, result.ratios.size(), result.invalid, report.failedReports);
    std::printf("record loop, per record: bare exchanges %.1f us, report %.1f us (medians)\n",
                median(result.baseline) * 1e6, median(result.measured) * 1e6);
    std::printf(
        "ratio record loop / bare exchanges %.2f   median of the rounds' ratios, range %.2f-%.2f   "
        "(goal: at most %.1f: %s)\n",
        result.medianRatio(), result.lowestRatio(), result.highestRatio(), RatioGoal,
        ratioMet ? "met" : "NOT met");
    const std::vector<double> bareSpacings = bare.side.of(&RunFigures::spacing, valid),
                              reportSpacings = report.side.of(&RunFigures::spacing, valid);
    std::vector<double> spacingRatios;
    for (std::size_t i = 0; i < valid.size(); ++i)
        spacingRatios.push_back(reportSpacings[i] / bareSpacings[i]);
    std::printf(
        "one record, request to request at the meter: bare %.1f us, report %.1f us, ratio %.2f (medians of "
        "the "
        "rounds' medians and of their ratios; a pause of the machine in a round leaves these out)\n",
        median(bareSpacings) * 1e6, median(reportSpacings) * 1e6, median(spacingRatios));
    std::printf("whole run less its pauses, per record: bare %.1f us, report %.1f us (medians)\n",
                median(bareWholes) * 1e6, median(reportWholes) * 1e6);
    std::printf("ratio whole report / bare %.2f   median of the rounds' ratios, range %.2f-%.2f\n",
                median(wholeRatios), *wholeLow, *wholeHigh);
    std::printf("pauses left out, as they ran: bare %.1f ms, report %.1f ms (medians)\n",
                median(bare.side.of(&RunFigures::pauses, valid)) * 1e3,
                median(report.side.of(&RunFigures::pauses, valid)) * 1e3);
    std::printf("errors counted: %d\n", KD7M::linkState().CommErrorCount);
    return ratioMet ? 0 : 1;
}
