// What 比较列表… and 校验文件夹… show: rows of differences of a few kinds, each kind with
// its count, a line that sums them up, and what 导出 writes. The window that shows it
// reads the rows in place, so a report of a million rows costs no copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {

struct DifferenceRow {
  int kind = 0;         // an index into DifferenceReport::kinds
  std::string name;     // the row's FileName (for a move: the new name)
  std::string detail;   // what differs, as the window shows it ("A1B2… → C3D4…", the old name)
  int64_t bytes = 0;    // what a client downloads for it; 0 where nothing is fetched
};

struct DifferenceReport {
  std::string caption;             // the window's caption
  std::string summary;             // the line above the rows
  std::vector<std::string> kinds;  // the names of the kinds, in the order the filter shows them
  std::vector<DifferenceRow> rows;
  bool showsBytes = false;  // a comparison: the rows' bytes are shown, as 大小
  // What 导出 writes, made only when asked; none hides 导出.
  std::function<std::string()> exportText;
  std::string exportName;  // proposed in 导出's save dialog
};

}  // namespace tarvelo
