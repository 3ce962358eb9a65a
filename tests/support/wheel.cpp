#include "tests/support/wheel.h"

#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

void turnWheelOver(QWidget& widget) {
    QWidget* window = widget.window();
    const QPoint inWindow = widget.mapTo(window, widget.rect().center());
    QWidget* under = window->childAt(inWindow);
    if (!under) under = window;
    const QPoint local = under->mapFrom(window, inWindow);
    constexpr int Notch = 120;
    QWheelEvent turn(local, under->mapToGlobal(local), QPoint(), QPoint(0, -Notch), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marked as coming from the window system, the application gives the
    // focus as a wheel does and hands an untaken turn on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    QApplication::instance()->notify(under, &turn);
}
