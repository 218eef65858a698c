// The orders the list can be sorted in, one per column, as a permutation of its rows.
#pragma once

#include <cstdint>
#include <vector>

#include "model/file_entry.h"

namespace tarvelo {

// The rows' positions in sorted order: result[i] is the row that goes to place i. Names
// (kColumnFileName) go in the order the scan lists them in: a folder's files first, then
// each subfolder, names within a folder in NTFS's order (WindowsNameLess), '\' and '/'
// both separating (names hold no NUL). Digests (kColumnMD5) go as text with A-Z folded,
// sizes (kColumnSizeText) by their value. Rows that compare equal keep their order,
// descending too. Empty for any other column.
std::vector<uint32_t> SortedOrder(const std::vector<FileEntry>& rows, int column, bool descending);

// Puts row from[i] at place i, and back: from holds each place once. In place, one cycle
// of the permutation after another, so a sort costs no second set of rows.
void PermuteRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& from);
void UnpermuteRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& from);

}  // namespace tarvelo
