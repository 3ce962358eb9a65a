#pragma once

#include <QGroupBox>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

// A titled frame around one control, the control moved into it.
inline QGroupBox* framed(const QString& caption, QWidget* inside, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(frame);
    inside->setParent(frame);
    layout->addWidget(inside);
    return frame;
}
