#pragma once

#include <QString>
#include <array>

// The record types of the start-up tables.

// Which unit text follows a displayed value.
enum UnitSource : int {
    UnitNone = 0,
    UnitFlow = 1,
    UnitTotal = 2,
    UnitTemperature = 3,
    UnitVelocity = 4,
    UnitPipeSize = 5,
    UnitOwnText = 6,
    UnitPressure = 7,
};

// One meter register as the windows show it.
struct RegisterInfo {
    QString RegisterName;
    QString ValueFormat;  // printf-style type letter: "%f", "%u", "%c", "%s", "%l", "%d" or empty
    int UnitKind = UnitNone;
    QString UnitText;
    QString DisplayFormat;  // number pattern; empty: the plain number text
    int RegisterNumber = 0;
};

// One read-out item.
struct DisplayItem {
    QString ItemName;
    bool Shown = false;
    int GridRow = 0;
    int GridCol = 0;
    int RegisterNumber = 0;
    QString Spare;
    int UnitKind = UnitNone;
    QString UnitText;
    QString DisplayFormat;
};

inline constexpr int RegisterTableSlots = 280;
inline constexpr int DisplayItemSlots = 31;
inline constexpr int FlowUnitSlots = 28;
inline constexpr int FlowUnitCount = 25;

using RegisterTableRows = std::array<RegisterInfo, RegisterTableSlots>;
using DisplayItemRows = std::array<DisplayItem, DisplayItemSlots>;
using FlowUnitList = std::array<QString, FlowUnitSlots>;
