#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "configuration/form_24hrs.h"
#include "configuration/form_display.h"
#include "configuration/form_set_rtc.h"
#include "tests/configuration/config_dialog_fixture.h"

// The dialogs as drawn against the emulated meter. With KD7M_SCREENSHOT_DIR set to
// a folder, each dialog's picture is written there (the pictures in docs/).
namespace {

class DialogLayoutTest : public ConfigDialogTest {
  protected:
    // Every control lies inside its frame or dialog, and no two controls of
    // one parent cover each other.
    static void expectLaidOut(QWidget* dialog) {
        QList<QWidget*> parents = dialog->findChildren<QWidget*>();
        parents << dialog;
        for (QWidget* parent : parents) {
            if (!parent->isVisibleTo(dialog)) continue;
            QList<QWidget*> controls;
            for (QObject* child : parent->children())
                if (auto* w = qobject_cast<QWidget*>(child);
                    w && w->isWindow() == false && w->isVisibleTo(dialog))
                    controls << w;
            if (qobject_cast<QComboBox*>(parent) || qobject_cast<QLineEdit*>(parent)) continue;
            for (int i = 0; i < controls.size(); ++i) {
                EXPECT_TRUE(parent->rect().contains(controls[i]->geometry()))
                    << controls[i]->metaObject()->className() << " outside its parent";
                for (int j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << controls[i]->metaObject()->className() << " covers "
                        << controls[j]->metaObject()->className();
            }
        }
    }

    // Every caption fits its control.
    static void expectCaptionsFit(QWidget* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
                << b->text().toStdString();
        for (QLabel* l : dialog->findChildren<QLabel*>())
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        for (QGroupBox* g : dialog->findChildren<QGroupBox*>())
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width())
                << g->title().toStdString();
    }

    static void savePicture(QWidget* dialog, const QString& name) {
        const QString folder = qEnvironmentVariable("KD7M_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(dialog->grab().save(QDir(folder).filePath(name)));
    }
};

}  // namespace

TEST_F(DialogLayoutTest, TheThreeDialogsKeepTheirControlsApart) {
    meter.setValue("R 133", "1");
    Form_display* display = openDialog<Form_display>(&form_unit_select1::Command_display);
    ASSERT_TRUE(display);
    expectLaidOut(display);
    expectCaptionsFit(display);
    savePicture(display, "display-dialog.png");

    Form_set_rtc* clockDialog = openDialog<Form_set_rtc>(&form_unit_select1::Command_set_rtc);
    ASSERT_TRUE(clockDialog);
    clockDialog->Timer_time_update.stop();
    meter.setClock({2026, 3, 2, 10, 0, 12});
    meter.setClockRunning(false);
    clockDialog->Timer_time_update_Timer();
    EXPECT_FALSE(clockDialog->Text_rtc_time->text().isEmpty());
    expectLaidOut(clockDialog);
    expectCaptionsFit(clockDialog);
    savePicture(clockDialog, "clock-dialog.png");

    Form_24hrs* dailyTotal = openDialog<Form_24hrs>(&form_unit_select1::Command_24_hrs);
    ASSERT_TRUE(dailyTotal);
    expectLaidOut(dailyTotal);
    expectCaptionsFit(dailyTotal);
    savePicture(dailyTotal, "daily-total-dialog.png");
}
