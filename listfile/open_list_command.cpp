/*
 * Asks before unsaved changes are given up, resets the list's path and modified flag, lets the
 * user pick a file and hands it to the reader its extension calls for. LoadListFile is the second
 * half on its own, for a path already known, and does not ask about unsaved changes.
 */
#include "listfile/open_list_command.h"

#include "common/file_system.h"
#include "listfile/json_list.h"
#include "listfile/list_extension.h"
#include "listfile/xml_list.h"

namespace tarvelo {

void OpenListCommand(AppState& state, UiPort& port) {
  // The question is put only when there are changes, and a refusal returns before any state is
  // touched.
  if (state.ListModified &&
      !port.AskYesNo(WindowId::Main, "打开列表之前请确认已经保存了当前列表，继续打开吗？", "打开文件",
                     MessageIcon::Warning)) {
    return;
  }
  state.CurrentListPath.clear();
  state.ListModified = false;
  port.SetStatusText("打开文件。");

  OpenDialogRequest request;
  request.owner = WindowId::Main;
  request.initialFolder = GetExecutableFolder();
  request.title = "打开文件";
  request.filter =
      "所有支持的文件格式(*.xml;*.json)|*.xml;*.json|可扩展标记语言文件(*.xml)|*.xml|JSON文件|*.json|所有文件(*.*)|*.*";
  std::string path = port.ShowOpenFileDialog(request);
  if (!path.empty()) LoadListFile(state, port, path);
}

void LoadListFile(AppState& state, UiPort& port, const std::string& path) {
  state.entries.DeleteAllRows();
  std::string extension = ListFileExtension(path);
  // The extension arrives in lower case, so LIST.XML is read like list.xml.
  if (extension == "xml") {
    ReadXmlList(state, port, path);
  } else if (extension == "json") {
    ReadJsonList(state, port, path);
  } else if (extension == "txt") {
    port.ShowMessage(WindowId::Main, "暂不支持打开文本文档格式列表。", "错误", MessageIcon::Error);
  } else {
    port.ShowMessage(WindowId::Main, "不支持此类型格式。", "错误", MessageIcon::Error);
  }
}

}  // namespace tarvelo
