#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/printer.h"

// Stands in for the machine's printers: a default printer of the given name
// (none when the name is empty) that takes every printout, or refuses each
// with `failure` when that is set. Installs itself for its lifetime.
class FakePrinters : public Printer::PrinterSystem {
  public:
    explicit FakePrinters(QString defaultName = QStringLiteral("Office printer"))
        : name(std::move(defaultName)) {
        Printer::setPrinterSystem(this);
    }
    ~FakePrinters() override { Printer::setPrinterSystem(nullptr); }
    FakePrinters(const FakePrinters&) = delete;
    FakePrinters& operator=(const FakePrinters&) = delete;

    QString defaultPrinter() override { return name; }
    QString printOnDefault(const Printer::Printout& printout) override {
        ++attempts;
        if (!failure.isEmpty()) return failure;
        printed.push_back(printout);
        return {};
    }

    QString name;
    QString failure;
    int attempts = 0;
    std::vector<Printer::Printout> printed;
};
