// The texts of the main window's status parts beside the commands' own: the list as it
// stands and how far a run has come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/work_report.h"

namespace tarvelo {

// A total of row sizes as the list tells it: a negative size adds nothing, and the total
// stops at the largest size instead of wrapping (FormatSize calls it 溢出 long before).
int64_t AddRowSize(int64_t total, int64_t size);

// "D:\pub\UpdateListData.xml · 4641 行 · 1.25 GB": the file the next save writes
// (未保存的新列表 for a list that has none), the rows and their total size.
std::string FormatListSummary(std::string_view path, int rows, int64_t totalSize);

// "120/79000 个文件 · 1.20 GB/9.85 GB · 剩余 1分20秒", elapsedSeconds into the work: the
// bytes for work that counts them, the time left once enough is done to tell a rate,
// from the bytes where there are any. While the files are still being found:
// "正在统计文件：已找到 12000 个".
std::string FormatWorkProgress(const WorkProgress& progress, double elapsedSeconds);

// "45秒", "1分20秒", "2小时5分", rounded up: work that is left never reads as none.
std::string FormatTimeLeft(double seconds);

}  // namespace tarvelo
