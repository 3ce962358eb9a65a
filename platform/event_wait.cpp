#include "platform/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace EventWait {

void yieldOnce() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

bool yieldWhile(const std::function<bool()>& keepWaiting, long maxYields, int maxMilliseconds) {
    // The deadline timer is what wakes a blocked yield when nothing else happens.
    bool deadlinePassed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&deadlinePassed] { deadlinePassed = true; });
    deadline.start(maxMilliseconds);
    for (long yields = 0; keepWaiting(); ++yields) {
        if (yields >= maxYields || deadlinePassed) return false;
        yieldOnce();
    }
    return true;
}

}  // namespace EventWait
