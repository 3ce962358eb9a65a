#pragma once

#include <QString>
#include <array>
#include <vector>

// One gas as the reports print it, with the register of its percentage in a mix.
struct ReportGas {
    QString GasName;
    int PercentRegister = 0;
};

// The gas list of the reports and the rows each mix prints, in print order.
struct ReportGasTables {
    static constexpr int GasCount = 21;
    std::array<ReportGas, GasCount> ReportGasList{};
    std::vector<int> DigesterMixRows;    // gas code 250
    std::vector<int> OilGasMixRows;      // gas code 251
    std::vector<int> NaturalGasMixRows;  // gas code 4
};

namespace ReportGases {

ReportGasTables& tables();
// Fills the tables anew (the main window does so at every activation).
void rebuild();

}  // namespace ReportGases
