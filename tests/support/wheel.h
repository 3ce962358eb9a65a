#pragma once

class QWidget;

// A turn of the mouse wheel with the pointer over the middle of `widget`, as
// the window system delivers it: to the innermost widget under the pointer,
// and on to its parents while none takes it. One notch towards the user
// (down the list, down the page).
void turnWheelOver(QWidget& widget);
