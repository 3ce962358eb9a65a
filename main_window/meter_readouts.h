#pragma once

#include <QString>

// The reads behind the main window's read-outs and strip charts.
namespace MeterReadouts {

// Reads the meter's units into the current units.
void readUnits();

// Each read-out with its unit, as the main window shows it.
QString flowText();
QString temperatureText();
QString totalText();
QString elapsedTimeText();

// One register as a number; -1000000000 without reply or value.
double value(int registerNumber);

// Builds the shared tables once at start-up.
void initTables();

}  // namespace MeterReadouts
