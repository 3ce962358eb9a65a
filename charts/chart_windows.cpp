/*
 * Creates the main window's two chart windows, places them and routes updates to them. install
 * hands the main window callbacks for its "Charts" button and for each chart's update. The button
 * moves the main window if needed, then gets each chart through loaded, which reuses an open
 * window or makes a new one, and places it. windows_ holds each index's current window, made_
 * every window made.
 */
#include "charts/chart_windows.h"

#include <QScreen>

#include "charts/chart_window_layout.h"
#include "charts/form_chart.h"
#include "main_window/form_main.h"

namespace {

QRect inTwips(const QRect& pixels) {
    using ChartWindowLayout::twips;
    return QRect(twips(pixels.x()), twips(pixels.y()), twips(pixels.width()), twips(pixels.height()));
}

}  // namespace

ChartWindows::ChartWindows(Form_main& mainWindow) : main_(mainWindow) {}

ChartWindows::~ChartWindows() {
    // Windows already torn down through deleteLater leave null pointers here, which delete passes
    // over.
    for (QPointer<Form_Chart>& w : made_) delete w.data();
}

void ChartWindows::install() {
    main_.openers.chartWindows = [this] { Command_chart_Click(); };
    for (int i = 0; i < int(windows_.size()); ++i) main_.chartWindowUpdate[i] = [this, i] { update(i); };
}

Form_Chart* ChartWindows::window(int i) const {
    Form_Chart* w = windows_[i];
    // A closing window counts as absent, so the button makes a new one while the old one waits for
    // its update to return.
    return w && !w->closed() ? w : nullptr;
}

Form_Chart* ChartWindows::loaded(int i) {
    if (Form_Chart* w = window(i)) return w;
    auto* w = new Form_Chart(i, main_);
    windows_[i] = w;
    made_.emplace_back(w);
    std::erase_if(made_, [](const QPointer<Form_Chart>& p) { return p.isNull(); });
    w->Form_Load();
    return w;
}

void ChartWindows::update(int i) {
    QPointer<Form_Chart> w = window(i);
    if (w) w->UpdateChart();
}

void ChartWindows::Command_chart_Click() {
    using namespace ChartWindowLayout;
    QScreen* screen = main_.screen();
    const QRect screenTwips = inTwips(screen->geometry());
    const QSize screenSize = screenTwips.size();
    const QRect mainTwips = inTwips(main_.frameGeometry());
    if (mainWindowMustMove(mainTwips, screenSize)) {
        const QPoint place = mainWindowPlace(mainTwips, screenSize);
        main_.hide();
        main_.move(px(place.x()), px(place.y()));
        main_.show();
    }
    for (int i = 0; i < int(windows_.size()); ++i) {
        Form_Chart* w = loaded(i);
        w->hide();
        const QRect place = chartWindowPlace(i, screenSize, twips(w->frameGeometry().height()));
        w->move(px(place.x()), px(place.y()));
        // The height stays as it is; the width set is the place's width less the frame allowance,
        // so the whole window fills the place.
        w->setFixedWidth(px(place.width() - FrameAllowance.width()));
        w->show();
    }
}
