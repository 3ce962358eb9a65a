#pragma once

#include <cstdint>

// What the workbook reader takes from a file, at most. A workbook within
// these bounds reads in well under two seconds and a few hundred megabytes;
// one beyond any of them is refused as damaged ("<path> is damaged: ..."),
// before or as soon as the reader meets it, so that a few kilobytes of archive
// can neither hold the program nor take its memory. Each bound lies well
// above what the files of spreadsheet programs and the program's own
// workbooks hold.
namespace Spreadsheet::ReadLimits {

// The unpacked size of one part, and of all the parts read (a part named by
// several sheets counts for each), checked before a part is parsed.
inline constexpr std::uint64_t kMaxPartBytes = 16ull << 20;
inline constexpr std::uint64_t kMaxWorkbookBytes = 24ull << 20;

// Elements open at once: the XML reader keeps every open element.
inline constexpr int kMaxDepth = 256;
// Attributes of one element: the XML reader compares each with those before
// it. A workbook's elements carry a few dozen at most.
inline constexpr int kMaxAttributes = 64;

// Entries of each list of the styles: cell formats, fonts, fills, borders and
// number formats. Spreadsheet programs hold about 64,000 cell formats.
inline constexpr int kMaxStyleEntries = 65536;

// Cells given in all the sheets together, and shared strings. The largest
// workbooks of the data logger that a part holds have about 480,000 cells
// (53,000 rows of nine values); the templates hold a few hundred cells and
// strings.
inline constexpr std::int64_t kMaxCells = 1'000'000;
inline constexpr int kMaxSharedStrings = 500'000;

}  // namespace Spreadsheet::ReadLimits
