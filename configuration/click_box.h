#pragma once

#include <QLineEdit>
#include <QMouseEvent>

// A value box that is changed by clicking it: the click opens an input box,
// so the box itself takes no typing.
class ClickBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit ClickBox(QWidget* parent = nullptr) : QLineEdit(parent) { setReadOnly(true); }

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    }
};
