#pragma once

#include "link/tables.h"

// The register browser's own tables: its scan list and its register list.
// They follow the start-up tables but differ in a few cells, and the register
// list goes on past register 127 in an order of its own, naming some registers
// twice. Every action takes a row's register from RegisterNumber, never from
// the row's index.
struct BrowserTables {
    DisplayItemRows ScanItems;
    RegisterTableRows RegisterList;
};

namespace RegisterBrowser {

inline constexpr int ScanItemCount = 21;
inline constexpr int RegisterListCount = 175;

BrowserTables BuildTables();

}  // namespace RegisterBrowser
