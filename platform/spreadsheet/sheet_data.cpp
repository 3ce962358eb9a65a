#include "platform/spreadsheet/sheet_data.h"

#include <algorithm>
#include <atomic>

namespace Spreadsheet {

namespace {

bool columnBefore(const PlacedCell& placed, int column) { return placed.column < column; }

}  // namespace

const Cell* CellStore::find(int row, int column) const {
    const std::size_t chunk = std::size_t(row / kChunkRows);
    if (row < 0 || chunk >= chunks_.size() || !chunks_[chunk]) return nullptr;
    const Row& cells = chunks_[chunk]->rows[std::size_t(row % kChunkRows)];
    const auto found = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    return found != cells.end() && found->column == column ? &found->cell : nullptr;
}

CellStore::Row& CellStore::writableRow(int row) {
    const std::size_t index = std::size_t(row / kChunkRows);
    if (index >= chunks_.size()) chunks_.resize(index + 1);
    auto& chunk = chunks_[index];
    if (!chunk) {
        chunk = std::make_shared<Chunk>();
        chunk->rows.resize(kChunkRows);
    } else if (chunk.use_count() > 1) {
        // A snapshot still holds this chunk: write to a copy of our own.
        chunk = std::make_shared<Chunk>(*chunk);
    } else {
        // The last snapshot may have let go of the chunk on another thread
        // just now; its reads must be done before we write.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    rowCount_ = std::max(rowCount_, row + 1);
    return chunk->rows[std::size_t(row % kChunkRows)];
}

Cell& CellStore::at(int row, int column) {
    Row& cells = writableRow(row);
    columnCount_ = std::max(columnCount_, column + 1);
    // Rows are mostly written from left to right: the new cell goes last.
    if (cells.empty() || cells.back().column < column) return cells.emplace_back(PlacedCell{column, {}}).cell;
    const auto found = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    if (found->column == column) return found->cell;
    return cells.insert(found, PlacedCell{column, {}})->cell;
}

void CellStore::replaceRow(int row, std::vector<PlacedCell> cells) {
    if (!cells.empty()) columnCount_ = std::max(columnCount_, cells.back().column + 1);
    writableRow(row) = std::move(cells);
}

const std::vector<PlacedCell>& CellStore::row(int row) const {
    static const Row none;
    const std::size_t chunk = std::size_t(row / kChunkRows);
    if (row < 0 || chunk >= chunks_.size() || !chunks_[chunk]) return none;
    return chunks_[chunk]->rows[std::size_t(row % kChunkRows)];
}

double SheetData::columnWidth(int column) const { return columnWidths.at(column, kDefaultColumnWidth); }

double SheetData::rowHeight(int row) const {
    const auto found = rowHeights.find(row);
    return found == rowHeights.end() ? kDefaultRowHeight : found->second;
}

}  // namespace Spreadsheet
