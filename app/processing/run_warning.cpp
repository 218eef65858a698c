/*
 * Builds one warning text from up to four groups of names, each with its count and heading; groups
 * without names leave no trace.
 */
#include "app/processing/run_warning.h"

#include "common/text.h"

namespace tarvelo {
namespace {

constexpr size_t kNamesShown = 10;

// The count covers all names, though at most ten are listed: 12 names give "有12", ten lines and
// "……", while exactly ten give no "……".
void AppendGroup(std::string& text, const std::vector<std::string>& names, const std::string& heading) {
  if (names.empty()) return;
  if (!text.empty()) text += "\r\n\r\n";
  text += "有" + FormatInteger(static_cast<int64_t>(names.size())) + heading;
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += "\r\n" + names[i];
  if (names.size() > kNamesShown) text += "\r\n……";
}

}  // namespace

std::string FormatRunWarning(const RunTroubles& troubles) {
  std::string text;
  AppendGroup(text, troubles.unreadable, "个文件无法读取，列表中它们的MD5为空、大小为0：");
  AppendGroup(text, troubles.unreadableFolders, "个文件夹无法读取，其中的文件不在列表中：");
  AppendGroup(text, troubles.skippedSpecial, "个文件不是普通文件（管道、套接字或设备），已跳过，不在列表中：");
  AppendGroup(text, troubles.outsideRoot, "个文件不在根目录中，列表中记录的是完整路径：");
  return text;
}

}  // namespace tarvelo
