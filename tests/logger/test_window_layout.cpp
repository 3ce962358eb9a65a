#include <QDir>
#include <QLayout>

#include "link/startup_tables.h"
#include "tests/logger/logger_fixture.h"
#include "tests/support/layout_checks.h"

namespace {

// The meter's code of the flow unit whose name is widest in the grid's font.
int widestFlowCode(const QFont& font) {
    const QFontMetrics fm(font);
    const StartupTables& t = Globals::tables();
    int widest = 0;
    for (int i = 0; i < int(std::size(t.FlowUnitNames)); ++i)
        if (fm.horizontalAdvance(t.FlowUnitNames[i]) > fm.horizontalAdvance(t.FlowUnitNames[widest]))
            widest = i;
    return Timer_wait::UnitIndexToCode(widest);
}

}  // namespace

// The data logger's texts in its own room, idle and during a run, with the
// widest flow unit in the parameters' names, the grid's cells and the list's
// entries included.
TEST_F(LoggerTest, TheWindowShowsItsTextsWholeIdleAndRunning) {
    meter.setValue("R 22", std::to_string(widestFlowCode(QApplication::font("QTableWidget"))));
    open();
    logger->show();
    logger->layout()->activate();
    FlexGrid& grid = *logger->MSFlexGrid1;
    const int width = grid.width();
    EXPECT_GE(width, grid.widthForColumns());

    // Every parameter of the list, seven at a time: the grid keeps its width.
    QList<int> registers;
    for (int row = 0; row < logger->lstParms->count(); ++row)
        registers << logger->lstParms->item(row)->data(Qt::UserRole).toInt();
    // A path has no bound: its box scrolls.
    const QList<const QWidget*> path{logger->txtDataLogFilename};
    for (qsizetype first = 0; first < registers.size(); first += 7) {
        for (int row = 0; row < logger->lstParms->count(); ++row)
            logger->lstParms->item(row)->setSelected(row >= first && row < first + 7);
        refreshGrid();
        logger->layout()->activate();
        EXPECT_EQ(grid.width(), width);
        LayoutChecks::expectControlsApart(logger);
        LayoutChecks::expectTextsFit(logger, path);
    }
    clickStartStop();
    refreshGrid();
    LayoutChecks::expectTextsFit(logger, path);
    clickStartStop();
}

// With KD7M_SCREENSHOT_DIR set, the window during a run, as the README shows it.
TEST_F(LoggerTest, Screenshot) {
    const QString folder = qEnvironmentVariable("KD7M_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KD7M_SCREENSHOT_DIR is not set";
    open({0, 8, 12, 20});
    logger->show();
    setSampleTime(0, 0, 1);
    refreshGrid();
    clickStartStop();
    for (int i = 0; i < 8; ++i) {
        refreshGrid();
        second();
    }
    logger->layout()->activate();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(logger->grab().save(QDir(folder).filePath("logger-window.png")));
    clickStartStop();
}
