#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace Spreadsheet {

// Waits for a worker's result the program's way: the calling thread's event
// loop blocks until the worker is done, so other windows and timers go on
// running meanwhile. Without an event loop (a tool with no application
// object) it simply waits.
template <class Value>
Value waitForWorker(QFuture<Value> future) {
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        future.waitForFinished();
        return future.result();
    }
    QFutureWatcher<Value> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    return future.result();
}

// Runs work on a worker thread and waits for its result as above.
template <class Work>
auto runInWorker(Work work) -> decltype(work()) {
    return waitForWorker(QtConcurrent::run(std::move(work)));
}

}  // namespace Spreadsheet
