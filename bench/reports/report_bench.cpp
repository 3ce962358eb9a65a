// The event report over 1,000 records against the emulated meter, beside bare
// checked exchanges of the same request, in alternating rounds of one run.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/startup_tables.h"
#include "main_window/form_main.h"
#include "main_window/report_gases.h"
#include "platform/prompts.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "reports/log_reports.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Records = 1000;
constexpr int Rounds = 5;
// The login's two 100 ms pauses, which the report must make.
constexpr double AskedPauses = 0.2;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers the two record prompts and nothing else.
class RangeAnswers : public Prompts::Responder {
  public:
    Prompts::Answer message(const Prompts::Message& m) override {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(m.text));
        return Prompts::Answer::Ok;
    }
    QString input(const Prompts::Input& in) override {
        return in.prompt.startsWith("Enter number") ? QString::number(Records) : QStringLiteral("1");
    }
    QString file(const Prompts::FileDialog&) override { return {}; }
};

class NoViewer : public Spreadsheet::PdfOpener {
  public:
    bool open(const QString&) override { return true; }
};

struct ReportTimes {
    double whole;    // the whole report, less the pauses it is asked to make
    double records;  // from the first record request to the last
};

ReportTimes eventReport(Form_main& window, MeterEmulator& meter) {
    meter.clearRequests();
    const auto start = Clock::now();
    Reports::Display_event_log(window);
    const double whole = secondsSince(start) - AskedPauses;
    std::vector<Clock::time_point> asked;
    for (const auto& r : meter.requests())
        if (r.raw.rfind("W ", 0) == 0) asked.push_back(r.at);
    if (asked.size() != Records) std::fprintf(stderr, "the report asked for %zu records\n", asked.size());
    const double records = std::chrono::duration<double>(asked.back() - asked.front()).count();
    return {whole / Records, records / double(asked.size() - 1)};
}

// The checked exchange refuses registers above 700 and replies over 30
// characters, so the bare exchanges ask for the records below 700, whose
// replies are of the same length, and the records are kept short enough.
double bareExchanges() {
    QString reply;
    const auto start = Clock::now();
    for (int n = 0; n < Records; ++n) KD7M::SendCommand(QStringLiteral("W %1\r").arg(n % 700), reply);
    return secondsSince(start) / Records;
}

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
    for (int n = 0; n < Records; ++n)
        meter.setValue("W " + std::to_string(n), "03/02/26 09:12:05 29 " + std::to_string(n % 10));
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
    window.MSComm1.setPortOpen(true);

    std::vector<double> wholeRatios, recordRatios, bareTimes, recordTimes, wholeTimes;
    for (int round = 0; round < Rounds; ++round) {
        const double bare = bareExchanges();
        const ReportTimes report = eventReport(window, meter);
        bareTimes.push_back(bare);
        recordTimes.push_back(report.records);
        wholeTimes.push_back(report.whole);
        recordRatios.push_back(report.records / bare);
        wholeRatios.push_back(report.whole / bare);
    }
    std::printf("event report of %d records, median of %d alternating rounds\n", Records, Rounds);
    std::printf("bare checked exchange per request          %8.1f us\n", median(bareTimes) * 1e6);
    std::printf("report, record loop, per record            %8.1f us\n", median(recordTimes) * 1e6);
    std::printf("report, whole run less its pauses, per rec %8.1f us\n", median(wholeTimes) * 1e6);
    std::printf("ratio record loop / bare (median)          %8.2f   (goal: at most 1.2)\n",
                median(recordRatios));
    std::printf("ratio whole report / bare (median)         %8.2f\n", median(wholeRatios));
    std::printf("errors counted: %d\n", KD7M::linkState().CommErrorCount);
    Prompts::setResponder(nullptr);
    Spreadsheet::PdfOpener::install(nullptr);
    return 0;
}
