#include <QLayout>

#include "tests/logger/logger_fixture.h"
#include "tests/support/layout_checks.h"

// The data logger's texts in its own room, idle and during a run.
TEST_F(LoggerTest, TheWindowShowsItsTextsWholeIdleAndRunning) {
    open({0, 12, 20});
    logger->show();
    logger->layout()->activate();
    // A path has no bound: its box scrolls.
    const QList<const QWidget*> path{logger->txtDataLogFilename};
    LayoutChecks::expectControlsApart(logger);
    LayoutChecks::expectTextsFit(logger, path);
    clickStartStop();
    LayoutChecks::expectTextsFit(logger, path);
    clickStartStop();
}
