// The list file formats and the one rule that tells them apart: the extension of the
// file's name. The save and open commands and the CLI all go through this table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"
#include "model/entry_list.h"
#include "model/ui_port.h"

namespace tarvelo {

enum class ListFormat { Xml, Json, Csv, Text };

inline constexpr std::string_view kUnsupportedListFormat = "不支持此类型格式。";
inline constexpr std::string_view kListSaveFailed = "保存失败！";

struct ListFormatRule {
  ListFormat format;
  std::string_view extension;  // lower case, without the dot
  // The file's bytes; templateText shapes the lines of Text only. nullopt when a name
  // cannot be written in the format's encoding.
  std::optional<std::string> (*formatBytes)(const EntryList& entries, std::string_view templateText);
  // What the save command does with a target of this format.
  void (*save)(AppState& state, UiPort& ui, const std::string& path);
  // nullptr for the formats that are written but never opened.
  bool (*parse)(std::string_view bytes, std::vector<FileEntry>& rows);
  // Why a file was not read: a broken file of a format with parse, else the format.
  std::string_view notReadMessage;
};

// The rule the extension of the path's last component names (A-Z folded; '/' ends a
// component too, as it does on Linux and in Windows paths typed with it), or nullptr.
const ListFormatRule* FindListFormat(std::string_view path);

std::optional<std::string> FormatListFile(ListFormat format, const EntryList& entries,
                                          std::string_view templateText);

struct ListReadError {
  std::string_view message;
  bool broken;  // the format is read, but this file could not be
};

// The rows of the list file at path, read as its extension says.
std::optional<ListReadError> ReadListRows(const std::string& path, std::vector<FileEntry>& rows);

}  // namespace tarvelo
